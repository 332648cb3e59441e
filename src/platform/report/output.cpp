/*
 * Sends finished documents to the preview window, the printer or a PDF file name through one
 * replaceable Output. Callers go through previewOrPrint or output(), which picks the installed
 * object or, when there is none, the built-in Qt one. Long work runs inside progress::run, whose
 * false result means that the user stopped it. OutputOverride swaps in a recorder for its own
 * lifetime and then puts the former output back.
 */
#include "platform/report/output.h"

#include "core/messages.h"
#include "platform/db/outside.h"
#include "platform/files/databasefiles.h"
#include "platform/files/filedialogs.h"
#include "platform/progress/progress.h"
#include "platform/report/preview.h"
#include "platform/report/render.h"

#include <QPrinter>

namespace qv::report {

QString printFailedText()
{
    return QStringLiteral("Não foi possível imprimir !");
}
QString pdfFailedText()
{
    return QStringLiteral("Não foi possível gravar o arquivo PDF !");
}

namespace {

class QtOutput final : public Output {
public:
    void preview(const Document& document, QWidget* parent) override
    {
        // The dialog keeps a reference to the document, which is enough because exec returns only
        // once the window is closed.
        PreviewDialog dialog(document, parent);
        dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
        dialog.exec();
    }

    bool print(const Document& document, bool choosePrinter, QWidget* parent) override
    {
        QPrinter printer(QPrinter::HighResolution);
        if (choosePrinter && !files::choosePrinter(printer, parent))
            return true; // the user changed his mind: nothing went wrong
        bool printed = false;
        // Two results are kept apart: run tells whether the work was stopped, printed whether it
        // succeeded. Only a failure brings up the message, since a user who stopped the job knows
        // it.
        if (!progress::run(document.title(), QString(), [&] { printed = printer.isValid() && printDocument(document, printer); }))
            return false; // stopped: the job was dropped
        if (!printed) {
            MENSAGEM(QStringLiteral("!"), printFailedText(), printer.printerName());
            return false;
        }
        return true;
    }

    QString pdfFileName(const QString& suggested, QWidget* parent) override
    {
        const QString name = files::saveFileName(
            parent, QStringLiteral("Exportar PDF"), suggested, QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
        // Qt asked before replacing; the writing refuses what is not a PDF.
        return name;
    }
};

// A null pointer stands for the built-in output.
std::unique_ptr<Output>& installed()
{
    static std::unique_ptr<Output> output;
    return output;
}

} // namespace

std::unique_ptr<Output> installOutput(std::unique_ptr<Output> output)
{
    std::swap(installed(), output);
    return output;
}

Output& output()
{
    // Runs on each call, before an output is handed out, whichever one is installed.
    db::beforeActingOutside();
    static QtOutput builtIn;
    return installed() ? *installed() : builtIn;
}

bool previewOrPrint(const Document& document, const QString& kind, QWidget* parent)
{
    // The match is exact: "v" or an empty kind prints.
    if (kind == QLatin1String("V")) {
        output().preview(document, parent);
        return true;
    }
    return output().print(document, false, parent);
}

bool previewOrPrint(const Report& report, RowSource& rows, const QString& kind, QWidget* parent)
{
    Document document;
    // A stopped layout returns here, before output() is asked for, so no half-built document is
    // shown or printed.
    if (!progress::run(report.name(), QString(), [&] { document = report.layout(rows); }))
        return false;
    return previewOrPrint(document, kind, parent);
}

void RecordingOutput::preview(const Document& document, QWidget*)
{
    jobs.push_back({ true, false, document });
}

bool RecordingOutput::print(const Document& document, bool choosePrinter, QWidget*)
{
    // A failed print leaves no job behind, so jobs holds only what was previewed or printed.
    if (!printerWorks)
        return false;
    jobs.push_back({ false, choosePrinter, document });
    return true;
}

QString RecordingOutput::pdfFileName(const QString& suggested, QWidget*)
{
    pdfSuggestions << suggested;
    return pdfFile;
}

OutputOverride::OutputOverride()
{
    auto recorder = std::make_unique<RecordingOutput>();
    // The plain pointer is taken before the move, which leaves recorder empty; from then on
    // installed() owns the object.
    recorder_ = recorder.get();
    previous_ = installOutput(std::move(recorder));
}

OutputOverride::~OutputOverride()
{
    // The recorder comes back as the return value and is destroyed here with its jobs. Nested
    // overrides must end in reverse order, or a wrong output is put back.
    installOutput(std::move(previous_));
}

} // namespace qv::report
