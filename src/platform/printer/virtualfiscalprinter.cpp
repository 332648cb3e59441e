/*
 * Simulates a fiscal receipt printer in software and appends what it prints to a text journal. A
 * command first goes through enter, which loads the state, records the call and may return a
 * planned failure. A command that prints then checks state and arguments, changes a copy of the
 * state and hands it with the printed lines to commit, which makes it current only once the
 * journal is written. A coupon runs from AbreCupom through items, IniciaFechamentoCupom and
 * payments to TerminaFechamentoCupom; CancelaCupom can undo it. Amounts are whole cents,
 * quantities and unit prices whole thousandths.
 */
#include "platform/printer/virtualfiscalprinter.h"

#include "core/clock.h"
#include "core/numbers.h"
#include "core/paths.h"
#include "platform/files/filedoor.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qv::printer {
namespace {

// Results of the commands: kCommunication when the journal could not be written, kExecution when
// the present state does not allow the command, kParameter for an argument that cannot be used,
// kRateNotProgrammed for a well-formed rate the printer does not hold.
constexpr int kOk = 1;
constexpr int kCommunication = 0;
constexpr int kExecution = -1;
constexpr int kParameter = -2;
constexpr int kRateNotProgrammed = -3;

constexpr int kWidth = 48;

// ---- amounts -------------------------------------------------------------

std::optional<qint64> digits(const QString& text)
{
    // Eighteen digits are the most that fit a qint64 whatever their values. Empty text, signs,
    // blanks and separators are refused, so a result is never negative.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 v = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// "1234,56", "1234,5" or "1234": cents.
std::optional<qint64> decimalCommaCents(const QString& text)
{
    // Both sides of the comma need digits: ",50" and "12," are refused, and so are three decimals.
    const QString t = text.trimmed();
    const int comma = t.indexOf(u',');
    const auto whole = digits(comma < 0 ? t : t.left(comma));
    if (!whole)
        return std::nullopt;
    if (comma < 0)
        return *whole * 100;
    const QString decimals = t.mid(comma + 1);
    const auto frac = digits(decimals);
    if (!frac || decimals.size() > 2)
        return std::nullopt;
    // A single decimal means tenths: "1234,5" gives 123400 + 50 = 123450, the same as "1234,50".
    return *whole * 100 + (decimals.size() == 1 ? *frac * 10 : *frac);
}

qint64 roundedDivision(qint64 numerator, qint64 denominator)
{
    // Half the denominator is added first, so halves round up: 3517500 / 10000 becomes 3522500 /
    // 10000 = 352, and 15000 / 10000 becomes 2.
    return (numerator + denominator / 2) / denominator; // both not negative
}

QString money(qint64 cents)
{
    return qv::formatFloat(QStringLiteral("#,##0.00"), qv::Decimal { cents, 2 });
}

QString quantityText(qint64 milli)
{
    return qv::formatFloat(QStringLiteral("0.###"), qv::Decimal { milli, 3 });
}

// ---- printed lines -------------------------------------------------------

QString spread(const QString& left, const QString& right)
{
    // An amount of 5 characters leaves room for 43, and a left text of up to 42 is padded to push
    // the amount to the right edge. A longer left text is not cut: one space parts the two and the
    // line runs past 48 columns.
    const int room = kWidth - int(right.size());
    return room > int(left.size()) ? left.leftJustified(room, u' ') + right : left + u' ' + right;
}

QString centred(const QString& text)
{
    // "CUPOM FISCAL" has 12 characters, so (48 - 12) / 2 = 18 spaces go before it. A text wider
    // than the line gets no padding and is not cut.
    const int pad = qMax(0, (kWidth - int(text.size())) / 2);
    return QString(pad, u' ') + text;
}

// A text as the printer prints it: its own line breaks, then 48 columns a line.
QStringList wrapped(const QString& text)
{
    QStringList out;
    QString t = text;
    // CR LF must be joined before single CRs are turned into line feeds, or one break would count
    // as two.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(u'\r', u'\n');
    for (const QString& line : t.split(u'\n')) {
        if (line.isEmpty()) {
            out << QString();
            continue;
        }
        // A line of 100 characters comes out as 48, 48 and 4; words are not kept whole.
        for (int i = 0; i < line.size(); i += kWidth)
            out << line.mid(i, kWidth);
    }
    // A final line break ends the last line instead of opening an empty one, so the empty piece
    // that split leaves behind it is taken off.
    if (t.endsWith(u'\n'))
        out.removeLast();
    return out;
}

QString sixDigits(int n)
{
    // 42 gives "000042"; a number above 999999 keeps its extra digits.
    return QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'));
}

// Fills a text the caller passed long enough, from its start.
void fillFromStart(QString& buffer, const QString& value)
{
    // Just the first value.size() characters are replaced. What the caller's buffer holds beyond
    // them stays, so a caller must know the length of the answer or look for its separators.
    buffer.replace(0, value.size(), value);
}

// ---- journal records -----------------------------------------------------

QJsonObject itemToJson(const VirtualFiscalPrinter::Item& i)
{
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53, so cents and
    // thousandths come back unchanged below that. The keys must match those in itemFromJson.
    return { { "code", i.code }, { "description", i.description }, { "rate", i.rate },
        { "quantityMilli", double(i.quantityMilli) }, { "unitPriceMilli", double(i.unitPriceMilli) },
        { "increase", double(i.increaseCents) }, { "discount", double(i.discountCents) }, { "total", double(i.totalCents) } };
}

VirtualFiscalPrinter::Item itemFromJson(const QJsonObject& o)
{
    VirtualFiscalPrinter::Item i;
    i.code = o[u"code"].toString();
    i.description = o[u"description"].toString();
    i.rate = o[u"rate"].toString();
    i.quantityMilli = qint64(o[u"quantityMilli"].toDouble());
    i.unitPriceMilli = qint64(o[u"unitPriceMilli"].toDouble());
    i.increaseCents = qint64(o[u"increase"].toDouble());
    i.discountCents = qint64(o[u"discount"].toDouble());
    i.totalCents = qint64(o[u"total"].toDouble());
    return i;
}

QJsonObject stateToJson(const VirtualFiscalPrinter::State& s)
{
    // The whole state goes into one object, because load restores from a single state line and
    // does not replay earlier ones. A new field of State needs a line here and one in
    // stateFromJson, or it is lost at the next start.
    QJsonObject o;
    o[u"coo"] = s.documentNumber;
    o[u"crz"] = s.reductions;
    o[u"lastReduction"] = s.lastReduction.isValid() ? s.lastReduction.toString(Qt::ISODate) : QString();
    o[u"gt"] = double(s.grandTotalCents);
    o[u"rates"] = QJsonArray::fromStringList(s.rates);
    o[u"paper"] = int(s.paper);
    o[u"reportOpen"] = s.reportOpen;
    o[u"lastCoupon"] = s.lastCouponNumber;
    o[u"lastCouponCents"] = double(s.lastCouponCents);
    o[u"lastCouponCancellable"] = s.lastCouponCancellable;
    // The "coupon" key is written only while a coupon is open; stateFromJson takes its absence to
    // mean that none is.
    if (s.coupon) {
        QJsonObject c;
        c[u"number"] = s.coupon->number;
        QJsonArray items;
        for (const auto& i : s.coupon->items)
            items.append(itemToJson(i));
        c[u"items"] = items;
        c[u"closing"] = s.coupon->closing;
        c[u"adjustment"] = double(s.coupon->adjustmentCents);
        QJsonArray payments;
        for (const auto& p : s.coupon->payments)
            payments.append(QJsonObject { { "form", p.form }, { "cents", double(p.cents) } });
        c[u"payments"] = payments;
        o[u"coupon"] = c;
    }
    const auto& d = s.day;
    QJsonObject forms;
    for (auto it = d.byForm.begin(); it != d.byForm.end(); ++it)
        forms[it.key()] = double(it.value());
    o[u"day"] = QJsonObject { { "coupons", d.coupons }, { "cancellations", d.cancellations }, { "gross", double(d.grossCents) },
        { "cancelled", double(d.cancelledCents) }, { "discounts", double(d.discountCents) },
        { "increases", double(d.increaseCents) }, { "supplies", double(d.supplyCents) },
        { "withdrawals", double(d.withdrawalCents) }, { "forms", forms } };
    return o;
}

VirtualFiscalPrinter::State stateFromJson(const QJsonObject& o)
{
    // A key missing from the object reads as zero, false or empty, so a state line without a newer
    // key still loads.
    VirtualFiscalPrinter::State s;
    s.documentNumber = o[u"coo"].toInt();
    s.reductions = o[u"crz"].toInt();
    s.lastReduction = QDateTime::fromString(o[u"lastReduction"].toString(), Qt::ISODate);
    s.grandTotalCents = qint64(o[u"gt"].toDouble());
    // Emptied first, so that just the saved rates remain, whatever a new State starts with.
    s.rates.clear();
    for (const auto& r : o[u"rates"].toArray())
        s.rates << r.toString();
    // Bounded to 0..2 so that a number out of range in the journal cannot become a Paper value
    // that does not exist.
    s.paper = VirtualFiscalPrinter::Paper(qBound(0, o[u"paper"].toInt(), 2));
    s.reportOpen = o[u"reportOpen"].toBool();
    s.lastCouponNumber = o[u"lastCoupon"].toInt();
    s.lastCouponCents = qint64(o[u"lastCouponCents"].toDouble());
    s.lastCouponCancellable = o[u"lastCouponCancellable"].toBool();
    if (o.contains(u"coupon")) {
        const QJsonObject c = o[u"coupon"].toObject();
        VirtualFiscalPrinter::Coupon coupon;
        coupon.number = c[u"number"].toInt();
        for (const auto& i : c[u"items"].toArray())
            coupon.items << itemFromJson(i.toObject());
        coupon.closing = c[u"closing"].toBool();
        coupon.adjustmentCents = qint64(c[u"adjustment"].toDouble());
        for (const auto& p : c[u"payments"].toArray()) {
            const QJsonObject po = p.toObject();
            coupon.payments.append({ po[u"form"].toString(), qint64(po[u"cents"].toDouble()) });
        }
        s.coupon = coupon;
    }
    const QJsonObject d = o[u"day"].toObject();
    s.day.coupons = d[u"coupons"].toInt();
    s.day.cancellations = d[u"cancellations"].toInt();
    s.day.grossCents = qint64(d[u"gross"].toDouble());
    s.day.cancelledCents = qint64(d[u"cancelled"].toDouble());
    s.day.discountCents = qint64(d[u"discounts"].toDouble());
    s.day.increaseCents = qint64(d[u"increases"].toDouble());
    s.day.supplyCents = qint64(d[u"supplies"].toDouble());
    s.day.withdrawalCents = qint64(d[u"withdrawals"].toDouble());
    const QJsonObject forms = d[u"forms"].toObject();
    for (auto it = forms.begin(); it != forms.end(); ++it)
        s.day.byForm[it.key()] = qint64(it.value().toDouble());
    return s;
}

QStringList totalsLines(const VirtualFiscalPrinter::State& s)
{
    // Shared by LeituraX and ReducaoZ. It reads the state passed in, so ReducaoZ must call it
    // before it empties the day.
    const auto& d = s.day;
    QStringList out;
    out << spread(QStringLiteral("Cupons emitidos"), QString::number(d.coupons))
        << spread(QStringLiteral("Cupons cancelados"), QString::number(d.cancellations))
        << spread(QStringLiteral("Venda bruta"), money(d.grossCents))
        << spread(QStringLiteral("Cancelamentos"), money(d.cancelledCents))
        << spread(QStringLiteral("Descontos"), money(d.discountCents))
        << spread(QStringLiteral("Acréscimos"), money(d.increaseCents))
        << spread(QStringLiteral("Venda líquida"), money(d.grossCents - d.cancelledCents - d.discountCents + d.increaseCents))
        << spread(QStringLiteral("Suprimentos"), money(d.supplyCents))
        << spread(QStringLiteral("Sangrias"), money(d.withdrawalCents));
    for (auto it = d.byForm.begin(); it != d.byForm.end(); ++it)
        out << spread(it.key(), money(it.value()));
    out << spread(QStringLiteral("Grande total"), money(s.grandTotalCents));
    return out;
}

QDate memoryDate(const QString& text)
{
    // The four-digit year is tried first. Qt reads a two-digit year as 19yy, so "15/03/24" first
    // gives 1924 and is moved on to 2024; text in neither form gives an invalid date, which the
    // caller must test.
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) {
        d = QDate::fromString(t, QStringLiteral("dd/MM/yy"));
        if (d.isValid() && d.year() < 2000)
            d = d.addYears(100);
    }
    return d;
}

} // namespace

