/*
 * Configures the register and query windows for plans, which combine a number of months, a number
 * of activities and a price. The VALOR_PILATES setting adds a second price: onOpen shows the field
 * and widens the window, and valor.next leads to it. Input is limited in three stages: while
 * typing, by handlers that onOpen attaches; on Enter, for the months; and on confirmation, when
 * checks tests the months, activities and price in turn and stops at the first refusal. The number
 * of activities is also compared with the rows in Atividades.
 */
#include "catalogue/registers.h"

#include "core/globals.h"
#include "core/messages.h"
#include "settingsdata/parameterrow.h"

#include <QLineEdit>

namespace qv::catalogue {
namespace {

// Shown as the field's description and in both refusals. The numbers are repeated in
// planMonthsWithinRange, and the help text quotes them too, so a new limit touches all three
// places.
const QString kPlanMonths = QStringLiteral("Meses entre 2 a 24");

// Looks the setting up on each call and stores nothing here. Both onOpen, for the layout, and
// valor.next, for the path between fields, depend on it.
bool pilates(ui::RegisterWindow& w)
{
    return settingsdata::setting(w.db(), settingsdata::ParameterTable::Sacvar2, QStringLiteral("VALOR_PILATES")).isOn();
}

// Starts at 2, where the instalment months of other receipts start at 1: a single month is not
// accepted as a plan.
bool planMonthsWithinRange(const QString& text)
{
    return wholeNumberWithin(text, 2, 24);
}

} // namespace

ui::RegisterConfig plansRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMPLANOS");
    c.entity = QStringLiteral("PLANOS");
    c.table = QStringLiteral("Planos");
    c.title = QStringLiteral("Planos");
    c.captionInsert = QStringLiteral("INCLUSÃO DE PLANO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE PLANO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE PLANO");
    c.captionQuery = QStringLiteral("CONSULTA DE PLANOS");
    c.codeWidth = 3;
    c.completeCode = threeDigits;
    c.refreshAfterPost = false;
    // Cancela reads the plans again, so the grid shows what other stations wrote.
    c.firstRowAfterCancel = true;

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 40);
    auto meses = ui::RegisterField::make(
        Kind::Number, QStringLiteral("MESES"), QStringLiteral("DBEDTMESES"), QStringLiteral("Nº de Meses"), kPlanMonths, 2);
    // Clears a wrong entry and returns false, so it has to be typed again. The same test is
    // repeated in checks for records confirmed without pressing Enter in this field.
    meses.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (!planMonthsWithinRange(e.text())) {
            MENSAGEM(kInfo, MENSAGENS(12), kPlanMonths);
            e.clear();
            return false;
        }
        return true;
    };
    auto numero = ui::RegisterField::make(Kind::Number, QStringLiteral("NUMERO"), QStringLiteral("DBEDTNUMERO"),
        QStringLiteral("Nº de Ativ."), QStringLiteral("Número"));
    auto valor = ui::RegisterField::make(
        Kind::Money, QStringLiteral("VALOR"), QStringLiteral("DBEDTVALOR"), QStringLiteral("Valor "), QStringLiteral("Valor"));
    // Skips the second price when its field is hidden, going straight to the confirm button.
    valor.next
        = [](ui::RegisterWindow& w) { return pilates(w) ? QStringLiteral("VALOR_PILATES") : QStringLiteral("BBNCONFIRMA"); };
    auto valorPilates = ui::RegisterField::make(Kind::Money, QStringLiteral("VALOR_PILATES"),
        QStringLiteral("DBEDTVALOR_PILATES"), QStringLiteral("Valor Pilates"), QStringLiteral("Valor Pilates"), 0, false);
    valorPilates.mask = QStringLiteral("###,###,##0.00");
    valorPilates.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    c.fields = { descricao, meses, numero, valor, valorPilates };
    // The second price has no grid column, so unlike in the fee types register no column has to be
    // hidden in onOpen.
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("Meses"), QStringLiteral("MESES"), QString(), Qt::AlignCenter },
        { QStringLiteral("Nº de Ativ."), QStringLiteral("NUMERO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), Qt::AlignRight } };

    c.onOpen = [](ui::RegisterWindow& w) {
        const bool shown = pilates(w);
        w.setFieldVisible(QStringLiteral("VALOR_PILATES"), shown);
        // The second price needs 101 pixels more in width, 718 against 617. The height is passed
        // back unchanged.
        w.resize(shown ? 718 : 617, w.height());
        // More than 99 activities, or a value longer than 13 characters, is refused as it is typed.
        QLineEdit* n = w.edit(QStringLiteral("NUMERO"));
        // This signal also reports text set by the program, so clear() triggers the lambda once
        // more; the empty text converts to 0 and nothing further happens. Typing 120 is accepted
        // as 1 and 12, then cleared at the third digit.
        QObject::connect(n, &QLineEdit::textChanged, n, [n](const QString& t) {
            if (t.trimmed().toInt() > 99) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Atividades entre 1 a 99"));
                n->clear();
            }
        });
        QLineEdit* v = w.edit(QStringLiteral("VALOR"));
        // Reacts only to the user's edits, so showing a stored value never raises the message. The
        // limit is one character more than in the fee types register, 13 against 12.
        QObject::connect(v, &QLineEdit::textEdited, v, [v](const QString& t) {
            if (t.size() > 13) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor"));
                v->clear();
            }
        });
    };
    c.checks = [](ui::RegisterWindow& w) {
        if (!planMonthsWithinRange(w.fieldText(QStringLiteral("MESES"))))
            return w.refuseField(QStringLiteral("MESES"), kPlanMonths);
        // toInt() gives 0 for blank or non-numeric text, so the test for 0 covers a missing
        // number, an unreadable one and a typed zero with one message.
        const int number = w.fieldText(QStringLiteral("NUMERO")).trimmed().toInt();
        if (number == 0) {
            MENSAGEM(kInfo, MENSAGENS(11));
            w.focusField(QStringLiteral("NUMERO"));
            return false;
        }
        // The price is required whatever the pricing mode, unlike for fee types. Blank or
        // unreadable text counts as 0 and is refused with it.
        if (ui::RegisterWindow::numberOf(w.fieldText(QStringLiteral("VALOR"))).value_or(0) == 0)
            return w.refuseField(QStringLiteral("VALOR"), QStringLiteral("Valor"));
        // Counted anew at each confirmation. The empty table is handled before the comparison
        // below, because otherwise every number would be refused as too large without telling the
        // user that activities must be registered first.
        const int activities = w.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Atividades")).toInt();
        if (activities == 0) {
            MENSAGEM(kInfo, MENSAGENS(8));
            return false;
        }
        // Equal is allowed: with 8 activities registered a plan may include 8, but not 9.
        if (number > activities)
            return w.refuseField(QStringLiteral("NUMERO"), QStringLiteral("Número"));
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAPLANO"), QStringLiteral("Ajuda - PLANOS"),
            QStringLiteral("Ajuda de Planos"),
            { QStringLiteral("Neste formulário são cadastrados todos os PLANOS de sua academia:"),
                QStringLiteral("Código  - Determina um código para cada PLANO.   Ex.:  1 .. 999"),
                QStringLiteral("Descrição  - Determina um nome para cada PLANO.   Ex.: SEMESTRAL, ANUAL"),
                QStringLiteral("Nº de Meses  - Quantos meses o PLANO cobre.   Ex.: 2 .. 24"),
                QStringLiteral("Nº de Ativ.  - Quantas ATIVIDADES o PLANO dá direito."),
                QStringLiteral("Valor  - Determina o valor do PLANO.") },
            &w);
    };
    return c;
}

