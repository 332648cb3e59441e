/*
 * Empties the movement tables by year, with a backup taken first. Confirming only checks the year
 * and opens the backup panel; the panel's button takes the backup, and purge runs only if that
 * succeeded, followed by reclaimSpace. The check boxes choose the tables through their place in
 * shell::yearlyPurgeTables. All deletions share one transaction, and a database error there is
 * logged, reported and closes the window. The year travels between the steps as the text of its
 * field, which normaliseYear has written out in full.
 */
#include "settings/backupwindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/transaction.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"
#include "shell/backupfiles.h"
#include "shell/backupservice.h"
#include "shell/movementpurge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::settings {
namespace {

// Box 50 ("Agendamento Aula") empties the class bookings, which are the rows
// of box 44's table.
constexpr int kBookingsBox = 50;
constexpr int kBookingsTable = 44;
// What the previous year may lose: the access logs and the closed membership periods.
constexpr int kPreviousYearBoxes[] = { 1, 2, 3, 16 };

// Box numbers count from 1 and list positions from 0, so box 1 is entry 0. Boxes 44 and 50 both
// lead to entry 43; with both checked, that table is simply handled twice.
const shell::MovementTable& tableOfBox(int number)
{
    return shell::yearlyPurgeTables().at((number == kBookingsBox ? kBookingsTable : number) - 1);
}

// Box 50 needs a caption of its own, as its table's name is already the caption of box 44.
QString captionOfBox(int number)
{
    return number == kBookingsBox ? QStringLiteral("Agendamento Aula") : QString::fromLatin1(tableOfBox(number).table);
}

// The year box takes digits, "/", blanks, Backspace and Enter.
bool yearKeyAllowed(const QKeyEvent& key)
{
    // Keys that type nothing, such as the arrows, pass through. For the others the first character
    // decides; whether the whole text is a year is judged later by typedYear.
    if (!ui::typesText(key))
        return true;
    const QChar c = key.text().at(0);
    return c.isDigit() || c == u'/' || c == u' ';
}

} // namespace

// Gives the full year, or 0 for text that is no year: empty, longer than four characters or with
// anything but digits inside. Blanks around it are ignored.
int typedYear(const QString& text, int currentYear)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return 0;
    // Compared with 0 to 9 directly, because QChar::isDigit also accepts the digits of other
    // scripts.
    for (QChar c : t)
        if (c < u'0' || c > u'9')
            return 0;
    int year = t.toInt();
    // Two digits name the year within fifty years of this one, as a typed date's year does.
    if (t.size() <= 2) {
        // The division drops the remainder and so gives the century in which the window begins.
        // With 2024 as the current year the window begins in 1974 and the century is 1900: "80"
        // becomes 1980 and stays, while "24" becomes 1924, lies before 1974 and moves to 2024. The
        // result runs from 1974 to 2073.
        year += (currentYear - 50) / 100 * 100;
        if (year < currentYear - 50)
            year += 100;
    }
    // "000" and "0000" pass the digit test but come out as 0, which callers take as a refusal.
    return year >= 1 ? year : 0;
}