qint64 VirtualFiscalPrinter::Coupon::subtotalCents() const
{
    qint64 sum = 0;
    for (const auto& i : items)
        sum += i.totalCents;
    return sum;
}

qint64 VirtualFiscalPrinter::Coupon::paidCents() const
{
    qint64 sum = 0;
    for (const auto& p : payments)
        sum += p.cents;
    return sum;
}

VirtualFiscalPrinter::VirtualFiscalPrinter(QString journalPath)
    : path_(std::move(journalPath))
{
}

QString VirtualFiscalPrinter::callName(Call call)
{
    // Indexed by the value of the Call, so the names must stand in the order of the enum; a call
    // added there needs its name at the same place here.
    static const char* names[] = { "AbrePortaSerial", "VerificaEstadoImpressora", "FlagsFiscais", "RetornoAliquotas",
        "DataHoraReducao", "DataHoraImpressora", "NumeroCupom", "SubTotal", "AbreCupom", "VendeItem", "VendeItemDepartamento",
        "IniciaFechamentoCupom", "EfetuaFormaPagamento", "TerminaFechamentoCupom", "CancelaCupom", "Suprimento", "Sangria",
        "RelatorioGerencial", "FechaRelatorioGerencial", "LeituraX", "LeituraMemoriaFiscalData", "LeituraMemoriaFiscalReducao",
        "ReducaoZ" };
    return QString::fromLatin1(names[int(call)]);
}

