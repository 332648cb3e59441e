/*
 * Builds two descriptions of the bank accounts kept in the Conta table: one for the window that
 * inserts, edits and deletes them, one for the window that lists and prints a range of them. Both
 * functions fill a config object and return it; the work happens later, when the window classes
 * call the stored lambdas. The register's lambdas share one database check, which looks for
 * another account with TIPO_CONTA = 1 and decides whether the flag can be set. The query side
 * carries its own SQL, whose columns feed both the grid and the printed report.
 */
#include "catalogue/registers.h"

#include "core/messages.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qv::catalogue {
namespace {

// The trailing space belongs to the set, so the bank number and agency fields get it along with
// the ten digits.
const QString kDigits = QStringLiteral("0123456789 ");

// The account other than the one being written that carries the account-type flag.
bool anotherAccountHasTheFlag(ui::RegisterWindow& w)
{
    // When a row is being edited its own number is left out of the count. If account 123 alone has
    // TIPO_CONTA = 1, editing 123 counts 0 and the answer is false; editing 456 counts 1 and the
    // answer is true.
    const QString self
        = w.mode() == ui::RegisterWindow::Mode::Insert ? QString() : w.rowValue(QStringLiteral("CONTACORRENTE")).toString();
    // The number is bound as :C because the key is typed freely; a quote in it would otherwise
    // break the statement.
    return w.db()
               .scalar(QStringLiteral("SELECT COUNT(*) FROM Conta WHERE TIPO_CONTA = 1 AND CONTACORRENTE <> :C"),
                   { { QStringLiteral(":C"), self } })
               .toInt()
        > 0;
}

} // namespace

// The lambdas capture nothing and receive the window on each call, so the returned config holds no
// reference to this function's locals.
ui::RegisterConfig accountsRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMCONTACORRENTE");
    c.entity = QStringLiteral("CONTACORRENTE");
    c.table = QStringLiteral("Conta");
    c.title = QStringLiteral("Conta");
    c.caption = QStringLiteral("Contas Corrente");
    c.captionInsert = QStringLiteral("INCLUSÃO DE CONTA CORRENTE");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE CONTA CORRENTE");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE CONTA CORRENTE");
    c.captionQuery = QStringLiteral("CONSULTA DE CONTAS CORRENTES");
    c.captionAfterConfirm = QStringLiteral("Conta Corrente");
    c.captionAfterCancel = QStringLiteral("Conta Corrente");
    // The account number is the key, typed as it is, with the other fields.
    c.codeColumn = QStringLiteral("CONTACORRENTE");
    c.codeLabel = QStringLiteral("Nº da Conta Corrente");
    c.codeName = QStringLiteral("DBEDTCONTACORRENTE");
    c.codeWidth = 15;
    c.keyTypedFreely = true;
    c.zeroCodeRefused = false;
    c.emptyCodeOnEnter = { 12, QStringLiteral("Nº de Conta Corrente") };
    c.emptyCodeOnConfirm = { 12, QStringLiteral("Nº Conta Corrente") };
    c.firstRowAfterConfirm = true;
    c.allocatedAfterFailedOpening = false;

    auto nome = ui::RegisterField::make(Kind::Text, QStringLiteral("NOMEBANCO"), QStringLiteral("DBEDTNOMEBANCO"),
        QStringLiteral("Nome do Banco"), QStringLiteral("Nome do Banco"), 20);
    auto numero = ui::RegisterField::make(Kind::Text, QStringLiteral("NUMEROBANCO"), QStringLiteral("DBEDTNUMEROBANCO"),
        QStringLiteral("Nº do Banco"), QStringLiteral("Nº do Banco"), 3);
    // Bank number and agency stay text fields with restricted keys, so a value such as 001 keeps
    // its leading zeros.
    numero.keys = kDigits;
    auto agencia = ui::RegisterField::make(Kind::Text, QStringLiteral("AGENCIA"), QStringLiteral("DBEDTAGENCIA"),
        QStringLiteral("Nº da Agência"), QStringLiteral("Nº da Agência"), 4);
    agencia.keys = kDigits;
    // Never shown: it mirrors the flag of the current account.
    auto tipo = ui::RegisterField::make(
        Kind::Check, QStringLiteral("TIPO_CONTA"), QStringLiteral("DBCBTIPO_CONTA"), QStringLiteral("C/C"), QString(), 0, false);
    // This name must match the one onOpen and onNewRow search for. With a different name findChild
    // returns null, both skip their work silently, and the panel would not be hidden.
    tipo.box = QStringLiteral("PNLTIPO_CONTA");
    // The fields are copied here, so keys or box set on the local variables after this line would
    // not reach the config.
    c.fields = { nome, numero, agencia, tipo };
    c.grid = { { QStringLiteral("Conta Corrente"), QStringLiteral("CONTACORRENTE") },
        { QStringLiteral("Nome Banco"), QStringLiteral("NOMEBANCO") } };

    c.onOpen = [](ui::RegisterWindow& w) {
        if (QWidget* panel = w.findChild<QWidget*>(QStringLiteral("PNLTIPO_CONTA")))
            panel->hide();
    };
    c.onNewRow = [](ui::RegisterWindow& w) {
        // Disabling the panel also disables the check box inside it for the user, though code can
        // still change its state.
        if (QWidget* panel = w.findChild<QWidget*>(QStringLiteral("PNLTIPO_CONTA")))
            panel->setEnabled(!anotherAccountHasTheFlag(w));
    };
    // One account at most carries the flag: the one that has it keeps it.
    c.checks = [](ui::RegisterWindow& w) {
        QCheckBox* flag = w.check(QStringLiteral("TIPO_CONTA"));
        // The cheap conditions come first, so the database is asked only for a ticked flag outside
        // a deletion.
        if (flag->isChecked() && w.mode() != ui::RegisterWindow::Mode::Delete && anotherAccountHasTheFlag(w)) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Somente um Tipo Conta Correte pode existir ! "));
            flag->setChecked(false);
        }
        // A conflict never stops the confirmation: the flag is unticked after the message and the
        // check still passes.
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDACONTA"), QStringLiteral("Ajuda - CONTAS CORRENTES"),
            QStringLiteral("Ajuda de Contas Correntes"),
            { QStringLiteral("Neste formulário são cadastradas todas as CONTAS CORRENTES de sua academia:"),
                QStringLiteral("Nº da Conta Corrente  - O número da CONTA CORRENTE.   Ex.: 0284587"),
                QStringLiteral("Nome do Banco  - O nome do BANCO.   Ex.: BANCO DO BRASIL"),
                QStringLiteral("Nº do Banco  - O número do BANCO.   Ex.: 001"),
                QStringLiteral("Nº da Agência  - O número da AGÊNCIA.   Ex.: 1234") },
            &w);
    };
    return c;
}

