/*
 * Describes the agreements table for its edit window and for its range query and report. Two small
 * helpers carry the rules: one recognises the reserved agreement 99, the other limits the
 * discount. The canAlter and canDelete lambdas share the first, while the discount field and the
 * final checks share the second, so a rule changed in its helper changes in both places. The
 * lambdas show their own message before they return false.
 */
#include "catalogue/registers.h"

#include "core/globals.h"
#include "core/messages.h"

#include <QLineEdit>

namespace qv::catalogue {
namespace {

// The agreement of members without one.
bool isNoAgreement(ui::RegisterWindow& w)
{
    // Looks at the code of the current row, not at an edit field. The code is text, so the
    // comparison is with the string 99, the same value that registerSchema seeds as SEM CONVÊNIO.
    return w.rowValue(QStringLiteral("CODIGO")).toString() == QLatin1String("99");
}

// Accepts a percentage from 0 up to, but not including, 100: 0 and 99.999 pass, while 100 and -1
// fail. Text that is not a number gives an empty optional and is refused, so the value is
// dereferenced only after that test.
bool discountAccepted(const QString& text)
{
    const std::optional<double> discount = ui::RegisterWindow::numberOf(text);
    return discount && *discount >= 0 && *discount < 100;
}

} // namespace

ui::RegisterConfig agreementsRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMCONVENIO");
    c.entity = QStringLiteral("CONVENIO");
    c.table = QStringLiteral("Convenio");
    c.title = QStringLiteral("Convenio");
    c.caption = QStringLiteral("Convênios");
    c.captionInsert = QStringLiteral("INCLUSÃO DE CONVÊNIO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE CONVÊNIO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE CONVÊNIO");
    c.captionQuery = QStringLiteral("CONSULTA DE CONVÊNIOS");
    c.captionAfterConfirm = QStringLiteral("Convênio");
    c.captionAfterCancel = QStringLiteral("Convênio");
    c.allocatedAfterFailedOpening = false;

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 20);
    auto desconto = ui::RegisterField::make(Kind::Decimal, QStringLiteral("DESCONTO"), QStringLiteral("DBEDTDESCONTO"),
        QStringLiteral("Desconto %"), QStringLiteral("Desconto"), 6, false);
    desconto.mask = QStringLiteral("##0.000");
    // An empty discount is refused here, at the field itself, whereas checks below turns an empty
    // one into 0. Code that relies on either behaviour must know which of the two paths it is on.
    desconto.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (e.text().trimmed().isEmpty() || !discountAccepted(e.text())) {
            MENSAGEM(kInfo, MENSAGENS(16));
            return false;
        }
        return true;
    };
    c.fields = { descricao, desconto };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), QStringLiteral("##0.000"), Qt::AlignRight } };

    // With this setting at "Não" a new agreement starts with a discount of 0. With another value
    // this hook leaves the field alone, and checks fills in 0 if it is still empty.
    c.onNewRow = [](ui::RegisterWindow& w) {
        if (globals().CONTROLE_MODALIDADE_DINAMICA == "Não")
            w.setFieldText(QStringLiteral("DESCONTO"), QStringLiteral("0"));
    };
    // Members without an agreement hold code 99, so its row has to keep its meaning. A change to
    // its discount would reach those members as well.
    c.canAlter = [](ui::RegisterWindow& w) {
        if (isNoAgreement(w)) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Código 99 - SEM CONVÊNIO não pode ser alterado!"));
            return false;
        }
        return true;
    };
    // Deleting row 99 would leave members without an agreement pointing at a code that no longer
    // exists. Rows with another code, such as 05, pass.
    c.canDelete = [](ui::RegisterWindow& w) {
        if (isNoAgreement(w)) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Código 99 - SEM CONVÊNIO não pode ser excluído!"));
            return false;
        }
        return true;
    };
    c.checks = [](ui::RegisterWindow& w) {
        // Filling in 0 has to come first, because discountAccepted refuses empty text. An empty
        // field is thus accepted as no discount, while 100 brings the message, puts the focus back
        // on the field and stops the confirmation.
        if (w.fieldText(QStringLiteral("DESCONTO")).trimmed().isEmpty())
            w.setFieldText(QStringLiteral("DESCONTO"), QStringLiteral("0"));
        if (!discountAccepted(w.fieldText(QStringLiteral("DESCONTO")))) {
            MENSAGEM(kInfo, MENSAGENS(16));
            w.focusField(QStringLiteral("DESCONTO"));
            return false;
        }
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDACONVENIO"), QStringLiteral("Ajuda - CONVÊNIOS"),
            QStringLiteral("Ajuda de Convênios"),
            { QStringLiteral("Neste formulário são cadastrados todos os CONVÊNIOS de sua academia:"),
                QStringLiteral("Código  - Determina um código para cada CONVÊNIO.   Ex.:  1 .. 99"),
                QStringLiteral("Descrição  - Determina um nome para cada CONVÊNIO.   Ex.: CCAA, CEDAE, O  GLOBO"),
                QStringLiteral("Desconto  - Determina o desconto  percentual para cada CONVÊNIO.   Ex.: 5 ,10 ,15"),
                QStringLiteral("* Somente para alunos que fazem MODALIDADE.") },
            &w);
    };
    return c;
}

ui::QueryConfig agreementsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTACONVENIO");
    q.caption = QStringLiteral("Consulta de Convênios");
    q.entity = QStringLiteral("CONVENIO");
    q.table = QStringLiteral("Convenio");
    q.detail = QStringLiteral("Convenio");
    q.groupTitle = QStringLiteral(" Intervalo de Convênios ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // DESCONTO is fetched for the printed report and does not appear in the grid. The parameters
    // bound the range at both ends, so equal values select a single code.
    q.sql = QStringLiteral(
        "SELECT CODIGO, DESCRICAO, DESCONTO FROM CONVENIO WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Convênio");
    // The second string of each column must name a column of the SELECT above; a new printed
    // column needs a change in both places.
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Convênio"), QStringLiteral("DESCRICAO"), 80 },
            { QStringLiteral("Desconto (%)"), QStringLiteral("DESCONTO"), 30, Qt::AlignRight, QStringLiteral("##0.000") } };
    };
    q.browseCaption = QStringLiteral("CONVENIO");
    return q;
}

} // namespace qv::catalogue
