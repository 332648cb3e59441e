#pragma once
#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QRectF;

namespace qv::printer {

// A text page printed through the system's printing (the spooler): texts
// placed at columns of numbered lines in one fixed-pitch font, one document
// from BeginDoc to EndDoc, which prints it and ejects the page. Used for the
// receipt printer driven by the system (the port "USBX"). A document that
// cannot be printed throws PrinterIoError.
class TextPagePrinter : public QObject {
    Q_OBJECT
public:
    explicit TextPagePrinter(QObject* owner = nullptr);
    ~TextPagePrinter() override;

    QString PrinterName; // empty: the system's default printer
    QString FontName = QStringLiteral("Courier New");
    int FontSize = 7; // points
    bool FontBold = true;
    int LineSpacing = 10; // points from one line to the next
    int Columns = 119;
    int Lines = 72;
    QMarginsF Margins; // millimetres
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QString OutputFileName; // a PDF file instead of the printer

    void BeginDoc();
    // The text from the column on the current line; with lineFeed the next
    // text goes to the next line.
    void Print(int column, const QString& text, bool lineFeed);
    // count times the character from the column.
    void Replicate(int column, int count, bool lineFeed, QChar character);
    void EndDoc();

    // The document being built, or the last one printed, one text a line.
    QStringList documentLines() const;
    int documentsPrinted() const { return printed_; }

    // Draws the document on a painter whose page is pageRect; newPage is
    // called when the text goes on past the bottom of the page.
    void paintDocument(QPainter& painter, const QRectF& pageRect, const std::function<void()>& newPage) const;

private:
    struct Piece {
        int line;
        int column;
        QString text;
    };
    void requireOpen() const;

    QList<Piece> pieces_;
    int line_ = 0;
    bool open_ = false;
    int printed_ = 0;
};

} // namespace qv::printer
