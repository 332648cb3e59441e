/*
 * Stands between the documents and the printer commands: it picks the device by printer type,
 * composes fiscal report text and wraps single commands as bool results. Report text collects in a
 * ManagementReport, leaves it through ReportBatches or sendManagementReport, and reaches the
 * printer in RELATORIO_GERENCIAL. Wrappers pass return codes through fiscalCommandOk, which shows
 * the message of a failure, so callers need only the bool. For types without a fiscal printer many
 * wrappers return true and leave their output arguments alone, while the two fiscal readings
 * return false.
 */
#include "printing/defineimpressora.h"

#include "core/clock.h"
#include "core/numbers.h"
#include "platform/printer/printerbox.h"

#include <stdexcept>

namespace qv::printing {

bool printDocument(int type, const std::function<bool()>& fiscal, const std::function<void()>& ticket, LowPaperWarning lowPaper)
{
    if (type == 1) {
        // Has to happen before fiscal() runs, because the flag describes the document being
        // printed.
        if (lowPaper == LowPaperWarning::Clear)
            AVISO_POUCO_PAPEL = false;
        return fiscal();
    }
    if (type == 0)
        ticket();
    return true;
}

// True means that the flags were read, not that a coupon was cancelled: the cancel command's own
// code is not passed on.
bool cancelCouponLeftOpen()
{
    int flags = 0;
    if (!fiscalCommandOk(Bematech_FI_FlagsFiscais(flags)))
        return false;
    MENSAGEM_STATUS_FISCAL();
    if (TESTA_FLAG_FISCAL(flags, QStringLiteral("CUPOM FISCAL ABERTO")) == 1)
        Bematech_FI_CancelaCupom();
    return true;
}

// "ISS" with width 21 becomes 19 padded characters plus ": ". A name longer than width - 2 is not
// cut and makes the label, and so the line, longer.
QString ManagementReport::label(const QString& name, int width)
{
    return name.leftJustified(width - 2, u' ') + QStringLiteral(": ");
}

ManagementReport& ManagementReport::line(const QString& literal)
{
    text_ += literal;
    return *this;
}

ManagementReport& ManagementReport::rule()
{
    return line(QString(48, u'-'));
}

ManagementReport& ManagementReport::blank()
{
    return line(QString(48, u' '));
}

ManagementReport& ManagementReport::field(const QString& name, const QString& value)
{
    QString v = value;
    // Padding comes before the cut, so a short value fills its column and a long one loses its
    // end: with labels of 21, 27 characters remain.
    COMPLETA_ESPACOS(v, 48, QStringLiteral("D"));
    return line(label(name, labelWidth_) + v.left(48 - labelWidth_));
}

ManagementReport& ManagementReport::money(const QString& name, const qv::Money& value)
{
    // "R$ " is joined on before padding, so the blanks go in front of it and it stays next to the
    // amount.
    QString v = QStringLiteral("R$ ") + qv::formatFloat(QStringLiteral("###,####,###,###0.00"), value.toDecimal());
    COMPLETA_ESPACOS(v, 47 - labelWidth_, QStringLiteral("E"));
    return line(label(name, labelWidth_) + v);
}

ManagementReport& ManagementReport::freeLine(const QString& t)
{
    QString v = t;
    COMPLETA_ESPACOS(v, 47, QStringLiteral("D"));
    return line(v);
}

// Only the text is cleared. The label width stays, so the next part lines up with the one before.
QString ManagementReport::takeText()
{
    QString t = text_;
    text_.clear();
    return t;
}

bool ReportBatches::sendText(bool close)
{
    // Under Stop the closing command is held back too once a part has failed. Under GoOn sending
    // continues, but ok_ never returns to true.
    if (!ok_ && onFailure_ == OnFailure::Stop)
        return false;
    if (!RELATORIO_GERENCIAL(text_.takeText(), close, type_))
        ok_ = false;
    return ok_;
}

void ReportBatches::send()
{
    sendText(false);
}

// The count restarts only when a batch fills up; calling send() directly leaves it as it is. After
// startCountAt(6) a batch of 11 is full at the fifth call.
void ReportBatches::counted(int batchLines)
{
    if (++counted_ < batchLines)
        return;
    send();
    counted_ = 0;
}

bool ReportBatches::close()
{
    return sendText(true);
}

bool sendManagementReport(const QStringList& parts, int type)
{
    // An empty list sends nothing, closes nothing and returns true.
    for (int i = 0; i < parts.size(); ++i) {
        if (!RELATORIO_GERENCIAL(parts[i], i == parts.size() - 1, type))
            return false;
    }
    return true;
}

} // namespace qv::printing

using qv::printing::fiscalCommandOk;

namespace {
// Accepts only the characters 0 to 9 and rejects an empty text, so blanks, signs and separators
// all count as no number.
bool isDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
} // namespace

bool ABRE_PORTA_FISCAL(int /*port: the printer's own configuration names it*/, int type)
{
    if (type != 1)
        return true;
    return fiscalCommandOk(Bematech_FI_AbrePortaSerial());
}

