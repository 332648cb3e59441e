/*
 * Describes the settings page for the tax data of a provisional service receipt. Its fields belong
 * to one table, so that table alone is posted. Four of them are lists of coded items and the rest
 * are text boxes. When the page is shown, onShow picks the first item for a list left without a
 * choice, so the lists start with a code.
 */
#include "core/globals.h"
#include "settings/pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace qv::settings {
namespace {

// Within one list the codes have the same width, two characters here, and the stored value is the
// front of the text: "01" for the first item. Reordering the items also changes the default, since
// onShow falls back to index 0.
const QStringList kTaxation {
    QStringLiteral("01 - Tributação no Município"),
    QStringLiteral("02 - Tributação fora Município"),
    QStringLiteral("03 - Operação Isenta"),
    QStringLiteral("04 - Operação Imune"),
    QStringLiteral("05 - Operação Suspensa  por Decisão Judicial"),
    QStringLiteral("06 - Operação Suspensa  por Decisão Administrativa"),
};
const QStringList kRegime {
    QStringLiteral("00 - Nenhum"),
    QStringLiteral("01 - Microempresa Municípal"),
    QStringLiteral("02 - Estimativa"),
    QStringLiteral("03 - Sociedade de Profissionais"),
    QStringLiteral("04 - Cooperativa"),
    QStringLiteral("05 - Microempreendedor Individual (MEI)"),
    QStringLiteral("06 - Empresa Júnior"),
};
const QStringList kSimples {
    QStringLiteral("0 - Não-Optante pelo Simples Nacional"),
    QStringLiteral("1 - Optante pelo Simples Nacional (Recebimento pelas DAS)"),
};
const QStringList kIncentive { QStringLiteral("0 - Não"), QStringLiteral("1 - Sim") };

// These are control names given to listField below; onShow looks the lists up by them, so a name
// here has to exist there as well.
const char* const kLists[] = { "CBTIPO_TRIBUTACAO", "CBREGIME_TRIBUTACAO", "CBOPCAO_SIMPLES", "CBINCENTIVO_CULTURAL" };

} // namespace

// The lists store the code in front of the item: the columns keep only as
// many characters as the code has.
PageConfig rpsPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMARQUIVORPS");
    c.caption = QStringLiteral("Arquivo Recibo Provisório de Serviço");
    c.posted = { settingsdata::S2 };
    c.boxes = { { QStringLiteral("GBRPS"), QString(), 0, false } };
    c.fields = {
        listField(settingsdata::S2, "TIPO_TRIBUTACAO", "CBTIPO_TRIBUTACAO", "Tributação de Serviço da Nota", "GBRPS", kTaxation),
        upperField(settingsdata::S2, "CIDADE", "DBEDTCIDADE", "Cidade e UF onde o Serviço foi prestado", "GBRPS", 50),
        upperField(settingsdata::S2, "ESTADO", "DBEDTUF", "UF ", "GBRPS", 2),
        listField(settingsdata::S2, "REGIME_TRIBUTACAO", "CBREGIME_TRIBUTACAO", "Regime Especial de Tributação da Nota", "GBRPS",
            kRegime),
        listField(settingsdata::S2, "OPCAO_SIMPLES", "CBOPCAO_SIMPLES", "Opção pelo Simples Nacional do Prestador de Serviços",
            "GBRPS", kSimples),
        listField(settingsdata::S2, "INCENTIVO_CULTURAL", "CBINCENTIVO_CULTURAL", "Incentivo Cultural", "GBRPS", kIncentive),
        upperField(settingsdata::S2, "CODIGO_FEDERAL", "DBEDTCODIGO_FEDERAL",
            "Código do Serviço Lista Federal (LC 116)\nSem formatação (sem ponto)", "GBRPS", 4),
        upperField(settingsdata::S2, "CODIGO_MUNICIPAL", "DBEDTCODIGO_MUNICIPAL",
            "Código do Serviço Lista Municipal\nSem formatação (sem ponto)", "GBRPS", 20),
        upperField(
            settingsdata::S2, "ALIQUOTA", "DBEDTALIQUOTA", "Valor da Alíquota\nSem formatação (sem ponto e sem %)", "GBRPS", 5),
        upperField(settingsdata::S2, "DESCRICAO", "DBEDTDESCRICAO", "Descriminação dos Serviços", "GBRPS", 50),
    };
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBRPS"));
        auto* note = new QLabel(
            QStringLiteral("Códigos e valores conforme os manuais da prefeitura do município."), grid->parentWidget());
        // The row count is one past the last row in use, so the note goes under the fields, across
        // three columns.
        grid->addWidget(note, grid->rowCount(), 0, 1, 3);
    };
    // An index below 0 means that no item is chosen. The fallbacks are then "01" for taxation,
    // "00" for the regime, and "0" for the Simples and incentive lists; a valid choice is not
    // touched.
    c.onShow = [](SettingsPage& p) {
        // No code stored, or one the list does not have: its first item.
        for (const char* list : kLists)
            if (QComboBox* l = p.list(QString::fromLatin1(list)); l->currentIndex() < 0)
                l->setCurrentIndex(0);
    };
    return c;
}

} // namespace qv::settings