void VirtualFiscalPrinter::load()
{
    if (loaded_)
        return;
    // Set before the file is tried, so the journal is read at most once. If it cannot be opened or
    // holds no good state line, the printer starts from the default State.
    loaded_ = true;
    if (path_.isEmpty())
        path_ = qv::saPath(QStringLiteral("ImpressoraFiscal.txt"));
    // The reader owns the descriptor and the QFile only borrows it, hence DontCloseHandle; the
    // reader has to live as long as the file is read.
    files::FileReader journal(path_);
    QFile file;
    if (journal.open() != files::Refusal::None
        || !file.open(journal.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return;
    // The state is the last good state line; read the journal from its end.
    const qint64 size = file.size();
    // Reads the last 64 KB, then 256 KB, 1 MB and so on until a state line turns up or the window
    // covers the whole file, so a long journal normally costs one short read.
    for (qint64 window = 64 * 1024;; window *= 4) {
        const qint64 start = qMax<qint64>(0, size - window);
        file.seek(start);
        QList<QByteArray> lines = file.read(size - start).split('\n');
        if (start > 0)
            lines.removeFirst(); // may begin mid-line
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (!lines[i].startsWith("@S "))
                continue;
            QJsonParseError error;
            const QJsonDocument doc = QJsonDocument::fromJson(lines[i].mid(3), &error);
            // A state line that does not parse, such as one cut short while being written, is
            // passed over and the search goes on to the one before it.
            if (error.error == QJsonParseError::NoError && doc.isObject()) {
                state_ = stateFromJson(doc.object());
                return;
            }
        }
        if (start == 0)
            return;
    }
}

const VirtualFiscalPrinter::State& VirtualFiscalPrinter::state()
{
    load();
    return state_;
}

std::optional<int> VirtualFiscalPrinter::enter(Call call, const QStringList& args)
{
    // Loading comes first because the commands read state_ directly after this call. For the same
    // reason a new command must call enter before it looks at the state.
    load();
    // The call is recorded before a planned failure is looked up, so failed calls appear in the
    // list too.
    calls_ << callName(call) + u'(' + args.join(u'|') + u')';
    auto it = failures_.find(int(call));
    if (it == failures_.end())
        return std::nullopt;
    const int code = it->code;
    // A positive count falls by one with each failure and the entry goes when it reaches 0: with
    // times 2, two calls fail and the third goes through. A count of zero or less never runs out
    // and lasts until clearFailures.
    if (it->times > 0 && --it->times == 0)
        failures_.erase(it);
    return code;
}

bool VirtualFiscalPrinter::commit(const State& next, const QStringList& printed, const QString& extraRecord)
{
    QByteArray out;
    // The start of a line tells what it is: "| " for printed text, "@Z " for a reduction, "@S "
    // for the state. load and reductionsInJournal pick their lines by it.
    for (const QString& line : printed)
        out += "| " + line.toUtf8() + '\n';
    if (!extraRecord.isEmpty())
        out += extraRecord.toUtf8() + '\n';
    // The state goes last and in the same append as the text it belongs to. If the write is cut
    // short, the previous state line is still the last one that parses.
    out += "@S " + QJsonDocument(stateToJson(next)).toJson(QJsonDocument::Compact) + '\n';
    if (!files::writeFile(path_, out, files::WriteWay::Append))
        return false;
    // Memory follows the journal and not the other way round; after a failed write the command can
    // be repeated from the same state.
    state_ = next;
    return true;
}

QStringList VirtualFiscalPrinter::documentHeader(State& next, const QString& title) const
{
    // Takes the next number in the copy, so a document whose commit fails does not use it up. Code
    // that needs the number of the new document must read it after this call.
    ++next.documentNumber;
    const QDateTime now = qv::Clock::now();
    return { QString(kWidth, u'='),
        spread(QStringLiteral("COO: ") + sixDigits(next.documentNumber), now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))),
        centred(title), QString(kWidth, u'-') };
}

