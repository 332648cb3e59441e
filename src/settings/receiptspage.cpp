/*
 * Describes the settings page for receipts: fees, fines and discounts, the freeze fee and a set of
 * yes/no rules. Apart from the holiday table, the inputs are fields bound to a column. The holiday
 * boxes sit in a panel made by buildHolidays, are filled from FERIADOS in onShow, and are joined
 * back into that row when showHolidays hides the panel, ahead of the save. Values are checked by
 * hooks that return false to refuse, and beforeSave repeats the checks on the two discounts.
 */
#include "core/globals.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"
#include "settings/pages.h"
#include "settingsdata/holidays.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::settings {
namespace {

using Kind = PageField::Kind;
using Place = PageField::Place;

const QString kFine = QStringLiteral("DBEDTPERCENTUAL_MULTA");
const QString kDiscount = QStringLiteral("DBEDTPERCENTUAL_DESCONTO");
const QString kDependant = QStringLiteral("DBEDTDESCONTODEPENDENTE");
const QString kFreezeKind = QStringLiteral("DBCBTIPOTRANCAMENTO");
const QString kFreezeValue = QStringLiteral("DBEDTVALORTRANCAMENTO");
const QString kFreezePercent = QStringLiteral("DBEDTPERCENTUALTRANCAMENTO");
const QString kHolidaysPanel = QStringLiteral("PNLFERIADOS");
const QString kLineBreak = QStringLiteral("\n\r");

// The holiday boxes keep the names they have always had.
QString holidayBox(int n)
{
    // Box 0 is "Edit5", box 1 is "Edit6". Building, filling, reading and Enter handling find the
    // boxes through this name, so they have to agree on it.
    return QStringLiteral("Edit%1").arg(n + 5);
}

// A fine or discount of 0 to 99,99; anything else is told and becomes 0.
bool percentInRange(SettingsPage& p, const QString& edit, const QString& detail)
{
    const QString t = p.text(edit).trimmed();
    // Empty text counts as no number, so it is refused just like letters or 100: the box becomes 0
    // and takes the focus back. The limits themselves pass.
    const std::optional<double> n = t.isEmpty() ? std::nullopt : parseNumber(t);
    if (n && *n >= 0 && *n <= 99.99)
        return true;
    MENSAGEM(QStringLiteral("!"), MENSAGENS(12), detail);
    p.setText(edit, QStringLiteral("0"));
    p.focus(edit);
    return false;
}

bool fineInRange(SettingsPage& p)
{
    return percentInRange(p, kFine, QStringLiteral("Multa percentual!") + kLineBreak + QStringLiteral("Multa entre 0 a 99,99"));
}

bool discountInRange(SettingsPage& p)
{
    return percentInRange(
        p, kDiscount, QStringLiteral("Desconto percentual") + kLineBreak + QStringLiteral("Desconto entre 0 a 99,99"));
}

// The dependant discount: required, and below 100 when the cash-desk
// discount is a percentage.
bool dependantDiscountOk(SettingsPage& p)
{
    const bool percent = isSim(p.current(settingsdata::S, QStringLiteral("DESCONTOACRESCIMO")));
    const QString percentDetail = QStringLiteral("Entre 0 a 99,99%");
    const std::optional<double> n = parseNumber(p.text(kDependant));
    // The upper limit holds just for a percentage: 150 passes as an amount but is refused as a
    // percentage, where 99.99 is still accepted. Unlike percentInRange, a refusal leaves the typed
    // text in place to be corrected.
    if (!n || (percent && *n >= 100)) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), percent ? percentDetail : QStringLiteral("Valor"));
        p.focus(kDependant);
        return false;
    }
    return true;
}

// The freeze fee is an amount or, with "Sim", a percentage typed in a box
// over the amount's.
void showFreezeBox(SettingsPage& p, bool focus)
{
    // Exactly one of the two boxes is left visible. The focus moves just when asked, and after the
    // visibility change, so it goes to the box now showing.
    const bool percent = isSim(p.text(kFreezeKind));
    p.control(kFreezePercent)->setVisible(percent);
    p.control(kFreezeValue)->setVisible(!percent);
    if (focus)
        p.focus(percent ? kFreezePercent : kFreezeValue);
}

