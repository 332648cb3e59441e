/*
 * Turns a period's receipts into the fixed-width RPS batch. rpsCandidates reads and filters the
 * rows, numberRps gives the unmarked ones consecutive numbers, rpsSequenceGap checks that run
 * again, and rpsFile renders the bytes that GERA_TXT writes. The mark on a row steers the later
 * steps alike: numbering, gap check, records and totals skip a marked row. Padding never cuts a
 * value that is too long, so rpsSettingRefusal has to pass the settings before rpsFile is called.
 */
#include "finance/rps.h"

#include "core/paths.h"

#include <QDir>

namespace qv::finance {

namespace {

// Takes off only the three separators and outer blanks; a letter stays in, so callers still need
// allDigits.
QString digitsOnly(QString text)
{
    text.remove(u'.');
    text.remove(u'-');
    text.remove(u'/');
    return text.trimmed();
}

bool allDigits(const QString& s)
{
    // isDigit also accepts digits of other scripts, hence the limit to ASCII. An empty text is
    // refused.
    for (QChar ch : s)
        if (!ch.isDigit() || ch.unicode() > 127)
            return false;
    return !s.isEmpty();
}

// A number of at most `width` digits, zero-padded.
QString number(const QString& digits, int width)
{
    // rightJustified does not cut: a text longer than the width comes back whole and would shift
    // the fields behind it.
    return digits.rightJustified(width, u'0');
}
QString number(qint64 value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}
QString blanks(int n)
{
    return QString(n, u' ');
}
QString zeros(int n)
{
    return QString(n, u'0');
}

qint64 cents(const Money& m)
{
    // raw() counts ten-thousandths, so 12,34 is 123400 and gives 1234. Rounding first leaves
    // nothing for the division to drop.
    return m.rounded(2).raw() / 100;
}

// value x rate (hundredths of a percent) in cents, half away from zero.
qint64 taxCents(const Money& value, qint64 rate)
{
    // The product is taken in 128 bits because it may not fit in 64. With rate 500, a value of
    // 100,00 is 1000000 x 500 / 1000000 = 500 cents, and 0,10 is exactly half a cent, which adding
    // d / 2 turns into 1.
    const __int128 n = __int128(value.raw()) * rate;
    const __int128 d = 1000000; // ten-thousandths to cents, and the rate's 10 000
    const __int128 q = (n >= 0 ? n + d / 2 : n - d / 2) / d;
    return qint64(q);
}

// Writes one byte per QChar, so a field padded to n characters also takes n bytes. ASCII and 0xA0
// to 0xFF keep their code, the table holds the characters Windows-1252 places between, and
// whatever is left becomes '?'.
QByteArray windows1252(const QString& text)
{
    static const QHash<char16_t, char> extra = {
        { 0x20AC, char(0x80) },
        { 0x201A, char(0x82) },
        { 0x0192, char(0x83) },
        { 0x201E, char(0x84) },
        { 0x2026, char(0x85) },
        { 0x2020, char(0x86) },
        { 0x2021, char(0x87) },
        { 0x02C6, char(0x88) },
        { 0x2030, char(0x89) },
        { 0x0160, char(0x8A) },
        { 0x2039, char(0x8B) },
        { 0x0152, char(0x8C) },
        { 0x017D, char(0x8E) },
        { 0x2018, char(0x91) },
        { 0x2019, char(0x92) },
        { 0x201C, char(0x93) },
        { 0x201D, char(0x94) },
        { 0x2022, char(0x95) },
        { 0x2013, char(0x96) },
        { 0x2014, char(0x97) },
        { 0x02DC, char(0x98) },
        { 0x2122, char(0x99) },
        { 0x0161, char(0x9A) },
        { 0x203A, char(0x9B) },
        { 0x0153, char(0x9C) },
        { 0x017E, char(0x9E) },
        { 0x0178, char(0x9F) },
    };
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            out.append(char(u));
        else
            out.append(extra.value(u, '?'));
    }
    return out;
}

} // namespace