// Another document closes a management report left open.
void VirtualFiscalPrinter::closeReportInto(State& next, QStringList& printed) const
{
    if (!next.reportOpen)
        return;
    // Adds a rule of dashes and no header, so it uses no document number. It belongs before
    // documentHeader in the printed lines, since it finishes the document before.
    printed << QString(kWidth, u'-');
    next.reportOpen = false;
}

bool VirtualFiscalPrinter::rateProgrammed(const QString& rate) const
{
    // These three codes are accepted without being programmed.
    if (rate == QLatin1String("FF") || rate == QLatin1String("II") || rate == QLatin1String("NN"))
        return true;
    // Two characters are a position counted from 1: with three rates programmed "01" to "03" are
    // good, "00" and "04" are not. Longer text has to equal a programmed rate, so "1800" is looked
    // up as it stands.
    if (rate.size() == 2) {
        const auto index = digits(rate);
        return index && *index >= 1 && *index <= state_.rates.size();
    }
    return state_.rates.contains(rate);
}

bool VirtualFiscalPrinter::blockedForTheDay() const
{
    // Goes by the calendar date of the last reduction, so the block ends by itself when the clock
    // reaches another day.
    return state_.lastReduction.isValid() && state_.lastReduction.date() == qv::Clock::today();
}

// ---- readings ------------------------------------------------------------

int VirtualFiscalPrinter::AbrePortaSerial()
{
    if (auto f = enter(Call::AbrePortaSerial, {}))
        return *f;
    return kOk;
}

int VirtualFiscalPrinter::VerificaEstadoImpressora(int& ack, int& st1, int& st2)
{
    if (auto f = enter(Call::VerificaEstadoImpressora, {}))
        return *f;
    // Values set by forceStatus replace all three answers and the real state is not consulted.
    // After a planned failure the caller's variables are left as they were.
    if (forcedStatus_) {
        ack = (*forcedStatus_)[0];
        st1 = (*forcedStatus_)[1];
        st2 = (*forcedStatus_)[2];
        return kOk;
    }
    ack = 6;
    // Paper at its end gives 128, low paper 64, an open coupon adds 2: low paper during a sale
    // reads 64 + 2 = 66. The two paper bits are never set together, as paper has one value at a
    // time.
    st1 = (state_.paper == Paper::End ? 128 : 0) | (state_.paper == Paper::Low ? 64 : 0) | (state_.coupon ? 2 : 0);
    st2 = 0;
    return kOk;
}

int VirtualFiscalPrinter::FlagsFiscais(int& flags)
{
    if (auto f = enter(Call::FlagsFiscais, {}))
        return *f;
    // The bits add up: 1 coupon open, 2 its closing begun, 8 reduction already made today, 32 last
    // coupon can still be cancelled. A coupon being paid reads 1 + 2 = 3, since closing starts
    // only on an open coupon.
    flags = 0;
    if (state_.coupon)
        flags |= 1;
    if (state_.coupon && state_.coupon->closing)
        flags |= 2;
    if (blockedForTheDay())
        flags |= 8;
    if (state_.lastCouponCancellable)
        flags |= 32;
    return kOk;
}

int VirtualFiscalPrinter::RetornoAliquotas(QString& rates)
{
    if (auto f = enter(Call::RetornoAliquotas, {}))
        return *f;
    QString text;
    // A comma follows the last rate too: "1800" and "0700" give "1800,0700,". With no rates the
    // text is empty and the buffer stays as the caller filled it.
    for (const QString& r : state_.rates)
        text += r + u',';
    fillFromStart(rates, text);
    return kOk;
}

int VirtualFiscalPrinter::DataHoraReducao(QString& date, QString& time)
{
    if (auto f = enter(Call::DataHoraReducao, {}))
        return *f;
    const QDateTime& z = state_.lastReduction;
    // Before the first reduction both answers are six zeros, so the caller gets the same length
    // either way.
    fillFromStart(date, z.isValid() ? z.toString(QStringLiteral("ddMMyy")) : QStringLiteral("000000"));
    fillFromStart(time, z.isValid() ? z.toString(QStringLiteral("hhmmss")) : QStringLiteral("000000"));
    return kOk;
}

int VirtualFiscalPrinter::DataHoraImpressora(QString& date, QString& time)
{
    if (auto f = enter(Call::DataHoraImpressora, {}))
        return *f;
    const QDateTime now = qv::Clock::now();
    fillFromStart(date, now.toString(QStringLiteral("ddMMyy")));
    fillFromStart(time, now.toString(QStringLiteral("hhmmss")));
    return kOk;
}

int VirtualFiscalPrinter::NumeroCupom(QString& number)
{
    if (auto f = enter(Call::NumeroCupom, {}))
        return *f;
    // This is the number of the last document of any kind, not only of coupons; while a coupon is
    // open it is that coupon's own number.
    fillFromStart(number, sixDigits(state_.documentNumber));
    return kOk;
}

int VirtualFiscalPrinter::SubTotal(QString& subtotal)
{
    if (auto f = enter(Call::SubTotal, {}))
        return *f;
    if (!state_.coupon)
        return kExecution;
    // Fourteen digits of cents padded with zeros: 2100 gives "00000000002100". Only items count
    // here; a discount or increase on the whole coupon is not in it.
    fillFromStart(subtotal, QStringLiteral("%1").arg(state_.coupon->subtotalCents(), 14, 10, QLatin1Char('0')));
    return kOk;
}

