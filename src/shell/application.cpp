#include "shell/application.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/db/dberror.h"
#include "platform/db/transaction.h"
#include "platform/files/filedoor.h"
#include "platform/progress/progress.h"
#include "platform/ui/keyboard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <exception>
#include <utility>

namespace qv::shell {

namespace {
std::optional<int>& ending()
{
    static std::optional<int> code;
    return code;
}
bool loopRunning = false;
} // namespace

void endProgram(int code)
{
    if (!ending())
        ending() = code;
    // Before the loop, exit() would only make every later modal run (the
    // messages that say why the program ends) return unseen.
    if (loopRunning)
        QCoreApplication::exit(*ending());
}

std::optional<int> programEnding()
{
    return ending();
}

int runMessageLoop()
{
    if (ending())
        return *ending();
    loopRunning = true;
    const int rc = QCoreApplication::exec();
    loopRunning = false;
    return ending().value_or(rc);
}

void forgetProgramEnding()
{
    ending().reset();
}

QuorvaleApplication::QuorvaleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    installPortugueseTranslations();
    ui::installDeskKeys();
    // The log is appended through the door like every other file: only to a
    // text of its own, no link at its name, never a database's file.
    exceptionlog::setWriter([](const QString& path, const QByteArray& line) {
        const files::Written w
            = files::writeFile(path, line, files::WriteWay::Append, files::textKind(), files::LinkAtName::Refused);
        return w ? QString() : files::refusalWords(w, QStringLiteral("não é um arquivo de texto comum"));
    });
}

bool installPortugueseTranslations()
{
    // qtbase carries the texts of the widgets and dialogs the program shows.
    static QTranslator* translator = nullptr;
    if (translator)
        return true;
    auto* t = new QTranslator(qApp);
    if (!t->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete t;
        return false;
    }
    QCoreApplication::installTranslator(t);
    translator = t;
    return true;
}

namespace {
// A database error no handler told: the handler has ended, its transaction
// rolled back; the person is told once the work that holds the desk is over.
void tellLater(const QString& text, const QString& detail)
{
    progress::later(qApp, [text, detail] { MENSAGEM(kInfo, text, detail); });
}
} // namespace

bool QuorvaleApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::LockWaitLimit& e) {
        tellLater(MENSAGENS(65), e.table());
    } catch (const db::LockWaitCancelled& e) {
        tellLater(MENSAGENS(65), e.table());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        tellLater(MENSAGENS(6), e.message());
    } catch (const std::exception& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
    } catch (...) {
        exceptionlog::append(QStringLiteral("erro desconhecido"));
    }
    return false;
}

} // namespace qv::shell
