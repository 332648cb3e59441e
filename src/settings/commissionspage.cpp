/*
 * Describes the commission settings page: two yes/no lists and a table of amounts, in one box and
 * posted to one parameter row. The list named by kKind decides whether the amounts read as
 * percentages or as money, and showUnit brings the labels into line with it on show and on change.
 * Those labels are created by the build callback, so it has to run before showUnit.
 */
#include "core/globals.h"
#include "settings/pages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace qv::settings {
namespace {

// Has to equal the control name given to the kind field below, since the text and the grid row are
// looked up by it.
const QString kKind = QStringLiteral("DBCBCOMISSAO_PERC_VALOR");

// Data column, control name and UTF-8 caption. A row added here gets its field, its onEnter
// handler and its zeroing before a save without further code.
const char* const kAmounts[][3] = {
    { "COMISSAO_MATRICULA", "DBEDTCOMISSAO_MATRICULA", "Matrícula" },
    { "COMISSAO_MEDICA", "DBEDTCOMISSAO_MEDICA", "Avaliação Médica" },
    { "COMISSAO_FUNCIONAL", "DBEDTCOMISSAO_FUNCIONAL", "Avaliação Funcional" },
    { "COMISSAO_REAVALIACAO", "DBEDTCOMISSAO_REAVALIACAO", "Reavaliação Funcional" },
    { "COMISSAO_NUTRICIONAL", "DBEDTCOMISSAO_NUTRICIONAL", "Avaliação Nutricional" },
    { "COMISSAO_MENSAL", "DBEDTCOMISSAO_MENSAL", "Mensalidade" },
    { "COMISSAO_PLANO", "DBEDTCOMISSAO_PLANO", "Plano" },
    { "COMISSAO_RENOVACAO_PLANO", "DBEDTCOMISSAO_RENOVACAO_PLANO", "Renovação de Plano" },
    { "COMISSAO_ARMARIO", "DBEDTCOMISSAO_ARMARIO", "Armário" },
    { "COMISSAO_OUTROS_RECEB", "DBEDTCOMISSAO_OUTROS_RECEB", "Outros Recebimentos" },
    { "COMISSAO_SHOP", "DBEDTCOMISSAO_SHOP", "Shop" },
};

// "(%)" for percentages; with amounts the plan amounts are marked as per month.
void showUnit(SettingsPage& p)
{
    // Yes gives "(%)" and hides the asterisks and the footnote; otherwise the label reads "R$" and
    // they show.
    const bool percent = isSim(p.text(kKind));
    p.findChild<QLabel*>(QStringLiteral("LBLUNIDADE"))->setText(percent ? QStringLiteral("(%)") : QStringLiteral("R$"));
    for (const char* mark : { "LBLASTERISCOPLANO", "LBLASTERISCORENOVACAO", "LBLASTERISCONOTA", "LBLNOTAMES" })
        p.findChild<QLabel*>(QString::fromLatin1(mark))->setVisible(!percent);
}

} // namespace

PageConfig commissionsPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURACOMISSOES");
    c.caption = QStringLiteral("Configuração de Comissões");
    c.posted = { settingsdata::S2 };
    c.boxes = { { QStringLiteral("GBCOMISSOES"), QString(), 0, false } };
    PageField linked = yesNoField(settingsdata::S2, "VINCULA_COMISSAO_CACADASTRO", "DBCBVINCULAALUNO",
        "Vincula Comissão ao Cadastro do Aluno", "GBCOMISSOES");
    PageField kind
        = yesNoField(settingsdata::S2, "COMISSAO_PERC_VALOR", "DBCBCOMISSAO_PERC_VALOR", "Comissão em Percentual", "GBCOMISSOES");
    kind.onChange = showUnit;
    c.fields = { linked, kind };
    for (const auto& a : kAmounts) {
        PageField f = pageField(PageField::Kind::Amount, settingsdata::S2, a[0], a[1], a[2], "GBCOMISSOES", 14);
        // The name is captured by value because f ends with the loop pass, while the handler is
        // called later.
        const QString edit = f.name;
        f.onEnter = [edit](SettingsPage& p) {
            p.zeroWhenEmpty(edit);
            return true;
        };
        c.fields << f;
    }
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBCOMISSOES"));
        QWidget* box = grid->parentWidget();
        auto label = [&](const char* name, const char* text, int row, int column) {
            auto* l = new QLabel(QString::fromUtf8(text), box);
            l->setObjectName(QString::fromLatin1(name));
            grid->addWidget(l, row, column);
        };
        label("LBLUNIDADE", "(%)/R$", p.gridRow(kKind), 2);
        label("LBLASTERISCOPLANO", "*", p.gridRow(QStringLiteral("DBEDTCOMISSAO_PLANO")), 2);
        label("LBLASTERISCORENOVACAO", "*", p.gridRow(QStringLiteral("DBEDTCOMISSAO_RENOVACAO_PLANO")), 2);
        // Read once, before the footnote is added: its first label raises the row count, and a
        // second reading would put the text one row below its asterisk.
        const int foot = grid->rowCount();
        label("LBLASTERISCONOTA", "*", foot, 0);
        label("LBLNOTAMES", "Valor referente a cada Mês", foot, 1);
    };
    c.firstFocus = QStringLiteral("DBCBVINCULAALUNO");
    c.onShow = showUnit;
    // Enter in either list goes to the first amount.
    c.fields[0].next = c.fields[1].next = [](SettingsPage&) { return QStringLiteral("DBEDTCOMISSAO_MATRICULA"); };
    // Repeats the zeroing done by onEnter, for amounts that were emptied without that handler
    // running.
    c.beforeSave = [](SettingsPage& p) {
        // A commission left empty is 0, never no value at all.
        for (const auto& a : kAmounts)
            p.zeroWhenEmpty(QString::fromLatin1(a[1]));
        return true;
    };
    return c;
}

} // namespace qv::settings
