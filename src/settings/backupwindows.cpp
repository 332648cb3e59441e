/*
 * Runs the windows that write a backup to a drive and restore the database from a backup file, on
 * a shared dialog base, and registers them together with the purge window. Both forms do their
 * work inside the click handler of Confirma, between showBusy(true) and showBusy(false), so the
 * event loop stands still meanwhile. A backup leaves its window open. A restore first loads the
 * chosen file into a RestoreSource, and only then releases the program's connections, replaces the
 * database and ends the program. That order lets a refused file leave the running session as it
 * was.
 */
#include "settings/backupwindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/backup.h"
#include "platform/files/filedialogs.h"
#include "platform/files/filedoor.h"
#include "platform/progress/progress.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/widgets.h"
#include "shell/application.h"
#include "shell/backupfiles.h"
#include "shell/backupservice.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::settings {
namespace {

// What the restore window's list last held: the window comes back with it.
QString& lastRestoreDrive()
{
    // Kept in memory for the life of the process, so the first restore window of a run starts at
    // "A:". The constructor reads it and the destructor writes it through the reference.
    static QString text = QStringLiteral("A:");
    return text;
}

// The folder the file dialog opens in: a drive as the settings name it
// ("E:" is the disk mounted for E), or a folder typed in full.
QString restoreFolder(const QString& text)
{
    // One letter with an optional colon and one optional slash: "E", "e:" and "E:\" count as a
    // drive, while "E:\Copies" does not match and is used as the folder typed.
    static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):?[\\\\/]?$"));
    const QRegularExpressionMatch m = drive.match(text.trimmed());
    return m.hasMatch() ? shell::driveFolder(m.captured(1).at(0)) : text.trimmed();
}

} // namespace

void registerBackupWindows(ui::FunctionWindows& windows)
{
    // The restore window gets the frame services instead of the connection, because it has to
    // release the program's connections before replacing the database.
    windows.add(QStringLiteral("TFRMBACKUP"), [](ui::WindowContext& c) { return new TFRMBACKUP(c.db, c.main.frameWidget()); });
    windows.add(QStringLiteral("TFRMRESTAURACAODOBACKUP"),
        [](ui::WindowContext& c) { return new TFRMRESTAURACAODOBACKUP(c.main, c.main.frameWidget()); });
    windows.add(QStringLiteral("TFRMREESVAZIARARQUIVOS"),
        [](ui::WindowContext& c) { return new TFRMREESVAZIARARQUIVOS(c.db, c.main.frameWidget()); });
}

// ---------------------------------------------------------------- shared

MaintenanceDialog::MaintenanceDialog(QWidget* parent, const QString& name, const QString& title, QSize size)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    setFixedSize(size);
}

void MaintenanceDialog::closeWindow()
{
    // Put off so that the dialog does not end inside the click or key handler still running. The
    // result is Rejected even after a successful restore, so it tells a caller nothing about the
    // outcome.
    progress::later(this, [this] { done(QDialog::Rejected); });
}

