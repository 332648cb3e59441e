/*
 * Lists the shop sales of a register's day or of earlier days, and reverses or re-issues one of
 * them. A ShopSaleReversal works for one sale and one place: at the desk it is limited to the
 * operator's rows and moves the register, while in the back office it takes the sale of any
 * operator and leaves the register alone. reverse() and reissue() give their steps to post(),
 * which has endReversal() run them and print the voucher. A receipt number is drawn first, then
 * readSale() fills sale_, which the debt, register, ledger and voucher code share. Deleted rows
 * are counted against the rows read, so a sale that changed meanwhile throws instead of being half
 * undone.
 */
#include "reversals/shopreversal.h"

#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "reversals/reversalending.h"
#include "shop/shopposting.h"

#include <algorithm>

namespace qv::reversals {
namespace {

using Column = QPair<QString, QVariant>;

// The list's total runs over floating-point columns: four decimals.
QList<ListedShopSale> listSales(db::Connection& c, const QString& condition, const db::Params& params)
{
    // A sale is known by workstation, number and day together, so the same number on two days
    // gives two entries. A line of 2 units at 10.00 with a discount of 1.50 adds 18.50 to its
    // sale's total.
    const QString day = c.dialect().dateOf(QStringLiteral("DATA_VENDA"));
    db::Query q(c,
        QStringLiteral("SELECT NUMEROSEQUENCIAL, PDR, %1 AS DIA, SUM((VALOR_UNITARIO * QUANTIDADE) - DESCONTO) AS TOTAL "
                       "FROM Vendas WHERE NUMEROSEQUENCIAL IS NOT NULL AND %2 "
                       "GROUP BY NUMEROSEQUENCIAL, PDR, %1 ORDER BY NUMEROSEQUENCIAL, %1, PDR")
            .arg(day, condition));
    q.bind(params);
    q.exec();
    QList<ListedShopSale> sales;
    while (q.next())
        sales.append(
            { { q.integer(QStringLiteral("PDR")), q.integer(QStringLiteral("NUMEROSEQUENCIAL")), q.date(QStringLiteral("DIA")) },
                Money::fromDouble(q.real(QStringLiteral("TOTAL"))) });
    return sales;
}

} // namespace

// The range is bound with the register's day and the day after, so sales are found whatever their
// time of day.
QList<ListedShopSale> sameDayShopSales(db::Connection& c, const QDate& registerDay, const QString& operador)
{
    return listSales(c,
        c.dialect().dayRange(QStringLiteral("DATA_VENDA"), QStringLiteral(":D0"), QStringLiteral(":D1"))
            + QStringLiteral(" AND OPERADOR = :POPERADOR"),
        { { QStringLiteral(":D0"), registerDay }, { QStringLiteral(":D1"), registerDay.addDays(1) },
            { QStringLiteral(":POPERADOR"), operador } });
}

// Collects the pages into one list, each starting after the last number of the page before. That
// works because a page never stops in the middle of a number. An empty page also ends the loop:
// when the rows left exactly fill a page, atEnd is still false and the next page has nothing.
QList<ListedShopSale> earlierShopSales(db::Connection& c, const QDate& registerDay, bool registerClosed)
{
    QList<ListedShopSale> sales;
    std::optional<int> after;
    for (;;) {
        const ShopSalesPage page = earlierShopSalesPage(c, registerDay, registerClosed, after);
        sales += page.sales;
        if (page.atEnd || page.sales.isEmpty())
            return sales;
        after = page.sales.last().key.number;
    }
}

// Pages by sale number instead of by row offset, so sales added or removed between two calls do
// not shift the next page. lines counts rows of Vendas, not sales, and a page may run over it to
// finish its last number.
ShopSalesPage earlierShopSalesPage(
    db::Connection& c, const QDate& registerDay, bool registerClosed, std::optional<int> afterNumber, int lines)
{
    QString condition = QStringLiteral("DATA_VENDA < :PDATA");
    // An open register leaves its own day to sameDayShopSales(); a closed one counts it as
    // earlier. With a register of the 10th the limit is before the 10th while open and before the
    // 11th once closed.
    db::Params params { { QStringLiteral(":PDATA"), registerClosed ? registerDay.addDays(1) : registerDay } };
    if (afterNumber) {
        condition += QStringLiteral(" AND NUMEROSEQUENCIAL > :PAPOS");
        params.append({ QStringLiteral(":PAPOS"), *afterNumber });
    }
    // The number of the page's last line: the page takes every line of it,
    // so that the list keeps its order and a sale's total is whole.
    db::Query last(c,
        QStringLiteral("SELECT NUMEROSEQUENCIAL FROM Vendas WHERE NUMEROSEQUENCIAL IS NOT NULL AND %1 "
                       "ORDER BY NUMEROSEQUENCIAL LIMIT 1 OFFSET %2")
            .arg(condition)
            .arg(std::max(lines, 1) - 1));
    last.bind(params);
    ShopSalesPage page;
    // No row at that place means fewer rows are left than the page holds: no upper limit is added
    // and the page takes the rest.
    if (last.first()) {
        condition += QStringLiteral(" AND NUMEROSEQUENCIAL <= :PATE");
        params.append({ QStringLiteral(":PATE"), last.integer(QStringLiteral("NUMEROSEQUENCIAL")) });
        page.atEnd = false;
    }
    page.sales = listSales(c, condition, params);
    return page;
}

// The place decides desk_.backOffice, whatever the desk passed in said. print starts as the shop's
// own printing and can be replaced before reverse() or reissue().
ShopSaleReversal::ShopSaleReversal(
    db::Connection& c, Desk where, const ShopSaleKey& sale, const QString& operador, const QDate& registerDay, ReversalDesk desk)
    : print(&IMPRIME_VENDA_SHOP)
    , c_(c)
    , where_(where)
    , key_(sale)
    , operador_(operador)
    , registerDay_(registerDay)
    , desk_(std::move(desk))
{
    desk_.backOffice = backOffice();
}

// The placeholders are filled by params(), which adds :OP at the desk only. withOperator must
// therefore be true at the desk and false in the back office, or the statement and its values no
// longer match.
QString ShopSaleReversal::where(const QString& dateColumn, const QString& numberColumn, bool withOperator) const
{
    return QStringLiteral(" WHERE PDR = :PDR AND %1 = :N AND %2%3")
        .arg(numberColumn, c_.dialect().dayRange(dateColumn, QStringLiteral(":D0"), QStringLiteral(":D1")),
            withOperator ? QStringLiteral(" AND OPERADOR = :OP") : QString());
}

db::Params ShopSaleReversal::params() const
{
    db::Params p { { QStringLiteral(":PDR"), key_.pdr }, { QStringLiteral(":N"), key_.number },
        { QStringLiteral(":D0"), key_.day }, { QStringLiteral(":D1"), key_.day.addDays(1) } };
    // At the desk the sale must be the register's operator's.
    if (!backOffice())
        p.append({ QStringLiteral(":OP"), operador_ });
    return p;
}

// With take the sale is undone while it is read: rows locked, stock given back, sale and payments
// deleted. Without it the same rows are only read, for a re-issue. The results are emptied first,
// so another run on the same object does not add to them. A sale with no lines leaves found_ false
// and sale_ empty.
void ShopSaleReversal::readSale(db::Posting& p, bool take)
{
    sale_ = ShopSaleContent();
    memberName_.clear();
    found_ = false;
    const bool byOperator = !backOffice();
    struct Line {
        QString product;
        int quantity;
        Money unitPrice, discount;
    };
    QList<Line> lines;
    // The lines are gathered before the products are touched, so the query on Vendas is finished
    // when the updates begin. The first line gives the member; a blank code means a sale without
    // one.
    p.step(QStringLiteral("Vendas"), [&] {
        db::Query q(c_,
            QStringLiteral("SELECT PRODUTO, QUANTIDADE, VALOR_UNITARIO, DESCONTO, MATRICULA FROM Vendas")
                + where(QStringLiteral("DATA_VENDA"), QStringLiteral("NUMEROSEQUENCIAL"), byOperator)
                + QStringLiteral(" ORDER BY ITEM") + (take ? c_.dialect().forUpdate() : QString()));
        q.bind(params());
        q.exec();
        while (q.next()) {
            if (lines.isEmpty())
                sale_.matricula = q.text(QStringLiteral("MATRICULA")).trimmed();
            lines.append({ q.text(QStringLiteral("PRODUTO")), int(q.real(QStringLiteral("QUANTIDADE"))),
                Money::fromDouble(q.real(QStringLiteral("VALOR_UNITARIO"))),
                Money::fromDouble(q.real(QStringLiteral("DESCONTO"))) });
        }
    });
    for (const Line& l : lines) {
        p.step(QStringLiteral("Produtos"), [&] {
            const QVariant description = c_.scalar(
                QStringLiteral("SELECT DESCRICAO FROM Produtos WHERE CODIGO = :C"), { { QStringLiteral(":C"), l.product } });
            // A product no longer registered gets no stock back and is not printed.
            if (!description.isValid())
                return;
            // Moves the quantity from sold back to stock: a product with balance 10 and sales 5
            // gets 12 and 3 for a line of 2. The product was found just above, so an update that
            // hits no row means it has gone since, and the reversal stops.
            if (take
                && c_.exec(
                       QStringLiteral("UPDATE Produtos SET SALDO = COALESCE(SALDO, 0) + :Q, VENDAS = COALESCE(VENDAS, 0) - :Q "
                                      "WHERE CODIGO = :C"),
                       { { QStringLiteral(":Q"), double(l.quantity) }, { QStringLiteral(":C"), l.product } })
                    == 0)
                throw db::DbError(QStringLiteral("Produtos: produto não encontrado"));
            sale_.items.append({ l.product + QStringLiteral(" ") + description.toString(), l.quantity, l.unitPrice, l.discount });
        });
    }
    if (lines.isEmpty())
        return; // already undone elsewhere: nothing, no member
    found_ = true;
    if (take) {
        p.step(QStringLiteral("Vendas"), [&] {
            // Uses the same condition as the read, so a count other than the lines read shows that
            // rows were added or removed in between. Throwing here keeps stock from being returned
            // for lines other than those deleted.
            const int gone = c_.exec(QStringLiteral("DELETE FROM Vendas")
                    + where(QStringLiteral("DATA_VENDA"), QStringLiteral("NUMEROSEQUENCIAL"), byOperator),
                params());
            if (gone != lines.size())
                throw db::DbError(QStringLiteral("Vendas: a venda mudou durante o estorno"));
        });
    }
    // Sorts the payments by kind for the register and the voucher. Kind A takes its amount from
    // VALOR_CARTAO and the others from VALOR: a D row of 30.00 and an A row with 20.00 on the card
    // give cash 30.00, card 20.00 and total 50.00. A kind outside the four counts in the total
    // alone.
    p.step(QStringLiteral("Formarecebe"), [&] {
        const QString rows = where(QStringLiteral("DATA_PAGTO"), QStringLiteral("NumeroSequencial"), byOperator);
        db::Query q(c_,
            QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR, VALOR_CARTAO FROM Formarecebe") + rows
                + (take ? c_.dialect().forUpdate() : QString()));
        q.bind(params());
        q.exec();
        int count = 0;
        while (q.next()) {
            ++count;
            const QString kind = q.text(QStringLiteral("TIPO_RECEBIMENTO"));
            const Money valor = q.money(QStringLiteral("VALOR"));
            const Money card = q.money(QStringLiteral("VALOR_CARTAO"));
            if (kind == QLatin1String("D"))
                sale_.cash += valor;
            else if (kind == QLatin1String("C"))
                sale_.cheque += valor;
            else if (kind == QLatin1String("A"))
                sale_.card += card;
            else if (kind == QLatin1String("P"))
                sale_.pending += valor;
            sale_.total += kind == QLatin1String("A") ? card : valor;
        }
        // The test of take comes first, so a re-issue never reaches the DELETE. A sale without
        // payment rows passes, as none read equals none deleted.
        if (take && c_.exec(QStringLiteral("DELETE FROM Formarecebe") + rows, params()) != count)
            throw db::DbError(QStringLiteral("Formarecebe: o pagamento mudou durante o estorno"));
    });
    // The name is for the voucher; a member no longer in Alunos leaves it empty and does not stop
    // the steps.
    if (!sale_.matricula.isEmpty()) {
        p.step(QStringLiteral("Alunos"), [&] {
            memberName_ = c_.scalar(QStringLiteral("SELECT NOME FROM Alunos WHERE MATRICULA = :M"),
                                { { QStringLiteral(":M"), sale_.matricula } })
                              .toString();
        });
    }
}

// Undoes the sale, then corrects what was built on it: the member's debt, the register at the
// desk, the Estorno row and the ledger. readSale() must come first, because its DELETEs remove the
// rows the amounts come from and sale_ is then their only copy.
bool ShopSaleReversal::reversal(db::Posting& p)
{
    const LoginGlobals& g = globals();
    readSale(p, true);
    const QString& m = sale_.matricula;
    // A sale already undone elsewhere leaves only the ledger row.
    if (!backOffice() && found_ && sale_.pending > Money()) {
        // params() has no member, so the code is added to a copy for this one condition, which
        // also asks for the sale's member.
        db::Params rows = params();
        rows.append({ QStringLiteral(":M"), m });
        deleteFirst(p, QStringLiteral("Pendencia"), QStringLiteral("Pendencia"),
            where(QStringLiteral("DATA"), QStringLiteral("NumeroSequencial"), true) + QStringLiteral(" AND MATRICULA = :M"),
            rows);
        // The member's debt lowered where he has a row.
        for (const char* table : { "AlunosAtivos", "Alunos" }) {
            p.step(QLatin1String(table) == QLatin1String("Alunos") ? QStringLiteral("Alunos") : QStringLiteral("Alunos Ativos"),
                [&] {
                    // The number of rows changed is not tested, because a member may be in only
                    // one of the two tables.
                    c_.exec(QStringLiteral("UPDATE %1 SET PENDENCIA = COALESCE(PENDENCIA, 0) - :P WHERE MATRICULA = :M")
                                .arg(QLatin1String(table)),
                        { { QStringLiteral(":P"), sale_.pending.toVariant() }, { QStringLiteral(":M"), m } });
                });
        }
    }
    if (backOffice()) {
        if (found_)
            backOfficeDebt(p);
    } else if (found_) {
        // The register is asked for only when a sale was found, so a sale already undone needs no
        // open register and moves no totals.
        std::optional<cashregister::CashRow> reg;
        p.step(QStringLiteral("Caixa"), [&] { reg = cashregister::requireRegister(c_); });
        cashregister::RegisterMove move;
        // The amount leaves the shop's total and joins the reversals'. A sale of 50.00 paid with
        // 30.00 cash and 20.00 card gives SHOP -50.00, ESTORNO +50.00, cash -30.00 and card
        // -20.00.
        move.totals = { { QStringLiteral("SHOP"), -sale_.total }, { QStringLiteral("ESTORNO"), sale_.total } };
        move.cash = -sale_.cash;
        move.cheque = -sale_.cheque;
        move.card = -sale_.card;
        move.pending = -sale_.pending;
        cashregister::moveRegister(p, *reg, move);
    }
    // With receptionist control off the back office signs "RE", the desk its operator.
    const QString serving = desk_.perReceptionist ? desk_.receptionist : (backOffice() ? QStringLiteral("RE") : operador_);
    if (found_) {
        // NumeroSequencial is the number of this reversal, SequencialEstornado that of the sale it
        // undoes. PDR is the workstation where the reversal is made, which in key_ may be another
        // one.
        p.insert(QStringLiteral("Estorno"),
            { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("DATA"), registerDay_ },
                { QStringLiteral("VALOR"), sale_.total.toVariant() },
                { QStringLiteral("OPERADOR"), backOffice() ? QStringLiteral("RE") : operador_ },
                { QStringLiteral("RECEPCIONISTA"), serving }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
                { QStringLiteral("NumeroSequencial"), g.NUMERO_CUPOM_ATUAL.toInt() },
                { QStringLiteral("SequencialEstornado"), key_.number } });
    }
    // Written even when nothing was found, then with a zero total and no member, so the number
    // drawn still has its ledger row.
    cashregister::ledger(p, registerDay_, serving,
        backOffice() ? QStringLiteral("ESTORNO SHOP - RETAGUARDA") : QStringLiteral("ESTORNO SHOP"), sale_.total, QString(), m);
    return true;
}

