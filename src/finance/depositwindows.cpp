/*
 * Builds the settings that turn the general register and query windows into the deposit and
 * transfer screens. The field helpers give fields their Enter rules, checkedAtConfirm adds the
 * tests for Confirma, and numberedWrite makes the closure that saves or deletes the row. These
 * closures run after the function that built them has returned, so they hold copies of the names
 * they need and get the window as an argument. In both register functions the table name comes
 * first, then numberedRegister, then the fields, and only then the confirm checks, which attach to
 * fields already listed.
 */
#include "finance/depositwindows.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "finance/entries.h"
#include "finance/entrywindows.h"
#include "finance/numberedrows.h"
#include "finance/settlements.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv::finance {
namespace {

using Kind = ui::RegisterField::Kind;
using Mode = ui::RegisterWindow::Mode;

// Display pattern for the DATA column in the grids of both registers.
const QString kDay = QStringLiteral("dd/mm/yyyy");

// Every account of `Conta`, in the table's order, whatever its kind.
QStringList accounts(ui::RegisterWindow& w)
{
    // Queried afresh on each call, so a reload of the lists picks up accounts added since; with no
    // accounts the list is empty.
    QStringList out;
    db::Query q(w.db(), QStringLiteral("SELECT CONTACORRENTE FROM Conta"));
    q.exec();
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// An account list whose pick shows the account's bank and agency in two edits.
ui::RegisterField accountField(const QString& column, const QString& name, const QString& label, const QString& enterDetail,
    const QString& bankColumn, const QString& agencyColumn, const QString& next)
{
    auto f = ui::RegisterField::make(Kind::List, column, name, label, enterDetail, 15, false);
    f.items = accounts;
    // Picked with the mouse or the arrows as with Enter: the bank and agency
    // shown and the focus on, so that what is typed next is not lost.
    f.pickIsEnter = true;
    // On past the bank and agency, which are never typed.
    f.next = [next](ui::RegisterWindow&) { return next; };
    // The names are captured by value because the closure outlives this function's reference
    // parameters. The text is looked up again in Conta, so an account typed by hand or removed
    // since the list was read is caught here.
    f.onEnter = [column, enterDetail, bankColumn, agencyColumn](ui::RegisterWindow& w, QLineEdit&) {
        const std::optional<Account> a = findAccount(w.db(), w.fieldText(column).trimmed());
        // An unknown account is reported and the field emptied. Returning false refuses the Enter.
        if (!a) {
            MENSAGEM(kInfo, MENSAGENS(12), enterDetail);
            w.setFieldText(column, QString());
            return false;
        }
        w.setFieldText(bankColumn, a->bank);
        w.setFieldText(agencyColumn, a->agency);
        return true;
    };
    return f;
}

// A copy of the account's bank or agency: shown, never typed.
ui::RegisterField copyField(const QString& column, const QString& name, const QString& label, int width)
{
    return ui::RegisterField::make(Kind::Text, column, name, label, label, width, false);
}

// Enter on the date: the detail of its refusal ends with "!".
ui::RegisterField dateField(const QString& column, const QString& name, const QString& label, const QString& detail)
{
    // The plain detail goes to the field itself, while the closure keeps a marked copy: "Data
    // Deposito" is shown as "Data Deposito!" when Enter refuses the date.
    auto f = ui::RegisterField::make(Kind::Date, column, name, label, detail);
    f.onEnter = [marked = detail + QStringLiteral("!")](ui::RegisterWindow&, QLineEdit& e) {
        const QDate d = parseDate(e.text());
        if (!d.isValid()) {
            MENSAGEM(kInfo, MENSAGENS(12), marked);
            return false;
        }
        // The date is written back in the standard form, so that whatever shorter form parseDate
        // accepted, the edit shows the day that was understood.
        e.setText(formatDate(d));
        return true;
    };
    return f;
}

// Makes an amount field that may stay empty, because a deposit can be in cash, in cheques or both.
// The test that at least one of them is given belongs to the check on VALOR_D, not to the single
// field.
ui::RegisterField valueField(const QString& column, const QString& name, const QString& label)
{
    return ui::RegisterField::make(Kind::Money, column, name, label, QStringLiteral("Valor"), 13, false);
}

// Reads the field through typedValue, so a text without a readable amount gives Money() and not an
// error. Whether an amount was given at all must therefore be tested on the text, before the
// write.
Money typedMoney(ui::RegisterWindow& w, const QString& column)
{
    return typedValue(w.fieldText(column));
}

// Confirma's test of a field in its place in the order (none in Excluir).
void checkedAtConfirm(ui::RegisterConfig& c, const QString& column, std::function<bool(ui::RegisterWindow&)> check)
{
    // The column is compared exactly, letter case included, and a name that matches no field
    // attaches nothing and reports nothing. Call it after c.fields is filled, and once per column:
    // a second call replaces the first check. In Excluir the check is passed without being run, so
    // a row with an account that no longer exists can still be deleted.
    for (ui::RegisterField& f : c.fields)
        if (f.column == column)
            f.onConfirm = [check](ui::RegisterWindow& w) { return w.mode() == Mode::Delete || check(w); };
}

// Confirma's write: the row in one posting, numbered when new.
std::function<ui::RegisterConfig::Written(ui::RegisterWindow&)> numberedWrite(
    const QString& table, const QString& detail, std::function<db::Values(ui::RegisterWindow&)> values)
{
    // The closure owns copies of the table, the detail and the values function. The window's mode
    // chooses between insert, change and delete at the moment of the call.
    return [table, detail, values](ui::RegisterWindow& w) {
        // An invalid ID marks a new row; in the other modes the ID is that of the row the window
        // stands on. The number starts empty and is read back from the same structure after the
        // save.
        NumberedRow row { table, detail, w.mode() == Mode::Insert ? QVariant() : w.rowValue(QStringLiteral("ID")), QString() };
        // Deletion leaves before values(w) is called, so the fields are not read and no account is
        // looked up for it.
        if (w.mode() == Mode::Delete)
            return ui::writtenOf(deleteNumberedRow(w.db(), row));
        const db::PostingResult r = saveNumberedRow(w.db(), row, values(w));
        // The number shown while typing was only a proposal, and another station may have taken it
        // meanwhile. If both were offered "00042", the edit must end up showing the number this
        // row was really saved with, and only once the posting is committed.
        if (r == db::PostingResult::Committed && w.mode() == Mode::Insert)
            w.codeEdit()->setText(row.number);
        return ui::writtenOf(r);
    };
}

// The account lists are read again whenever the window is shown.
void numberedRegister(ui::RegisterConfig& c, const QString& table)
{
    // The settings shared by both registers. Users see and search by LANCAMENTO, while ID is the
    // row's key: numbers start again after "99999", so they neither identify a row for good nor
    // tell which is newer.
    c.codeColumn = QStringLiteral("LANCAMENTO");
    c.codeName = QStringLiteral("DBEDTLANCAMENTO");
    c.codeWidth = 5;
    c.zeroCodeRefused = false;
    c.rowKey = QStringLiteral("ID");
    c.hasBranch = false;
    c.gridEnabledOnDelete = true;
    // Only a proposal: nothing is locked or reserved here, and leaving the window without saving
    // uses up no number.
    c.assignCode = [table](ui::RegisterWindow& w) { return proposedEntryNumber(w.db(), table); };
    // Today's date is put in with formatDate, the same form that dateField writes back after
    // Enter.
    c.onNewRow = [](ui::RegisterWindow& w) { w.setFieldText(QStringLiteral("DATA"), formatDate(Clock::today())); };
    // Only in Browse, so that the lists are not rebuilt under an entry being typed when the user
    // comes back from another window.
    c.onActivate = [](ui::RegisterWindow& w) {
        if (w.mode() == Mode::Browse)
            w.reloadLists();
    };
}

} // namespace

// Settings of the deposit register on the table Deposito. c.table has to be set before
// numberedRegister and numberedWrite, since both take a copy of it for their closures.
ui::RegisterConfig depositsRegister()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMREDEPOSITOSBANCARIOS");
    c.entity = QStringLiteral("DEPOSITO");
    c.table = QStringLiteral("Deposito");
    c.title = QStringLiteral("Deposito");
    c.caption = c.captionAfterConfirm = c.captionAfterCancel = QStringLiteral("Depósitos Bancários");
    c.captionInsert = QStringLiteral("INCLUSÃO DE DEPÓSITO BANCÁRIO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE DEPÓDITO BANCÁRIO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE DEPÓSITO BANCÁRIO");
    c.captionQuery = QStringLiteral("CONSULTA DE DEPÓSITOS BANCÁRIOS");
    c.helpButton = QStringLiteral("SBAJUDADEPOSITO");
    c.codeLabel = QStringLiteral("Nº do Lançamento");
    numberedRegister(c, c.table);
    // The order of the list matters: it is the order in which Confirma tests the fields. The
    // account's own next rule jumps from NCONTA to VALOR_D, over the two copies that lie between
    // them.
    c.fields = { dateField(QStringLiteral("DATA"), QStringLiteral("DBEDTDATADEPOSITO"), QStringLiteral("Data do Depósito"),
                     QStringLiteral("Data Deposito")),
        ui::RegisterField::make(Kind::Text, QStringLiteral("HISTORICO"), QStringLiteral("DBEDTHISTORICO"),
            QStringLiteral("Histórico"), QStringLiteral("Histórico"), 35),
        accountField(QStringLiteral("NCONTA"), QStringLiteral("DBCBCONTA"), QStringLiteral("Nº da Conta Corrente"),
            QStringLiteral("Nº de Conta"), QStringLiteral("BANCO"), QStringLiteral("AGENCIA"), QStringLiteral("VALOR_D")),
        copyField(QStringLiteral("BANCO"), QStringLiteral("DBEDTBANCO"), QStringLiteral("Banco"), 3),
        copyField(QStringLiteral("AGENCIA"), QStringLiteral("DBEDTAGENCIA"), QStringLiteral("Agência"), 5),
        valueField(QStringLiteral("VALOR_D"), QStringLiteral("DBEDTVALOR_D"), QStringLiteral("Valor em Dinheiro")),
        valueField(QStringLiteral("VALOR_C"), QStringLiteral("DBEDTVALOR_C"), QStringLiteral("Valor em Cheque")) };
    c.grid = { { QStringLiteral("Lançamento"), QStringLiteral("LANCAMENTO") },
        { QStringLiteral("Depósito"), QStringLiteral("DATA"), kDay },
        { QStringLiteral("Histórico"), QStringLiteral("HISTORICO") } };
    // Done on opening, when the edits exist. An edit that cannot be found is passed over, so a
    // misspelt column here would leave its field open to typing without any message.
    c.onOpen = [](ui::RegisterWindow& w) {
        for (const char* copy : { "BANCO", "AGENCIA" })
            if (QLineEdit* e = w.edit(QString::fromLatin1(copy)))
                ui::shownOnly(e);
    };
    // Confirma's checks in their order: the date with its year, the history
    // (a required field), the account, a value.
    checkedAtConfirm(c, QStringLiteral("DATA"),
        [](ui::RegisterWindow& w) { return dayChecked(w, QStringLiteral("DATA"), QStringLiteral("Data Deposito")); });
    // The account field is not a required one by itself, so an empty or unknown account is left to
    // this check, which also covers a text never confirmed with Enter.
    checkedAtConfirm(c, QStringLiteral("NCONTA"),
        [](ui::RegisterWindow& w) { return accountChecked(w, QStringLiteral("NCONTA"), QStringLiteral("Nº de Conta")); });
    // One of the two values is enough; 0 is a value.
    checkedAtConfirm(c, QStringLiteral("VALOR_D"), [](ui::RegisterWindow& w) {
        // One check on VALOR_D serves the pair. With "0" in VALOR_C it passes at once, even if
        // VALOR_D is empty; with VALOR_C empty, valueGiven decides on VALOR_D and makes the
        // refusal.
        return !w.fieldText(QStringLiteral("VALOR_C")).isEmpty()
            || valueGiven(w, QStringLiteral("VALOR_D"), QStringLiteral("Valor"));
    });
    // The account is read again at the write, so the number, bank and agency stored come from
    // Conta as it stands now and not from the copies on the screen.
    c.write = numberedWrite(c.table, QStringLiteral("Deposito"), [](ui::RegisterWindow& w) {
        const std::optional<Account> a = findAccount(w.db(), w.fieldText(QStringLiteral("NCONTA")).trimmed());
        // The day is stored at midnight, so equal dates compare equal whatever the hour of typing.
        // The history is trimmed and put in capitals here only; the edit keeps what was typed.
        return db::Values { { QStringLiteral("DATA"), QDateTime(parseDate(w.fieldText(QStringLiteral("DATA"))), QTime(0, 0)) },
            { QStringLiteral("HISTORICO"), w.fieldText(QStringLiteral("HISTORICO")).trimmed().toUpper() },
            { QStringLiteral("NCONTA"), a ? a->number : QString() }, { QStringLiteral("BANCO"), a ? a->bank : QString() },
            { QStringLiteral("AGENCIA"), a ? a->agency : QString() },
            { QStringLiteral("VALOR_D"), typedMoney(w, QStringLiteral("VALOR_D")).toVariant() },
            { QStringLiteral("VALOR_C"), typedMoney(w, QStringLiteral("VALOR_C")).toVariant() },
            { QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() }, { QStringLiteral("FILIAL"), globals().FILIAL_ATUAL } };
    });
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDADEPOSITO"), QStringLiteral("Ajuda - DEPÓSITOS BANCÁRIOS"),
            QStringLiteral("Ajuda de Depósitos Bancários"),
            { QStringLiteral("Neste formulário são feitos todos lançamentos de Depósito Bancário"),
                QStringLiteral("Data do Depósito  - Determina a data do Depósito."),
                QStringLiteral("Histórico  - Determina um título ao Depósito.   Ex.: REFERENTE AO FATURAMENTO DO TURNO DE MANHÃ"),
                QStringLiteral("Nº da Conta Corrente  - Determina a conta do Depósito."),
                QStringLiteral("Valor em Dinheiro  - Determina o valor depositado em dinheiro."),
                QStringLiteral("Valor em Cheque  - Determina o valor depositado em cheque.") },
            &w);
    };
    return c;
}