void MaintenanceDialog::keyPressEvent(QKeyEvent* event)
{
    // Esc is the window's own "Sair": it leaves when nothing is under way and
    // does nothing while the work runs; it never stays for the next keys to
    // land in the window's fields unseen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Going through click() runs the window's own handler, so Esc in the restore window also
        // restarts the timer. While showBusy has the button disabled, the key does nothing.
        if (QAbstractButton* sair = ui::exitButton(this); sair && sair->isEnabled())
            sair->click();
        // Accepted even when nothing was clicked: passed on, Esc would make QDialog reject the
        // window at once, past the Sair handler.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QToolButton* MaintenanceDialog::button(const char* name, const char* hint, bool cancel)
{
    return ui::glyphButton(this, QString::fromLatin1(name), QString::fromUtf8(hint),
        cancel ? QStyle::SP_DialogCancelButton : QStyle::SP_DialogApplyButton);
}

QLabel* MaintenanceDialog::waitLabel(const QString& text)
{
    auto* l = new QLabel(QStringLiteral("Aguarde... ") + text, this);
    l->setObjectName(QStringLiteral("LBLBACKUPRESTORE"));
    l->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // Hidden explicitly, since a child widget otherwise appears together with its parent.
    l->setVisible(false);
    return l;
}

void MaintenanceDialog::layOutDriveForm(
    const QString& caption, QWidget* drive, QLabel* wait, QToolButton* confirm, QToolButton* back)
{
    auto* form = new QFormLayout;
    form->addRow(caption, drive);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(wait, 0, Qt::AlignCenter);
    layout->addStretch();
    layout->addLayout(buttons);
}

// A plain switch that does not count calls: one call with false ends the busy state, and a path
// that leaves the work without it would keep Sair and Esc dead.
void MaintenanceDialog::showBusy(bool busy, QLabel* wait, std::initializer_list<QToolButton*> buttons)
{
    wait->setVisible(busy);
    for (QToolButton* b : buttons)
        b->setEnabled(!busy);
    // Painted at once, because the work that follows blocks the event loop and an ordinary update
    // would wait until it is over.
    if (busy)
        wait->repaint();
}

// ---------------------------------------------------------------- backup

TFRMBACKUP::TFRMBACKUP(db::Connection& db, QWidget* parent)
    : MaintenanceDialog(parent, QStringLiteral("TFRMBACKUP"), QStringLiteral("Backup do Sistema"), QSize(298, 211))
    , db_(db)
{
    drive_ = new QComboBox(this);
    drive_->setObjectName(QStringLiteral("CBDRIVE"));
    for (char c = 'A'; c <= 'Z'; ++c)
        drive_->addItem(QString(QLatin1Char(c)));
    ui::pickOnly(drive_);
    wait_ = waitLabel(QStringLiteral("Backup sendo processado"));
    confirma_ = button("BBNCONFIRMA", "Confirma", false);
    retorna_ = button("BBNRETORNA", "Sair", true);
    connect(confirma_, &QToolButton::clicked, this, &TFRMBACKUP::BBNCONFIRMAClick);
    connect(retorna_, &QToolButton::clicked, this, &TFRMBACKUP::closeWindow);

    layOutDriveForm(QStringLiteral("Gravar em"), drive_, wait_, confirma_, retorna_);
}

void TFRMBACKUP::BBNCONFIRMAClick()
{
    showBusy(true, wait_, { confirma_, retorna_ });
    // left(1) of an empty text is empty, so the null QChar stands in for a missing letter and
    // at(0) is never called on an empty string.
    const QString letter = drive_->currentText().left(1);
    const QChar drive = letter.isEmpty() ? QChar() : letter.at(0);
    // The && chain starts the backup only on a drive reported ready, and shows message 71 only
    // when takeBackup returns true.
    if (shell::backupDriveReady(drive, letter)
        && shell::takeBackup(db_, drive, shell::backupFileName(Clock::now()), shell::Retention::DeleteExpired))
        MENSAGEM(QStringLiteral("!"), MENSAGENS(71));
    // Clicks queued during the work are delivered here, while the buttons are still disabled, and
    // so are dropped. Enabling the buttons first would let a stray click start a second backup.
    QCoreApplication::processEvents();
    showBusy(false, wait_, { confirma_, retorna_ });
}

// ---------------------------------------------------------------- restore

TFRMRESTAURACAODOBACKUP::TFRMRESTAURACAODOBACKUP(ui::FrameServices& main, QWidget* parent)
    : MaintenanceDialog(
        parent, QStringLiteral("TFRMRESTAURACAODOBACKUP"), QStringLiteral("Restauração do Backup"), QSize(298, 211))
    , main_(main)
{
    drive_ = new QComboBox(this);
    drive_->setObjectName(QStringLiteral("CBDRIVE"));
    drive_->setEditable(true);
    for (char c = 'A'; c <= 'Z'; ++c)
        drive_->addItem(QString(QLatin1Char(c)) + u':');
    // Set after the items: the first one added becomes current and would overwrite the remembered
    // text.
    drive_->setEditText(lastRestoreDrive());
    wait_ = waitLabel(QStringLiteral("Restore sendo processado"));
    confirma_ = button("BBNCONFIRMA", "Confirma", false);
    retorna_ = button("BBNRETORNA", "Sair", true);
    connect(confirma_, &QToolButton::clicked, this, &TFRMRESTAURACAODOBACKUP::BBNCONFIRMAClick);
    connect(retorna_, &QToolButton::clicked, this, &TFRMRESTAURACAODOBACKUP::BBNRETORNAClick);

    layOutDriveForm(QStringLiteral("Origem em"), drive_, wait_, confirma_, retorna_);
}

TFRMRESTAURACAODOBACKUP::~TFRMRESTAURACAODOBACKUP()
{
    // Child widgets are destroyed later, by the base class destructor, so the list can still be
    // read here.
    lastRestoreDrive() = drive_->currentText();
}

void TFRMRESTAURACAODOBACKUP::BBNCONFIRMAClick()
{
    // Made when first asked for: the file dialog's making is most of what
    // opening the window would otherwise cost.
    if (!open_)
        open_ = files::newDialog(this, QStringLiteral("OpenDialog1"), QStringLiteral("*.bak"));
    // The dialog is kept between clicks, but its folder is worked out anew from the list each
    // time. An empty result ends the click before the window goes busy.
    file_ = files::openWith(*open_, restoreFolder(drive_->currentText()));
    if (file_.isEmpty())
        return;
    if (!shell::restorableBackupName(file_)) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Extensão Inaválida"));
        return;
    }
    db::Connection* c = main_.ADOConnectionQuorvale();
    if (!c)
        return;
    // From here on, a way back to the window has to call showBusy(false); the returns above come
    // before the buttons are disabled.
    showBusy(true, wait_, { confirma_, retorna_ });
    // The file taken once, copied and checked whole while this desk still
    // holds its own database: whatever refuses it is told with its reason,
    // and the desk goes on.
    std::unique_ptr<db::RestoreSource> source;
    try {
        source = std::make_unique<db::RestoreSource>(c->engine(), file_);
    } catch (const db::BackupError& e) {
        showBusy(false, wait_, { confirma_, retorna_ });
        if (e.refusal() == files::Refusal::Database)
            files::tellRefusal(e.written());
        else
            MENSAGEM(QStringLiteral("!"), MENSAGENS(12), e.message());
        return;
    } catch (const db::DbError& e) {
        showBusy(false, wait_, { confirma_, retorna_ });
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), e.message());
        return;
    }
    restore(*source);
}