std::optional<QString> TESTACPF(const QString& typed)
{
    const QString cpf = digitsOnly(typed);
    if (cpf.size() != 11 || !allDigits(cpf))
        return std::nullopt;
    // Eleven equal digits would pass the check sums below, so they are refused beforehand.
    if (cpf.count(cpf.at(0)) == 11)
        return std::nullopt;
    // The first pass checks the tenth digit with weights 10 down to 2, the second checks the
    // eleventh with weights 11 down to 2 and includes the digit just checked.
    for (int check = 9; check <= 10; ++check) {
        int sum = 0;
        for (int i = 0; i < check; ++i)
            sum += cpf.at(i).digitValue() * (check + 1 - i);
        // A sum of 162 leaves 8 and gives 3. Remainders 0 and 1 would give 11 and 10, and the two
        // modulos turn both into 0.
        const int digit = (11 - sum % 11) % 11 % 10;
        if (digit != cpf.at(check).digitValue())
            return std::nullopt;
    }
    return cpf;
}

QString ALinhaTexto(const QString& text, int width, QChar side)
{
    if (text.size() >= width)
        return text;
    return side == u'E' ? text.rightJustified(width, u' ') : text.leftJustified(width, u' ');
}

QList<RpsRow> rpsCandidates(db::Connection& c, const QDate& first, const QDate& last)
{
    // Receipts of one member on one day are added up by the grouping, so the limit of 1,00 applies
    // to the day's sum, not to a single receipt.
    db::Query q(c,
        QStringLiteral(
            "SELECT A.MATRICULA, A.NOME, A.CPF, A.EMAIL, SUM(B.VALOR_RPS) AS VALOR_RPS, MAX(B.DATA_RPS) AS DATA_RPS, A.NFC "
            "FROM ALUNOS A JOIN FORMARECEBE B ON A.MATRICULA = B.MATRICULA "
            "WHERE B.OPERACAO <> :PENDENCIA AND B.DATA_RPS >= :MINICIAL AND B.DATA_RPS <= :MFINAL "
            "GROUP BY A.MATRICULA, B.DATA_RPS, A.NOME, A.CPF, A.EMAIL, A.NFC "
            "ORDER BY B.DATA_RPS, A.MATRICULA"));
    q.bind(QStringLiteral(":PENDENCIA"), QStringLiteral("BAIXA PENDENC"));
    q.bind(QStringLiteral(":MINICIAL"), QDateTime(first, QTime(0, 0)));
    // Both bounds are midnight, which relies on DATA_RPS holding no time of day for the last day
    // to be included.
    q.bind(QStringLiteral(":MFINAL"), QDateTime(last, QTime(0, 0)));
    q.exec();
    QList<RpsRow> rows;
    const Money floor = Money::fromReais(1);
    while (q.next()) {
        // Rounded before the comparison: a sum of 1,004 counts as 1,00 and is skipped, while 1,01
        // stays.
        const Money valor = q.money(QStringLiteral("VALOR_RPS")).rounded(2);
        // Each row on its own: a first row of nothing must not hide the rest.
        if (valor <= floor)
            continue;
        RpsRow r;
        r.data = q.date(QStringLiteral("DATA_RPS"));
        r.matricula = q.text(QStringLiteral("MATRICULA"));
        r.nome = q.text(QStringLiteral("NOME"));
        r.valor = valor;
        r.nfc = q.integer(QStringLiteral("NFC")) != 0;
        if (r.nfc) {
            // Eleven zeros mean no usable CPF; rpsFile compares with exactly this text. A row
            // without nfc has the same value from the RpsRow default.
            r.cpf = TESTACPF(q.text(QStringLiteral("CPF"))).value_or(QStringLiteral("00000000000"));
            const QString email = q.text(QStringLiteral("EMAIL")).trimmed();
            // At least one character must stand before the '@'; otherwise the e-mail stays empty.
            if (email.indexOf(u'@') >= 1)
                r.email = email;
        }
        rows.append(r);
    }
    return rows;
}

