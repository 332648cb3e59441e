/*
 * Writes column-placed text reports to a printer port or, with Preview set, to a temporary file
 * that is then shown in TPFPreview. A job runs from IniciaImpr, which opens the target and loads
 * the control sequences, through ImprString, ImprComo and Ejeta to FimImpr, which commits it.
 * ImprString hands text to place, which pads to the column, converts the letters and calls write;
 * Cabec prints page headers through place as well. column_, lines_ and firstPage_ carry the
 * position between calls, so calls must come in printing order. Failed writes throw
 * PrinterIoError.
 */
#include "platform/printer/printfast.h"

#include "core/clock.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "platform/db/outside.h"
#include "platform/files/filedoor.h"
#include "platform/printer/pfpreview.h"
#include "platform/printer/printerbox.h"
#include "platform/printer/printerport.h"

#include <QDir>
#include <QFile>

namespace qv::printer {
namespace {

// More than any print job's text.
constexpr qint64 kPreviewJobBytes = 16 << 20;

const QChar ESC(0x1B);

QString esc(const char* rest)
{
    return ESC + QString::fromLatin1(rest);
}
// Takes numbers because esc reads a C string, which would end at the 0x00 that slot 11 needs.
QString bytes(std::initializer_list<int> codes)
{
    QString s;
    for (int c : codes)
        s.append(QChar(c));
    return s;
}

// The control sequences of slots 1..15; a slot without a value keeps the one
// it had.
struct Family {
    // Index 0 stays unused. An empty string is a value and clears the slot, unlike nullopt, which
    // leaves it as it was.
    std::optional<QString> slot[16];
};

Family familyOf(TPrinterName name)
{
    const QString SI = bytes({ 0x0F }), DC2 = bytes({ 0x12 }), RS = bytes({ 0x1E }), FF = bytes({ 0x0C });
    Family f;
    // Fills every slot from 1 to 15 but 9. The cases call it first and then overwrite what
    // differs, so the order matters.
    auto epsonLike = [&](const QString& on, const QString& off) {
        f.slot[1] = on;
        f.slot[2] = off;
        f.slot[3] = esc("M") + SI;
        f.slot[4] = esc("P");
        f.slot[5] = esc("M");
        f.slot[6] = esc("P");
        f.slot[7] = esc("E");
        f.slot[8] = esc("F");
        f.slot[10] = esc("W") + bytes({ 0x01 });
        f.slot[11] = esc("W") + bytes({ 0x00 });
        f.slot[12] = esc("0");
        f.slot[13] = esc("2");
        f.slot[14] = FF;
        f.slot[15] = esc("C");
    };
    switch (name) {
    case pfPadraoIBM:
    case pfEmiliaPS:
        epsonLike(SI, DC2);
        f.slot[3] = RS + u'5';
        f.slot[4] = RS + u'0';
        f.slot[5] = RS + u'2';
        f.slot[6] = RS + u'0';
        if (name == pfEmiliaPS) {
            f.slot[7] = esc("g");
            f.slot[8] = esc("h");
        }
        break;
    case pfDeskjet500:
    case pfDeskjet600:
        f.slot[1] = esc("(s16.67H");
        f.slot[2] = esc("(s10H");
        f.slot[3] = esc("(s16.67H");
        f.slot[4] = esc("(s10H");
        f.slot[5] = esc("(s12H");
        f.slot[6] = esc("(s10H");
        f.slot[7] = esc("(s3B");
        f.slot[8] = esc("(s-3B");
        f.slot[10] = esc("(s3B");
        f.slot[11] = esc("(s-3B");
        f.slot[12] = esc("(s1P");
        f.slot[13] = esc("(s0P");
        f.slot[14] = FF;
        f.slot[15] = esc("C");
        break;
    case pfRima:
        epsonLike(SI, DC2);
        f.slot[3] = esc("[") + bytes({ 0x05 });
        f.slot[4] = esc("[") + bytes({ 0x00 });
        f.slot[5] = esc("[") + bytes({ 0x02 });
        f.slot[6] = esc("[") + bytes({ 0x01 });
        break;
    case pfEpson9pinos:
        epsonLike(SI, DC2);
        f.slot[8] = QString();
        // A bare carriage return, with which place goes back to print a double-strike line a
        // second time. No other family sets this slot.
        f.slot[9] = bytes({ 0x0D });
        break;
    case pfEpsonStylusC2:
    case pfCanonBJC4000:
    case pfEpson24pinos:
        epsonLike(SI, DC2);
        break;
    case pfImp40col:
        epsonLike(esc("P"), esc("P"));
        break;
    case pfImpBema:
        epsonLike(esc("P"), esc("P"));
        f.slot[14] = esc("2");
        f.slot[15] = esc("2");
        break;
    }
    return f;
}

// Letters the printer's character set (code page 850, with a few letters
// printed plain) holds at other bytes than Windows-1252 does.
int printerByte(QChar c)
{
    switch (c.unicode()) {
    case u'á':
        return 0xA0;
    case u'Á':
        return 'A';
    case u'ã':
        return 0x84;
    case u'Ã':
        return 0x8E;
    case u'â':
        return 0x83;
    case u'Â':
        return 'A';
    case u'ä':
        return 0x84;
    case u'Ä':
        return 0x8E;
    case u'à':
        return 0x85;
    case u'À':
        return 0xB7;
    case u'ç':
        return 0x87;
    case u'Ç':
        return 0x80;
    case u'º':
        return 0xF8;
    case u'é':
        return 0x82;
    case u'É':
        return 'E';
    case u'ê':
        return 0x88;
    case u'Ê':
        return 'E';
    case u'ë':
        return 0x89;
    case u'Ë':
        return 0xD3;
    case u'í':
        return 0xA1;
    case u'Í':
        return 0xD6;
    case u'î':
        return 0x8C;
    case u'Î':
        return 0xD7;
    case u'ï':
        return 0x8B;
    case u'Ï':
        return 0xD8;
    case u'ü':
        return 0x81;
    case u'ó':
        return 0xA2;
    case u'Ó':
        return 'O';
    case u'õ':
        return 0x94;
    case u'Õ':
        return 0xE5;
    case u'ô':
        return 0x93;
    case u'Ô':
        return 0xE2;
    case u'ö':
        return 0x94;
    case u'Ö':
        return 0x99;
    case u'ú':
        return 0xA3;
    case u'Ú':
        return 0xE9;
    case u'û':
        return 0x96;
    case u'Û':
        return 0xEA;
    case u'Ü':
        return 0x9A;
    default:
        return -1;
    }
}

const QLatin1String kDoubleStrike("NegritoEPSON");

} // namespace

TPrintFast::TPrintFast(QObject* owner)
    : QObject(owner)
{
}

TPrintFast::~TPrintFast() = default;

QString TPrintFast::UpdatePrinter() const
{
    return defaultPrinterPort();
}

bool TPrintFast::IniciaImpr()
{
    db::beforeActingOutside();
    port_ = PrinterPort.isEmpty() ? UpdatePrinter() : PrinterPort;
    out_.reset(); // a job left open by an error does not keep the port
    QString target;
    if (Preview) {
        preview_ = std::make_unique<TPFPreview>();
        preview_->PrintFast1.PrinterPort = port_;
        const QDateTime now = qv::Clock::now();
        // Day and month of the date, then hours, minutes and seconds.
        previewFile_ = QDir::tempPath() + QStringLiteral("/PF") + now.toString(QStringLiteral("ddMMhhmmss"));
        target = previewFile_;
    } else {
        previewFile_.clear();
        target = portDevicePath(port_);
    }
    // A port is a name a person typed or a setting holds: written only
    // through the door, which refuses every database's file and writes over
    // no file of another's.
    out_ = std::make_unique<files::FileWriter>(target, files::WriteWay::Port);
    // Only a preview or a port that portFileMayBeCreated accepts may create its file; a missing
    // device must not become a plain file.
    const files::Refusal refused = out_->open(Preview || portFileMayBeCreated(port_));
    if (refused != files::Refusal::None) {
        const files::Written why = out_->result();
        out_.reset();
        if (refused == files::Refusal::Database)
            files::tellRefusal(why);
        else
            showPrinterBox(
                QStringLiteral("Impressora sendo utilizada ou não Pronta."), QString::fromLatin1(PRODUCT_NAME), BoxIcon::Warning);
        return false;
    }
    previewLine_.clear();
    column_ = 0;
    page_ = HeaderData.FirstPage;
    // Zero lines with firstPage_ set make the first ImprString print its header without ejecting a
    // sheet before it.
    lines_ = 0;
    firstPage_ = true;
    PegaPadroes();
    return true;
}

// Slots the family leaves unset keep their sequence from an earlier job: after pfEpson9pinos, a
// job for pfRima still has 0x0D in slot 9.
void TPrintFast::PegaPadroes()
{
    const Family f = familyOf(PrinterName);
    for (int i = 1; i <= 15; ++i) {
        if (f.slot[i])
            effects_[i] = *f.slot[i];
    }
}

QString TPrintFast::effect(int slot) const
{
    return slot >= 1 && slot <= 15 ? effects_[slot] : QString();
}

void TPrintFast::write(const QByteArray& data)
{
    if (!out_ || !out_->isOpen())
        throw PrinterIoError("the printer port is not open");
    if (!out_->write(data))
        throw PrinterIoError(
            "cannot write to the printer port " + port_.toStdString() + ": " + out_->errorString().toStdString());
}

void TPrintFast::writeRaw(const QByteArray& data)
{
    write(data);
}

// Adds text at a zero-based column of the current line. With column_ at 10, "ABC" at column 15
// gets 5 blanks and leaves column_ at 18. A column already passed gets no blanks, so pieces must
// come from left to right. The bytes of the effect do not count as columns.
void TPrintFast::place(const QString& effect, const QString& text, int column, bool endLine)
{
    const QByteArray converted = ConvASC(text);
    const QString filler = Repete(u' ', column - column_);
    QByteArray output;
    if (!effect.isEmpty() && effect != kDoubleStrike)
        output = toWindows1252(effect);
    output += toWindows1252(filler) + converted;
    previewLine_ += filler + text;
    column_ = column + int(text.size());
    if (!endLine) {
        write(output);
        return;
    }
    // Double strike sends the text, slot 9 and the text again, so with a carriage return in slot 9
    // the second pass lands on the first. This happens only at a line end.
    if (effect == kDoubleStrike) {
        write(output);
        write(toWindows1252(effects_[9]));
    }
    write(output + "\r\n");
    if (preview_ && Preview)
        preview_->appendLine(previewLine_);
    previewLine_.clear();
    column_ = 0;
}

void TPrintFast::ImprString(const QString& Efeito, const QString& aString, int coluna, bool FimLinha)
{
    if (Efeito == kDoubleStrike && coluna == 22)
        coluna = 15;
    // The first line of a page brings the header with it. Later Cabec is asked after each finished
    // line and returns at once until the page is full.
    if (PageHeader && lines_ == 0)
        Cabec();
    place(Efeito, aString, coluna, FimLinha);
    if (FimLinha) {
        ++lines_;
        if (PageHeader)
            Cabec();
    }
}

void TPrintFast::ImprComo(const QString& Efeito)
{
    // Moves neither column_ nor the preview line, so a sequence sent alone does not shift later
    // text.
    write(toWindows1252(Efeito));
}

void TPrintFast::Ejeta()
{
    write(toWindows1252(effects_[14]));
    lines_ = 0;
    // Tells Cabec that the sheet is already out; otherwise the next header would eject a second
    // one.
    firstPage_ = true;
}

void TPrintFast::FimImpr()
{
    if (!out_)
        return;
    const files::Refusal ended = out_->commit();
    const QString why = out_->errorString();
    out_.reset();
    if (ended != files::Refusal::None)
        throw PrinterIoError("cannot finish on the printer port " + port_.toStdString() + ": " + why.toStdString());
    if (!Preview || !preview_ || previewFile_.isEmpty())
        return;
    // The job as the port wrote it, read back without following a link put at its name.
    preview_->setJob(files::readFile(previewFile_, kPreviewJobBytes).bytes);
    // Blocks until the dialog is closed. The job must be set before, as the print button sends it,
    // and the file can go afterwards because the dialog holds its own copy of the bytes.
    preview_->exec();
    QFile::remove(previewFile_);
}

// The three pieces go from left to right. With PageWidth 80, a centre of 20 characters starts at
// 40 - 10 = 30 and a right text of 10 at 70, ending in the last column.
void TPrintFast::headerLine(const QString& left, const QString& centre, const QString& right)
{
    place(QString(), left, 0, false);
    place(QString(), centre, PageWidth / 2 - int(centre.size()) / 2, false);
    place(QString(), right, PageWidth - int(right.size()), true);
}

// Prints the page header when one is due. With QtLines at 66, counts 1 to 66 return at once, while
// 67 ejects, raises page_ and starts a new header. It uses place, since ImprString would call back
// into Cabec.
void TPrintFast::Cabec()
{
    if (!PageHeader)
        return;
    if (lines_ > 0 && lines_ <= QtLines)
        return;
    if (lines_ > QtLines || (lines_ == 0 && !firstPage_)) {
        Ejeta();
        ++page_;
    }
    lines_ = 1;
    const QDateTime now = qv::Clock::now();
    place(QString(), now.toString(QStringLiteral("dd/MM/yyyy")), 0, false);
    place(QString(), now.toString(QStringLiteral("hh:mm:ss")), 11, false);
    place(QString(), HeaderData.Title1, PageWidth / 2 - int(HeaderData.Title1.size()) / 2, false);
    place(QString(), QStringLiteral("Pagina:"), PageWidth - 12, false);
    place(QString(), QStringLiteral("%1").arg(page_, 4, 10, QLatin1Char('0')), PageWidth - 4, true);

    headerLine(HeaderData.Left2, HeaderData.Title2, HeaderData.Right2);
    ++lines_;
    if (!HeaderData.Left3.isEmpty() || !HeaderData.Right3.isEmpty()) {
        headerLine(HeaderData.Left3, QString(), HeaderData.Right3);
        ++lines_;
    }
    if (!HeaderData.Left4.isEmpty() || !HeaderData.Right4.isEmpty()) {
        headerLine(HeaderData.Left4, QString(), HeaderData.Right4);
        ++lines_;
    }
    place(QString(), QStringLiteral(" "), 0, true);

    for (const QString* columns : { &HeaderData.ColHeader1, &HeaderData.ColHeader2, &HeaderData.ColHeader3 }) {
        if (columns->isEmpty())
            continue;
        QStringList items = columns->split(u';');
        // Without this a trailing semicolon would leave an empty last item, which has no column
        // and would throw.
        items.removeAll(QString());
        for (int i = 0; i < items.size(); ++i) {
            // The last comma parts the text from its column, so the text may hold commas: "Valor,
            // R$,60" puts "Valor, R$" at 60. Without a comma ok stays false and the item is
            // refused.
            const int comma = items[i].lastIndexOf(u',');
            bool ok = false;
            const int column = comma < 0 ? 0 : items[i].mid(comma + 1).trimmed().toInt(&ok);
            if (!ok)
                throw PrinterConversionError("column header item without a column: " + items[i].toStdString());
            place(QString(), items[i].left(comma), column, i == items.size() - 1);
        }
        ++lines_;
    }
    place(QString(), Repete(u'-', PageWidth), 0, true);
    ++lines_;
    firstPage_ = false;
}

QString TPrintFast::Repete(QChar Caractere, int nCaracteres)
{
    // A count of zero or less gives an empty string; place and MascaraVlr rely on this when
    // nothing needs padding.
    return nCaracteres > 0 ? QString(nCaracteres, Caractere) : QString();
}

QString TPrintFast::MascaraVlr(const QString& mascara, double Vlr)
{
    const QString text = qv::formatFloat(mascara, Vlr);
    // Right-aligns to the mask's length: a mask of 8 characters and a text of 5 give 3 blanks. A
    // longer text is kept whole.
    return Repete(u' ', int(mascara.size() - text.size())) + text;
}

QString TPrintFast::MascaraVlr(const QString& mascara, const qv::Money& Vlr)
{
    const QString text = qv::formatFloat(mascara, Vlr.toDecimal());
    return Repete(u' ', int(mascara.size() - text.size())) + text;
}

// Gives exactly one byte for each QChar, and place relies on this when it advances column_ by the
// text's size.
QByteArray TPrintFast::ConvASC(const QString& aConverter)
{
    QByteArray out;
    out.reserve(aConverter.size());
    for (const QChar c : aConverter) {
        const int b = printerByte(c);
        if (b >= 0)
            out.append(char(b));
        else
            out.append(toWindows1252(QString(c)));
    }
    return out;
}

} // namespace qv::printer
