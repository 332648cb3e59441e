/*
 * Runs a member query on one criterion and sends the result to the screen, the printer or an
 * e-mail list. The base window owns the buttons and the fixed sequence of a run, and leaves the
 * check, the preparation, the statement, the layout and the closing focus to virtual methods. The
 * two windows derived here, by due day and by publicity or profession, put their controls in the
 * base's area and read them only when a run asks for the statement or the layout. The e-mail path
 * asks for the same statement with emailList true.
 */
#include "memberstatus/criterionwindows.h"

#include "memberstatus/activityqueries.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/widgets.h"
#include "shell/composer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {

// Derived constructors rely on this one having made area_, since they parent their controls to it.
// The window flags ask for a title bar without a close button, so BBNRETORNA is the visible way
// out.
CriterionQueryWindow::CriterionQueryWindow(
    db::Connection& c, const MemberQueryOptions& options, const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , options_(options)
{
    setObjectName(name);
    auto* main = new QVBoxLayout(this);
    area_ = new QWidget(this);
    main->addWidget(area_);
    auto* buttons = new QHBoxLayout;
    auto* email = new QPushButton(QStringLiteral("E-mail"), this);
    email->setObjectName(QStringLiteral("BBNEMAIL"));
    video_ = ui::glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_FileDialogContentsView);
    print_ = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* back = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(email);
    buttons->addStretch();
    buttons->addWidget(video_);
    buttons->addWidget(print_);
    buttons->addWidget(back);
    main->addLayout(buttons);
    connect(email, &QPushButton::clicked, this, &CriterionQueryWindow::BBNEMAILClick);
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
}

// A refusal by accepted() leaves the window untouched. After that the order is buttons off,
// prepare(), layout, statement, output, buttons on, afterRun(); a false from prepare() turns the
// buttons on again but skips afterRun(), so the criterion stays as typed.
void CriterionQueryWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!accepted())
        return;
    video_->setEnabled(false);
    print_->setEnabled(false);
    // The window can be destroyed while a message or the preview is open, so no member may be
    // touched after those calls until this pointer has been tested.
    const QPointer<CriterionQueryWindow> self(this);
    try {
        if (!prepare()) {
            if (self) {
                video_->setEnabled(true);
                print_->setEnabled(true);
            }
            return;
        }
        // Layout and statement are both taken from the controls here, before afterRun() can change
        // them, so the heading and the rows describe the same criterion.
        const std::unique_ptr<report::Report> r = layout();
        ui::WaitCursor wait;
        db::Query q = query(false).query(db_);
        // Released before the output so that the wait cursor does not stay on over the preview.
        wait.release();
        // An empty result shows the empty listing with its totals of nought.
        report::QueryRows rows(q);
        report::previewOrPrint(*r, rows, kind, this);
    } catch (const db::DbError& e) {
        // A database failure is logged and goes no further: control falls through to the lines
        // that turn the buttons on and call afterRun().
        exceptionlog::append(e.message());
    }
    if (!self)
        return;
    video_->setEnabled(true);
    print_->setEnabled(true);
    afterRun();
}

void CriterionQueryWindow::BBNEMAILClick()
{
    if (!accepted())
        return;
    // Looked up by the object name given in the constructor, as no member holds this button; the
    // two names must stay equal or the next line dereferences null.
    auto* email = findChild<QPushButton*>(QStringLiteral("BBNEMAIL"));
    email->setEnabled(false);
    QStringList addresses;
    try {
        ui::WaitCursor wait;
        addresses = emailAddresses();
    } catch (const db::DbError& e) {
        // The list is still empty after a failed read, so the user gets the same message as when
        // no member has an address.
        exceptionlog::append(e.message());
    }
    const QPointer<CriterionQueryWindow> self(this);
    if (addresses.isEmpty())
        MENSAGEM(kInfo, MENSAGENS(25));
    else
        shell::offerMailing(db_, addresses, this);
    if (!self)
        return;
    email->setEnabled(true);
    afterEmail();
}

// Unlike the listing, this path executes the query itself before the rows are gathered. An
// override may gather addresses otherwise, but should let db::DbError out, as BBNEMAILClick
// catches it.
QStringList CriterionQueryWindow::emailAddresses()
{
    db::Query q = query(true).query(db_);
    q.exec();
    return ui::orderedAddresses(q);
}

// Arrows, Tab and other keys that type nothing give false, so they still move through the list or
// leave it.
bool pickOnlyKey(const QKeyEvent& key)
{
    return ui::typesText(key) || key.key() == Qt::Key_Delete || key.key() == Qt::Key_Insert;
}

// ---------------------------------------------------------------- due day