ui::QueryConfig plansQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAPLANOS");
    q.caption = QStringLiteral("Consulta de Planos");
    q.entity = QStringLiteral("PLANOS");
    q.table = QStringLiteral("Planos");
    q.detail = QStringLiteral("Planos");
    q.groupTitle = QStringLiteral(" Intervalo de Planos ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    // Three characters, as the fee types: codes up to 999 can be typed.
    q.rangeWidth = 3;
    q.completeCode = threeDigits;
    // Plans use this value where the other queries that set emptyRange choose None, and
    // emptyTableMessage is left at its default here.
    q.emptyRange = ui::QueryConfig::EmptyRange::CodigoNaoCadastrado;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // MESES, NUMERO and VALOR are selected for the printed report only; the grid shows just code
    // and description. Both limits of the range are included.
    q.sql = QStringLiteral("SELECT CODIGO, DESCRICAO, MESES, NUMERO, VALOR FROM PLANOS "
                           "WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Planos");
    // The fourth position is the alignment and the fifth the number format, the reverse of the
    // grid entries in the register. Unlike the fee types report, the price is printed in every
    // pricing mode.
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 18 },
            { QStringLiteral("Plano"), QStringLiteral("DESCRICAO"), 80 },
            { QStringLiteral("Nº de Meses"), QStringLiteral("MESES"), 22, Qt::AlignRight },
            { QStringLiteral("Valor"), QStringLiteral("VALOR"), 30, Qt::AlignRight, QStringLiteral("#,##0.00") },
            { QStringLiteral("Nº de Atividades"), QStringLiteral("NUMERO"), 30, Qt::AlignRight } };
    };
    q.browseCaption = QStringLiteral("Planos");
    return q;
}

} // namespace qv::catalogue
