#pragma once
#include "platform/printer/printfast.h"
#include "platform/report/report.h"
#include "platform/report/rows.h"

#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Mailing labels, printed one of two ways: as a sheet of labels in two
// columns, or as text on the label printer, one label across.
namespace qv::report {

// ---------------------------------------------------------------- the sheet

// Height of the empty band at the top of every sheet page, in millimetres,
// from the setting ESPACO (units of about 0.33 mm); empty is 0. None when the
// setting is not a whole number.
std::optional<double> labelHeaderHeight(const QVariant& espaco);

// A4 portrait, margins 12.7 mm top and bottom and 5.08 mm left and right,
// two columns 5.1 mm apart filled down the left one first, a detail band of
// 25.1 mm per label and a page header of the given height on every page.
// Labels print in Arial 8 unless told otherwise. Returns the detail band.
Band& labelSheet(Report& report, double headerMm);

// The standard label: name, address, district, state and postal code, and
// the number right-aligned at the foot when asked for.
void standardLabel(Band& label, bool withNumber);

// ---------------------------------------------------------------- the label printer

// How the label-printer setting prints: the printer mode, the family
// (0 not known, 1 text printer, 2 sheet printer) and condensed print.
struct LabelPrinter {
    printer::TPrinterName mode = printer::pfEpson9pinos;
    int MIMPRESSORA = 0;
    bool GBooCompactada = true;
    bool oneColumn = false; // the "1 Coluna" indicator is the one shown
    bool textPrinter() const { return MIMPRESSORA == 1; }
};
// As the label windows read IMPRESSORA_ETIQ (compared exactly).
LabelPrinter mostrar_impressora(const QString& IMPRESSORA_ETIQ);
// As the label hub reads it.
LabelPrinter hubLabelPrinter(const QString& IMPRESSORA_ETIQ);

// What a label window reads as it opens: the label printer and the sheet's
// header height. The caller reads the two settings.
struct LabelSettings {
    LabelPrinter printer;
    double headerMm = 0;
    // From IMPRESSORA_ETIQ and ESPACO; a header height that is not a whole number is 0.
    static LabelSettings from(const QString& IMPRESSORA_ETIQ, const QString& ESPACO);
};

// One label on the text printer: its lines, each a list of texts at columns.
using TextLine = QList<QPair<int, QString>>;
using TextLabel = QList<TextLine>;

// The label block of a row (NOME, ENDERECO, BAIRRO, ESTADO, CEP and, unless
// it is a visitor's, MATRICULA) with the window's left indent.
TextLabel PrintEtiq(const Row& row, int indent, bool withNumber = true);

// The text run: the ready test of the receipt printer's port ("A impressora
// não esta pronta !"; address "0000" is ready), the job on its port, width
// 112, condensed print, four empty lines before the first label when
// contaEtiqueta, a block per row, a form feed for family 2. False when
// nothing was printed. The job goes to the receipt printer's port unless the
// component keeps its own (ownPort false: the main window's component).
bool Etiquetas_1colunas(printer::TPrintFast& pf, const LabelPrinter& lp, bool contaEtiqueta, RowSource& rows,
    const std::function<TextLabel(const Row&)>& block, bool ownPort = true);

// The print step of a label window: family 1 prints the rows on the text
// printer (four empty lines first), anything else lays them out on the sheet
// and previews it ("V") or prints it.
struct LabelRun {
    LabelPrinter printer;
    printer::TPrintFast* textPrinter = nullptr;
    std::function<TextLabel(const Row&)> block;
    const Report* sheet = nullptr;
};
bool printLabels(const LabelRun& run, RowSource& rows, const QString& kind, QWidget* parent = nullptr);

} // namespace qv::report