TFRMCONSULTAPORDIA::TFRMCONSULTAPORDIA(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
    : CriterionQueryWindow(c, options, QStringLiteral("TFRMCONSULTAPORDIA"), parent)
{
    const char* const kCaptions[] = { "Consulta por Dia(s) do Vencimento(s) Mensal",
        "Consulta por Dia(s) do Vencimento(s) Planos", "Consulta por Dia(s) do Vencimento(s) (Todos)" };
    // The bound keeps the index inside the three captions: a dueKind of -1 takes the first, 5
    // takes the last.
    setWindowTitle(QString::fromUtf8(kCaptions[qBound(0, options.dueKind, 2)]));
    auto* layout = new QVBoxLayout(criterionArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral(" Dia do Vencimento "), criterionArea());
    auto* row = new QHBoxLayout(box);
    day_ = new QComboBox(box);
    day_->setObjectName(QStringLiteral("COBDIA"));
    // Zero-padded to two digits, "01" to "31", because day() hands the item's text on as the
    // criterion.
    for (int d = 1; d <= 31; ++d)
        day_->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    day_->addItem(QStringLiteral("99"));
    // "99", every due day, is added last and so is the choice on opening.
    day_->setCurrentIndex(day_->count() - 1);
    day_->installEventFilter(this);
    row->addWidget(new QLabel(QStringLiteral("Dia "), box));
    row->addWidget(day_);
    row->addWidget(new QLabel(QStringLiteral("Todos os Dias de Vencimentos [99]"), box));
    row->addStretch();
    layout->addWidget(box);
}

QString TFRMCONSULTAPORDIA::day() const
{
    return day_->currentText().left(2);
}

void TFRMCONSULTAPORDIA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    day_->setFocus();
}

bool TFRMCONSULTAPORDIA::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == day_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter only moves to the Vídeo button. Returning true keeps the key from the drop-down
        // and from the dialog's own handling of Enter.
        if (ui::isEnter(*key)) {
            video_->setFocus();
            return true;
        }
        if (pickOnlyKey(*key))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

db::BuiltQuery TFRMCONSULTAPORDIA::query(bool emailList) const
{
    return dueDayQuery(options_, day(), emailList);
}
std::unique_ptr<report::Report> TFRMCONSULTAPORDIA::layout() const
{
    return TFRMIMPPORDIA(day());
}
void TFRMCONSULTAPORDIA::afterRun()
{
    day_->setFocus();
}

// ---------------------------------------------------------------- publicity

TFRMCONSULTAPORPUBL::TFRMCONSULTAPORPUBL(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
    : CriterionQueryWindow(c, options, QStringLiteral("TFRMCONSULTAPORPUBL"), parent)
{
    setWindowTitle(QStringLiteral("Consulta por Publicidade / Profissão"));
    auto* layout = new QVBoxLayout(criterionArea());
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new QGroupBox(QStringLiteral(" Publicidade "), criterionArea());
    box_->setObjectName(QStringLiteral("GBTIPO"));
    auto* grid = new QVBoxLayout(box_);
    auto* row = new QHBoxLayout;
    text_ = new QLineEdit(box_);
    text_->setObjectName(QStringLiteral("EDTPUBLICIDADE"));
    text_->setMaxLength(20);
    ui::upperCaseAsTyped(text_);
    text_->installEventFilter(this);
    row->addWidget(text_);
    row->addWidget(new QLabel(QStringLiteral("Em branco para Todas"), box_));
    grid->addLayout(row);
    auto* checks = new QHBoxLayout;
    blanks_ = new QCheckBox(QStringLiteral("inclui em branco"), box_);
    blanks_->setObjectName(QStringLiteral("CBBRANCO"));
    publicity_ = new QCheckBox(QStringLiteral("Publicidade"), box_);
    publicity_->setObjectName(QStringLiteral("CBPUBLICIDADE"));
    publicity_->setChecked(true);
    profession_ = new QCheckBox(QStringLiteral("Profissão"), box_);
    profession_->setObjectName(QStringLiteral("CBPROFISSAO"));
    checks->addWidget(blanks_);
    checks->addWidget(publicity_);
    checks->addWidget(profession_);
    grid->addLayout(checks);
    layout->addWidget(box_);
    // The two boxes exclude each other. Unticking the other one fires its handler with false,
    // which returns at once, so the pair cannot call each other endlessly. Unticking by hand
    // leaves the other box alone, so both can be off.
    connect(publicity_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        profession_->setChecked(false);
        box_->setTitle(QStringLiteral(" Publicidade "));
    });
    connect(profession_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        publicity_->setChecked(false);
        box_->setTitle(QStringLiteral(" Profissão "));
    });
}

bool TFRMCONSULTAPORPUBL::byPublicity() const
{
    return publicity_->isChecked();
}

void TFRMCONSULTAPORPUBL::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    text_->setFocus();
}

bool TFRMCONSULTAPORPUBL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        video_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

db::BuiltQuery TFRMCONSULTAPORPUBL::query(bool emailList) const
{
    return publicityQuery(options_, byPublicity(), text_->text(), blanks_->isChecked(), emailList);
}

std::unique_ptr<report::Report> TFRMCONSULTAPORPUBL::layout() const
{
    return TFRMIMPPORPUBLICIDADE(byPublicity(), text_->text());
}

// Clearing the text makes the next run cover all unless something is typed; the ticks are kept.
// The e-mail path does not come here, so the text survives it.
void TFRMCONSULTAPORPUBL::afterRun()
{
    text_->clear();
    text_->setFocus();
}

// The options are fetched inside each factory, at every opening, not once at registration.
void registerCriterionWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMCONSULTAPORDIA"),
        [](ui::WindowContext& c) { return new TFRMCONSULTAPORDIA(c.db, memberQueryOptions()); });
    windows.add(QStringLiteral("TFRMCONSULTAPORPUBL"),
        [](ui::WindowContext& c) { return new TFRMCONSULTAPORPUBL(c.db, memberQueryOptions()); });
}

} // namespace qv::memberstatus