void TFRMRESTAURACAODOBACKUP::restore(const db::RestoreSource& source)
{
    bool restored = false;
    if (db::Connection* c = main_.ADOConnectionQuorvale()) {
        // Copied into a local before the release, so the restore does not need the connection c
        // points to.
        const db::DataLink link = c->dataLink();
        // Nothing of this program may hold the database while it is replaced.
        main_.releaseConnections();
        try {
            db::restoreDatabase(link, source);
            restored = true;
        } catch (const std::exception& e) {
            // Past the release there is no return to work: a failure is logged with its reason,
            // the user sees message 74, and the program ends with code 1.
            exceptionlog::append(QStringLiteral("restore de ") + file_ + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    QCoreApplication::processEvents();
    // A missing connection also arrives here with restored still false, and is told as a failure.
    MENSAGEM(QStringLiteral("!"), MENSAGENS(restored ? 72 : 74));
    showBusy(false, wait_, { confirma_, retorna_ });
    // The next start works on the restored database; this run has none left.
    shell::endProgram(restored ? 0 : 1);
    closeWindow();
}

void TFRMRESTAURACAODOBACKUP::BBNRETORNAClick()
{
    // Leaving without a restore starts the timer again. The end of restore() calls closeWindow()
    // directly and so does not pass here.
    if (QTimer* heartbeat = main_.Timer1())
        heartbeat->start();
    closeWindow();
}

} // namespace qv::settings