// Two separate corrections: a pending part of the sale is taken off the member's debt, and a sale
// whose payments sum below zero adds to it. It changes sale_.pending, so the voucher has to be
// made after it.
void ShopSaleReversal::backOfficeDebt(db::Posting& p)
{
    const LoginGlobals& g = globals();
    const QString& m = sale_.matricula;
    if (sale_.pending > Money()) {
        // Taken off only up to what the member still owes.
        Money left = sale_.pending;
        std::optional<Money> ativos, alunos;
        // Lowers the debt in one table, never below zero, and cuts left to what was really taken
        // off. With 50.00 pending, a debt of 80.00 becomes 30.00 and left stays 50.00; a debt of
        // 30.00 becomes zero and left drops to 30.00. The second call starts from the left of the
        // first, so the order of the tables matters. A missing row leaves before empty and left
        // unchanged.
        const auto lower = [&](const QString& step, const QString& table, std::optional<Money>& before) {
            p.step(step, [&] {
                const QVariant b = c_.scalar(QStringLiteral("SELECT COALESCE(PENDENCIA, 0) FROM %1 WHERE MATRICULA = :M%2")
                                                 .arg(table, c_.dialect().forUpdate()),
                    { { QStringLiteral(":M"), m } });
                if (!b.isValid())
                    return;
                before = Money::fromVariant(b);
                Money now;
                if (left >= *before)
                    left = *before;
                else
                    now = *before - left;
                c_.exec(QStringLiteral("UPDATE %1 SET PENDENCIA = :V WHERE MATRICULA = :M").arg(table),
                    { { QStringLiteral(":V"), now.toVariant() }, { QStringLiteral(":M"), m } });
            });
        };
        lower(QStringLiteral("Alunos Ativos"), QStringLiteral("AlunosAtivos"), ativos);
        lower(QStringLiteral("Alunos"), QStringLiteral("Alunos"), alunos);
        // The voucher then shows the amount taken off the debt instead of the full pending part of
        // the sale.
        sale_.pending = left;
        // The sale's debt rows consumed, from the first, by what the member owed.
        Money r = alunos.value_or(ativos.value_or(Money()));
        // r starts as the debt held before the lowering, from Alunos if the member has a row
        // there, else from AlunosAtivos, else zero. Zero leaves the sale's debt rows untouched.
        p.step(QStringLiteral("Pendência"), [&] {
            db::Query q(c_,
                QStringLiteral("SELECT ID, VALOR FROM Pendencia")
                    + where(QStringLiteral("DATA"), QStringLiteral("NumeroSequencial"), false) + QStringLiteral(" ORDER BY ID")
                    + c_.dialect().forUpdate());
            q.bind(params());
            q.exec();
            // The rows are gathered before the first change, so the table is not altered while the
            // query still reads it.
            QList<QPair<qint64, Money>> rows;
            while (q.next())
                rows.append({ q.value(QStringLiteral("ID")).toLongLong(), q.money(QStringLiteral("VALOR")) });
            // Owing 30.00 with rows of 20.00 and 25.00, the first row is deleted and 10.00
            // remains; the second is then cut to 15.00 and the loop stops. A row exactly covered
            // is deleted, not left at zero.
            for (const auto& [id, valor] : rows) {
                if (r <= Money())
                    break;
                const Money d = r - valor;
                // The DELETE binds row[0] alone, so :ID has to stay the first entry. The amount in
                // :V is used only when the row is larger than what remains.
                const db::Params row { { QStringLiteral(":ID"), id }, { QStringLiteral(":V"), (valor - r).toVariant() } };
                if (d >= Money()) {
                    if (c_.exec(QStringLiteral("DELETE FROM Pendencia WHERE ID = :ID"), { row[0] }) == 0)
                        throw db::DbError(QStringLiteral("Pendencia: linha não encontrada"));
                    r = d;
                } else {
                    if (c_.exec(QStringLiteral("UPDATE Pendencia SET VALOR = :V WHERE ID = :ID"), row) == 0)
                        throw db::DbError(QStringLiteral("Pendencia: linha não encontrada"));
                    r = Money();
                }
            }
        });
    }
    // The usual sale ends here; what follows is for payments that sum below zero.
    if (sale_.total >= Money())
        return;
    // Payments that sum below zero: the difference becomes the member's debt.
    const Money debt = -sale_.total;
    const QString receptionist = desk_.serving();
    // The new debt carries the number of this reversal and the register's day, not those of the
    // sale undone, since it arises now. A total of -15.00 gives a debt of 15.00.
    p.step(QStringLiteral("Pendência"), [&] {
        db::insertRow(c_, QStringLiteral("Pendencia"),
            { { QStringLiteral("RECEPCIONISTA"), receptionist },
                { QStringLiteral("NumeroSequencial"), g.NUMERO_CUPOM_ATUAL.toInt() },
                { QStringLiteral("VALOR"), debt.toVariant() }, { QStringLiteral("OPERADOR"), QStringLiteral("RE") },
                { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("MATRICULA"), m },
                { QStringLiteral("DATA"), registerDay_ }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL },
                { QStringLiteral("PDR"), g.NUMERO_PDR } });
    });
    // Unlike the lowering above, nothing is capped: the debt is added in full in whichever of the
    // tables the member has a row, and its date becomes the register's day.
    for (const auto& [step, table] : { std::pair { "Alunos Ativos", "AlunosAtivos" }, std::pair { "Alunos", "Alunos" } }) {
        // The table name is copied into the lambda by an init capture, since C++17 does not let a
        // lambda capture a structured binding directly.
        p.step(QString::fromLatin1(step), [&, table = table] {
            c_.exec(
                QStringLiteral("UPDATE %1 SET PENDENCIA = COALESCE(PENDENCIA, 0) + :P, DATA_PENDENCIA = :D WHERE MATRICULA = :M")
                    .arg(QLatin1String(table)),
                { { QStringLiteral(":P"), debt.toVariant() }, { QStringLiteral(":D"), registerDay_ },
                    { QStringLiteral(":M"), m } });
        });
    }
    const cashregister::Stamp stamp { operador_, desk_.perReceptionist ? desk_.receptionist : operador_, g.USUARIO_ATUAL.str() };
    // The same amount is also entered among the payments, as pending, so that Formarecebe and
    // Pendencia both show the new debt.
    db::Values row = cashregister::paymentFormRow(registerDay_, stamp, "P", QStringLiteral("RECEBIMENTOS"), debt);
    row << Column { QStringLiteral("MATRICULA"), m } << Column { QStringLiteral("DATA_RPS"), registerDay_ }
        << Column { QStringLiteral("DATA_VENCIMENTO"), registerDay_ } << Column { QStringLiteral("DATA_TROCA"), registerDay_ }
        << Column { QStringLiteral("VALOR_RPS"), debt.toVariant() };
    p.insert(QStringLiteral("Formarecebe"), row);
}

