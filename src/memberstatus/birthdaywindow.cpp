/*
 * The birthday query window and the editor of the birthday letter. The window turns its widgets
 * into a BirthdayChoice, from which both the query and the layout are made, so what the widgets
 * hold at that moment decides the result; accepted() checks and rewrites the day range first.
 * Check box handlers keep options that exclude each other from being ticked together, and an event
 * filter handles Enter and the allowed keys. The editor loads one text field of the parameter row
 * and saves it in a transaction.
 */
#include "memberstatus/birthdaywindow.h"

#include "cashregister/cashwindow.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {
namespace {

QCheckBox* check(QWidget* parent, const char* name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

TFRMCONSULTAPORANIV::TFRMCONSULTAPORANIV(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
    : CriterionQueryWindow(c, options, QStringLiteral("TFRMCONSULTAPORANIV"), parent)
{
    setWindowTitle(QStringLiteral("Consulta por Aniversariante(s)"));
    auto* layout = new QVBoxLayout(criterionArea());
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* area = criterionArea();

    auto* dayRow = new QHBoxLayout;
    day_ = new QComboBox(area);
    day_->setObjectName(QStringLiteral("COBDIA"));
    // The days use the same two-character texts as the months, since choice() takes the first two
    // characters. "99" is added last and preselected, so the window starts with all days of the
    // month.
    for (int d = 1; d <= 31; ++d)
        day_->addItem(members::monthText(d));
    day_->addItem(QStringLiteral("99"));
    day_->setCurrentIndex(day_->count() - 1);
    month_ = new QComboBox(area);
    month_->setObjectName(QStringLiteral("COBMES"));
    for (int m = 1; m <= 12; ++m)
        month_->addItem(members::monthText(m));
    dayRow->addWidget(new QLabel(QStringLiteral("Dia "), area));
    dayRow->addWidget(day_);
    dayRow->addWidget(new QLabel(QStringLiteral("Todos os Dias de Aniversariantes [99]"), area));
    dayRow->addWidget(new QLabel(QStringLiteral("Mês"), area));
    dayRow->addWidget(month_);
    dayRow->addStretch();
    layout->addLayout(dayRow);

    auto* rangeRow = new QHBoxLayout;
    listing_ = check(area, "CBLISTAGEM", QStringLiteral("Listagem"));
    rangeRow->addWidget(listing_);
    // Each call adds a label and its edit to the row at once, so the order of the calls is the
    // order on the screen.
    const auto dayEdit = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit(area);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(2);
        e->setFixedWidth(40);
        rangeRow->addWidget(new QLabel(QString::fromUtf8(caption), area));
        rangeRow->addWidget(e);
        return e;
    };
    first_ = dayEdit("EDTINICIAL", "Dia Inicial");
    last_ = dayEdit("EDTFINAL", "Dia Final");
    rangeRow->addStretch();
    layout->addLayout(rangeRow);

    auto* checks = new QHBoxLayout;
    phone_ = check(area, "CBTELEFONE", QStringLiteral("Telefone"));
    classes_ = check(area, "CBTURMA", QStringLiteral("Turma"));
    parents_ = check(area, "CbFiliacao", QStringLiteral("Filiação"));
    checks->addWidget(phone_);
    checks->addWidget(classes_);
    checks->addWidget(parents_);
    checks->addStretch();
    layout->addLayout(checks);

    auto* letterBox = new QGroupBox(QStringLiteral(" Carta Aniversariante "), area);
    auto* letterRow = new QHBoxLayout(letterBox);
    letter_ = check(letterBox, "CBIMPRIMECARTA", QStringLiteral("Imprime carta de aniversário"));
    auto* edit = new QPushButton(QStringLiteral("Altera Carta"), letterBox);
    edit->setObjectName(QStringLiteral("BBNMUDACARTA"));
    edit->setToolTip(QStringLiteral("Altera Carta"));
    letterRow->addWidget(letter_);
    letterRow->addStretch();
    letterRow->addWidget(edit);
    layout->addWidget(letterBox);

    // Without the filter these four widgets would miss the Enter navigation and the key checks in
    // eventFilter.
    for (QWidget* w : { static_cast<QWidget*>(day_), static_cast<QWidget*>(month_), static_cast<QWidget*>(first_),
             static_cast<QWidget*>(last_) })
        w->installEventFilter(this);
    connect(edit, &QPushButton::clicked, this, &TFRMCONSULTAPORANIV::BBNMUDACARTAClick);
    // Clearing the days when the box is unticked keeps an old range from reaching choice(), which
    // reads both edits whatever the box says.
    connect(listing_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            first_->setFocus();
        } else {
            first_->clear();
            last_->clear();
        }
    });
    // The classes' layout has no phones, no parents and no e-mail list; the
    // parents get no letter.
    auto* email = findChild<QPushButton*>(QStringLiteral("BBNEMAIL"));
    // The e-mail button belongs to the base window, whose constructor has to have made it under
    // this object name before this body runs.
    connect(classes_, &QCheckBox::toggled, this, [this, email](bool on) {
        email->setEnabled(!on);
        // The boxes are unticked before they are disabled, so a disabled box never keeps a tick
        // that layout() would still read. Unticking the parents also fires the handler below,
        // which enables the letter again.
        for (QCheckBox* c : { phone_, parents_ }) {
            if (on)
                c->setChecked(false);
            c->setEnabled(!on);
        }
    });
    connect(parents_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            letter_->setChecked(false);
        letter_->setEnabled(!on);
    });
}