// Settings of the transfer register on the table TransfCC. It is built like the deposit register,
// but with two accounts, each with its own bank and agency copies, and a single amount.
ui::RegisterConfig transfersRegister()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMTRANSCONTACORRENTE");
    c.entity = QStringLiteral("TRANSCC");
    c.table = QStringLiteral("TransfCC");
    c.title = QStringLiteral("TransCC");
    c.caption = c.captionAfterConfirm = c.captionAfterCancel = QStringLiteral("Transferência entre Contas Corrente");
    c.captionInsert = QStringLiteral("INCLUSÃO DE TRANSFERÊNCIA");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE TRANSFERÊNCIA");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE TRANSFERÊNCIA");
    c.captionQuery = QStringLiteral("CONSULTA DE TRANSFERÊNCIAS");
    c.hasHelp = false;
    c.codeLabel = QStringLiteral("Nº do Lançamento");
    numberedRegister(c, c.table);
    // The next rules chain the typing: from Conta_Origem to Conta_Destino, and from there to
    // Valor, each time over the two copies. The column names link the fields to their closures,
    // checks and write, so a renamed column has to change in all of them.
    c.fields = { dateField(QStringLiteral("DATA"), QStringLiteral("DBEDTDATATRANSF"), QStringLiteral("Data de Transferência"),
                     QStringLiteral("Data Transferência")),
        ui::RegisterField::make(Kind::Text, QStringLiteral("HISTORICO"), QStringLiteral("DBEDTHISTORICO"),
            QStringLiteral("Histórico"), QStringLiteral("Histórico"), 35),
        accountField(QStringLiteral("Conta_Origem"), QStringLiteral("DBCBCONTAORIGEM"), QStringLiteral("Nº da Conta Origem"),
            QStringLiteral("Nº de Conta Origem"), QStringLiteral("Banco_Origem"), QStringLiteral("Agencia_Origem"),
            QStringLiteral("Conta_Destino")),
        copyField(QStringLiteral("Banco_Origem"), QStringLiteral("DBEDTBANCOORIGEM"), QStringLiteral("Banco"), 3),
        copyField(QStringLiteral("Agencia_Origem"), QStringLiteral("DBEDTAGENCIAORIGEM"), QStringLiteral("Agência"), 5),
        accountField(QStringLiteral("Conta_Destino"), QStringLiteral("DBCBCONTADESTINO"), QStringLiteral("Nº da Conta Destino"),
            QStringLiteral("Nº de Conta Destino"), QStringLiteral("Banco_Destino"), QStringLiteral("Agencia_Destino"),
            QStringLiteral("Valor")),
        copyField(QStringLiteral("Banco_Destino"), QStringLiteral("DBEDTBANCODESTINO"), QStringLiteral("Banco"), 3),
        copyField(QStringLiteral("Agencia_Destino"), QStringLiteral("DBEDTAGENCIADESTINO"), QStringLiteral("Agência"), 5),
        ui::RegisterField::make(Kind::Money, QStringLiteral("Valor"), QStringLiteral("DBEDTVALOR"), QStringLiteral("Valor"),
            QStringLiteral("Valor"), 13) };
    c.grid = { { QStringLiteral("Lançamento"), QStringLiteral("LANCAMENTO") },
        { QStringLiteral("Transferência"), QStringLiteral("DATA"), kDay },
        { QStringLiteral("Histórico"), QStringLiteral("HISTORICO") } };
    // All four copies are closed to typing, because the write takes bank and agency from Conta and
    // would ignore anything typed over them.
    c.onOpen = [](ui::RegisterWindow& w) {
        for (const char* copy : { "Banco_Origem", "Agencia_Origem", "Banco_Destino", "Agencia_Destino" })
            if (QLineEdit* e = w.edit(QString::fromLatin1(copy)))
                ui::shownOnly(e);
    };
    // Confirma's checks in their order: the date with its year, the history,
    // the two accounts, that they differ, and the value last.
    checkedAtConfirm(c, QStringLiteral("DATA"),
        [](ui::RegisterWindow& w) { return dayChecked(w, QStringLiteral("DATA"), QStringLiteral("Data Transferência")); });
    checkedAtConfirm(c, QStringLiteral("Conta_Origem"), [](ui::RegisterWindow& w) {
        return accountChecked(w, QStringLiteral("Conta_Origem"), QStringLiteral("Nº de Conta Origem"));
    });
    // Conta_Origem stands earlier in the field list, so it has already passed its own check when
    // the two are compared. Comparing first would report two empty accounts as equal instead of
    // asking for them.
    checkedAtConfirm(c, QStringLiteral("Conta_Destino"), [](ui::RegisterWindow& w) {
        if (!accountChecked(w, QStringLiteral("Conta_Destino"), QStringLiteral("Nº de Conta Destinado")))
            return false;
        if (w.fieldText(QStringLiteral("Conta_Origem")) == w.fieldText(QStringLiteral("Conta_Destino")))
            return w.refuseField(QStringLiteral("Valor"), QStringLiteral("Conta Destino igual Origem"));
        return true;
    });
    checkedAtConfirm(c, QStringLiteral("Valor"),
        [](ui::RegisterWindow& w) { return valueGiven(w, QStringLiteral("Valor"), QStringLiteral("Valor")); });
    // Both accounts are looked up again at the write, each giving its own number, bank and agency,
    // so the two halves of the row cannot be mixed by stale copies on the screen.
    c.write = numberedWrite(c.table, QStringLiteral("TransCC"), [](ui::RegisterWindow& w) {
        const std::optional<Account> from = findAccount(w.db(), w.fieldText(QStringLiteral("Conta_Origem")).trimmed());
        const std::optional<Account> to = findAccount(w.db(), w.fieldText(QStringLiteral("Conta_Destino")).trimmed());
        return db::Values { { QStringLiteral("Data"), QDateTime(parseDate(w.fieldText(QStringLiteral("DATA"))), QTime(0, 0)) },
            { QStringLiteral("HISTORICO"), w.fieldText(QStringLiteral("HISTORICO")).trimmed().toUpper() },
            { QStringLiteral("Conta_Origem"), from ? from->number : QString() },
            { QStringLiteral("Banco_Origem"), from ? from->bank : QString() },
            { QStringLiteral("Agencia_Origem"), from ? from->agency : QString() },
            { QStringLiteral("Conta_Destino"), to ? to->number : QString() },
            { QStringLiteral("Banco_Destino"), to ? to->bank : QString() },
            { QStringLiteral("Agencia_Destino"), to ? to->agency : QString() },
            { QStringLiteral("Valor"), typedMoney(w, QStringLiteral("Valor")).toVariant() },
            { QStringLiteral("Usuario"), globals().USUARIO_ATUAL.str() }, { QStringLiteral("Filial"), globals().FILIAL_ATUAL } };
    });
    return c;
}

