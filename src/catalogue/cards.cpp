/*
 * Describes the card operators table for its edit window and its range query. A card needs a
 * current account for its deposits, so activation first looks for rows in Conta and closes the
 * window if there are none. Small helpers hold the rules for term, letter, rate and account. The
 * field lambdas apply them during entry, and the checks lambda applies them again to the whole
 * row, so both stages agree. CARTAO_SEM_CONTA is the one piece of shared state and tells how the
 * last activation ended.
 */
#include "catalogue/registers.h"

#include "core/messages.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv::catalogue {

// Written by onActivate in cardsRegister: false at the start of an activation, true once Conta
// turns out to be empty. It has external linkage, so code outside this namespace block can read
// why the window closed.
bool CARTAO_SEM_CONTA = false;

namespace {

const QString kLetter = QStringLiteral("C para Crédito ou D para Débito");
const QString kAccount = QStringLiteral("Nº de Conta");

// Looks the account up in Conta at the time of the call, so one deleted after the list was filled
// is refused. An empty account is answered without a query. The number is bound as a parameter and
// must match in full.
bool accountExists(ui::RegisterWindow& w, const QString& account)
{
    return !account.isEmpty()
        && w.db()
               .scalar(QStringLiteral("SELECT CONTACORRENTE FROM Conta WHERE CONTACORRENTE = :C"),
                   { { QStringLiteral(":C"), account } })
               .isValid();
}

// The comparison is exact: "C" and "D" pass, "c" or "C " do not. Both callers trim the text first.
bool letterIsCreditOrDebit(const QString& text)
{
    return text == QLatin1String("C") || text == QLatin1String("D");
}

// The term, written with two digits; 00 is no term.
bool termAccepted(QLineEdit& e)
{
    // Empty text is handled before the conversion, because toInt would make it 0 and the next step
    // would write 00 into a field the user left blank.
    if (e.text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(61));
        return false;
    }
    // Rewrites the field as well as testing it: 5 becomes 05, and 30 stays 30. Text that is not a
    // number converts to 0, becomes 00 and is refused below. The caller therefore finds the
    // rewritten text in the field, even after a refusal.
    e.setText(QStringLiteral("%1").arg(e.text().trimmed().toInt(), 2, 10, QLatin1Char('0')));
    if (e.text() == QLatin1String("00")) {
        MENSAGEM(kInfo, MENSAGENS(61));
        return false;
    }
    return true;
}

// Accepts 0 to 99.99, both included; 100 is refused. A comma with no digits is treated like an
// empty field. Unlike the discount of an agreement, an empty rate is not replaced by 0, so the
// user has to type one.
bool rateAccepted(const QString& text)
{
    if (text.trimmed().isEmpty() || text.trimmed() == QLatin1String(","))
        return false;
    const std::optional<double> rate = ui::RegisterWindow::numberOf(text);
    return rate && *rate >= 0 && *rate <= 99.99;
}

} // namespace

