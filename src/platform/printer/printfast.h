#pragma once
#include "core/money.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

namespace qv::files {
class FileWriter;
}

namespace qv::printer {

class TPFPreview;

// Printer families; each has its own control sequences (PegaPadroes).
enum TPrinterName {
    pfPadraoIBM,
    pfDeskjet500,
    pfDeskjet600,
    pfRima,
    pfEpson9pinos,
    pfEmiliaPS,
    pfEpsonStylusC2,
    pfCanonBJC4000,
    pfEpson24pinos,
    pfImp40col,
    pfImpBema
};

// Texts of the page header.
struct THeaderData {
    int FirstPage = 1;
    QString Title1, Title2;
    QString Right2, Left2, Right3, Left3, Right4, Left4;
    // "text,column;text,column;..." one column-header line each.
    QString ColHeader1, ColHeader2, ColHeader3;
};

// Plain text straight to a printer port, written as to a file: texts placed
// at columns, accented letters converted for the printer, control sequences
// of the printer family. One job runs from IniciaImpr to FimImpr; each
// instance keeps its own job, so two components never disturb each other.
// A write that cannot be made throws PrinterIoError.
class TPrintFast : public QObject {
    Q_OBJECT
public:
    explicit TPrintFast(QObject* owner = nullptr);
    ~TPrintFast() override;

    // Published properties, as the forms set them.
    bool PageHeader = true;
    TPrinterName PrinterName = pfEpson9pinos;
    THeaderData HeaderData;
    bool Preview = false;
    int QtLines = 60;
    int PageWidth = 80;
    QString PrinterPort; // port name or device path; empty: the default printer's port

    // Opens the job; false (after a warning) when the port cannot be opened.
    bool IniciaImpr();
    // Places a text at a column of the current line, optionally ending it.
    void ImprString(const QString& Efeito, const QString& aString, int coluna, bool FimLinha);
    // Writes a control sequence at once.
    void ImprComo(const QString& Efeito);
    void Ejeta();
    void FimImpr();

    static QString Repete(QChar Caractere, int nCaracteres);
    // The value formatted with the mask, right-aligned to the mask's length.
    static QString MascaraVlr(const QString& mascara, double Vlr);
    static QString MascaraVlr(const QString& mascara, const qv::Money& Vlr);
    // The printer's bytes for a text: Portuguese accented letters as the
    // printer's character set has them, the rest in Windows-1252.
    static QByteArray ConvASC(const QString& aConverter);

    void Cabec();
    void PegaPadroes();
    // The port name of the system's default printer.
    QString UpdatePrinter() const;

    // The control sequence of effect slot 1..15 loaded by the last PegaPadroes.
    QString effect(int slot) const;
    // The port name the job writes to.
    const QString& portInUse() const { return port_; }
    // The preview window of the last job with Preview.
    TPFPreview* previewWindow() const { return preview_.get(); }
    // Bytes as written, for the preview's print (no second conversion).
    void writeRaw(const QByteArray& bytes);

private:
    void place(const QString& effect, const QString& text, int column, bool endLine);
    void write(const QByteArray& bytes);
    void headerLine(const QString& left, const QString& centre, const QString& right);

    std::unique_ptr<files::FileWriter> out_;
    std::unique_ptr<TPFPreview> preview_;
    QString port_;
    QString previewFile_;
    QString previewLine_;
    QString effects_[16]; // slots 1..15
    int column_ = 0;
    int lines_ = 0;
    int page_ = 0;
    bool firstPage_ = true;
};

} // namespace qv::printer