// Enter in the holiday panel: each box on to the next once filled, the
// last to the panel's Retorna, which Enter presses.
class HolidayKeys : public QObject {
public:
    explicit HolidayKeys(QFrame* panel)
        : QObject(panel)
        , panel_(panel)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !ui::isEnter(*static_cast<QKeyEvent*>(event)))
            return false;
        // The filter sits on the boxes and on the Retorna button; the button is told apart first,
        // because Enter presses it instead of moving on.
        if (auto* back = qobject_cast<QToolButton*>(watched)) {
            back->click();
            return true;
        }
        for (int n = 0; n < settingsdata::kHolidaySlots; ++n) {
            auto* box = panel_->findChild<QLineEdit*>(holidayBox(n));
            if (box != watched)
                continue;
            // An empty box keeps the focus, but its Enter is still consumed by the return below,
            // so the key goes no further, for instance to the dialog around it.
            if (!box->text().isEmpty()) {
                // The cast gives both branches the common type QWidget*, as a QLineEdit* and a
                // QToolButton* do not convert to each other. From the last box, n + 1 equals
                // kHolidaySlots and the button is chosen.
                QWidget* next = n + 1 < settingsdata::kHolidaySlots
                    ? static_cast<QWidget*>(panel_->findChild<QLineEdit*>(holidayBox(n + 1)))
                    : panel_->findChild<QToolButton*>(QStringLiteral("BBNFERIADOS"));
                next->setFocus(Qt::OtherFocusReason);
            }
            return true;
        }
        return false;
    }

private:
    QFrame* panel_;
};

void showHolidays(SettingsPage& p, bool shown)
{
    // Switching the direct children is enough, since Qt disables what lies inside a disabled
    // parent. When they are enabled again, a control inside a group that was disabled by itself
    // stays disabled.
    auto* panel = p.findChild<QFrame*>(kHolidaysPanel);
    // While the panel covers the page only its boxes and its Retorna can be reached.
    for (QWidget* w : p.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != panel)
            w->setEnabled(!shown);
    panel->setVisible(shown);
    if (shown) {
        panel->raise();
        p.focus(holidayBox(0));
    } else {
        QStringList holidays;
        // Every slot goes in, empty ones too, so an item's position in the list stays its box
        // number. onShow reads the same column back through holidaysOf.
        for (int n = 0; n < settingsdata::kHolidaySlots; ++n)
            holidays << p.text(holidayBox(n));
        p.row(settingsdata::S).setValue(QStringLiteral("FERIADOS"), settingsdata::feriadosOf(holidays));
        p.focus(QStringLiteral("DBCBVINCULAMATRICULA"));
    }
}

