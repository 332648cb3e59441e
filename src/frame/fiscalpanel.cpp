/*
 * Runs two readings on the fiscal printer, the X reading and the fiscal-memory reading, through
 * the replaceable functions held by fiscalReadings. The panel itself is a bar with two buttons;
 * the second opens a separate frame where the user picks numbers or dates, and only the edits of
 * the chosen kind are enabled. Enter walks through the edits by way of the event filter, while the
 * confirm button repeats the range check before it calls the reading. A missing function and a
 * failed reading end in the same printer message.
 */
#include "frame/fiscalpanel.h"

#include "core/globals.h"
#include "core/messages.h"
#include "printing/defineimpressora.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace qv::frame {

// One set of functions for the whole program, built on the first call with the printing layer's
// own. The reference lets a caller replace an entry, and the panel uses the new one at its next
// click.
FiscalReadings& fiscalReadings()
{
    static FiscalReadings r { LEITURA_X, LEITURA_MEMORIA_FISCAL };
    return r;
}

namespace {

void printerProblem()
{
    QApplication::beep();
    MENSAGEM(QStringLiteral("!"), QStringLiteral("Impressora com problema !"));
}

// dd/mm/yy as the panel's masked edits give it; years are of this century.
// A date that is not one ends the handler; the exception log records it.
QDate shortDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yy"));
    // An edit left blank gives only the mask's slashes, which is no date either and takes this
    // path.
    if (!d.isValid())
        throw std::invalid_argument(("'" + text + "' não é uma data válida").toStdString());
    // QDate reads a two-digit year as 19yy, hence the added century: "15/03/24" parses as 1924 and
    // is returned as 2024.
    return d.addYears(100);
}

} // namespace