namespace {

// The number of a reversal or re-issue: the workstation's table; a fiscal
// printer keeps the number it has.
bool drawShopNumber(db::Posting& p)
{
    // Any printer setting other than zero ends the test at once and no number is taken. False
    // means that no number could be drawn, and the callers then stop before they read or change
    // the sale.
    return globals().CONTROLE_TIPO_IMPRESSORA != 0 || cashregister::takeReceiptNumber(p);
}

} // namespace

// The number must be drawn before reversal(), whose Estorno and debt rows carry
// NUMERO_CUPOM_ATUAL. The number of the sale undone goes along for the voucher.
ReversalOutcome ShopSaleReversal::reverse()
{
    return post([this](db::Posting& p) { return drawShopNumber(p) && reversal(p); }, QStringLiteral("ESTORNO SHOP"),
        QString::number(key_.number));
}

// Draws a new number and writes a ledger row but leaves sale, stock, debt and register as they
// are. The text for a reversed sale stays empty, as none is undone.
ReversalOutcome ShopSaleReversal::reissue()
{
    return post(
        [this](db::Posting& p) {
            if (!drawShopNumber(p))
                return false;
            // Read again inside the posting, so the voucher and the ledger show the sale as it
            // stands now and not as it was when listed.
            readSale(p, false);
            cashregister::ledger(p, registerDay_,
                desk_.perReceptionist ? desk_.receptionist : (backOffice() ? QStringLiteral("RE") : operador_),
                backOffice() ? QStringLiteral("REEMISSAO SHOP - RETAGUARDA") : QStringLiteral("REEMISSAO SHOP"), sale_.total,
                QString(), sale_.matricula);
            return true;
        },
        QStringLiteral("REEMISSAO SHOP"), QString());
}