TFRMREESVAZIARARQUIVOS::TFRMREESVAZIARARQUIVOS(db::Connection& db, QWidget* parent)
    : MaintenanceDialog(parent, QStringLiteral("TFRMREESVAZIARARQUIVOS"), QStringLiteral("Esvaziar Arquivos"), QSize(641, 440))
    , db_(db)
{
    auto* intro = new QLabel(
        QStringLiteral("Todos os arquivos de movimentação serão esvaziados que sejam inferior ao ano informado."), this);
    intro->setWordWrap(true);
    auto* warning = new QLabel(QStringLiteral("ATENÇÃO ! ! !"), this);
    warning->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    auto* archive = new QLabel(
        QStringLiteral("É extremamente importante Arquivar o BACKUP, após esta operação de limpeza de arquivos."), this);
    archive->setWordWrap(true);

    year_ = new QLineEdit(this);
    year_->setObjectName(QStringLiteral("EDTANO"));
    year_->setMaxLength(4);
    year_->setFixedWidth(60);
    year_->installEventFilter(this);

    all_ = new QCheckBox(QStringLiteral("Todos Arquivos"), this);
    all_->setObjectName(QStringLiteral("CBTODOS"));
    all_->setChecked(true);
    auto* tables = new QGridLayout;
    tables->setHorizontalSpacing(2);
    tables->setVerticalSpacing(0);
    for (int n = 1; n <= kBoxes; ++n) {
        auto* b = new QCheckBox(captionOfBox(n), this);
        b->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        b->setChecked(true);
        boxes_ << b;
        // Fills column by column, thirteen boxes each: box 13 ends the first column, box 14 starts
        // the second, and box 50 lands in row 10 of column 3, counted from 0.
        tables->addWidget(b, (n - 1) % 13, (n - 1) / 13);
    }
    // Every change of its state, also one the program makes, carries the boxes along.
    connect(all_, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox* b : boxes_)
            b->setChecked(on);
    });

    panel_ = new QGroupBox(QStringLiteral("Backup"), this);
    panel_->setObjectName(QStringLiteral("PNLBACKUP"));
    drive_ = new QComboBox(panel_);
    drive_->setObjectName(QStringLiteral("CBDRIVE"));
    for (char c = 'A'; c <= 'Z'; ++c)
        drive_->addItem(QString(QLatin1Char(c)));
    ui::pickOnly(drive_);
    wait_ = waitLabel(QStringLiteral("Backup sendo processado"));
    wait_->setParent(panel_);
    backup_ = button("BBNBACKUP", "Confirma", false);
    backup_->setParent(panel_);
    drive_->setFixedWidth(56);
    auto* panelRow = new QHBoxLayout(panel_);
    panelRow->setContentsMargins(8, 0, 8, 0);
    panelRow->addWidget(new QLabel(QStringLiteral("Gravar em"), panel_));
    panelRow->addWidget(drive_);
    panelRow->addWidget(wait_, 1, Qt::AlignCenter);
    panelRow->addStretch();
    panelRow->addWidget(backup_);
    // Hidden until BBNCONFIRMAClick has accepted a year.
    panel_->setVisible(false);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PBPACK"));
    progress_->setTextVisible(false);
    // The steps follow the box numbers; purge shows the bookings box as kBoxes - 1 to stay within
    // this range.
    progress_->setRange(1, kBoxes - 1);
    progress_->setValue(1);

    confirma_ = button("BBNCONFIRMA", "Confirma", false);
    cancela_ = button("BBNCANCELA", "Sair", true);
    connect(confirma_, &QToolButton::clicked, this, &TFRMREESVAZIARARQUIVOS::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &TFRMREESVAZIARARQUIVOS::closeWindow);
    connect(backup_, &QToolButton::clicked, this, &TFRMREESVAZIARARQUIVOS::BBNBACKUPClick);

    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(new QLabel(QStringLiteral("Informe o Ano"), this));
    yearRow->addWidget(year_);
    yearRow->addSpacing(24);
    yearRow->addWidget(all_);
    yearRow->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(progress_, 1);
    bottom->addWidget(confirma_);
    bottom->addWidget(cancela_);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(intro);
    layout->addWidget(warning, 0, Qt::AlignCenter);
    layout->addWidget(archive);
    layout->addLayout(yearRow);
    layout->addLayout(tables);
    layout->addWidget(panel_);
    layout->addStretch();
    layout->addLayout(bottom);
}

void TFRMREESVAZIARARQUIVOS::showEvent(QShowEvent* event)
{
    MaintenanceDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Without this test they would overwrite the year the user has typed.
    if (event->spontaneous())
        return;
    // Other desks' windows are not asked: only this workstation's.
    if (globals().JANELAS_ABERTAS < 2) {
        confirma_->setEnabled(true);
        // Two years back is the latest year that BBNCONFIRMAClick accepts without the extra
        // question: in 2024 this proposes 2022.
        year_->setText(QString::number(Clock::today().year() - 2));
        year_->setFocus();
        return;
    }
    MENSAGEM(QStringLiteral("!"), MENSAGENS(28));
    closeWindow();
}

// Returning true uses the key up, so a character that is not allowed never reaches the field.
// Enter is used up as well, whether or not the year is valid; on a refusal normaliseYear has
// already put the focus back.
bool TFRMREESVAZIARARQUIVOS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == year_ && event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (!yearKeyAllowed(key))
            return true;
        if (ui::isEnter(key)) {
            if (normaliseYear())
                confirma_->setFocus();
            return true;
        }
    }
    return MaintenanceDialog::eventFilter(watched, event);
}