FiscalPanel::FiscalPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PNLFISCAL"));
    // Hidden from the start; whoever creates the panel decides when it is shown.
    setVisible(false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    auto* x = new QToolButton(this);
    x->setObjectName(QStringLiteral("SBLEITURAX"));
    x->setToolTip(QStringLiteral("Leitura X"));
    x->setText(QStringLiteral("X"));
    auto* mf = new QToolButton(this);
    mf->setObjectName(QStringLiteral("SBMemoriaFiscal"));
    mf->setToolTip(QStringLiteral("Memória Fiscal"));
    mf->setText(QStringLiteral("MF"));
    // A bar of the frame: no stop of a window's Tab.
    for (QToolButton* b : { x, mf }) {
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    connect(x, &QToolButton::clicked, this, &FiscalPanel::SBLEITURAXClick);
    connect(mf, &QToolButton::clicked, this, &FiscalPanel::SBMemoriaFiscalClick);

    // A child of the panel's parent, not of the panel, so it is not confined to the bar's area.
    // Hiding the bar does not hide it, and the parent, when there is one, owns it.
    memory_ = new QFrame(parent);
    memory_->setObjectName(QStringLiteral("PNLMEMORIAFISCAL"));
    memory_->setFrameShape(QFrame::StyledPanel);
    memory_->setAutoFillBackground(true);
    memory_->setVisible(false);
    auto* grid = new QGridLayout(memory_);
    grid->addWidget(new QLabel(QStringLiteral("Memória Fiscal"), memory_), 0, 0, 1, 2);
    auto* kinds = new QGroupBox(memory_);
    kinds->setObjectName(QStringLiteral("RGTIPOMEMORIA"));
    auto* kindsLayout = new QVBoxLayout(kinds);
    byNumber_ = new QRadioButton(QStringLiteral("Por número de redução"), kinds);
    byDate_ = new QRadioButton(QStringLiteral("Por data de redução"), kinds);
    // The two buttons share a parent, so Qt keeps exactly one of them checked, and byDates needs
    // to look at one only.
    byNumber_->setChecked(true);
    kindsLayout->addWidget(byNumber_);
    kindsLayout->addWidget(byDate_);
    grid->addWidget(kinds, 1, 0, 1, 2);
    // Puts the caption at the given row and the edit one row below. A pair therefore takes two
    // rows: numbers use 2 and 3, dates 4 and 5, and the buttons start at 6.
    auto makeEdit = [&](const char* name, const char* label, int row, int col) {
        auto* e = new QLineEdit(memory_);
        e->setObjectName(QString::fromLatin1(name));
        grid->addWidget(new QLabel(QString::fromUtf8(label), memory_), row, col);
        grid->addWidget(e, row + 1, col);
        e->installEventFilter(this);
        return e;
    };
    first_ = makeEdit("EDTNUMEROINICIAL", "Número Inicial", 2, 0);
    last_ = makeEdit("EDTNUMEROFINAL", "Número Final", 2, 1);
    // Four characters keep the numbers at 9999 or less, far inside the range of toInt.
    first_->setMaxLength(4);
    last_->setMaxLength(4);
    firstDate_ = makeEdit("MaskDataInicial", "Data Inicial", 4, 0);
    lastDate_ = makeEdit("MaskDataFinal", "Data Final", 4, 1);
    // Digits around fixed slashes, with "_" shown for a blank: a filled edit has the dd/MM/yy form
    // that shortDate parses.
    firstDate_->setInputMask(QStringLiteral("99/99/99;_"));
    lastDate_->setInputMask(QStringLiteral("99/99/99;_"));
    confirm_ = new QToolButton(memory_);
    confirm_->setObjectName(QStringLiteral("BBNCONFIRMA"));
    confirm_->setToolTip(QStringLiteral("Confirma"));
    confirm_->setText(QStringLiteral("Confirma"));
    auto* back = new QToolButton(memory_);
    back->setObjectName(QStringLiteral("BBNRETORNA"));
    back->setToolTip(QStringLiteral("Retorna"));
    back->setText(QStringLiteral("Retorna"));
    back->setShortcut(Qt::Key_Escape);
    grid->addWidget(confirm_, 6, 0);
    grid->addWidget(back, 6, 1);
    // The clicked signal comes from the user alone, so the setChecked in SBMemoriaFiscalClick does
    // not start this handler. With toggled, one change of kind would run it twice.
    connect(byNumber_, &QRadioButton::clicked, this, &FiscalPanel::RGTIPOMEMORIAClick);
    connect(byDate_, &QRadioButton::clicked, this, &FiscalPanel::RGTIPOMEMORIAClick);
    connect(confirm_, &QToolButton::clicked, this, &FiscalPanel::BBNCONFIRMAClick);
    connect(back, &QToolButton::clicked, this, &FiscalPanel::BBNRETORNAClick);
}

bool FiscalPanel::byDates() const
{
    return byDate_->isChecked();
}

void FiscalPanel::SBLEITURAXClick()
{
    const auto& r = fiscalReadings();
    // The printer type is read at each click, so a changed setting applies without building the
    // panel again.
    if (!r.leituraX || !r.leituraX(globals().CONTROLE_TIPO_IMPRESSORA))
        printerProblem();
}

void FiscalPanel::SBMemoriaFiscalClick()
{
    // Each opening starts afresh: empty edits, reading by number, and only the number edits
    // enabled.
    firstDate_->clear();
    lastDate_->clear();
    first_->clear();
    last_->clear();
    byNumber_->setChecked(true);
    firstDate_->setEnabled(false);
    lastDate_->setEnabled(false);
    first_->setEnabled(true);
    last_->setEnabled(true);
    memory_->setVisible(true);
    // The frame shares its parent with other widgets, which could otherwise lie over it.
    memory_->raise();
    first_->setFocus();
}

void FiscalPanel::RGTIPOMEMORIAClick()
{
    // The pair being left is cleared, so no value of the other kind stays behind in a disabled
    // edit.
    const bool dates = byDates();
    (dates ? first_ : firstDate_)->clear();
    (dates ? last_ : lastDate_)->clear();
    // Enabling comes before the setFocus below, because a disabled edit cannot take the focus.
    first_->setEnabled(!dates);
    last_->setEnabled(!dates);
    firstDate_->setEnabled(dates);
    lastDate_->setEnabled(dates);
    (dates ? firstDate_ : first_)->setFocus();
}

bool FiscalPanel::checkNumbers(bool focusNext)
{
    // An empty final number counts as 0, so with an initial number of 5 the range is refused.
    if (last_->text().trimmed().isEmpty())
        last_->setText(QStringLiteral("0"));
    // Equal numbers pass: 7 to 7 asks for a single reduction.
    if (last_->text().trimmed().toInt() < first_->text().trimmed().toInt()) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Número inicial maior que Número final"));
        last_->clear();
        last_->setFocus();
        return false;
    }
    // True when Enter in the last edit led here; the confirm button passes false and goes straight
    // on to the reading.
    if (focusNext)
        confirm_->setFocus();
    return true;
}

