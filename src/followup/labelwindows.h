#pragma once
#include "followup/memberlabels.h"
#include "platform/files/filedoor.h"
#include "platform/report/labels.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/querywindow.h"

#include <QDialog>
#include <QStringList>
#include <optional>

namespace qv::followup {

// ---------------------------------------------------------------- the academy label

// The academy's own label kept between runs in Etiquetas.txt of the SA
// folder: Windows-1252, CR LF, written whole. None when there is no file, or
// what is at its name is refused (refused says why).
std::optional<QStringList> readAcademyLabel(files::Written* refused = nullptr);
// False when the file cannot be written (the old one is kept).
files::Written writeAcademyLabel(const QStringList& lines);
// Name and address, then the complements that are not empty.
QStringList academyLabelLines(
    const QString& name, const QString& address, const QString& complement1, const QString& complement2);
// The quantity typed: empty is 1; none when it is not a whole number.
std::optional<int> academyLabelQuantity(const QString& typed);
// Prints quantity equal labels of the lines: on the main window's text
// printer when oneColumn, else on the academy sheet. False when nothing was printed.
bool printAcademyLabel(const QStringList& lines, int quantity, bool oneColumn, const QString& IMPRESSORA_ETIQ,
    const QString& kind, QWidget* parent = nullptr);
// The academy sheet of so many labels (TFRMIMPETIQACADEMIA).
std::unique_ptr<report::Report> academySheet(const QStringList& lines);

// ---------------------------------------------------------------- the hub

// EMISSÃO DE ETIQUETAS: the criterion, the three filters and the academy label.
class TFRMALUNOETIQUETAS : public QDialog {
    Q_OBJECT
public:
    explicit TFRMALUNOETIQUETAS(ui::WindowContext& context, QWidget* parent = nullptr);

    // The window of each criterion, in the order of RGFILTRO.
    static const QStringList& criterionWindows();
    LabelFilters filters() const;
    // The hub a label window was opened from; null when it was opened elsewhere.
    static const TFRMALUNOETIQUETAS* of(const QWidget* labelWindow);

    void RGFILTROClick();
    void BBNCONFIRMAClick();
    void BBNEMAILClick();
    void BBNGRAVARClick();
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNRETORNAClick();
    void chooseColumns(int columns);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString setting(const QString& column) const;

    ui::WindowContext& context_;
    ui::RadioGroup* filtro_;
    ui::RadioGroup* ordenado_;
    ui::RadioGroup* situacao_;
    ui::RadioGroup* sexo_;
    QPushButton* confirma_;
    QPushButton* generate_;
    QWidget* panel_;
    QPlainTextEdit* memo_;
    QLineEdit* complement1_;
    QLineEdit* complement2_;
    QLineEdit* quantity_;
    QLineEdit* printerShown_;
    QToolButton* column1_;
    QToolButton* column2_;
    QToolButton* video_;
    QToolButton* print_;
    int columns_ = 0; // neither chosen
};

// ---------------------------------------------------------------- visitor labels

// Etiquetas por Visitantes: a range of visitors on labels.
ui::QueryConfig visitorLabelsConfig(const report::LabelPrinter& printer, double headerMm);

void registerLabelWindows(ui::FunctionWindows& windows);

} // namespace qv::followup