int TFRMREESVAZIARARQUIVOS::normaliseYear()
{
    const int year = typedYear(year_->text(), Clock::today().year());
    if (!year) {
        refuseYear(QStringLiteral("Ano"));
        return 0;
    }
    // The full year is written back, so "22" shows as "2022". BBNBACKUPClick relies on this when
    // it turns the text into a number again.
    year_->setText(QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0')));
    return year;
}

void TFRMREESVAZIARARQUIVOS::refuseYear(const QString& detail)
{
    MENSAGEM(QStringLiteral("!"), MENSAGENS(12), detail);
    year_->clear();
    year_->setFocus();
}

// Deletes nothing yet. It checks the year and hands over to the backup panel, whose button does
// the rest.
void TFRMREESVAZIARARQUIVOS::BBNCONFIRMAClick()
{
    wait_->setVisible(false);
    const int year = normaliseYear();
    if (!year)
        return;
    const int current = Clock::today().year();
    // The current year and later ones are refused outright.
    if (year >= current) {
        refuseYear(QStringLiteral("Ano selecionado não pode ser esvaziado"));
        return;
    }
    // Last year's data needs an explicit yes; any other answer clears the year and stops here.
    if (year == current - 1) {
        if (MENSAGEM(QStringLiteral("?"), QString(),
                QStringLiteral("Realmente deseja esvaziar os dados do ano ") + year_->text() + QStringLiteral(" ?"))
            != IDYES) {
            year_->clear();
            year_->setFocus();
            return;
        }
        all_->setChecked(false);
        for (int n : kPreviousYearBoxes)
            box(n)->setChecked(true);
        all_->setEnabled(false);
        for (QCheckBox* b : boxes_)
            b->setEnabled(false);
    }
    // The year is locked because BBNBACKUPClick reads it from the field again, and it must still
    // be the one checked here. With the other two buttons disabled, the panel's button is the next
    // step.
    year_->setEnabled(false);
    backup_->setEnabled(true);
    cancela_->setEnabled(false);
    confirma_->setEnabled(false);
    panel_->setVisible(true);
    backup_->setFocus();
}

void TFRMREESVAZIARARQUIVOS::resetAfterBackup()
{
    backup_->setEnabled(true);
    cancela_->setEnabled(true);
    confirma_->setEnabled(true);
    panel_->setVisible(false);
}

void TFRMREESVAZIARARQUIVOS::BBNBACKUPClick()
{
    const int year = year_->text().toInt();
    {
        // The block ends the wait cursor before message 71 is shown.
        ui::WaitCursor hourglass;
        showBusy(true, wait_, { backup_ });
        const QString letter = drive_->currentText().left(1);
        // An empty selection gives a null character, and backupDriveReady is asked about it like
        // any other.
        const QChar drive = letter.isEmpty() ? QChar() : letter.at(0);
        // Every return in this block comes before purge, so without a ready drive and a finished
        // backup no row is deleted.
        if (!shell::backupDriveReady(drive, letter, &hourglass)) {
            resetAfterBackup();
            return;
        }
        // Named for the year, and kept whatever its age: it holds what is about to go.
        if (!shell::takeBackup(
                db_, drive, shell::purgeBackupFileName(Clock::now(), year), shell::Retention::KeepAll, &hourglass)) {
            wait_->setVisible(false);
            resetAfterBackup();
            return;
        }
        panel_->setVisible(false);
        // Lets the hidden panel disappear from the screen before the message comes up.
        QCoreApplication::processEvents();
    }
    MENSAGEM(QStringLiteral("!"), MENSAGENS(71));
    QCoreApplication::processEvents();

    if (!purge(year)) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(65), QStringLiteral("Banco de Dados"));
        closeWindow();
        return;
    }
    // Runs after purge has committed, because VACUUM is not allowed inside a transaction.
    reclaimSpace();
    progress_->setValue(progress_->maximum());
    MENSAGEM(QStringLiteral("!"), MENSAGENS(27));
    progress_->setValue(progress_->minimum());
    cancela_->setEnabled(true);
    confirma_->setEnabled(true);
    year_->setEnabled(true);
    year_->setFocus();
}

// Handles the checked tables in one transaction: commit is reached only after the last of them,
// and a DbError on the way skips it and gives false.
bool TFRMREESVAZIARARQUIVOS::purge(int year)
{
    ui::WaitCursor hourglass;
    // The limit is the first day after the chosen year: 2022 gives 1 January 2023.
    const QDate after(year + 1, 1, 1);
    // Declared outside the try so that the log entry can name the table being emptied at the time;
    // it is still empty if the transaction itself failed to start.
    QString table;
    try {
        db::Transaction tx(db_);
        for (int n = 1; n <= kBoxes; ++n) {
            if (!box(n)->isChecked())
                continue;
            // QProgressBar ignores values outside its range, so the bookings box is shown at the
            // bar's maximum.
            progress_->setValue(n == kBookingsBox ? kBoxes - 1 : n);
            table = QString::fromLatin1(tableOfBox(n).table);
            shell::purgeMovementRows(db_, tableOfBox(n), QDate(), after);
        }
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        exceptionlog::append(QStringLiteral("esvaziar arquivos de %1, %2: ").arg(year).arg(table) + e.message());
        return false;
    }
}

void TFRMREESVAZIARARQUIVOS::reclaimSpace()
{
    // The rows are gone for good by now; space the engine cannot give back
    // only waits for the next time.
    try {
        db_.exec(QStringLiteral("VACUUM"));
    } catch (const db::DbError& e) {
        // Logged but not shown: the caller goes on to its closing message, since the deletion
        // itself has succeeded.
        exceptionlog::append(QStringLiteral("VACUUM: ") + e.message());
    }
}

} // namespace qv::settings