ui::QueryConfig accountsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTACONTAS");
    q.caption = QStringLiteral("Consulta de Contas Corrente");
    q.entity = QStringLiteral("CONTAS");
    q.table = QStringLiteral("Conta");
    q.detail = QStringLiteral("Conta");
    q.groupTitle = QStringLiteral(" Intervalo de Contas Corrente ");
    q.rangeColumn = QStringLiteral("CONTACORRENTE");
    q.nameColumn = QStringLiteral("NOMEBANCO");
    q.rangeWidth = 15;
    // The typed code is used unchanged, without padding: 0284587 stays 0284587.
    q.completeCode = [](const QString& code) { return code; };
    q.order = ui::QueryConfig::Order::Decimal;
    q.emptyRange = ui::QueryConfig::EmptyRange::CodigoNaoCadastrado;
    q.grid = { { QStringLiteral("Conta Corrente"), QStringLiteral("CONTACORRENTE") },
        { QStringLiteral("Nome do Banco"), QStringLiteral("NOMEBANCO") } };
    // Both limits are inclusive, so the same number at each end selects that single account.
    // NUMEROBANCO and AGENCIA are absent from the grid but must stay selected for the printed
    // columns.
    q.sql = QStringLiteral("SELECT CONTACORRENTE, NUMEROBANCO, NOMEBANCO, AGENCIA FROM CONTA "
                           "WHERE (CONTACORRENTE >= :MINICIAL) AND (CONTACORRENTE <= :MFINAL) ORDER BY CONTACORRENTE");
    q.reportTitle = QStringLiteral("Consulta de Conta Corrente");
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Conta Corrente"), QStringLiteral("CONTACORRENTE"), 40 },
            { QStringLiteral("Banco"), QStringLiteral("NOMEBANCO"), 60 },
            { QStringLiteral("Nº do Banco"), QStringLiteral("NUMEROBANCO"), 25 },
            { QStringLiteral("Agência"), QStringLiteral("AGENCIA"), 25 } };
    };
    q.browseCaption = QStringLiteral("Conta Corrente");
    return q;
}

} // namespace qv::catalogue
