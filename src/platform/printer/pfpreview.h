#pragma once
#include "platform/printer/printfast.h"

#include <QByteArray>
#include <QDialog>
#include <memory>

class QPlainTextEdit;
class QPrinter;
class QToolButton;

namespace qv::printer {

// The preview of a TPrintFast job: the job as placed by ImprString, with
// buttons to choose the printer, print the job on the component's port, and
// leave.
class TPFPreview : public QDialog {
    Q_OBJECT
public:
    explicit TPFPreview(QWidget* parent = nullptr);
    ~TPFPreview() override;

    // Its own component, which prints the job on the port it was given.
    TPrintFast PrintFast1;

    void appendLine(const QString& line);
    // The job file as written, bytes and all; the caret goes to the start.
    void setJob(const QByteArray& job);
    const QByteArray& job() const { return job_; }
    QString visibleText() const;

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    // 0 when the printer on the first parallel port is ready; 1, 2 or 3 for
    // the ways it is not (3 also when the status cannot be read).
    static int SetPrinterOn();

private:
    QPlainTextEdit* text_;
    QByteArray job_;
    std::unique_ptr<QPrinter> setupPrinter_;
};

} // namespace qv::printer
