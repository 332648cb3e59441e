/*
 * Configures the register and query windows for other receipts, stored in OUTROS. The Parc_Outros
 * setting decides whether the number of months is asked: onOpen shows or hides the field and its
 * grid column, valor.next includes or skips it, and checks either validates it or fills in 1. The
 * range test is shared by the Enter callback and checks, so a record confirmed without leaving the
 * months field by Enter is still tested.
 */
#include "catalogue/registers.h"

#include "core/globals.h"
#include "core/messages.h"
#include "settingsdata/parameterrow.h"

#include <QLineEdit>

namespace qv::catalogue {
namespace {

// Serves as the field's description and as the text of both refusals. The limits are written again
// in instalmentMonthsWithinRange, so text and numbers must be changed together.
const QString kInstalmentMonths = QStringLiteral("Meses entre 1 a 24");

// Read at each use: a change of the setting takes effect at once.
bool monthsAsked(ui::RegisterWindow& w)
{
    return settingsdata::setting(w.db(), settingsdata::ParameterTable::Sacvar2, QStringLiteral("Parc_Outros")).isOn();
}

bool instalmentMonthsWithinRange(const QString& text)
{
    return wholeNumberWithin(text, 1, 24);
}

} // namespace

ui::RegisterConfig otherItemsRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMOUTROSRECEBIMENTOS");
    c.entity = QStringLiteral("OUTROS");
    c.table = QStringLiteral("Outros");
    c.title = QStringLiteral("Outros");
    c.caption = QStringLiteral("Outros Recebimentos");
    c.captionInsert = QStringLiteral("INCLUSÃO DE OUTRO RECEBIMENTO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE OUTRO RECEBIMENTO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE OUTRO RECEBIMENTO");
    c.captionQuery = QStringLiteral("CONSULTA DE OUTROS RECEBIMENTOS");
    c.captionAfterConfirm = QStringLiteral("Outros Recebimentos");
    c.captionAfterCancel = QStringLiteral("Outros Recebimentos");
    c.hasHelp = false;
    c.codeWidth = 3;
    c.completeCode = threeDigits;

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 35);
    auto valor = ui::RegisterField::make(Kind::Money, QStringLiteral("VALOR"), QStringLiteral("DBEDTVALOR"),
        QStringLiteral("Valor "), QStringLiteral("Valor"), 0, false);
    // The months field is hidden when the setting is off, so the entry must then go directly to
    // the confirm button.
    valor.next
        = [](ui::RegisterWindow& w) { return monthsAsked(w) ? QStringLiteral("Parc_Meses") : QStringLiteral("BBNCONFIRMA"); };
    auto meses = ui::RegisterField::make(Kind::Number, QStringLiteral("Parc_Meses"), QStringLiteral("DBEDTMESES"),
        QStringLiteral("Nº de Meses"), kInstalmentMonths, 2);
    meses.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (!instalmentMonthsWithinRange(e.text())) {
            MENSAGEM(kInfo, MENSAGENS(12), kInstalmentMonths);
            e.clear();
            return false;
        }
        return true;
    };
    c.fields = { descricao, valor, meses };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), Qt::AlignRight },
        { QStringLiteral("Nº de Meses"), QStringLiteral("Parc_Meses"), QString(), Qt::AlignCenter } };

    c.onOpen = [](ui::RegisterWindow& w) {
        const bool asked = monthsAsked(w);
        w.setFieldVisible(QStringLiteral("Parc_Meses"), asked);
        w.setGridColumnVisible(QStringLiteral("Parc_Meses"), asked);
        // Each list fits one layout and fills nearly the same grid width: 53 + 248 + 92 + 73 = 466
        // with the months column, 81 + 282 + 104 = 467 without it.
        const QList<int> widths = asked ? QList<int> { 53, 248, 92, 73 } : QList<int> { 81, 282, 104 };
        const QStringList columns { QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR"),
            QStringLiteral("Parc_Meses") };
        // The loop runs over widths, not columns. With three widths it stops before Parc_Meses,
        // which is hidden; a widths list longer than columns would index past its end.
        for (int i = 0; i < widths.size(); ++i)
            w.setGridColumnWidth(columns[i], widths[i]);
    };
    c.checks = [](ui::RegisterWindow& w) {
        // The value is optional here: a blank is stored as 0 and no test for zero follows, unlike
        // in the plans register.
        if (w.fieldText(QStringLiteral("VALOR")).trimmed().isEmpty())
            w.setFieldText(QStringLiteral("VALOR"), QStringLiteral("0"));
        // With the months not asked, 1 is written over whatever the hidden field holds, so the
        // record still gets a number in the 1 to 24 range. Editing a record that had 6 months
        // while the setting is off therefore turns it into 1.
        if (!monthsAsked(w)) {
            w.setFieldText(QStringLiteral("Parc_Meses"), QStringLiteral("1"));
            return true;
        }
        if (!instalmentMonthsWithinRange(w.fieldText(QStringLiteral("Parc_Meses"))))
            return w.refuseField(QStringLiteral("Parc_Meses"), kInstalmentMonths, true);
        return true;
    };
    return c;
}

ui::QueryConfig otherItemsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAOUTROSRECEBIMENTOS");
    q.caption = QStringLiteral("Consulta de Outros Recebimentos");
    q.entity = QStringLiteral("OUTROS");
    q.table = QStringLiteral("Outros");
    q.detail = QStringLiteral("Outros");
    q.groupTitle = QStringLiteral(" Intervalo de Outros Recebimentos ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    // Three characters, as the fee types: codes up to 999 can be typed.
    q.rangeWidth = 3;
    q.completeCode = threeDigits;
    // Set here but not in the fee types query, although both use three-character codes and the
    // same completion function.
    q.digitsOnly = false;
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.grid
        = { { QStringLiteral("Código"), QStringLiteral("CODIGO") }, { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
              { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("###,###,##0.00") } };
    // Parc_Meses is not selected, so neither the grid nor the report can show it, whatever the
    // Parc_Outros setting says.
    q.sql = QStringLiteral(
        "SELECT CODIGO, DESCRICAO, VALOR FROM OUTROS WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Outros Recebimentos");
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 90 },
            { QStringLiteral("Valor"), QStringLiteral("VALOR"), 30, Qt::AlignRight, QStringLiteral("#,##0.00") } };
    };
    q.browseCaption = QStringLiteral("Outros Recebimentos");
    return q;
}

} // namespace qv::catalogue
