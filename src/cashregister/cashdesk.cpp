/*
 * Reads and repairs the workstation's cash register state and passes it to the windows and
 * documents that depend on it. The login hook runs restoreCashDesk, which tidies the Caixa and
 * CaixaControle rows, lets cashDeskState derive one of three states from them and sets the menus
 * from that state. Register reads go through rowFrom, so a CashRow is filled the same way
 * whichever query found it. The rest works from the login globals: showOperator stores
 * OPERADOR_ATUAL, which stampFor later puts on postings, and the document heads copy the globals
 * as they stand when called.
 */
#include "cashregister/cashdesk.h"
#include "cashregister/cashday.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/printer/parallelport.h"
#include "platform/ui/frameservices.h"
#include "settingsdata/parameterrow.h"

namespace qv::cashregister {
namespace {

// Looks columns up by name, so the query must select all of them (the callers use SELECT *) and
// already stand on a row. ATIVO and TERMINO count as true only when exactly 1.
CashRow rowFrom(const db::Query& q)
{
    auto m = [&q](const char* column) { return q.money(QString::fromLatin1(column)); };
    CashRow r;
    r.id = q.value(QStringLiteral("ID")).toLongLong();
    r.operador = q.text(QStringLiteral("OPERADOR"));
    r.usuario = q.text(QStringLiteral("USUARIO"));
    r.dataAbertura = q.date(QStringLiteral("DATAABERTURA"));
    r.dataFechamento = q.date(QStringLiteral("DATAFECHAMENTO"));
    r.ativo = q.integer(QStringLiteral("ATIVO")) == 1;
    r.termino = q.integer(QStringLiteral("TERMINO")) == 1;
    r.saldoInicial = m("SALDO_INICIAL");
    r.saldoFinal = m("SALDO_FINAL");
    r.suprimento = m("SUPRIMENTO");
    r.sangria = m("SANGRIA");
    r.sangriaFechamento = m("SANGRIAFECHAMENTO");
    r.matricula = m("MATRICULA");
    r.medica = m("MEDICA");
    r.funcional = m("FUNCIONAL");
    r.reavaliacao = m("REAVALIACAOFUNCIONAL");
    r.nutricionista = m("NUTRICIONISTA");
    r.mensal = m("MENSAL");
    r.plano = m("PLANO");
    r.outros = m("OUTROS");
    r.armario = m("ARMARIO");
    r.shop = m("SHOP");
    r.baixaPendencia = m("BAIXA_PENDENCIA");
    r.estorno = m("ESTORNO");
    r.dinheiro = m("DINHEIRO");
    r.cheque = m("CHEQUE");
    r.cartao = m("CARTAO");
    r.recorrente = m("Recorrente");
    r.pendencia = m("PENDENCIA");
    r.dinheiroOp = m("DINHEIRO_OP");
    r.chequeOp = m("CHEQUE_OP");
    r.cartaoOp = m("CARTAO_OP");
    r.recorrenteOp = m("Recorrente_OP");
    r.pendenciaOp = m("PENDENCIA_OP");
    return r;
}

// A menu item that is "disabled and checked" is unavailable.
void offer(ui::FrameServices& main, const char* item, bool available)
{
    main.setItemAvailable(QString::fromLatin1(item), available);
}

} // namespace

// Reversals (estorno) and the closing withdrawal (sangriaFechamento) are not part of the sum. With
// an opening balance of 100, a supply of 50, monthly fees of 80 and a withdrawal of 30, the result
// is 200.
Money CashRow::registerBalance() const
{
    return saldoInicial + suprimento + matricula + medica + funcional + reavaliacao + nutricionista + mensal + plano + outros
        + armario + shop + baixaPendencia - sangria;
}

// Returned bound but not run, so the caller decides whether to run it alone or together with
// others. The highest ID stands for the latest opening, whatever its date.
db::Query currentRegisterQuery(db::Connection& c, int pdr)
{
    db::Query q(c, QStringLiteral("SELECT * FROM Caixa WHERE PDR = :MPDR ORDER BY ID DESC") + c.dialect().limit(1));
    q.bind(QStringLiteral(":MPDR"), pdr);
    return q;
}

// Expects a query that has been run but not yet advanced, since it takes the next row itself.
std::optional<CashRow> currentRegister(db::Query& ran)
{
    if (!ran.next())
        return std::nullopt;
    return rowFrom(ran);
}

std::optional<CashRow> currentRegister(db::Connection& c, int pdr)
{
    db::Query q = currentRegisterQuery(c, pdr);
    if (!q.first())
        return std::nullopt;
    return rowFrom(q);
}

// Ascending ID matters to a caller that adds the list up: dayTotals takes the opening balance from
// the first row it is given.
QList<CashRow> registersOfDay(db::Connection& c, int pdr, const QDate& day)
{
    db::Query q(c, QStringLiteral("SELECT * FROM Caixa WHERE PDR = :MPDR AND DATAABERTURA = :MDATACAIXA ORDER BY ID"));
    q.bind(QStringLiteral(":MPDR"), pdr).bind(QStringLiteral(":MDATACAIXA"), day).exec();
    QList<CashRow> rows;
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

// Looks at all of the workstation's rows, not just the newest. The selected value is not used; a
// valid result only means that some row matched.
bool registerOpen(db::Connection& c, int pdr)
{
    return c
        .scalar(QStringLiteral("SELECT ATIVO FROM Caixa WHERE ATIVO = 1 AND PDR = :MPDR") + c.dialect().limit(1),
            { { QStringLiteral(":MPDR"), pdr } })
        .isValid();
}

// Newest by ID across all workstations, so this is the day of the last opening made, not
// necessarily the latest date in the table.
QDate newestCashDay(db::Connection& c)
{
    return db::dateFromDatabase(
        c.scalar(QStringLiteral("SELECT DATAABERTURA FROM Caixa ORDER BY ID DESC") + c.dialect().limit(1)));
}

QString newestRegisterSql(const db::Connection& c)
{
    return QStringLiteral("SELECT * FROM Caixa ORDER BY ID DESC") + c.dialect().limit(1);
}

std::optional<CashRow> newestRegister(db::Query& ran)
{
    if (!ran.next())
        return std::nullopt;
    return rowFrom(ran);
}

std::optional<CashRow> newestRegister(db::Connection& c)
{
    db::Query q(c, newestRegisterSql(c));
    q.exec();
    return newestRegister(q);
}

QDate memberCashDate(db::Connection& c)
{
    return memberCashDate(newestCashDay(c));
}

QDate memberCashDate(const QDate& newestDay)
{
    // Rows written by older versions hold the empty date as 30/12/1899.
    return newestDay.isValid() && newestDay.year() >= 1900 ? newestDay : Clock::today();
}

// The tests run from strongest to weakest: an active row settles the matter before the control
// table is read. CaixaControle is not filtered by workstation, so its last row gives one day for
// the whole installation. If this workstation has no register on that day, or its newest one there
// is finished, the answer is NoRegister.
CashDeskState cashDeskState(db::Connection& c, int pdr)
{
    if (registerOpen(c, pdr))
        return CashDeskState::OperatorOpen;
    db::Query ctl(c, QStringLiteral("SELECT DATA, ABERTO FROM CaixaControle ORDER BY ID DESC") + c.dialect().limit(1));
    if (!ctl.first() || ctl.integer(QStringLiteral("ABERTO")) != 1)
        return CashDeskState::NoRegister;
    db::Query day(c,
        QStringLiteral("SELECT TERMINO FROM Caixa WHERE PDR = :MPDR AND DATAABERTURA = :MDATACAIXA ORDER BY ID DESC")
            + c.dialect().limit(1));
    day.bind(QStringLiteral(":MPDR"), pdr).bind(QStringLiteral(":MDATACAIXA"), ctl.date(QStringLiteral("DATA")));
    return day.first() && day.integer(QStringLiteral("TERMINO")) != 1 ? CashDeskState::OperatorClosed : CashDeskState::NoRegister;
}

void applyCashDeskMenus(ui::FrameServices& main, CashDeskState state)
{
    const bool open = state == CashDeskState::OperatorOpen;
    offer(main, "MNSUBABERTURADEOPERADOR", !open);
    for (const char* item : { "MNSUBFECHAMENTODEOPERADOR", "MNSUPRIMENTODECAIXA", "MNSANGRIADECAIXA", "MNRECEBIMENTOS",
             "MNESTORNO", "MNSHOP", "MNBAIXAPENDENCIA" })
        offer(main, item, open);
    for (const char* button : { "SBRECEBIMENTO", "SBAGENDARTREINOS", "SBGALAXPAY" })
        main.setItemEnabled(QString::fromLatin1(button), open);
    // While the state is OperatorClosed, both this item and the opening item are available, so the
    // day can either continue with another operator or end.
    offer(main, "MNFECHAMENTODECAIXA", state == CashDeskState::OperatorClosed);
    // Nothing is written when an operator is open, because showOperator has already put the name
    // in this panel.
    if (!open)
        main.setPanelText(1, QStringLiteral("Operador: "));
}

// A code with no registered name leaves the label without a name, but still becomes
// OPERADOR_ATUAL.
void showOperator(ui::FrameServices& main, db::Connection& c, const QString& code)
{
    main.setPanelText(1, QStringLiteral("Operador: ") + operatorName(c, code).value_or(QString()));
    globals().OPERADOR_ATUAL = code;
}

CashDeskState restoreCashDesk(ui::FrameServices& main, db::Connection& c)
{
    const int pdr = globals().NUMERO_PDR;
    db::Transaction tx(c);
    // No workstation filter here: a login on one workstation also deactivates registers left
    // active on earlier days by the others.
    if (const QDate newest = newestCashDay(c); newest.isValid()) {
        const db::Params d { { QStringLiteral(":MDATACAIXA"), newest } };
        if (c.scalar(
                 QStringLiteral("SELECT ID FROM Caixa WHERE DATAABERTURA < :MDATACAIXA AND ATIVO = 1") + c.dialect().limit(1), d)
                .isValid()) {
            c.exec(QStringLiteral("UPDATE Caixa SET ATIVO = 0 WHERE DATAABERTURA < :MDATACAIXA"), d);
            c.exec(QStringLiteral("UPDATE Caixa SET ATIVO = 0 WHERE TERMINO = 1"));
        }
    }
    // Read after the updates above so that its flags include them. The control row is added only
    // when CaixaControle is empty; without one, cashDeskState would report NoRegister for an
    // unfinished day whose operator has closed.
    const std::optional<CashRow> last = currentRegister(c, pdr);
    if (last && !last->termino && c.scalar(QStringLiteral("SELECT COUNT(*) FROM CaixaControle")).toInt() == 0)
        db::insertRow(c, QStringLiteral("CaixaControle"),
            { { QStringLiteral("DATA"), last->dataAbertura }, { QStringLiteral("CONTADORPDR"), 1 },
                { QStringLiteral("ABERTO"), 1 } });
    tx.commit();
    const CashDeskState state = cashDeskState(c, pdr);
    // OperatorOpen requires a Caixa row for this workstation, which is why last is used without a
    // test.
    if (state == CashDeskState::OperatorOpen)
        showOperator(main, c, last->operador);
    applyCashDeskMenus(main, state);
    return state;
}

void installLoginServices(ui::LoginHooks& services)
{
    services.cashDesk = [](ui::FrameServices& main) {
        db::Connection& c = *main.ADOConnectionQuorvale();
        ui::CashDeskAtLogin desk;
        // Must come first: it may change ATIVO and add the control row, and the values read below
        // have to reflect that.
        desk.operatorOpen = restoreCashDesk(main, c) == CashDeskState::OperatorOpen;
        desk.newestDay = newestCashDay(c);
        if (const std::optional<CashRow> last = currentRegister(c, globals().NUMERO_PDR)) {
            desk.registerExists = true;
            desk.opening = last->dataAbertura;
            desk.ativo = last->ativo;
            desk.termino = last->termino;
        }
        return desk;
    };
}

// Returns true without asking as soon as one condition makes the question pointless; the setting
// is read from the database only when all the others fail. An address of "0000" skips the question
// for every kind of window, an empty one only for Receipts.
bool receiptPrinterGoesOn(db::Connection& c, PrinterQuestion which)
{
    const LoginGlobals& g = globals();
    const bool receipts = which == PrinterQuestion::Receipts;
    // Tested in this order: the first that holds skips the question.
    if (g.CONTROLE_NUMEROVIAS == 0 || (which == PrinterQuestion::CashWindows && g.CONTROLE_TIPO_IMPRESSORA != 0)
        || g.ENDERECO_PORTA_IMPRESSORA == QLatin1String("0000")
        || IMPRESSORA_PRONTA(g.ENDERECO_PORTA_IMPRESSORA, g.PORTA_IMPRESSORA)
        || (receipts && g.ENDERECO_PORTA_IMPRESSORA.isEmpty())
        || !settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, QStringLiteral("STATUS_IMPRESSORA")).isOn())
        return true;
    return MENSAGEM(QStringLiteral("?"), MENSAGENS(29)) == IDYES;
}

std::optional<QString> operatorName(db::Connection& c, const QString& code)
{
    const QVariant name = c.scalar(
        QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :MCODIGO"), { { QStringLiteral(":MCODIGO"), code } });
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

// The receptionist argument is ignored unless perReceptionist is set. Otherwise OPERADOR_ATUAL
// fills both columns, so showOperator must have stored the current operator first.
Stamp stampFor(bool perReceptionist, const QString& receptionist)
{
    const LoginGlobals& g = globals();
    const QString who = perReceptionist ? receptionist : g.OPERADOR_ATUAL.str();
    return { who, who, g.USUARIO_ATUAL.str() };
}

printing::AcademyHeader loginAcademy()
{
    const LoginGlobals& g = globals();
    return { g.NOME_ACADEMIA.str(), g.CONTROLE_ENDERACADEMIA, g.CONTROLE_COMPLEMENTO1 };
}

printing::PrinterArgs loginPrinter()
{
    // The values are matched to PrinterArgs by position, so their order must follow its members.
    const LoginGlobals& g = globals();
    return { g.CONTROLE_ESPACOEMVIAS, g.CONTROLE_NUMEROVIAS, g.CONTROLE_STATUS_IMPRESSORA, g.NOME_IMPRESSORA,
        g.CONTROLE_TIPO_IMPRESSORA };
}

// Copies the globals at the moment of the call, so the receipt number must be taken before the
// head is built.
printing::DocumentHead loginDocumentHead()
{
    const LoginGlobals& g = globals();
    printing::DocumentHead h;
    h.academy = loginAcademy();
    h.printer = loginPrinter();
    h.cnpj = g.CONTROLE_CNPJCPF;
    h.sequence = g.NUMERO_CUPOM_ATUAL;
    return h;
}

// Clears the globals themselves, so call it before building a head: one already built keeps its
// CNPJ.
void dropCnpjUnlessPrinted(const settingsdata::Setting& printCnpj)
{
    if (!printCnpj.isNao())
        return;
    LoginGlobals& g = globals();
    g.CONTROLE_CNPJCPF.clear();
    g.CONTROLE2_INSC_MUNICIPAL.clear();
}

printing::VoucherHead loginVoucherHead(const QString& operatorText)
{
    printing::VoucherHead h;
    // Fills only the part shared with other documents; the voucher's own fields follow.
    h.DocumentHead::head() = loginDocumentHead();
    h.footer = globals().CONTROLE_COMPLEMENTO2;
    h.operatorText = operatorText;
    h.user = userLine(QStringLiteral(" - "));
    return h;
}

// Kind 1 returns the tax with up to four decimals, not rounded to cents. The net is taken from
// that unrounded tax and rounded once: 1.10 at 5 percent gives a tax of 0.0550 and a net of
// 1.0450, which becomes 1.04 because halves go to the even cent.
Money DESCONTO_ISS(int kind, const Money& amount, double rate)
{
    const Money iss = amount.percent(rate, 4, Rounding::HalfEven);
    if (kind == 1)
        return iss;
    return (amount - iss).rounded(2, Rounding::HalfEven);
}

} // namespace qv::cashregister