// ---- the coupon ----------------------------------------------------------

int VirtualFiscalPrinter::AbreCupom(const QString& customerDocument)
{
    if (auto f = enter(Call::AbreCupom, { customerDocument }))
        return *f;
    // A coupon cannot start inside another one, nor on the day a reduction was made.
    if (state_.paper == Paper::End || state_.coupon || blockedForTheDay())
        return kExecution;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    printed << documentHeader(next, QStringLiteral("CUPOM FISCAL"));
    if (!customerDocument.trimmed().isEmpty())
        printed << QStringLiteral("Consumidor: ") + customerDocument.trimmed();
    printed << QStringLiteral("ITEM CÓDIGO        DESCRIÇÃO");
    next.coupon = Coupon {};
    // Has to come after documentHeader, which has just raised the number.
    next.coupon->number = next.documentNumber;
    // Only the latest document may be cancelled, so from here on the finished coupon before this
    // one no longer can.
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

namespace {
QStringList itemLines(int index, const VirtualFiscalPrinter::Item& i)
{
    QStringList out;
    out << QStringLiteral("%1 %2 %3").arg(index, 3, 10, QLatin1Char('0')).arg(i.code, i.description.trimmed());
    out << spread(QStringLiteral("    %1 x %2  %3")
                      .arg(quantityText(i.quantityMilli),
                          qv::formatFloat(QStringLiteral("#,##0.00#"), qv::Decimal { i.unitPriceMilli, 3 }), i.rate),
        money(i.totalCents + i.discountCents - i.increaseCents));
    if (i.increaseCents)
        out << spread(QStringLiteral("    acréscimo"), money(i.increaseCents));
    if (i.discountCents)
        out << spread(QStringLiteral("    desconto"), u'-' + money(i.discountCents));
    return out;
}
} // namespace

int VirtualFiscalPrinter::VendeItem(const QString& code, const QString& description, const QString& rate,
    const QString& quantityKind, const QString& quantity, int decimals, const QString& unitPrice, const QString& discountKind,
    const QString& discount)
{
    if (auto f = enter(Call::VendeItem,
            { code, description, rate, quantityKind, quantity, QString::number(decimals), unitPrice, discountKind, discount }))
        return *f;
    // Once closing has begun the item list is fixed, because the adjustment was worked out from
    // its subtotal. State is tested before arguments, so a bad argument without an open coupon
    // answers kExecution.
    if (state_.paper == Paper::End || !state_.coupon || state_.coupon->closing)
        return kExecution;
    const auto qty = digits(quantity);
    const auto price = digits(unitPrice);
    const auto off = digits(discount);
    if (!qty || !price || !off || (decimals != 2 && decimals != 3)
        || (quantityKind != QLatin1String("I") && quantityKind != QLatin1String("F"))
        || (discountKind != QLatin1String("%") && discountKind != QLatin1String("$")))
        return kParameter;
    if (!rateProgrammed(rate))
        return rate.size() == 2 || rate.size() == 4 ? kRateNotProgrammed : kParameter;
    Item item;
    item.code = code;
    item.description = description;
    item.rate = rate;
    // Kind "I" is whole units and is raised to thousandths: "2" becomes 2000. Kind "F" already
    // comes in thousandths, so "1500" is one and a half.
    item.quantityMilli = quantityKind == QLatin1String("I") ? *qty * 1000 : *qty;
    // A price with two decimals is in cents and is raised to thousandths, so both forms meet in
    // one unit: "1050" becomes 10500.
    item.unitPriceMilli = decimals == 2 ? *price * 10 : *price;
    // Thousandths times thousandths are millionths, and 10000 of them make a cent: 2000 * 10500 =
    // 21000000 gives 2100 cents.
    const qint64 gross = roundedDivision(item.quantityMilli * item.unitPriceMilli, 10000);
    // A percentage comes in hundredths of a percent: "1000" is 10%, so on 2100 cents 2100 * 1000 /
    // 10000 = 210 come off and 1890 remain. With "$" the number is cents.
    item.discountCents = discountKind == QLatin1String("%") ? roundedDivision(gross * *off, 10000) : *off;
    item.totalCents = gross - item.discountCents;
    // A discount larger than the item is refused before the state is copied; one equal to it
    // leaves an item of zero.
    if (item.totalCents < 0)
        return kParameter;
    State next = state_;
    next.coupon->items << item;
    return commit(next, itemLines(int(next.coupon->items.size()), item)) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::VendeItemDepartamento(const QString& code, const QString& description, const QString& rate,
    const QString& unitPrice, const QString& quantity, const QString& increase, const QString& discount,
    const QString& department, const QString& unit)
{
    if (auto f = enter(
            Call::VendeItemDepartamento, { code, description, rate, unitPrice, quantity, increase, discount, department, unit }))
        return *f;
    if (state_.paper == Paper::End || !state_.coupon || state_.coupon->closing)
        return kExecution;
    const auto price = digits(unitPrice);
    const auto qty = digits(quantity);
    const auto plus = digits(increase);
    const auto off = digits(discount);
    // The department only has to be digits. It and the unit go into the record of calls but are
    // not kept with the item or printed.
    if (!price || !qty || !plus || !off || !digits(department))
        return kParameter;
    if (!rateProgrammed(rate))
        return rate.size() == 2 || rate.size() == 4 ? kRateNotProgrammed : kParameter;
    Item item;
    item.code = code;
    item.description = description;
    item.rate = rate;
    // Unlike VendeItem there is no kind or number of decimals: quantity and price are both taken
    // as thousandths.
    item.quantityMilli = *qty;
    item.unitPriceMilli = *price;
    item.increaseCents = *plus;
    item.discountCents = *off;
    // Increase and discount are cents and join after the rounding: 1500 * 2345 gives 352, and with
    // increase 10 and discount 2 the item is 360.
    item.totalCents = roundedDivision(*qty * *price, 10000) + *plus - *off;
    if (item.totalCents < 0)
        return kParameter;
    State next = state_;
    next.coupon->items << item;
    return commit(next, itemLines(int(next.coupon->items.size()), item)) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::IniciaFechamentoCupom(const QString& kind, const QString& mode, const QString& value)
{
    if (auto f = enter(Call::IniciaFechamentoCupom, { kind, mode, value }))
        return *f;
    // A coupon without items cannot be closed; CancelaCupom is the way out of it.
    if (state_.paper == Paper::End || !state_.coupon || state_.coupon->closing || state_.coupon->items.isEmpty())
        return kExecution;
    const auto v = digits(value);
    if (!v || (kind != QLatin1String("D") && kind != QLatin1String("A"))
        || (mode != QLatin1String("%") && mode != QLatin1String("$")))
        return kParameter;
    State next = state_;
    // A reference into the copy, so the changes below reach next while state_ stays as it is if
    // the command is refused.
    Coupon& c = *next.coupon;
    // The percentage is again in hundredths: "0500" on a subtotal of 5000 gives 250.
    const qint64 amount = mode == QLatin1String("%") ? roundedDivision(c.subtotalCents() * *v, 10000) : *v;
    // One signed field holds both cases, a discount as negative: "D" with 250 stores -250. The
    // sign later decides the printed line and the day total it goes to.
    c.adjustmentCents = kind == QLatin1String("D") ? -amount : amount;
    if (c.totalCents() < 0)
        return kParameter;
    // From here VendeItem and VendeItemDepartamento are refused and EfetuaFormaPagamento is
    // accepted. No command turns this back; the coupon can only be finished or cancelled.
    c.closing = true;
    QStringList printed { spread(QStringLiteral("SUBTOTAL R$"), money(c.subtotalCents())) };
    if (c.adjustmentCents < 0)
        printed << spread(QStringLiteral("DESCONTO R$"), money(-c.adjustmentCents));
    if (c.adjustmentCents > 0)
        printed << spread(QStringLiteral("ACRÉSCIMO R$"), money(c.adjustmentCents));
    printed << spread(QStringLiteral("TOTAL R$"), money(c.totalCents()));
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::EfetuaFormaPagamento(const QString& form, const QString& amount)
{
    if (auto f = enter(Call::EfetuaFormaPagamento, { form, amount }))
        return *f;
    // Payments are taken only after IniciaFechamentoCupom has fixed the total. They may exceed it,
    // and the surplus becomes change when the coupon ends.
    if (state_.paper == Paper::End || !state_.coupon || !state_.coupon->closing)
        return kExecution;
    const auto cents = digits(amount.trimmed());
    if (form.trimmed().isEmpty() || !cents || *cents <= 0)
        return kParameter;
    State next = state_;
    // A form used twice gives two payments here; they are added together in the day's totals when
    // the coupon ends.
    next.coupon->payments.append({ form.trimmed(), *cents });
    return commit(next, { spread(form.trimmed(), money(*cents)) }) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::TerminaFechamentoCupom(const QString& message)
{
    if (auto f = enter(Call::TerminaFechamentoCupom, { message }))
        return *f;
    if (state_.paper == Paper::End || !state_.coupon || !state_.coupon->closing
        || state_.coupon->paidCents() < state_.coupon->totalCents())
        return kExecution;
    State next = state_;
    const Coupon c = *next.coupon;
    const qint64 change = c.paidCents() - c.totalCents();
    QStringList printed;
    if (change > 0)
        printed << spread(QStringLiteral("TROCO R$"), money(change));
    if (!message.trimmed().isEmpty())
        printed << QString(kWidth, u'-') << wrapped(message);
    printed << QString(kWidth, u'=');

    auto& d = next.day;
    ++d.coupons;
    // The day is touched only now, so an open coupon is in none of its totals. Gross takes the
    // items before the adjustment, which is counted apart.
    d.grossCents += c.subtotalCents();
    if (c.adjustmentCents < 0)
        d.discountCents += -c.adjustmentCents;
    else
        d.increaseCents += c.adjustmentCents;
    for (int i = 0; i < c.payments.size(); ++i) {
        // The change comes out of the last form paid.
        const qint64 kept = c.payments[i].cents - (i == c.payments.size() - 1 ? change : 0);
        d.byForm[c.payments[i].form] += kept;
    }
    // Takes the amount after the adjustment. CancelaCupom takes the same amount off again, which
    // is why it is also kept in lastCouponCents.
    next.grandTotalCents += c.totalCents();
    next.lastCouponNumber = c.number;
    next.lastCouponCents = c.totalCents();
    next.lastCouponCancellable = true;
    next.coupon.reset();
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::CancelaCupom()
{
    if (auto f = enter(Call::CancelaCupom, {}))
        return *f;
    if (state_.paper == Paper::End)
        return kExecution;
    State next = state_;
    QStringList printed;
    // An open coupon comes first; the finished one before it was given up when AbreCupom ran. The
    // day's block is not tested here, since ReducaoZ refuses an open coupon and clears the right
    // to cancel the last one.
    if (next.coupon) {
        const qint64 subtotal = next.coupon->subtotalCents();
        printed << QString(kWidth, u'-') << centred(QStringLiteral("CUPOM FISCAL CANCELADO"))
                << spread(QStringLiteral("Valor cancelado R$"), money(subtotal)) << QString(kWidth, u'=');
        ++next.day.cancellations;
        // The open coupon was never counted, so its subtotal goes into both gross and cancelled
        // and the net does not move. The grand total needs no change, as only a finished coupon
        // adds to it.
        next.day.grossCents += subtotal;
        next.day.cancelledCents += subtotal;
        next.coupon.reset();
    } else if (next.lastCouponCancellable) {
        // Cancelling a finished coupon is a document of its own with its own number, while an open
        // coupon is cancelled on its own paper.
        closeReportInto(next, printed);
        printed << documentHeader(next, QStringLiteral("CANCELAMENTO DE CUPOM FISCAL"))
                << spread(QStringLiteral("COO do cupom cancelado"), sixDigits(next.lastCouponNumber))
                << spread(QStringLiteral("Valor cancelado R$"), money(next.lastCouponCents)) << QString(kWidth, u'=');
        ++next.day.cancellations;
        // Gross already has this coupon, so only the cancelled side grows, by the amount after its
        // adjustment.
        next.day.cancelledCents += next.lastCouponCents;
        next.grandTotalCents -= next.lastCouponCents;
    } else {
        return kExecution;
    }
    // Cleared in both cases, so a second call finds nothing to cancel and answers kExecution.
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

// ---- non-fiscal documents ------------------------------------------------

int VirtualFiscalPrinter::Suprimento(const QString& amount, const QString& form)
{
    if (auto f = enter(Call::Suprimento, { amount, form }))
        return *f;
    if (state_.paper == Paper::End || state_.coupon || blockedForTheDay())
        return kExecution;
    // The amount comes with a decimal comma here, not as bare cents as in EfetuaFormaPagamento:
    // "50" is 5000 cents and "50,5" is 5050.
    const auto cents = decimalCommaCents(amount);
    if (!cents || *cents <= 0)
        return kParameter;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    printed << documentHeader(next, QStringLiteral("SUPRIMENTO")) << spread(QStringLiteral("Valor R$"), money(*cents));
    if (!form.trimmed().isEmpty())
        printed << spread(QStringLiteral("Forma"), form.trimmed());
    printed << QString(kWidth, u'=');
    // Kept apart from sales: it changes neither the gross nor the grand total.
    next.day.supplyCents += *cents;
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::Sangria(const QString& amount)
{
    if (auto f = enter(Call::Sangria, { amount }))
        return *f;
    if (state_.paper == Paper::End || state_.coupon || blockedForTheDay())
        return kExecution;
    // Read as in Suprimento, so zero and negative amounts are refused. The amount is not compared
    // with what the day has taken.
    const auto cents = decimalCommaCents(amount);
    if (!cents || *cents <= 0)
        return kParameter;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    printed << documentHeader(next, QStringLiteral("SANGRIA")) << spread(QStringLiteral("Valor R$"), money(*cents))
            << QString(kWidth, u'=');
    next.day.withdrawalCents += *cents;
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::RelatorioGerencial(const QString& text)
{
    if (auto f = enter(Call::RelatorioGerencial, { text }))
        return *f;
    if (state_.paper == Paper::End || state_.coupon || blockedForTheDay())
        return kExecution;
    State next = state_;
    QStringList printed;
    // The first call opens the report with a header and a number; later calls add text to the same
    // document until it is closed. Starting it also ends the right to cancel the last coupon.
    if (!next.reportOpen) {
        printed << documentHeader(next, QStringLiteral("RELATÓRIO GERENCIAL"));
        next.reportOpen = true;
        next.lastCouponCancellable = false;
    }
    // An empty text still prints one empty line.
    printed << wrapped(text);
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::FechaRelatorioGerencial()
{
    if (auto f = enter(Call::FechaRelatorioGerencial, {}))
        return *f;
    // Closing a report that is not open is refused, also when another document has already closed
    // it through closeReportInto.
    if (state_.paper == Paper::End || !state_.reportOpen)
        return kExecution;
    State next = state_;
    next.reportOpen = false;
    return commit(next, { QString(kWidth, u'=') }) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::LeituraX()
{
    if (auto f = enter(Call::LeituraX, {}))
        return *f;
    if (state_.paper == Paper::End || state_.coupon || blockedForTheDay())
        return kExecution;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    // Shows the running totals without clearing them, so it can be repeated during the day;
    // ReducaoZ is the one that starts a new day.
    printed << documentHeader(next, QStringLiteral("LEITURA X")) << totalsLines(next) << QString(kWidth, u'=');
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::ReducaoZ()
{
    if (auto f = enter(Call::ReducaoZ, {}))
        return *f;
    // Since this command sets lastReduction, a second reduction on the same date is refused here.
    if (state_.paper == Paper::End || state_.coupon || blockedForTheDay())
        return kExecution;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    printed << documentHeader(next, QStringLiteral("REDUÇÃO Z"));
    // Raised before it is printed and stored, so paper, "@Z " record and state carry the same
    // number.
    ++next.reductions;
    printed << spread(QStringLiteral("CRZ"), QStringLiteral("%1").arg(next.reductions, 4, 10, QLatin1Char('0')))
            << totalsLines(next) << QString(kWidth, u'=');
    const QDateTime now = qv::Clock::now();
    // Built while next still holds the day's figures; after the reset below gross and cancelled
    // would be stored as zero.
    const QJsonObject z { { "crz", next.reductions }, { "at", now.toString(Qt::ISODate) }, { "coo", next.documentNumber },
        { "gt", double(next.grandTotalCents) }, { "gross", double(next.day.grossCents) },
        { "cancelled", double(next.day.cancelledCents) } };
    // Sets the block that stops new coupons, cash movements, reports and LeituraX for the rest of
    // the date; the two readings of the fiscal memory stay possible.
    next.lastReduction = now;
    // Only the day is emptied. The grand total, the document number and the reduction count run
    // on.
    next.day = DayTotals {};
    next.lastCouponCancellable = false;
    const QString record = QStringLiteral("@Z ") + QString::fromUtf8(QJsonDocument(z).toJson(QJsonDocument::Compact));
    return commit(next, printed, record) ? kOk : kCommunication;
}

QList<VirtualFiscalPrinter::Reduction> VirtualFiscalPrinter::reductionsInJournal() const
{
    // Reads the whole journal from its start, so the reductions come in the order they were
    // written. It uses path_ as it is, and load must have run before it if the constructor got no
    // path; the commands see to that through enter. A journal that cannot be opened gives an empty
    // list.
    QList<Reduction> out;
    files::FileReader journal(path_);
    QFile file;
    if (journal.open() != files::Refusal::None
        || !file.open(journal.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return out;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith("@Z "))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line.mid(3).trimmed()).object();
        // A line that does not parse gives an empty object and is left out instead of becoming a
        // reduction numbered 0.
        if (o.isEmpty())
            continue;
        Reduction r;
        r.number = o[u"crz"].toInt();
        r.at = QDateTime::fromString(o[u"at"].toString(), Qt::ISODate);
        r.documentNumber = o[u"coo"].toInt();
        r.grandTotalCents = qint64(o[u"gt"].toDouble());
        r.grossCents = qint64(o[u"gross"].toDouble());
        r.cancelledCents = qint64(o[u"cancelled"].toDouble());
        out << r;
    }
    return out;
}

namespace {
QString reductionLine(const VirtualFiscalPrinter::Reduction& r)
{
    return spread(
        QStringLiteral("CRZ %1 %2").arg(r.number, 4, 10, QLatin1Char('0')).arg(r.at.toString(QStringLiteral("dd/MM/yyyy"))),
        money(r.grossCents - r.cancelledCents));
}
} // namespace

int VirtualFiscalPrinter::LeituraMemoriaFiscalData(const QString& firstDate, const QString& lastDate)
{
    if (auto f = enter(Call::LeituraMemoriaFiscalData, { firstDate, lastDate }))
        return *f;
    const QDate first = memoryDate(firstDate), last = memoryDate(lastDate);
    // Both days count, so equal dates ask for a single day. Here the arguments are tested before
    // the state, the reverse of the sales commands.
    if (!first.isValid() || !last.isValid() || first > last)
        return kParameter;
    // No test of the day's block, so the memory can be read after the day's reduction.
    if (state_.paper == Paper::End || state_.coupon)
        return kExecution;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    printed << documentHeader(next, QStringLiteral("LEITURA DA MEMÓRIA FISCAL"))
            << QStringLiteral("Período: %1 a %2")
                   .arg(first.toString(QStringLiteral("dd/MM/yyyy")), last.toString(QStringLiteral("dd/MM/yyyy")));
    int found = 0;
    // The list comes from the journal on disk, and this reading itself adds no "@Z " record.
    for (const Reduction& r : reductionsInJournal()) {
        if (r.at.date() >= first && r.at.date() <= last) {
            printed << reductionLine(r);
            ++found;
        }
    }
    if (found == 0)
        printed << QStringLiteral("Nenhuma redução no período");
    printed << QString(kWidth, u'=');
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

int VirtualFiscalPrinter::LeituraMemoriaFiscalReducao(const QString& firstReduction, const QString& lastReduction)
{
    if (auto f = enter(Call::LeituraMemoriaFiscalReducao, { firstReduction, lastReduction }))
        return *f;
    const auto first = digits(firstReduction.trimmed()), last = digits(lastReduction.trimmed());
    // Equal numbers ask for one reduction. The bounds need not exist: 1 to 9999 lists whatever the
    // journal holds.
    if (!first || !last || *first > *last)
        return kParameter;
    if (state_.paper == Paper::End || state_.coupon)
        return kExecution;
    State next = state_;
    QStringList printed;
    closeReportInto(next, printed);
    printed << documentHeader(next, QStringLiteral("LEITURA DA MEMÓRIA FISCAL"))
            << QStringLiteral("Reduções: %1 a %2").arg(*first).arg(*last);
    int found = 0;
    for (const Reduction& r : reductionsInJournal()) {
        if (r.number >= *first && r.number <= *last) {
            printed << reductionLine(r);
            ++found;
        }
    }
    if (found == 0)
        printed << QStringLiteral("Nenhuma redução no intervalo");
    printed << QString(kWidth, u'=');
    next.lastCouponCancellable = false;
    return commit(next, printed) ? kOk : kCommunication;
}

// ---- controls ------------------------------------------------------------

bool VirtualFiscalPrinter::programRates(const QStringList& rates)
{
    load();
    if (rates.size() > 16)
        return false;
    for (const QString& r : rates) {
        // Four digits exactly, because rateProgrammed takes two characters for a position in the
        // list. One bad rate refuses the whole list and leaves the old one.
        if (r.size() != 4 || !digits(r))
            return false;
    }
    State next = state_;
    // Replaces the list instead of adding to it, so positions such as "01" may mean another rate
    // afterwards.
    next.rates = rates;
    return commit(next, {});
}

bool VirtualFiscalPrinter::setPaper(Paper paper)
{
    load();
    State next = state_;
    next.paper = paper;
    // Goes through the journal like a command, so the paper state survives a restart; with nothing
    // printed only a state line is added. False means that the paper stays as it was.
    return commit(next, {});
}

void VirtualFiscalPrinter::failCall(Call call, int code, int times)
{
    // A second plan for the same call replaces the first, count included. Plans live in memory
    // only and are not written to the journal.
    failures_[int(call)] = { code, times };
}

void VirtualFiscalPrinter::clearFailures()
{
    failures_.clear();
}

void VirtualFiscalPrinter::forceStatus(int ack, int st1, int st2)
{
    // Affects only what VerificaEstadoImpressora answers. The other commands still go by the real
    // paper and coupon, so a forced status does not make them fail.
    forcedStatus_ = std::array<int, 3> { ack, st1, st2 };
}

void VirtualFiscalPrinter::clearForcedStatus()
{
    forcedStatus_.reset();
}

} // namespace qv::printer