bool TFRMCONSULTAPORANIV::ABRE_TABELAS()
{
    return ui::openTables(
        db_, { { QStringLiteral("Sacvar"), QStringLiteral("Controle") }, { QStringLiteral("Turma"), QStringLiteral("Turma") } });
}

// Reads the widgets afresh on each call and keeps nothing, so query() and layout() agree as long
// as the widgets do not change between them.
BirthdayChoice TFRMCONSULTAPORANIV::choice() const
{
    BirthdayChoice b;
    b.day = day_->currentText().left(2);
    b.month = month_->currentText().left(2);
    b.listing = listing_->isChecked();
    b.firstDay = first_->text();
    b.lastDay = last_->text();
    b.parents = parents_->isChecked();
    return b;
}

// Only the listing has a day range to check; otherwise the window accepts at once. This must run
// before query(), because the days that checkBirthdayRange leaves in b reach the statement only
// through the edits.
bool TFRMCONSULTAPORANIV::accepted()
{
    if (!listing_->isChecked())
        return true;
    BirthdayChoice b = choice();
    const std::optional<BadCriterion> bad = checkBirthdayRange(b, Clock::today().year());
    if (bad) {
        // The detail text also picks the edit that gets the focus: "Dia inicial" means the first,
        // anything else the last. It has to stay equal to the text that checkBirthdayRange
        // returns.
        MENSAGEM(kInfo, MENSAGENS(12), bad->detail);
        (bad->detail == QLatin1String("Dia inicial") ? first_ : last_)->setFocus();
        return false;
    }
    first_->setText(b.firstDay);
    last_->setText(b.lastDay);
    return true;
}

db::BuiltQuery TFRMCONSULTAPORANIV::query(bool emailList) const
{
    return birthdayQuery(db_.dialect(), options_, choice(), emailList);
}

// The order of the tests is a ranking: a ticked letter wins over the classes, which can be ticked
// at the same time, and the phones count only for the plain layout.
std::unique_ptr<report::Report> TFRMCONSULTAPORANIV::layout() const
{
    if (letter_->isChecked())
        return birthdayLetter();
    if (classes_->isChecked())
        return birthdayClassesLayout(db_, choice());
    return birthdayLayout(choice(), phone_->isChecked());
}

void TFRMCONSULTAPORANIV::afterRun()
{
    day_->setFocus();
}

void TFRMCONSULTAPORANIV::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    day_->setFocus();
}