// Built from sale_ and memberName_, so it holds the right amounts only after the steps have run.
// After a reversal the sale's rows are deleted, and these fields are what is left to print from.
printing::ShopSale ShopSaleReversal::voucher(const QString& title) const
{
    printing::ShopSale s = shop::shopVoucher(
        shop::servingText(c_, desk_.perReceptionist, desk_.receptionist, desk_.receptionistName, operador_), title);
    s.items = sale_.items;
    s.cash = sale_.cash;
    s.cheque = sale_.cheque;
    s.card = sale_.card;
    s.pending = sale_.pending;
    s.total = sale_.total;
    s.member = shop::voucherMember(sale_.matricula, memberName_);
    return s;
}

// The common frame of reverse() and reissue(), which differ in their steps, title and reversed
// number.
ReversalOutcome ShopSaleReversal::post(
    const std::function<bool(db::Posting&)>& steps, const QString& title, const QString& reversed)
{
    ReversalEnding ending;
    ending.post = steps;
    // Captures title and reversed by reference, which holds because endReversal() gets the ending
    // and returns within this call. The voucher is built inside the function and not beforehand,
    // since sale_ is filled by the steps.
    ending.print = [&] {
        printing::ShopSale s = voucher(title);
        s.reversedSale = reversed;
        return print(s);
    };
    const Ended end = endReversal(c_, ending);
    // Steps that did not post count as a failure. Once posted, the outcome is made from the end of
    // the whole action, printing included.
    if (end.result == EndingResult::NotPosted)
        return { ReversalEnd::Failed, true, end.told };
    return postedOutcome(end, false);
}

} // namespace qv::reversals
