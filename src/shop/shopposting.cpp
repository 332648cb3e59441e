/*
 * Writes a paid shop sale to the database in one posting and builds its receipt. post runs
 * posting, which reads the settings, opens the cash posting, then books the member's debt, the
 * register, the payment rows, the stock, the sale lines and the ledger, in that order. A step that
 * throws, or a refusal, ends the posting early. receipt and printAfterCommit come after a
 * committed post, since they use the receptionist setting that posting stored.
 */
#include "shop/shopposting.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "receipts/feerules.h"
#include "settingsdata/parameterrow.h"

#include <memory>
#include <vector>

namespace qv::shop {
namespace {

using Column = QPair<QString, QVariant>;
using settingsdata::ParameterTable;

const QString kFormarecebe = QStringLiteral("Formarecebe");
const QString kOperacao = QStringLiteral("SHOP");

} // namespace

// The flag decides how the rate is read, as a percentage or as an amount; the sum itself is left
// to the receipts rule, so both kinds of sale share it.
Money Comissao(bool percent, const Money& total, double rate)
{
    receipts::FeeSettings s;
    s.commissionIsPercent = percent;
    return receipts::Comissao(s, total, rate);
}

SalePosting::SalePosting(db::Connection& c, const ShopSale& sale, const ShopPayment& payment)
    : print(IMPRIME_VENDA_SHOP)
    , db_(c)
    , sale_(sale)
    , pay_(payment)
{
}

db::PostingEnd SalePosting::post()
{
    LoginGlobals& g = globals();
    // The receipt number is a global in memory, which a database rollback does not touch. It is
    // saved here and put back for any result but Committed, so a failed sale does not leave its
    // number as the current one.
    const QString numberBefore = g.NUMERO_CUPOM_ATUAL;
    // Reset for each attempt, or a second try would still carry the shortage of the first.
    stockShort_ = false;
    const db::PostingEnd end = db::postUntold(db_, [this](db::Posting& p) { return posting(p); });
    if (end.result != db::PostingResult::Committed)
        g.NUMERO_CUPOM_ATUAL = numberBefore;
    return end;
}

// Returning false gives the posting up without an exception; database failures leave as DbError
// instead. The locals declared before the first step are filled inside it and used much later, so
// the settings must be read before anything else.
bool SalePosting::posting(db::Posting& p)
{
    db::Connection& c = p.db();
    bool commissionPercent = false;
    double commissionRate = 0;
    bool zeroStockRefused = false;
    p.step(QStringLiteral("Controle2"), [&] {
        // The four settings in one read of their row.
        settingsdata::ParameterRow controle2(c, ParameterTable::Sacvar2);
        controle2.open();
        perReceptionist_ = controle2.isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA"));
        // Only an explicit no makes sales beyond the stock be refused; with any other value the
        // balance may go below zero.
        zeroStockRefused = controle2.setting(QStringLiteral("VENDA_SALDO_ZERADO")).isNao();
        commissionPercent = controle2.isOn(QStringLiteral("COMISSAO_PERC_VALOR"));
        commissionRate = controle2.setting(QStringLiteral("COMISSAO_SHOP")).number();
    });
    cashregister::CashPosting x;
    // Must come before the writes: it fills x with the number, the register and the user stamp
    // that the rows below carry.
    if (!cashregister::beginPosting(p, perReceptionist_, sale_.receptionistCode, x))
        return false; // told after the rollback
    number_ = x.number;
    x.matricula = sale_.MATRICULA_SHOP;
    // The register's opening date, not the clock's. A sale made after midnight on a register
    // opened on the 4th is dated the 4th.
    const QDate day = x.reg.dataAbertura;
    // Means that are not ticked count as zero, so the register move below can take all four
    // amounts without asking again.
    const Money cash = pay_.ticked(Means::Cash) ? pay_.part(Means::Cash) : Money();
    const Money cheque = pay_.ticked(Means::Cheque) ? pay_.part(Means::Cheque) : Money();
    const Money card = pay_.ticked(Means::Card) ? pay_.part(Means::Card) : Money();
    const Money pending = pay_.ticked(Means::Pending) ? pay_.part(Means::Pending) : Money();

    // The member's debt grows in the write itself, so that what another desk
    // added meanwhile is kept; the first debt dates it.
    if (pending > Money()) {
        const db::Params params { { QStringLiteral(":M"), sale_.MATRICULA_SHOP }, { QStringLiteral(":D"), day },
            { QStringLiteral(":V"), pending.toVariant() } };
        // The CASE tests the debt as it was before this write. A member owing nothing who leaves
        // 20.00 gets today's cash day as date; one already owing 30.00 ends at 50.00 and keeps the
        // older date.
        const QString sql
            = QStringLiteral("UPDATE %1 SET DATA_PENDENCIA = CASE WHEN COALESCE(PENDENCIA, 0) = 0 THEN :D "
                             "ELSE DATA_PENDENCIA END, PENDENCIA = COALESCE(PENDENCIA, 0) + :V WHERE MATRICULA = :M");
        p.step(QStringLiteral("Alunos"), [&] {
            c.exec(sql.arg(QStringLiteral("Alunos")), params);
            // The member must have a row in AlunosAtivos. Zero rows changed there throws, which
            // stops the sale before a Pendencia row is written for nobody.
            if (c.exec(sql.arg(QStringLiteral("AlunosAtivos")), params) == 0)
                throw db::DbError(QStringLiteral("AlunosAtivos: membro não encontrado"));
        });
        // The member tables hold only the running sum; this row keeps the single debt, with its
        // description and the number of the sale it came from.
        p.insert(QStringLiteral("Pendencia"),
            { { QStringLiteral("MATRICULA"), sale_.MATRICULA_SHOP }, { QStringLiteral("DATA"), day },
                { QStringLiteral("VALOR"), pending.toVariant() }, { QStringLiteral("DESCRICAO"), pay_.description() },
                { QStringLiteral("OPERADOR"), globals().OPERADOR_ATUAL.str() }, { QStringLiteral("USUARIO"), x.stamp.usuario },
                { QStringLiteral("FILIAL"), globals().FILIAL_ATUAL }, { QStringLiteral("PDR"), globals().NUMERO_PDR },
                { QStringLiteral("NumeroSequencial"), x.number }, { QStringLiteral("RECEPCIONISTA"), x.stamp.recepcionista } });
    }

    cashregister::RegisterMove move;
    // The whole subtotal goes under SHOP, while the four amounts below say how it was paid.
    move.totals = { { QStringLiteral("SHOP"), sale_.SUBTOTAL_SHOP } };
    move.cash = cash;
    move.cheque = cheque;
    move.card = card;
    move.pending = pending;
    cashregister::moveRegister(p, x.reg, move);

    // Builds a payment row whose dates all fall on one day: the cash day for cash and pending
    // debt, the cheque's own due date for a cheque.
    const auto onDay = [&](const char* kind, const Money& value, const QDate& due) {
        db::Values v = cashregister::paymentForm(x, kind, kOperacao, value);
        v << Column { QStringLiteral("VALOR_RPS"), value.toVariant() } << Column { QStringLiteral("DATA_RPS"), due }
          << Column { QStringLiteral("DATA_VENCIMENTO"), due } << Column { QStringLiteral("DATA_TROCA"), due };
        return v;
    };
    if (pay_.ticked(Means::Cash)) {
        p.insert(kFormarecebe, onDay("D", cash, day));
        cashregister::dailyReceipt(p, x, "DINHEIRO", cash);
    }
    if (pay_.ticked(Means::Cheque)) {
        // The cheques one second apart, so that each row is told apart.
        const QTime start = Clock::now().time();
        // Raised before use, so the first cheque is one second after the start: from 10:00:00,
        // three cheques get 10:00:01, 10:00:02 and 10:00:03.
        int k = 0;
        for (const cashregister::ListedCheque& ch : pay_.CHEQUES_SHOP()) {
            db::Values v = onDay("C", ch.value, ch.dueDate);
            // Any HORA that came with the common columns is taken out first, so that the column is
            // not named twice in the insert.
            v.removeIf([](const Column& col) { return col.first == QLatin1String("HORA"); });
            v << Column { QStringLiteral("HORA"), start.addSecs(++k).toString(QStringLiteral("hh:mm:ss")) }
              << Column { QStringLiteral("BANCO"), ch.bank } << Column { QStringLiteral("AGENCIA"), ch.agency }
              << Column { QStringLiteral("NCHEQUE"), ch.number };
            p.insert(kFormarecebe, v);
        }
        // Outside the loop: the cheques have a row each in Formarecebe but share one daily receipt
        // for their sum.
        cashregister::dailyReceipt(p, x, "CHEQUE", cheque);
    }
    if (pay_.ticked(Means::Card)) {
        cashregister::cardRows(p, x, kOperacao, card, pay_.instalments(), pay_.cardCode(), pay_.cardNumber());
        // Declared outside the step because the receipt line needs it afterwards. Only "C" makes a
        // credit receipt; any other value, or an operator that is not found, is booked as "CARTAO
        // D".
        std::optional<cashregister::CardOperator> op;
        p.step(kFormarecebe, [&] { op = cashregister::cardOperator(c, pay_.cardCode()); });
        cashregister::dailyReceipt(p, x, op && op->creditoDebito == QLatin1String("C") ? "CARTAO C" : "CARTAO D", card);
    }
    if (pay_.ticked(Means::Pending)) {
        p.insert(kFormarecebe, onDay("P", pending, day));
        cashregister::dailyReceipt(p, x, "PENDENCIA", pending);
    }

    // Worked out once from the sale's subtotal and written unchanged on every Vendas row, so it is
    // the sale's figure and not the line's.
    const Money commission = Comissao(commissionPercent, sale_.SUBTOTAL_SHOP, commissionRate);
    const LoginGlobals& g = globals();
    // Each line counted in the write itself, so that two desks selling the
    // same product both take their part of the stock. Without sales beyond
    // the stock, the write takes only stock that is still there: another desk
    // may have sold it since the line was typed. Every line's write goes in
    // one exchange, each telling the product it took from.
    QString take = QStringLiteral("UPDATE Produtos SET SALDO = COALESCE(SALDO, 0) - :MQ, VENDAS = COALESCE(VENDAS, 0) + :MQ "
                                  "WHERE CODIGO = :MCODIGO");
    // With a balance of 3 and a quantity of 5, this condition matches no row and nothing is
    // returned; without it the write would leave -2.
    if (zeroStockRefused)
        take += QStringLiteral(" AND COALESCE(SALDO, 0) >= :MQ");
    take += QStringLiteral(" RETURNING CODIGO");
    // takes owns the queries and together only points at them. Each query has its own allocation,
    // so the pointers stay good while the vector grows, but takes must live until the results are
    // read.
    std::vector<std::unique_ptr<db::Query>> takes;
    QList<db::Query*> together;
    // One query per line, in line order: the loop over the results uses the same index to find the
    // line again in ITENS_SHOP.
    for (const SaleLine& line : sale_.ITENS_SHOP) {
        takes.push_back(std::make_unique<db::Query>(c, take));
        takes.back()->bind(QStringLiteral(":MQ"), double(line.quantity)).bind(QStringLiteral(":MCODIGO"), line.code());
        together << takes.back().get();
    }
    bool soldOut = false;
    p.step(QStringLiteral("Produtos"), [&] {
        db::execTogether(together);
        for (std::size_t i = 0; i < takes.size() && !soldOut; ++i) {
            // Read to its end: no write stays under way.
            bool taken = false;
            while (takes[i]->next())
                taken = true;
            if (taken)
                continue;
            // A write that returned nothing has two possible causes. If stock is being enforced
            // and the product still exists, the stock was too small; otherwise the code matches no
            // product, which is an error and throws. The extra read happens only in the first
            // case's doubt, so a normal sale does not pay for it.
            if (!zeroStockRefused
                || !c.scalar(QStringLiteral("SELECT CODIGO FROM Produtos WHERE CODIGO = :MCODIGO"),
                         { { QStringLiteral(":MCODIGO"), sale_.ITENS_SHOP[qsizetype(i)].code() } })
                        .isValid())
                throw db::DbError(QStringLiteral("Produtos: produto não encontrado"));
            // Ends the loop through its condition, so the first short product settles the matter.
            soldOut = true;
        }
    });
    // A shortage is an answer for the user and not a database error, so it is refused here,
    // outside the step, instead of thrown. stockShort_ records which kind of refusal it was.
    if (soldOut) {
        stockShort_ = true;
        return p.refuse(MENSAGENS(12), QStringLiteral("Quantidade superior ao Saldo"));
    }
    int item = 0;
    for (const SaleLine& line : sale_.ITENS_SHOP) {
        // Numbers the lines from 1 in the order of the sale. These rows are written only after
        // every product gave its stock.
        ++item;
        p.insert(QStringLiteral("Vendas"),
            { { QStringLiteral("NUMEROSEQUENCIAL"), x.number }, { QStringLiteral("ITEM"), item },
                { QStringLiteral("PRODUTO"), line.code() }, { QStringLiteral("DATA_VENDA"), day },
                { QStringLiteral("QUANTIDADE"), double(line.quantity) },
                { QStringLiteral("VALOR_UNITARIO"), line.unitPrice.toDouble() },
                { QStringLiteral("DESCONTO"), line.discount.toDouble() }, { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() },
                { QStringLiteral("USUARIO"), x.stamp.usuario }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL },
                { QStringLiteral("PDR"), g.NUMERO_PDR }, { QStringLiteral("MATRICULA"), sale_.MATRICULA_SHOP },
                { QStringLiteral("RECEPCIONISTA"), x.stamp.recepcionista },
                { QStringLiteral("COMISSAO_SHOP"), commission.toVariant() } });
    }
    // One entry for the whole sale, dated on the cash day like the rows above.
    cashregister::ledger(p, day, x.stamp.operador, kOperacao, sale_.SUBTOTAL_SHOP, QString(), sale_.MATRICULA_SHOP);
    return true;
}

