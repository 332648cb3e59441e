#include "frame/maintenance.h"
#include "platform/ui/widgets.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "frame/login.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "frame/upgrade.h"
#include "platform/db/backup.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "shell/application.h"
#include "shell/backupfiles.h"
#include "shell/backupservice.h"
#include "shell/movementpurge.h"

#include <QApplication>
#include <QLabel>

namespace qv::frame {
namespace {

constexpr qint64 kNearLimitMb = 15000;
constexpr qint64 kLimitMb = 18000;

DatabaseSizeSource& sizeSource()
{
    static DatabaseSizeSource source;
    return source;
}

void showProgress(QLabel* label, const QString& text)
{
    if (!label)
        return;
    label->setText(text);
    label->adjustSize();
    label->setVisible(true);
    label->raise();
    label->repaint();
}

void hide(QLabel* label)
{
    if (label)
        label->setVisible(false);
}

// This workstation's last register was opened today.
bool openedToday(db::Connection& c, int pdr)
{
    const QVariant opening
        = c.scalar(QStringLiteral("SELECT DATAABERTURA FROM Caixa WHERE PDR = :P ORDER BY ID DESC") + c.dialect().limit(1),
            { { QStringLiteral(":P"), pdr } });
    const QDate day = db::dateFromDatabase(opening);
    return day.isValid() && day == Clock::today();
}

} // namespace

void setDatabaseSizeSource(DatabaseSizeSource source)
{
    sizeSource() = std::move(source);
}

void ATUALIZA_VERSAO(TPDLGACESSO& dialog)
{
    db::Connection* c = dialog.main().ADOConnectionQuorvale();
    QLabel* label = dialog.main().LBLATUALIZACAO();
    if (!c)
        return;
    // The start has just confirmed its schema; a later login asks once.
    // Otherwise the steps' markers say whether one is still to run.
    if (takeStartConfirmation(c) || db::schemaAtVersion(*c, schemaVersion(c->dialect())) || upgrade::isCurrent(*c)) {
        QCoreApplication::processEvents();
        hide(label);
        return;
    }
    showProgress(label, QStringLiteral("Aguarde...Atualizando a Versão"));
    QCoreApplication::processEvents();
    upgrade::Result result;
    try {
        // Another desk upgrading at the same moment is waited for; its steps are then found done.
        db::SchemaLock lock(*c);
        result = upgrade::run(*c);
    } catch (const db::DbError& e) {
        result.ok = false;
        result.error = e.message();
    }
    if (!result.ok) {
        const QString step = result.failedStep > 0 ? QStringLiteral(" (passo %1)").arg(result.failedStep) : QString();
        exceptionlog::append(QStringLiteral("atualização da versão") + step + QStringLiteral(": ") + result.error);
        // The steps done stay; the next login starts again at the one that failed.
        hide(dialog.LBLATUALIZACAO());
        hide(label);
        MENSAGEM(QStringLiteral("!"), MENSAGENS(65), QStringLiteral("Banco de Dados"));
        dialog.close(); // refused before a password: the login goes on
        return;
    }
    QCoreApplication::processEvents();
    hide(label);
}

void BACKUP_SISTEMA(TPDLGACESSO& dialog)
{
    LoginGlobals& g = globals();
    db::Connection* c = dialog.main().ADOConnectionQuorvale();
    if (!c)
        return;
    ui::WaitCursor hourglass;
    QString unit;
    try {
        db::Query s2(*c, QStringLiteral("SELECT BACKUP_SISTEMA, BACKUP_UNIDADE FROM Sacvar2"));
        if (!s2.first() || !isSim(s2.text(QStringLiteral("BACKUP_SISTEMA"))))
            return;
        unit = s2.text(QStringLiteral("BACKUP_UNIDADE"));
        if (g.BACKUP_REALIZADO || g.NUMERO_PDR != 1 || openedToday(*c, g.NUMERO_PDR))
            return;
    } catch (const db::DbError&) {
        return;
    }
    // The day's first start also brings the planner's statistics up to
    // date; without them the backup still goes on.
    try {
        db::refreshStatistics(*c);
    } catch (const db::DbError&) {
    }

    const QChar drive = unit == QLatin1String("!") ? QChar(u'C') : unit.isEmpty() ? QChar() : unit.at(0).toUpper();
    if (!shell::backupDriveReady(drive, unit == QLatin1String("!") ? QStringLiteral("C") : unit, &hourglass))
        return;

    QLabel* label = dialog.LBLATUALIZACAO();
    showProgress(label, QStringLiteral("Aguarde...Backup sendo processado"));
    if (shell::takeBackup(*c, drive, shell::backupFileName(Clock::now()), shell::Retention::DeleteExpired, &hourglass)) {
        g.BACKUP_REALIZADO = true;
        hourglass.release();
        MENSAGEM(QStringLiteral("!"), MENSAGENS(71));
        QCoreApplication::processEvents();
    }
    hide(label);
}

void Verifica_Tamanho_Banco(TPDLGACESSO& dialog)
{
    db::Connection* c = dialog.main().ADOConnectionQuorvale();
    if (!c)
        return;
    QCoreApplication::processEvents();
    qint64 mb = 0;
    try {
        mb = sizeSource() ? sizeSource()(*c) : c->dialect().databaseSize(*c) / (1024 * 1024);
    } catch (const db::DbError&) {
        return; // no size, nothing to say
    }
    const QString detail = QStringLiteral("Tamanho: %1 MB").arg(mb);
    if (mb < kNearLimitMb)
        return;
    if (mb <= kLimitMb) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(81), detail);
        return;
    }
    MENSAGEM(QStringLiteral("!"), MENSAGENS(82), detail);

    const int year = shell::oldestOpeningYear(*c);
    // The year in course is the desk's live work (open registers, today's
    // receipts): it is never purged, whatever the size.
    if (year == 0 || year >= Clock::today().year())
        return;
    QLabel* label = dialog.LBLATUALIZACAO();
    showProgress(label, QStringLiteral("Aguarde... Excluíndo dados antigos"));
    QCoreApplication::processEvents();
    {
        ui::WaitCursor hourglass;
        try {
            db::Transaction tx(*c);
            shell::purgeMovementYear(*c, year);
            hourglass.release();
            tx.commit();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            hourglass.release();
            hide(label);
            MENSAGEM(QStringLiteral("!"), MENSAGENS(65), QStringLiteral("Banco de Dados"));
            dialog.close(); // refused before a password
            return;
        }
    }
    MENSAGEM(QStringLiteral("!"), MENSAGENS(27));
    hide(label);
    QCoreApplication::processEvents();
}

void installMaintenance(LoginServices& services)
{
    services.atualizaVersao = ATUALIZA_VERSAO;
    services.backupSistema = BACKUP_SISTEMA;
    services.verificaTamanhoBanco = Verifica_Tamanho_Banco;
}

} // namespace qv::frame