void buildHolidays(SettingsPage& p)
{
    // Created without a parent and given to the page by addOverlay below; showHolidays later finds
    // it among the page's descendants by its object name.
    auto* panel = new QFrame;
    panel->setObjectName(kHolidaysPanel);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    auto* group = new QGroupBox(QStringLiteral(" Cadastro de Feriados Anuais (DD/MM) "), panel);
    auto* grid = new QGridLayout(group);
    auto* keys = new HolidayKeys(panel);
    for (int n = 0; n < settingsdata::kHolidaySlots; ++n) {
        auto* box = new QLineEdit(group);
        box->setObjectName(holidayBox(n));
        box->setMaxLength(settingsdata::kHolidayWidth);
        box->setFixedWidth(60);
        box->installEventFilter(keys);
        // Seven boxes to a row: box 9 lands in row 1, column 2.
        grid->addWidget(box, n / 7, n % 7);
    }
    // Column 7 holds no box; as the one that stretches, it takes the spare width and keeps the
    // boxes together at the left.
    grid->setColumnStretch(7, 1);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QToolButton* back = ui::glyphButton(panel, QStringLiteral("BBNFERIADOS"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    back->setFocusPolicy(Qt::StrongFocus);
    back->installEventFilter(keys);
    // The page is the context object, so the connection ends with it and the captured reference is
    // not used after its life.
    QObject::connect(back, &QToolButton::clicked, &p, [&p] { showHolidays(p, false); });
    buttons->addWidget(back);
    layout->addLayout(buttons);
    layout->addStretch();
    p.addOverlay(panel);

    QGridLayout* fines = p.boxGrid(QStringLiteral("GBMULTADESCONTO"));
    // Read once, before the label goes in: adding the label makes rowCount grow, and a second
    // reading would put the button one row lower than its label.
    const int row = fines->rowCount();
    fines->addWidget(new QLabel(QStringLiteral("Tabela de Feriados"), fines->parentWidget()), row, 0);
    QToolButton* open = ui::glyphButton(fines->parentWidget(), QStringLiteral("SBFERIADOS"), QStringLiteral("Feriados Anuais"),
        QStyle::SP_FileDialogDetailedView);
    open->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(open, &QToolButton::clicked, &p, [&p] { showHolidays(p, true); });
    fines->addWidget(open, row, 1, Qt::AlignLeft);
}

PageField amount(settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box,
    bool zeroWhenEmpty)
{
    PageField f = pageField(Kind::Amount, table, column, name, label, box, 14);
    if (zeroWhenEmpty) {
        // The name is copied into the lambda because f itself is returned and the hook runs later.
        // With zeroWhenEmpty false the field gets no hook here.
        const QString edit = f.name;
        f.onEnter = [edit](SettingsPage& p) {
            p.zeroWhenEmpty(edit);
            return true;
        };
    }
    return f;
}

} // namespace

PageConfig receiptsPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURARECEBIMENTO");
    c.caption = QStringLiteral("Configuração de Recebimentos");
    c.posted = { settingsdata::S, settingsdata::S2 };
    c.boxes = {
        { QStringLiteral("GBVALORES"), QStringLiteral(" Valores "), 0, false },
        { QStringLiteral("GBMULTADESCONTO"), QStringLiteral(" Multa / Desconto"), 0, false },
        { QStringLiteral("GBDESCONTOFIXO"), QStringLiteral("Desconto Fixo"), 0, false },
        { QStringLiteral("GBMENSALIDADE"), QStringLiteral(" Mensalidade "), 1, false },
        { QStringLiteral("GBAVALIACAOVENCIDA"), QStringLiteral(" Mensagens Avaliação Vencida "), 1, false },
        { QStringLiteral("GBREGRAS"), QString(), 2, false },
    };
    PageField freezeValue
        = pageField(Kind::Amount, settingsdata::S, "VALORTRANCAMENTO", "DBEDTVALORTRANCAMENTO", "", "GBVALORES", 14);
    freezeValue.place = Place::Beside;
    PageField freezePercent
        = pageField(Kind::Digits, settingsdata::S, "PERCENTUALTRANCAMENTO", "DBEDTPERCENTUALTRANCAMENTO", "", "GBVALORES", 2);
    // Placed over the amount box and shown in turn with it by showFreezeBox, so both are fields of
    // the page although one is seen at a time.
    freezePercent.place = Place::Over;
    PageField freezeKind = yesNoField(settingsdata::S, "TIPOTRANCAMENTO", "DBCBTIPOTRANCAMENTO", "Trancamento (%)", "GBVALORES");
    // Choosing another kind moves the focus to the box that now applies; Enter on the list, below,
    // just brings the boxes up to date and lets the user go on.
    freezeKind.onChange = [](SettingsPage& p) { showFreezeBox(p, true); };
    freezeKind.onEnter = [](SettingsPage& p) {
        showFreezeBox(p, false);
        return true;
    };
    PageField fine = pageField(
        Kind::Number, settingsdata::S, "PERCENTUAL_MULTA", "DBEDTPERCENTUAL_MULTA", "Percentual de Multa", "GBMULTADESCONTO", 5);
    // Both hooks share one check, so the same text gets the same answer on Enter and on leaving.
    fine.onEnter = fine.onLeave = fineInRange;
    PageField discount = pageField(Kind::Number, settingsdata::S, "PERCENTUAL_DESCONTO", "DBEDTPERCENTUAL_DESCONTO",
        "Percentual desconto ", "GBMULTADESCONTO", 5);
    discount.onEnter = discount.onLeave = discountInRange;
    PageField dependant = pageField(
        Kind::Number, settingsdata::S2, "Desconto_Dependente", "DBEDTDESCONTODEPENDENTE", "Dependente", "GBDESCONTOFIXO", 6);
    // Checked on Enter, and once more by beforeSave for a user who does not press Enter in this
    // box.
    dependant.onEnter = dependantDiscountOk;

    c.fields = {
        amount(settingsdata::S, "VALORMATRICULA", "DBEDTVALORMATRICULA", "Matrícula", "GBVALORES", true),
        amount(settingsdata::S, "VALORMEDICA", "DBEDTVALORMEDICA", "Avaliação Médica", "GBVALORES", true),
        amount(settingsdata::S, "VALORFUNCIONAL", "DBEDTVALORFUNCIONAL", "Avaliação Funcional", "GBVALORES", true),
        amount(settingsdata::S, "VALORFISICA", "DBEDTVALORFISICA", "Reavaliação Funcional", "GBVALORES", true),
        amount(settingsdata::S, "VALORNUTRICIONISTA", "DBEDTVALORNUTRICIONISTA", "Avaliação Nutricional", "GBVALORES", false),
        amount(settingsdata::S2, "VALORARMARIO", "DBEDARMARIO", "Armário", "GBVALORES", false),
        freezeKind,
        freezeValue,
        freezePercent,
        fine,
        discount,
        yesNoField(settingsdata::S2, "Multa_Sabado", "DBCBC_MULTA_SABADO", "Multa no Sábado", "GBMULTADESCONTO"),
        yesNoField(settingsdata::S, "VINCULAMATRICULA", "DBCBVINCULAMATRICULA", "Vincula Matrícula", "GBREGRAS"),
        yesNoField(settingsdata::S, "MENSALIDADE_PROPORCIONAL", "DBCBPROPORCIONAL", "Mensalidade Proporcional", "GBREGRAS"),
        yesNoField(settingsdata::S, "RECEBE_DEPENDENTE", "DBCBRECEBE_DEPENDENTES", "Titular mais Dependente(s)", "GBREGRAS"),
        listField(settingsdata::S, "QUAL_AVALIACAO", "DBCQUAL_AVALIACAO", "Agenda em qual avaliação", "GBREGRAS",
            { QStringLiteral("Médica "), QStringLiteral("Funcional"), QStringLiteral("Nutricional"), QStringLiteral("Todas"),
                QStringLiteral("Nenhuma") }),
        yesNoField(settingsdata::S, "RECEBIMENTO_DINHEIRO", "DBCBRECEBIMENTO_DINHEIRO", "Recebimento em Dinheiro", "GBREGRAS"),
        yesNoField(settingsdata::S, "RECEBIMENTO_TITULAR", "DBCBRECEBIMENTO_TITULAR", "Recebimento pelo Titular", "GBREGRAS"),
        yesNoField(settingsdata::S, "VINCULA_TURMA", "DBCBCINCULA_TURMA", "Vincula Turma Recebimento", "GBREGRAS"),
        yesNoField(settingsdata::S2, "CONTROLEPORRECEPCIONISTA", "DBCCONTROLEPORRECEPCIONISTA", "Controle por Recepcionista",
            "GBREGRAS"),
        yesNoField(
            settingsdata::S2, "SUPRIMENTO_CH_CARTAO", "DBCBSUPRIMENTO_CH_CARTAO", "Suprimento - Cheque e Cartão", "GBREGRAS"),
        yesNoField(settingsdata::S2, "ALUNO_PENDENCIA", "DBCBALUNO_PENDENCIA", "Recebimento sem Pendência", "GBREGRAS"),
        yesNoField(settingsdata::S, "C_MEDICA", "DBCBC_MEDICA", "Médica", "GBAVALIACAOVENCIDA"),
        yesNoField(settingsdata::S, "C_FUNCIONAL", "DBCBC_FUNCIONAL", "Funcional", "GBAVALIACAOVENCIDA"),
        yesNoField(settingsdata::S, "C_FISICA", "DBCBC_FISICA", "Reavaliação Funcional", "GBAVALIACAOVENCIDA"),
        dependant,
        yesNoField(settingsdata::S, "MODALIDADE_DINAMICA", "DBCBMODALIDADEDINAMICA", "Dinâmica", "GBMENSALIDADE"),
        yesNoField(settingsdata::S2, "Dinamica_Perc_Valor", "DBCBDinamica_Perc_Valor", "Desconto (%)", "GBMENSALIDADE"),
        yesNoField(settingsdata::S2, "ZERA_REPASSE", "DBCBZERA_REPASSE", "Zera Repasse após pagamento", "GBREGRAS"),
        amount(settingsdata::S2, "LIMITE_PENDENCIA", "DBEDTLIMITEPENDENCIA", "Limite Pendência", "GBREGRAS", true),
    };

    c.build = buildHolidays;
    c.onShow = [](SettingsPage& p) {
        // The panel's boxes are not among the fields, so they are filled by hand. The indexing
        // relies on holidaysOf giving at least kHolidaySlots items, whatever the column holds.
        const QStringList holidays = settingsdata::holidaysOf(p.row(settingsdata::S).text(QStringLiteral("FERIADOS")));
        for (int n = 0; n < settingsdata::kHolidaySlots; ++n)
            p.setText(holidayBox(n), holidays[n]);
        // Brings the freeze boxes in line with the stored kind, without taking the focus.
        showFreezeBox(p, false);
    };
    c.beforeSave = [](SettingsPage& p) {
        if (!dependantDiscountOk(p))
            return false;
        // Set before the save, and kept when the save fails.
        p.setProductivityCaption(isSim(p.text(QStringLiteral("DBCCONTROLEPORRECEPCIONISTA"))));
        // An empty discount passes here, though discountInRange turns it into 0. Text that is no
        // number, a negative value or 100 is reported, becomes 0 and stops the save.
        const QString t = p.text(kDiscount).trimmed();
        const std::optional<double> n = parseNumber(t);
        if (!t.isEmpty() && (!n || *n < 0 || *n > 99.99)) {
            MENSAGEM(QStringLiteral("!"), MENSAGENS(12),
                QStringLiteral("Desconto percentual!") + kLineBreak + QStringLiteral("Desconto entre 0 a 99,99"));
            p.setText(kDiscount, QStringLiteral("0"));
            p.focus(kDiscount);
            return false;
        }
        return true;
    };
    c.afterSave = [](SettingsPage& p) {
        globals().CONTROLE_MODALIDADE_DINAMICA = p.row(settingsdata::S).text(QStringLiteral("MODALIDADE_DINAMICA"));
    };
    return c;
}

} // namespace qv::settings