QString servingText(db::Connection& c, bool perReceptionist, const QString& receptionistCode, const QString& receptionistName,
    const QString& operador)
{
    if (perReceptionist)
        return receptionistCode + QStringLiteral(" - ") + receptionistName;
    // An operator with no name on record still gives the code and the dash, with nothing after
    // them.
    return operador + QStringLiteral(" - ") + cashregister::operatorName(c, operador).value_or(QString());
}

printing::ShopSale shopVoucher(const QString& serving, const QString& title)
{
    // The head takes the serving text through RETIRA_ACENTOS, but the title is used as given.
    printing::ShopSale s;
    s.head() = cashregister::loginVoucherHead(RETIRA_ACENTOS(serving));
    s.title = title;
    return s;
}

QString voucherMember(const QString& matricula, const QString& name)
{
    // An empty matricula means no member is tied to the sale, so the name is left out too instead
    // of printing a lone dash.
    return matricula.isEmpty() ? QString() : RETIRA_ACENTOS(matricula + QStringLiteral("-") + name);
}

printing::ShopSale SalePosting::receipt() const
{
    printing::ShopSale s = shopVoucher(
        servingText(db_, perReceptionist_, sale_.receptionistCode, sale_.receptionistName, globals().OPERADOR_ATUAL.str()),
        QStringLiteral("SHOP"));
    for (const SaleLine& l : sale_.ITENS_SHOP)
        s.items.append({ l.text, l.quantity, l.unitPrice, l.discount });
    // The same rule as in posting: a means not ticked shows as zero, so the receipt and the rows
    // written agree.
    const auto part = [this](Means m) { return pay_.ticked(m) ? pay_.part(m) : Money(); };
    s.cash = part(Means::Cash);
    s.cheque = part(Means::Cheque);
    s.card = part(Means::Card);
    s.pending = part(Means::Pending);
    s.total = sale_.SUBTOTAL_SHOP;
    s.member = voucherMember(sale_.MATRICULA_SHOP, sale_.memberName);
    s.message = sale_.message;
    return s;
}

// The sale is already stored by now, so nothing here may undo it: a failure is only told. An
// exception is logged and ends in the same message as a print that returned false.
db::Told SalePosting::printAfterCommit()
{
    bool ok = false;
    try {
        // Building the receipt is inside the try because it may read the operator's name from the
        // database, and that can fail as well.
        ok = print(receipt());
    } catch (const std::exception& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
        ok = false;
    }
    if (ok)
        return {};
    return { db::printerProblem() };
}

} // namespace qv::shop