namespace {

// Spares the print layouts the bare braces and gives left alignment unless another is asked for.
report::Column column(const QString& caption, const QString& field, double width, Qt::Alignment align = Qt::AlignLeft)
{
    return { caption, field, width, align };
}

} // namespace

// Starts from the settings numberedQuery makes and then sets the parts that belong to deposits, so
// the order cannot be turned round. The SQL includes both end numbers. Numbers are stored with
// five digits, which makes text order agree with number order: "00009" comes before "00010". The
// rows are sorted by ID, so they stay in order of entry even after the numbers have started again.
ui::QueryConfig depositsQuery()
{
    ui::QueryConfig q = numberedQuery(QStringLiteral("TFRMCONSULTADEPOSITO"), QStringLiteral("Consulta de Depósitos Bancários"),
        QStringLiteral("DEPOSITO"), QStringLiteral("Deposito"), QStringLiteral("Deposito"), QStringLiteral("Lançamento"),
        QStringLiteral("Depósito"), QStringLiteral("Depósitos Bancários"));
    // The report query of the two numbers (CONSULTA_DEPOSITO) and its print layout (TFRMIMPRIMEDEPOSITO).
    q.sql = QStringLiteral("SELECT * FROM DEPOSITO WHERE (LANCAMENTO >= :MINICIAL) AND (LANCAMENTO <= :MFINAL) ORDER BY ID");
    q.reportTitle = QStringLiteral("Consulta de Depósito Bancário");
    // The eight widths add up to 172. With gaps of 2 between columns, as transfersQuery reckons
    // them, the line takes 186.
    q.printColumns = [] {
        return QList<report::Column> { column(QStringLiteral("Nº Lanç."), QStringLiteral("LANCAMENTO"), 14, Qt::AlignHCenter),
            report::dayColumn(QStringLiteral("Depósito"), QStringLiteral("DATA"), 18, Qt::AlignHCenter),
            column(QStringLiteral("Histórico"), QStringLiteral("HISTORICO"), 52),
            column(QStringLiteral("C/C"), QStringLiteral("NCONTA"), 22, Qt::AlignRight),
            column(QStringLiteral("Banco"), QStringLiteral("BANCO"), 10),
            column(QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 12),
            report::moneyColumn(QStringLiteral("Dinheiro"), QStringLiteral("VALOR_D"), 22),
            report::moneyColumn(QStringLiteral("Cheque"), QStringLiteral("VALOR_C"), 22) };
    };
    return q;
}