bool FiscalPanel::checkDates(bool focusNext)
{
    // An invalid date throws inside shortDate before the comparison, so a false result means only
    // that the dates are reversed. Equal dates pass.
    if (shortDate(firstDate_->text()) > shortDate(lastDate_->text())) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Data inicial maior que Final final"));
        lastDate_->clear();
        lastDate_->setFocus();
        return false;
    }
    if (focusNext)
        confirm_->setFocus();
    return true;
}

void FiscalPanel::BBNCONFIRMAClick()
{
    const bool dates = byDates();
    // The check has already shown its message and moved the focus, so there is nothing to add on
    // refusal.
    if (!(dates ? checkDates(false) : checkNumbers(false)))
        return;
    const auto& r = fiscalReadings();
    // "D" goes with the two date texts and "R" with the two numbers, passed as typed. The test in
    // front keeps an empty function from being called, which would throw.
    const bool ok = r.leituraMemoriaFiscal
        && (dates
                ? r.leituraMemoriaFiscal(
                    firstDate_->text(), lastDate_->text(), QStringLiteral("D"), globals().CONTROLE_TIPO_IMPRESSORA)
                : r.leituraMemoriaFiscal(first_->text(), last_->text(), QStringLiteral("R"), globals().CONTROLE_TIPO_IMPRESSORA));
    if (!ok)
        printerProblem();
}

void FiscalPanel::BBNRETORNAClick()
{
    // Only hides the frame; the edits are emptied when SBMemoriaFiscalClick opens it again.
    memory_->setVisible(false);
}

bool FiscalPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Key_Return is the main Enter key and Key_Enter the one on the numeric keypad.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == first_ || watched == last_) {
        const QString t = key->text();
        // The number edits take digits, a space, Backspace, Escape and Enter. Other keys, arrows
        // and Tab among them, are swallowed here.
        const bool allowed = enter || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Escape || t == QLatin1String(" ")
            || (t.size() == 1 && t[0].isDigit());
        if (!allowed)
            return true;
        // False hands an allowed key on to the edit, which then does the typing or deleting
        // itself.
        if (!enter)
            return false;
        if (watched == first_) {
            if (first_->text().trimmed().isEmpty())
                first_->setText(QStringLiteral("0"));
            // Enter does not leave this edit with 0 in it, nor with an empty text, which has just
            // become "0".
            if (first_->text().trimmed().toInt() == 0) {
                MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Número inicial"));
                first_->clear();
                first_->setFocus();
            } else {
                last_->setFocus();
            }
        } else {
            checkNumbers(true);
        }
        // Enter is used up here, so neither the edit nor a window around it acts on it as well.
        return true;
    }
    // Only moves on; the dates are compared at Enter in the second edit or at the confirm button.
    if (enter && watched == firstDate_) {
        lastDate_->setFocus();
        return true;
    }
    if (enter && watched == lastDate_) {
        checkDates(true);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace qv::frame