std::pair<int, Money> numberRps(QList<RpsRow>& rows, qint64 PExtNumeroRPS)
{
    int count = 0;
    Money total;
    for (RpsRow& r : rows) {
        if (r.marked) {
            r.number = 0;
            continue;
        }
        // PExtNumeroRPS is a copy, so the caller's last number does not move. After 100, three
        // rows with the middle one marked get 101, 0 and 102, and the count is 2.
        r.number = ++PExtNumeroRPS;
        ++count;
        total += r.valor;
    }
    return { count, total };
}

std::optional<qint64> rpsSequenceGap(const QList<RpsRow>& rows, qint64 lastSent)
{
    qint64 expected = lastSent;
    for (const RpsRow& r : rows) {
        if (r.marked)
            continue;
        // The increment is part of the comparison, so expected already holds the missing number on
        // return: after 100, the numbers 101 and 103 give 102. With no unmarked row there is no
        // gap.
        if (r.number != ++expected)
            return expected;
    }
    return std::nullopt;
}

RpsSettings readRpsSettings(db::Connection& c)
{
    RpsSettings s;
    s.CNPJCPF = c.scalar(QStringLiteral("SELECT CNPJCPF FROM Sacvar")).toString();
    db::Query q(c,
        QStringLiteral("SELECT INSC_MUNICIPAL, TIPO_TRIBUTACAO, CIDADE, ESTADO, REGIME_TRIBUTACAO, OPCAO_SIMPLES, "
                       "INCENTIVO_CULTURAL, CODIGO_FEDERAL, CODIGO_MUNICIPAL, ALIQUOTA, DESCRICAO FROM Sacvar2"));
    // Only the first row is read. Without one these settings stay empty, and rpsSettingRefusal
    // then rejects them.
    if (q.first()) {
        s.INSC_MUNICIPAL = q.text(QStringLiteral("INSC_MUNICIPAL"));
        s.TIPO_TRIBUTACAO = q.text(QStringLiteral("TIPO_TRIBUTACAO"));
        s.CIDADE = q.text(QStringLiteral("CIDADE"));
        s.ESTADO = q.text(QStringLiteral("ESTADO"));
        s.REGIME_TRIBUTACAO = q.text(QStringLiteral("REGIME_TRIBUTACAO"));
        s.OPCAO_SIMPLES = q.text(QStringLiteral("OPCAO_SIMPLES"));
        s.INCENTIVO_CULTURAL = q.text(QStringLiteral("INCENTIVO_CULTURAL"));
        s.CODIGO_FEDERAL = q.text(QStringLiteral("CODIGO_FEDERAL"));
        s.CODIGO_MUNICIPAL = q.text(QStringLiteral("CODIGO_MUNICIPAL"));
        s.ALIQUOTA = q.text(QStringLiteral("ALIQUOTA"));
        s.DESCRICAO = q.text(QStringLiteral("DESCRICAO"));
    }
    return s;
}

QString rpsSettingRefusal(const RpsSettings& s)
{
    // The widths must match those rpsFile gives the same fields, and the same separators or blanks
    // are taken off here as there.
    const std::pair<const char*, std::pair<QString, int>> numbers[] = {
        { "CNPJCPF", { digitsOnly(s.CNPJCPF), 14 } },
        { "INSC_MUNICIPAL", { digitsOnly(s.INSC_MUNICIPAL), 15 } },
        { "TIPO_TRIBUTACAO", { s.TIPO_TRIBUTACAO.trimmed(), 2 } },
        { "REGIME_TRIBUTACAO", { s.REGIME_TRIBUTACAO.trimmed(), 2 } },
        { "CODIGO_FEDERAL", { s.CODIGO_FEDERAL.trimmed(), 4 } },
        { "CODIGO_MUNICIPAL", { s.CODIGO_MUNICIPAL.trimmed(), 20 } },
        { "ALIQUOTA", { s.ALIQUOTA.trimmed(), 5 } },
    };
    for (const auto& [name, value] : numbers)
        if (!allDigits(value.first) || value.first.size() > value.second)
            return QString::fromLatin1(name);
    // These two are measured untrimmed because rpsFile writes them as stored; a single blank
    // therefore passes.
    for (const auto& [name, value] :
        { std::pair { "OPCAO_SIMPLES", s.OPCAO_SIMPLES }, std::pair { "INCENTIVO_CULTURAL", s.INCENTIVO_CULTURAL } })
        if (value.size() != 1)
            return QString::fromLatin1(name);
    // An empty CIDADE or ESTADO is accepted, since ALinhaTexto fills the field with blanks.
    // DESCRICAO has no limit because it ends the record.
    if (s.CIDADE.size() > 50)
        return QStringLiteral("CIDADE");
    if (s.ESTADO.size() > 2)
        return QStringLiteral("ESTADO");
    return QString();
}