bool FECHA_CUPOM_ABERTO(int type, const QString& /*model*/, const QString& /*status*/)
{
    AVISO_POUCO_PAPEL = false;
    if (type != 1)
        return true;
    int flags = 0;
    if (!fiscalCommandOk(Bematech_FI_FlagsFiscais(flags)))
        return false;
    MENSAGEM_STATUS_FISCAL();
    if (TESTA_FLAG_FISCAL(flags, QStringLiteral("CUPOM FISCAL ABERTO")) != 1)
        return true;
    try {
        // Filled with blanks beforehand, so a text the printer leaves untouched trims to empty and
        // ends in the error below.
        QString subtotalText(14, u' ');
        Bematech_FI_SubTotal(subtotalText);
        // A subtotal the printer did not give is an error.
        const QString digits = subtotalText.trimmed();
        bool ok = isDigits(digits);
        const qint64 subtotal = ok ? digits.toLongLong(&ok) : 0;
        if (!ok)
            throw std::runtime_error("the subtotal is not a number");
        // An open coupon with a value is closed and paid with the subtotal exactly as the printer
        // wrote it, blanks included. One without a value first gets an item. Both paths then meet
        // at the cancel command.
        if (subtotal != 0) {
            Bematech_FI_IniciaFechamentoCupom(QStringLiteral("D"), QStringLiteral("%"), QStringLiteral("0000"));
            Bematech_FI_EfetuaFormaPagamento(QStringLiteral("Dinheiro        "), subtotalText);
            Bematech_FI_TerminaFechamentoCupom(QString());
        } else {
            Bematech_FI_VendeItem(QStringLiteral("0000000000000"), QStringLiteral("Cupom sem valor p/ cancelar  "),
                QStringLiteral("FF"), QStringLiteral("I"), QStringLiteral("0001"), 2, QStringLiteral("00000001"),
                QStringLiteral("%"), QStringLiteral("0000"));
        }
        Bematech_FI_CancelaCupom();
        return true;
    } catch (const std::exception&) {
        // Reached through the exception thrown above, not through a command's return code.
        qv::printer::showPrinterBox(QStringLiteral("Erro de Comunicação !"), QStringLiteral("Erro"), qv::printer::BoxIcon::Error);
        return false;
    }
}

bool LE_ALIQUOTAS(QStringList& rates, int type)
{
    AVISO_POUCO_PAPEL = false;
    // Room for 16 groups of 4 digits with 15 separators between them: 64 + 15 = 79.
    QString text(79, u' ');
    if (type != 1)
        return true;
    if (!fiscalCommandOk(Bematech_FI_RetornoAliquotas(text)))
        return false;
    MENSAGEM_STATUS_FISCAL();
    // 4-digit groups, each followed by one separator, up to the first that is
    // not a number.
    int entry = 0;
    // Steps over a group and its separator: "0700,1200" puts "0700" in entry 0 and "1200" in entry
    // 1. The list grows when needed, and entries behind the last group read keep their old
    // contents.
    for (int pos = 0; pos < text.size(); pos += 5, ++entry) {
        const QString group = text.mid(pos, 4);
        if (!isDigits(group))
            break;
        while (rates.size() <= entry)
            rates.append(QString());
        rates[entry] = group;
    }
    return true;
}

namespace {

using DateTimeCall = int (*)(QString&, QString&);

// Works on copies, so a failed command leaves the caller's date and time unchanged. The command is
// a parameter because both clock queries have the same signature.
bool readDateTime(DateTimeCall call, QString& date, QString& time)
{
    // The printer writes from the start of texts lengthened for it; only
    // what it wrote is kept.
    QString d = date + QString(6, u' ');
    QString t = time + QString(6, u' ');
    if (!fiscalCommandOk(call(d, t)))
        return false;
    date = d.left(6);
    time = t.left(6);
    return true;
}

} // namespace

bool DATA_HORA_REDUCAO(QString& date, QString& time, int type)
{
    if (type != 1)
        return true;
    return readDateTime(&Bematech_FI_DataHoraReducao, date, time);
}

bool DATA_HORA_IMPRESSORA(QString& date, QString& time, int type)
{
    if (type == 0) {
        const QDateTime now = qv::Clock::now();
        // In Qt's formats "MM" is the month and "mm" the minutes, so the case matters here.
        date = now.toString(QStringLiteral("ddMMyy"));
        time = now.toString(QStringLiteral("hhmmss"));
        return true;
    }
    if (type != 1)
        return true;
    return readDateTime(&Bematech_FI_DataHoraImpressora, date, time);
}

bool NUMERO_CUPOM(QString& number, int type)
{
    if (type != 1)
        return true;
    QString n = number + QString(6, u' ');
    if (!fiscalCommandOk(Bematech_FI_NumeroCupom(n)))
        return false;
    number = n.left(6);
    return true;
}

bool CANCELA_CUPOM(int type)
{
    AVISO_POUCO_PAPEL = false;
    if (type != 1)
        return true;
    return fiscalCommandOk(Bematech_FI_CancelaCupom());
}

// The report is closed only after its text was accepted, and true needs both commands to succeed.
bool RELATORIO_GERENCIAL(const QString& text, bool close, int type)
{
    if (type != 1)
        return true;
    if (!fiscalCommandOk(Bematech_FI_RelatorioGerencial(text)))
        return false;
    if (close && !fiscalCommandOk(Bematech_FI_FechaRelatorioGerencial()))
        return false;
    return true;
}

// Unlike the wrappers above, another printer type gives false, as no reading took place.
bool LEITURA_X(int type)
{
    if (type != 1)
        return false;
    AVISO_POUCO_PAPEL = false;
    return fiscalCommandOk(Bematech_FI_LeituraX());
}

bool LEITURA_MEMORIA_FISCAL(const QString& first, const QString& last, const QString& kind, int type)
{
    if (type != 1)
        return false;
    AVISO_POUCO_PAPEL = false;
    // Only an exact "R" selects reduction numbers; any other kind has first and last taken as
    // dates.
    if (kind == QLatin1String("R"))
        return fiscalCommandOk(Bematech_FI_LeituraMemoriaFiscalReducao(first, last));
    return fiscalCommandOk(Bematech_FI_LeituraMemoriaFiscalData(first, last));
}

TDMDEFINEIMPRESSORA::TDMDEFINEIMPRESSORA(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DMDEFINEIMPRESSORA"));
}