bool TFRMCONSULTAPORANIV::dayEntered(QLineEdit* edit, const QString& detail)
{
    const QDate today = Clock::today();
    bool ok = false;
    const int d = edit->text().trimmed().toInt(&ok);
    if (!ok || !QDate(today.year(), today.month(), d).isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), detail);
        return false;
    }
    // The day is written back in the form the combo box uses, so the edits and choice() hold one
    // spelling of it.
    edit->setText(members::monthText(d));
    return true;
}

// Returning true swallows the key. Enter leads from day to month or from first to last day, and
// then to video_; a range edit gives up the focus only if dayEntered accepts its text, but Enter
// is swallowed either way so that it does not reach the dialog.
bool TFRMCONSULTAPORANIV::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = ui::isEnter(*key);
    if (watched == day_ || watched == month_) {
        if (enter) {
            (watched == day_ ? static_cast<QWidget*>(month_) : video_)->setFocus();
            return true;
        }
        // In the combo boxes, pickOnlyKey alone decides which of the other keys are swallowed.
        return pickOnlyKey(*key);
    }
    if (watched == first_ || watched == last_) {
        if (enter) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (dayEntered(edit, edit == first_ ? QStringLiteral("Dia inicial") : QStringLiteral("Dia final")))
                (edit == first_ ? static_cast<QWidget*>(last_) : video_)->setFocus();
            return true;
        }
        const QString typed = key->text();
        const bool slash = watched == last_ && typed == QLatin1String("/");
        return !slash && !ui::codeKeyAllowed(*key);
    }
    return QDialog::eventFilter(watched, event);
}

// The editor is modal and lives on the stack, so it is gone when exec() returns. Its result is not
// needed, as it saves the letter itself.
void TFRMCONSULTAPORANIV::BBNMUDACARTAClick()
{
    TFRMMUDACARTA editor(db_, this);
    editor.exec();
}

// ---------------------------------------------------------------- the letter

TFRMMUDACARTA::TFRMMUDACARTA(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , row_(c, settingsdata::ParameterTable::Sacvar)
{
    setObjectName(QStringLiteral("TFRMMUDACARTA"));
    setWindowTitle(QStringLiteral("ALTERA CARTA"));
    resize(620, 560);
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("DBCONTRATO"));
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("OBS: MÁXIMO DE 45 LINHAS"), this));
    buttons->addStretch();
    auto* save = new QPushButton(QStringLiteral("Grava Carta"), this);
    save->setObjectName(QStringLiteral("BBNGRAVA"));
    auto* back = new QPushButton(QStringLiteral("Retorna"), this);
    back->setObjectName(QStringLiteral("BBNCANCELA"));
    buttons->addWidget(save);
    buttons->addWidget(back);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TFRMMUDACARTA::BBNGRAVAClick);
    // The window flags give the title bar no close button, so this button, or Esc, is the way out
    // without saving.
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    try {
        row_.open();
        text_->setPlainText(row_.text(QStringLiteral("MEMOCARTA")));
    } catch (const db::DbError& e) {
        // The editor opens all the same; saving will tell.
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Controle"));
    }
}

void TFRMMUDACARTA::BBNGRAVAClick()
{
    try {
        // The row may still be closed if opening it failed in the constructor, so saving tries
        // again. It is opened before the transaction starts.
        if (!row_.isOpen())
            row_.open();
        db::Transaction tx(db_);
        row_.setValue(QStringLiteral("MEMOCARTA"), text_->toPlainText());
        row_.post();
        tx.commit();
    } catch (const db::DbError& e) {
        // A database error leaves the block before commit() or from within it. The dialog then
        // stays open with the typed text, so the user can try again; accept() is reached only
        // after a successful commit.
        db::writeFailed(e, QStringLiteral("Controle"));
        return;
    }
    accept();
}

// The name given here is the key under which the window is registered, the same text that its
// constructor passes to the base class.
void registerBirthdayWindow(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMCONSULTAPORANIV"), openedQueryWindow<TFRMCONSULTAPORANIV>());
}

} // namespace qv::memberstatus