QByteArray rpsFile(const RpsSettings& s, const QDate& first, const QDate& last, const QList<RpsRow>& rows)
{
    const QString day = QStringLiteral("yyyyMMdd");
    const QString crlf = QStringLiteral("\r\n");
    QString out = QStringLiteral("10003") + u'2' + number(digitsOnly(s.CNPJCPF), 14) + number(digitsOnly(s.INSC_MUNICIPAL), 15)
        + first.toString(day) + last.toString(day) + crlf;
    const qint64 rate = s.ALIQUOTA.trimmed().toLongLong();
    int count = 0;
    qint64 sum = 0;
    for (const RpsRow& r : rows) {
        if (r.marked)
            continue;
        // Both forms of the document field are 14 wide: "000" plus the 11 digits, or 14 zeros,
        // with the digit in front telling which one it is.
        const bool person = r.cpf != QLatin1String("00000000000");
        // The order and widths of these pieces are the record layout, so a changed width moves
        // every field behind it. An amount of 123,45 is written as 000000000012345, without a
        // decimal sign.
        QString d = QStringLiteral("20") + u'0' + blanks(5) + number(r.number, 15) + r.data.toString(day) + u'1'
            + (person ? u'1' : u'3') + (person ? QStringLiteral("000") + r.cpf : zeros(14)) + blanks(15) + zeros(15) + blanks(115)
            + blanks(3) + blanks(125) + blanks(10) + blanks(60) + blanks(72) + blanks(50) + blanks(2) + zeros(8) + blanks(11)
            + ALinhaTexto(r.email, 80) + number(s.TIPO_TRIBUTACAO.trimmed(), 2) + ALinhaTexto(s.CIDADE, 50)
            + ALinhaTexto(s.ESTADO, 2) + number(s.REGIME_TRIBUTACAO.trimmed(), 2) + s.OPCAO_SIMPLES + s.INCENTIVO_CULTURAL
            + number(s.CODIGO_FEDERAL.trimmed(), 4) + number(s.CODIGO_MUNICIPAL.trimmed(), 20) + number(s.ALIQUOTA.trimmed(), 5)
            + number(cents(r.valor), 15);
        for (int i = 0; i < 9; ++i)
            d += zeros(15);
        d += number(taxCents(r.valor, rate), 15) + u'0' + r.data.toString(day) + blanks(15) + blanks(15) + blanks(5) + zeros(15)
            + blanks(30) + s.DESCRICAO.trimmed() + crlf;
        out += d;
        ++count;
        // Adds the same cents that the detail shows, so the trailer's total equals the sum of the
        // written amounts. With all rows marked, the file is a header and a trailer of zero
        // counts.
        sum += cents(r.valor);
    }
    out += QStringLiteral("90") + number(count, 8) + number(sum, 15) + zeros(45) + crlf;
    return windows1252(out);
}

files::Written GERA_TXT(const QByteArray& bytes)
{
    return files::writeFile(saPath(QStringLiteral("RPS.TXT")), bytes);
}

} // namespace qv::finance