ui::RegisterConfig cardsRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMRECARTAO");
    c.entity = QStringLiteral("CARTAO");
    c.table = QStringLiteral("Cartao");
    c.title = QStringLiteral("Cartao");
    c.caption = QStringLiteral("Cartões");
    c.captionInsert = QStringLiteral("INCLUSÃO DE CARTÃO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE CARTÃO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE CARTÃO");
    c.captionQuery = QStringLiteral("CONSULTA DE CARTÕES");
    c.captionAfterConfirm = QStringLiteral("Cartões de Crédito");
    c.captionAfterCancel = QStringLiteral("Cartões de Crédito");

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 20);
    // Checked by Confirma after the term, as the window asks for them.
    auto letra = ui::RegisterField::make(
        Kind::Text, QStringLiteral("CREDITO_DEBITO"), QStringLiteral("DBEDTCD"), QStringLiteral("C/D"), kLetter, 1, false);
    letra.keys = QStringLiteral("CDcd ");
    letra.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (!letterIsCreditOrDebit(e.text().trimmed())) {
            MENSAGEM(kInfo, MENSAGENS(12), kLetter);
            return false;
        }
        return true;
    };
    auto prazo = ui::RegisterField::make(Kind::Number, QStringLiteral("DIAS_PRAZO"), QStringLiteral("DBEDTPRAZO"),
        QStringLiteral("Prazo"), QStringLiteral("Prazo"), 2, false);
    // The helper gets the edit itself, not its text, because it writes the two-digit form back.
    prazo.onEnter = [](ui::RegisterWindow&, QLineEdit& e) { return termAccepted(e); };
    auto taxa = ui::RegisterField::make(Kind::Decimal, QStringLiteral("TAXA_ADM"), QStringLiteral("DBEDTTAXAADM"),
        QStringLiteral("Taxa Administrativa %"), QStringLiteral("Taxa Administrativa"), 5, false);
    taxa.mask = QStringLiteral("#0.##");
    taxa.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (!rateAccepted(e.text())) {
            MENSAGEM(kInfo, MENSAGENS(16));
            return false;
        }
        return true;
    };
    auto conta = ui::RegisterField::make(Kind::List, QStringLiteral("CONTA_CORRENTE"), QStringLiteral("DBCBCONTA"),
        QStringLiteral("Nº da Conta Corrente"), kAccount, 0, false);
    // Fills the list straight from Conta, sorted by account number. The column is text, so the
    // order is by character and 10 comes before 9.
    conta.items = [](ui::RegisterWindow& w) {
        QStringList accounts;
        db::Query q(w.db(), QStringLiteral("SELECT CONTACORRENTE FROM Conta ORDER BY CONTACORRENTE"));
        q.exec();
        while (q.next())
            accounts << q.text(QStringLiteral("CONTACORRENTE"));
        return accounts;
    };
    // A refused account is also cleared, so the unknown number does not stay in the field.
    conta.onEnter = [](ui::RegisterWindow& w, QLineEdit& e) {
        if (!accountExists(w, e.text())) {
            MENSAGEM(kInfo, MENSAGENS(12), kAccount);
            e.clear();
            return false;
        }
        return true;
    };
    c.fields = { descricao, letra, prazo, taxa, conta };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("C/D"), QStringLiteral("CREDITO_DEBITO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Prazo"), QStringLiteral("DIAS_PRAZO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Taxa Adm. %"), QStringLiteral("TAXA_ADM"), QStringLiteral("#0.00"), Qt::AlignRight },
        { QStringLiteral("Conta Corrente"), QStringLiteral("CONTA_CORRENTE") } };

    // Without a current account to deposit into, the window cannot be used.
    c.onActivate = [](ui::RegisterWindow& w) {
        // The flag is reset on every activation, since an account may have been added after an
        // earlier one failed. It is set before closeWindow, so code that runs during the closing
        // already sees it. The return keeps the lists from being reloaded in a window that is
        // closing.
        CARTAO_SEM_CONTA = false;
        if (w.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Conta")).toInt() == 0) {
            MENSAGEM(kInfo, MENSAGENS(70));
            CARTAO_SEM_CONTA = true;
            w.closeWindow();
            return;
        }
        w.reloadLists();
    };
    // Recurring charges are booked on code 99, which registerSchema seeds; without that row they
    // would have no operator. The test reads the current row and compares the code as text.
    c.canDelete = [](ui::RegisterWindow& w) {
        // The operator of recurring card charges.
        if (w.rowValue(QStringLiteral("CODIGO")).toString() == QLatin1String("99")) {
            MENSAGEM(kInfo, MENSAGENS(63));
            return false;
        }
        return true;
    };
    c.checks = [](ui::RegisterWindow& w) {
        // The name must be that of the prazo field above, because the pointer is used without a
        // test.
        QLineEdit* term = w.edit(QStringLiteral("DIAS_PRAZO"));
        if (!termAccepted(*term)) {
            // After a refusal the field holds either nothing or 00, as termAccepted has rewritten
            // it. The 00 is removed so that the user starts again from an empty field.
            if (!term->text().trimmed().isEmpty())
                term->clear();
            term->setFocus();
            return false;
        }
        // The first rule that fails ends the checks, so the user gets one message at a time, in
        // the order term, letter, rate, account. The account comes last and is the one test that
        // needs the database.
        if (!letterIsCreditOrDebit(w.fieldText(QStringLiteral("CREDITO_DEBITO")).trimmed()))
            return w.refuseField(QStringLiteral("CREDITO_DEBITO"), kLetter);
        if (!rateAccepted(w.fieldText(QStringLiteral("TAXA_ADM")))) {
            MENSAGEM(kInfo, MENSAGENS(16));
            w.focusField(QStringLiteral("TAXA_ADM"));
            return false;
        }
        if (!accountExists(w, w.fieldText(QStringLiteral("CONTA_CORRENTE"))))
            return w.refuseField(QStringLiteral("CONTA_CORRENTE"), kAccount, true);
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDACARTAO"), QStringLiteral("Ajuda - CARTÕES"),
            QStringLiteral("Ajuda de Cartões"),
            { QStringLiteral("Neste formulário são cadastrados todos os CARTÕES:"),
                QStringLiteral("Código  - Determina um código para cada CARTÃO.   Ex.: 1 . . . 99"),
                QStringLiteral("Descrição  - Determina um nome para cada CARTÃO.   Ex.: VISA, CREDCARD, MASTERCARD"),
                QStringLiteral("C/D  - C para Crédito ou D para Débito."),
                QStringLiteral("Prazo  - Determina o PRAZO de dias para compensação do CARTÃO.   Ex.: 1, 31"),
                QStringLiteral("Taxa Administrativa  - Taxa do Banco.   Ex.: 3,25 %"),
                QStringLiteral("Nº da Conta Corrente  - Depósito do valor do Cartão.   Ex.: 0284587") },
            &w);
    };
    return c;
}

ui::QueryConfig cardsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTACARTAO");
    q.caption = QStringLiteral("Consulta de Cartões");
    q.entity = QStringLiteral("CARTAO");
    q.table = QStringLiteral("Cartao");
    q.detail = QStringLiteral("Cartao");
    q.groupTitle = QStringLiteral(" Intervalo de Cartões ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.ownHandlers = true;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") }, { QStringLiteral("Prazo"), QStringLiteral("DIAS_PRAZO") },
        { QStringLiteral("Taxa Adm. %"), QStringLiteral("TAXA_ADM"), QStringLiteral("#0.00") } };
    // The letter and the account are not selected here. To show or print them, add them to this
    // list first and then to the grid or the print columns.
    q.sql = QStringLiteral("SELECT CODIGO, DESCRICAO, DIAS_PRAZO, TAXA_ADM FROM CARTAO "
                           "WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Cartões");
    // The rate is printed with two fixed decimals, as in the grid: 3.5 appears as 3.50 in the
    // number format of the report. The widths sum to 140.
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 70 },
            { QStringLiteral("Prazo"), QStringLiteral("DIAS_PRAZO"), 20, Qt::AlignRight },
            { QStringLiteral("Taxa Adm. %"), QStringLiteral("TAXA_ADM"), 30, Qt::AlignRight, QStringLiteral("#0.00") } };
    };
    q.browseCaption = QStringLiteral("Cartão");
    return q;
}

} // namespace qv::catalogue
