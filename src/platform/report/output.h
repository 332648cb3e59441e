#pragma once
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <memory>
#include <vector>

class QWidget;

namespace qv::report {

// Where finished reports go: the screen, the printer, a PDF file. The program
// uses the Qt one; tests install a RecordingOutput, so that no test opens a
// printer dialog or waits on a preview.
class Output {
public:
    virtual ~Output() = default;
    // Shows the document in the preview window until the user closes it.
    virtual void preview(const Document& document, QWidget* parent) = 0;
    // Prints the document: on the default printer, or on one the user picks
    // (the preview's print button). False when it could not be printed; the
    // output has told the user.
    virtual bool print(const Document& document, bool choosePrinter, QWidget* parent) = 0;
    // The file a PDF export is written to; empty when the user gives none.
    virtual QString pdfFileName(const QString& suggested, QWidget* parent) = 0;
};

// Installs an output and returns the one it replaces (null for the built-in).
std::unique_ptr<Output> installOutput(std::unique_ptr<Output> output);
Output& output();

// The one step of every report window (VIDEO_IMPRESSORA): kind "V" lays the
// report out and previews it; any other kind prints it on the default
// printer. Laying out and printing run under the progress box. False when
// printing failed or the user stopped it.
bool previewOrPrint(const Report& report, RowSource& rows, const QString& kind, QWidget* parent = nullptr);
bool previewOrPrint(const Document& document, const QString& kind, QWidget* parent = nullptr);

// The text shown when a report cannot be printed or exported.
QString printFailedText();
QString pdfFailedText();

// Keeps what would have been shown or printed.
class RecordingOutput final : public Output {
public:
    struct Job {
        bool previewed = false; // false: printed
        bool choosePrinter = false; // the user was to pick the printer
        Document document;
    };

    void preview(const Document& document, QWidget* parent) override;
    bool print(const Document& document, bool choosePrinter, QWidget* parent) override;
    QString pdfFileName(const QString& suggested, QWidget* parent) override;

    std::vector<Job> jobs;
    bool printerWorks = true;
    QString pdfFile; // what the save dialog answers
    QStringList pdfSuggestions;
    const Document& last() const { return jobs.back().document; }
};

// A RecordingOutput for the length of a test.
class OutputOverride {
public:
    OutputOverride();
    ~OutputOverride();
    OutputOverride(const OutputOverride&) = delete;
    OutputOverride& operator=(const OutputOverride&) = delete;
    RecordingOutput& operator*() { return *recorder_; }
    RecordingOutput* operator->() { return recorder_; }

private:
    RecordingOutput* recorder_;
    std::unique_ptr<Output> previous_;
};

} // namespace qv::report
