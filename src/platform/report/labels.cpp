/*
 * Chooses between two ways of printing mailing labels and carries out the text one. A printer
 * setting is looked up by name in one of two tables, and the family found there decides in
 * printLabels which way is taken. On the text way a block function turns each row into lines of
 * texts at columns, which go piece by piece to TPrintFast between IniciaImpr and FimImpr. On the
 * sheet way the rows go to previewOrPrint with a Report that the caller has built, for which
 * labelSheet and standardLabel give the page and the fields.
 */
#include "platform/report/labels.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/printer/parallelport.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"

namespace qv::report {
namespace {

constexpr double kEspacoUnitMm = 0.33;

struct Known {
    const char* name;
    printer::TPrinterName mode;
    int family;
    bool condensed;
    bool oneColumn;
};

// The comparison is exact, so case and accents count. A name not in the table gives the default
// LabelPrinter, whose family is 0, and printLabels then takes the sheet.
LabelPrinter choose(const QString& setting, std::initializer_list<Known> table)
{
    LabelPrinter lp;
    for (const Known& k : table)
        if (setting == QString::fromUtf8(k.name))
            return LabelPrinter { k.mode, k.family, k.condensed, k.oneColumn };
    return lp;
}

} // namespace

std::optional<double> labelHeaderHeight(const QVariant& espaco)
{
    const QString text = espaco.toString().trimmed();
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const int units = text.toInt(&ok);
    if (!ok) {
        // A stored number with nothing after the point is still whole.
        const double d = text.toDouble(&ok);
        // The cast drops the fraction, so "3.0" passes and gives 0.99 mm, while "3.5" becomes 3,
        // differs and gives none.
        if (!ok || d != double(qint64(d)))
            return std::nullopt;
        return d * kEspacoUnitMm;
    }
    return units * kEspacoUnitMm;
}

Band& labelSheet(Report& report, double headerMm)
{
    // With a header of 0 the body is 297 - 2 * 12.7 = 271.6 mm high and takes ten labels of 25.1
    // mm per column; a header above 20.6 mm costs one of them.
    report.portrait().margins(5.08, 12.7, 5.08, 12.7).columnsDown(2, 5.1).font(QStringLiteral("Arial"), 8);
    report.pageHeader(headerMm);
    return report.detail(25.1);
}

void standardLabel(Band& label, bool withNumber)
{
    label.field(14.2, 2.0, 80, 4, QStringLiteral("NOME"));
    label.field(14.2, 6.3, 80, 4, QStringLiteral("ENDERECO"));
    label.field(14.2, 11.2, 55, 4, QStringLiteral("BAIRRO"));
    label.field(71.1, 13.2, 10, 4, QStringLiteral("ESTADO"));
    label.field(14.2, 16.2, 30, 4, QStringLiteral("CEP"));
    if (withNumber)
        label.field(51.6, 16.2, 74.8 - 51.6, 4, QStringLiteral("MATRICULA")).right();
}

LabelSettings LabelSettings::from(const QString& IMPRESSORA_ETIQ, const QString& ESPACO)
{
    return { mostrar_impressora(IMPRESSORA_ETIQ), labelHeaderHeight(ESPACO).value_or(0) };
}

LabelPrinter mostrar_impressora(const QString& setting)
{
    using namespace printer;
    return choose(setting,
        { { "Padrão IBM", pfPadraoIBM, 1, false, false }, { "Deskjet 500", pfDeskjet500, 2, true, false },
            { "Deskjet 600", pfDeskjet600, 2, true, false }, { "Epson Stylus C2", pfEpsonStylusC2, 1, false, false },
            { "CanonBJC 4000", pfCanonBJC4000, 2, true, false }, { "Rima", pfRima, 1, false, true },
            { "Epson 9 pinos", pfEpson9pinos, 1, false, true }, { "Emilia PS", pfEmiliaPS, 1, false, true },
            { "Epson 24 pinos", pfEpson24pinos, 1, false, true } });
}

// Not the same table as in mostrar_impressora: here "Epson Stylus C2" is family 2 instead of 1,
// and "Rima" and the other one-column printers there are condensed here.
LabelPrinter hubLabelPrinter(const QString& setting)
{
    using namespace printer;
    return choose(setting,
        { { "Bematech", pfPadraoIBM, 1, false, false }, { "40 Colunas", pfPadraoIBM, 1, false, false },
            { "Padrão IBM", pfPadraoIBM, 1, false, false }, { "Deskjet 500", pfDeskjet500, 2, true, false },
            { "Deskjet 600", pfDeskjet600, 2, true, false }, { "Rima", pfRima, 1, true, false },
            { "Epson 9 pinos", pfEpson9pinos, 1, true, false }, { "Emilia PS", pfEmiliaPS, 1, true, false },
            { "Epson Stylus C2", pfEpsonStylusC2, 2, true, false }, { "CanonBJC 4000", pfCanonBJC4000, 2, true, false },
            { "Epson 24 pinos", pfEpson24pinos, 1, true, false } });
}

// Gives six lines whatever the row holds, since a missing column yields an empty text at its place
// and not a shorter label. That keeps the labels in step with the paper.
TextLabel PrintEtiq(const Row& row, int indent, bool withNumber)
{
    const auto cut = [&row](const char* column, int width) {
        const QString c = QString::fromLatin1(column);
        return row.has(c) ? row.text(c).left(width) : QString();
    };
    TextLine postal { { indent, cut("CEP", 9) } };
    if (withNumber)
        postal.append({ 16 + indent, cut("MATRICULA", 10) });
    return { TextLine {}, TextLine { { indent, RETIRA_ACENTOS(cut("NOME", 35)) } },
        TextLine { { indent, RETIRA_ACENTOS(cut("ENDERECO", 45)) } },
        TextLine { { indent, RETIRA_ACENTOS(cut("BAIRRO", 15)) }, { 24 + indent, cut("ESTADO", 2) } }, postal, TextLine {} };
}

bool Etiquetas_1colunas(printer::TPrintFast& pf, const LabelPrinter& lp, bool contaEtiqueta, RowSource& rows,
    const std::function<TextLabel(const Row&)>& block, bool ownPort)
{
    const LoginGlobals& g = globals();
    if (g.ENDERECO_PORTA_IMPRESSORA != u"0000" && !IMPRESSORA_PRONTA(g.ENDERECO_PORTA_IMPRESSORA, g.PORTA_IMPRESSORA)) {
        MENSAGEM(kInfo, QStringLiteral("A impressora não esta pronta !"));
        return false;
    }
    if (ownPort)
        pf.PrinterPort = g.PORTA_IMPRESSORA;
    pf.PrinterName = lp.mode;
    pf.PageHeader = false;
    // A job that does not start returns without FimImpr; once it has started, a run stopped by the
    // user still goes on to FimImpr.
    if (!pf.IniciaImpr())
        return false;
    pf.PageWidth = 112;
    if (lp.GBooCompactada)
        pf.ImprComo(pf.effect(1));
    const bool whole = progress::run(QStringLiteral("Etiquetas"), QString(), [&] {
        progress::Part part(QStringLiteral("Imprimindo"), QStringLiteral("etiquetas"));
        Row row;
        qint64 printed = 0;
        while (rows.next(row)) {
            if (contaEtiqueta) {
                // Clears the by-value parameter, so the empty lines come once, and not at all when
                // there are no rows.
                contaEtiqueta = false;
                for (int i = 0; i < 4; ++i)
                    pf.ImprString(QString(), QString(), 0, true);
            }
            for (const TextLine& line : block(row)) {
                if (line.isEmpty()) {
                    pf.ImprString(QString(), QString(), 0, true);
                    continue;
                }
                // Only the last piece ends the line, so the district and the state share one.
                for (qsizetype i = 0; i < line.size(); ++i)
                    pf.ImprString(QString(), line.at(i).second, line.at(i).first, i == line.size() - 1);
            }
            part.step(++printed);
        }
    });
    // A run stopped by the user ends its job as a whole one does, without
    // the form feed: the printer is left ready for the next.
    if (whole && lp.MIMPRESSORA == 2)
        pf.Ejeta();
    if (lp.GBooCompactada)
        pf.ImprComo(pf.effect(2));
    pf.FimImpr();
    return whole;
}

// Only the pointer of the way taken is dereferenced: textPrinter for family 1, sheet for anything
// else. The caller must set that one.
bool printLabels(const LabelRun& run, RowSource& rows, const QString& kind, QWidget* parent)
{
    if (run.printer.textPrinter())
        return Etiquetas_1colunas(*run.textPrinter, run.printer, true, rows, run.block);
    return previewOrPrint(*run.sheet, rows, kind, parent);
}

} // namespace qv::report