// The counterpart of depositsQuery for TransfCC, with the same inclusive range and order of entry.
// It adds a heading over the account columns, which depends on the widths chosen for the print.
ui::QueryConfig transfersQuery()
{
    ui::QueryConfig q = numberedQuery(QStringLiteral("TFRMCONSULTATRANSCC"), QStringLiteral("Consulta de Transferências"),
        QStringLiteral("TRANSCC"), QStringLiteral("TransfCC"), QStringLiteral("TRANSCC"), QStringLiteral("Lançamento"),
        QStringLiteral("Transferência"), QStringLiteral("Transferência entre Contas Corrente"));
    // The report query of the two numbers (CONSULTA_TRANSFCC) and its print layout (TFRMIMPRIMETRANSFCC).
    q.sql = QStringLiteral("SELECT * FROM TransfCC WHERE (LANCAMENTO >= :MINICIAL) AND (LANCAMENTO <= :MFINAL) ORDER BY ID");
    q.reportTitle = QStringLiteral("Consulta de Transferências de Contas Corrente");
    // Eleven columns with widths of 226 and ten gaps of 2 make a line of 246, against 186 for
    // deposits, so the sheet is turned.
    q.landscape = true;
    q.printColumns = [] {
        return QList<report::Column> { column(QStringLiteral("Nº Lanç."), QStringLiteral("LANCAMENTO"), 14, Qt::AlignHCenter),
            report::dayColumn(QStringLiteral("Data"), QStringLiteral("DATA"), 18, Qt::AlignHCenter),
            column(QStringLiteral("Histórico"), QStringLiteral("HISTORICO"), 62),
            column(QStringLiteral("C/C"), QStringLiteral("Conta_Origem"), 24),
            column(QStringLiteral("Banco"), QStringLiteral("Banco_Origem"), 10),
            column(QStringLiteral("Agência"), QStringLiteral("Agencia_Origem"), 13),
            column(QStringLiteral("C/C"), QStringLiteral("Conta_Destino"), 24),
            column(QStringLiteral("Banco"), QStringLiteral("Banco_Destino"), 10),
            column(QStringLiteral("Agência"), QStringLiteral("Agencia_Destino"), 13),
            report::moneyColumn(QStringLiteral("Dinheiro"), QStringLiteral("Valor"), 24),
            column(QStringLiteral("Usuário"), QStringLiteral("Usuario"), 14) };
    };
    // "Origem" and "Destino" over their three columns, at the foot of the page header.
    q.extendReport = [](report::Report& r) {
        // The labels start at 19 and are 5 high, so they end at 24, exactly the height asked of
        // the header, right above the column headings.
        report::Band& head = r.pageHeader(24);
        const double gap = 2;
        // The figures repeat the widths in printColumns and must change with them. Three columns
        // and their gaps come before the origin account: 14 + 18 + 62 + 6 = 100.
        const double origin = 14 + 18 + 62 + 3 * gap;
        // Account, bank and agency with the two gaps inside the group: 24 + 10 + 13 + 4 = 51.
        // "Origem" thus runs from 100 to 151 and "Destino" from 153 to 204.
        const double span = 24 + 10 + 13 + 2 * gap;
        head.label(origin, 19, span, 5, QStringLiteral("Origem")).center().bold();
        head.label(origin + span + gap, 19, span, 5, QStringLiteral("Destino")).center().bold();
    };
    return q;
}

// The functions are handed over uncalled, each register paired with its own query, so the settings
// can be built when a window needs them.
void registerDepositWindows(ui::FunctionWindows& windows)
{
    ui::addRegisterWindow(windows, depositsRegister, depositsQuery);
    ui::addRegisterWindow(windows, transfersRegister, transfersQuery);
}

} // namespace qv::finance
