/*
 * Reads the data for member and employee cards and lays the cards out as reports, with sizes in
 * millimetres. Settings and rows are fetched first, then memberCardReport() or
 * employeeCardReport() picks the layout for the card type. The layouts share small drawing helpers
 * that take a Face, so one helper serves a front, a back or a single-sided card. Fields are bound
 * by column name, so the rows fed to a report must carry the columns its layout prints. Two
 * separate updates count the cards issued.
 */
#include "members/cards.h"

#include "core/globals.h"
#include "members/cardsbarcode.h"
#include "platform/db/transaction.h"

#include <QTime>

namespace qv::members {

using report::Band;
using report::Context;
using report::Report;

CardType cardType(const QString& carteiraTipo)
{
    // The exact text must be tested before the prefix, since it also starts with "Paisagem" and
    // would otherwise come out as the plain landscape card. Text that matches none of the tests,
    // an empty one included, gives the key ring.
    if (carteiraTipo == u"Paisagem 5.5 x 7.5")
        return CardType::Landscape55x75;
    if (carteiraTipo.startsWith(u"Paisagem"))
        return CardType::Landscape;
    if (carteiraTipo == u"Retrato")
        return CardType::Portrait;
    return CardType::KeyRing;
}

CardSettings readCardSettings(db::Connection& c)
{
    CardSettings s;
    db::Query q(c,
        QStringLiteral("SELECT LOGOACADEMIA1, LOGORETRATO1, LOGOPAISAGEM1, OBSERVACAOCARTEIRA, ACADEMIA, "
                       "ENDERACADEMIA, COMPLEMENTO1 FROM Sacvar"));
    // Without a row in Sacvar the texts stay empty and the images null. background() and logo()
    // skip a null image, so a card can still be laid out. The same happens when a stored picture
    // can't be decoded.
    if (q.first()) {
        s.logo = QImage::fromData(q.blob(QStringLiteral("LOGOACADEMIA1")));
        s.portraitBackground = QImage::fromData(q.blob(QStringLiteral("LOGORETRATO1")));
        s.landscapeBackground = QImage::fromData(q.blob(QStringLiteral("LOGOPAISAGEM1")));
        s.observacao = q.text(QStringLiteral("OBSERVACAOCARTEIRA"));
        s.academia = q.text(QStringLiteral("ACADEMIA"));
        s.endereco = q.text(QStringLiteral("ENDERACADEMIA"));
        s.complemento = q.text(QStringLiteral("COMPLEMENTO1"));
    }
    s.coded = isSim(c.scalar(QStringLiteral("SELECT CARTEIRACODIFICADA FROM Sacvar2")).toString());
    return s;
}

QStringList CardRows::numbers() const
{
    QStringList out;
    // If the rows have no MATRICULA column the index is -1, and each row then yields an empty text
    // instead of failing.
    const qsizetype at = columns.indexOf(QStringLiteral("MATRICULA"));
    for (const QVariantList& r : rows)
        out << r.value(at).toString();
    return out;
}

namespace {

// The five numbers as parameters :M1 to :M5; an empty one matches nobody.
QString fiveNumbers(const QString& alias, const QStringList& numbers, db::Params& params)
{
    // The condition has five terms however many numbers come in: with "12" and "15", :M1 and :M2
    // carry them and :M3 to :M5 the placeholder. A sixth number is ignored. The alias must be the
    // name the caller's statement gives the table, and the parentheses keep the ORs together when
    // the caller adds an AND.
    QStringList ors;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral(":M%1").arg(i + 1);
        ors << QStringLiteral("%1.MATRICULA = %2").arg(alias, name);
        const QString n = numbers.value(i);
        params.append({ name, n.isEmpty() ? QStringLiteral("'") : n });
    }
    return u'(' + ors.join(QStringLiteral(" OR ")) + u')';
}

// Copies the result into memory by position, so `columns` must name the selected columns in the
// same order as the SELECT. The caller binds the parameters beforehand; the query is run here.
CardRows readAll(db::Query& q, const QStringList& columns)
{
    CardRows out;
    out.columns = columns;
    q.exec();
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        out.rows << row;
    }
    return out;
}

} // namespace

// An empty PLANOS takes the first half of the union, a plan code the second. The joins are inner
// ones: a member with no row in FotosAlunos, or whose fee type or plan code isn't found, gets no
// card. The condition stands in both halves and shares the parameters :M1 to :M5. ORDER BY 1 sorts
// the joined result by MATRICULA.
CardRows memberCards(db::Connection& c, const QStringList& numbers)
{
    db::Params params;
    const QString which = fiveNumbers(QStringLiteral("A"), numbers, params);
    // Members on a fee type get its description, members on a plan the plan's.
    const QString sql = QStringLiteral(
        "SELECT A.MATRICULA, A.MATRICULACLIENTE, A.NOME, A.DATA_CADASTRADO, A.DIA_VENCIMENTO, D.FOTO1, A.OBSERVACAO, "
        "B.DESCRICAO FROM ALUNOS A, Mensalidades B, FotosAlunos D "
        "WHERE A.MATRICULA = D.MATRICULA AND %1 AND A.MODALIDADE = B.CODIGO AND (A.PLANOS = '' OR A.PLANOS IS NULL) "
        "UNION ALL "
        "SELECT A.MATRICULA, A.MATRICULACLIENTE, A.NOME, A.DATA_CADASTRADO, A.DIA_VENCIMENTO, D.FOTO1, A.OBSERVACAO, "
        "C.DESCRICAO FROM ALUNOS A, Planos C, FotosAlunos D "
        "WHERE A.MATRICULA = D.MATRICULA AND %1 AND A.PLANOS = C.CODIGO "
        "ORDER BY 1")
                            .arg(which);
    db::Query q(c, sql);
    q.bind(params);
    return readAll(q,
        { QStringLiteral("MATRICULA"), QStringLiteral("MATRICULACLIENTE"), QStringLiteral("NOME"),
            QStringLiteral("DATA_CADASTRADO"), QStringLiteral("DIA_VENCIMENTO"), QStringLiteral("FOTO1"),
            QStringLiteral("OBSERVACAO"), QStringLiteral("DESCRICAO") });
}

// Returns the query bound but not yet run, with both ends of the range included. It doesn't join
// the photos, so members without one are listed too; the key ring prints only the logo, the number
// and the barcode.
std::unique_ptr<db::Query> memberKeyRings(db::Connection& c, const QString& first, const QString& last)
{
    auto q = std::make_unique<db::Query>(c,
        QStringLiteral("SELECT MATRICULA, MATRICULACLIENTE, NOME, DATA_CADASTRADO, DIA_VENCIMENTO FROM ALUNOS "
                       "WHERE MATRICULA >= :MATINICIAL AND MATRICULA <= :MATFINAL ORDER BY MATRICULA"));
    q->bind(QStringLiteral(":MATINICIAL"), first).bind(QStringLiteral(":MATFINAL"), last);
    return q;
}

namespace {

// Ends in WHERE, so a condition must be appended. COALESCE makes the first card count as 1 where
// NUMEROVIAS is still NULL; NULL + 1 would stay NULL.
const QString kCountIssued = QStringLiteral("UPDATE AlunosAtivos SET NUMEROVIAS = COALESCE(NUMEROVIAS, 0) + 1 WHERE ");

} // namespace

// Counts one more card for at most the first five numbers, the limit of fiveNumbers(); a longer
// list has to be split by the caller. The count is kept in AlunosAtivos while the cards are read
// from ALUNOS, so a member found only in ALUNOS isn't counted.
void AtualizaCarteira(db::Connection& c, const QStringList& matriculas)
{
    if (matriculas.isEmpty())
        return;
    db::Params params;
    const QString which = fiveNumbers(QStringLiteral("AlunosAtivos"), matriculas, params);
    db::Transaction t(c);
    c.exec(kCountIssued + which, params);
    t.commit();
}

// Takes the same inclusive range as memberKeyRings(), so the bounds printed and the bounds counted
// should be the same pair.
void AtualizaCarteiraChaveiro(db::Connection& c, const QString& first, const QString& last)
{
    db::Transaction t(c);
    c.exec(kCountIssued + QStringLiteral("MATRICULA >= :I AND MATRICULA <= :F"),
        { { QStringLiteral(":I"), first }, { QStringLiteral(":F"), last } });
    t.commit();
}

// weekdays[0] is Monday and weekdays[6] Sunday. A class from 07:00 to 08:00 on Monday and
// Wednesday reads "07:00 a 08:00  Seg  Qua"; the two spaces before each day come from the table.
QString classTimes(const QTime& from, const QTime& to, const bool weekdays[7])
{
    static const char* const kDays[7] = { "  Seg", "  Ter", "  Qua", "  Qui", "  Sex", "  Sab", "  Dom" };
    QString text = from.toString(QStringLiteral("HH:mm")) + QStringLiteral(" a ") + to.toString(QStringLiteral("HH:mm"));
    for (int d = 0; d < 7; ++d)
        if (weekdays[d])
            text += QString::fromLatin1(kDays[d]);
    return text;
}

// Gathers up to two activities and two class times for the back of one card. Lines not found stay
// empty. A member missing from AlunosAtivos still gets his activities, as those are read first.
CardBackLines cardBackLines(db::Connection& c, const QString& matricula)
{
    CardBackLines out;
    db::Query a(c,
        QStringLiteral("SELECT T.DESCRICAO FROM AlunosAtividades A, Atividades T "
                       "WHERE A.MATRICULA = :M AND T.CODIGO = A.ATIVIDADE ORDER BY A.ATIVIDADE")
            + c.dialect().limit(2));
    a.bind(QStringLiteral(":M"), matricula).exec();
    if (a.next())
        out.atividade1 = a.text(QStringLiteral("DESCRICAO"));
    if (a.next())
        out.atividade2 = a.text(QStringLiteral("DESCRICAO"));

    db::Query m(
        c, QStringLiteral("SELECT TURMA_A, TURMA_B, TURMA_C, TURMA_D, TURMA_E, TURMA_F FROM AlunosAtivos WHERE MATRICULA = :M"));
    m.bind(QStringLiteral(":M"), matricula);
    if (!m.first())
        return out;
    QStringList lines;
    // Walks the six class columns until two lines are found, skipping empty codes and codes with
    // no row in Turma. With TURMA_A empty, TURMA_B unknown and TURMA_C and TURMA_E valid, turma1
    // comes from C and turma2 from E. The index i relies on the order of the SELECT above.
    for (int i = 0; i < 6 && lines.size() < 2; ++i) {
        const QString code = m.value(i).toString();
        if (code.isEmpty())
            continue;
        db::Query t(
            c, QStringLiteral("SELECT HORA_INICIAL, HORA_FINAL, SEG, TER, QUA, QUI, SEX, SAB, DOM FROM Turma WHERE CODIGO = :C"));
        t.bind(QStringLiteral(":C"), code);
        if (!t.first())
            continue;
        // The order must match kDays in classTimes(), because only the position links a column to
        // its printed day.
        static const char* const kDayColumns[7] = { "SEG", "TER", "QUA", "QUI", "SEX", "SAB", "DOM" };
        bool days[7];
        for (int d = 0; d < 7; ++d)
            days[d] = t.integer(QString::fromLatin1(kDayColumns[d])) != 0;
        lines << classTimes(
            t.dateTime(QStringLiteral("HORA_INICIAL")).time(), t.dateTime(QStringLiteral("HORA_FINAL")).time(), days);
    }
    out.turma1 = lines.value(0);
    out.turma2 = lines.value(1);
    return out;
}

// ---------------------------------------------------------------- layouts

namespace {

// Font sizes of the cards are given in pixels of the screen they were drawn on.
constexpr double px(double pixels)
{
    // 72 points to 96 pixels: px(32) gives 24 points.
    return pixels * 0.75;
}

const QColor kDueRed { 255, 0, 0 };
const QColor kTeal { 0, 128, 128 };

// One side of a card on the band, in millimetres.
struct Face {
    double x, y, w, h;
};

// The layouts call this after the contents of a face, so that the outline isn't covered by the
// background or the white boxes.
void frame(Band& b, const Face& f)
{
    b.rect(f.x, f.y, f.w, f.h).pen(0.3);
}

void background(Band& b, const Face& f, const QImage& image)
{
    if (!image.isNull())
        b.picture(f.x, f.y, f.w, f.h, image);
}

void logo(Band& b, double x, double y, double w, double h, const CardSettings& s)
{
    if (!s.logo.isNull())
        b.picture(x, y, w, h, s.logo).keepAspect();
}

// The barcode on a white box at the bottom centre of the face.
void barcode(Band& b, const Face& f, double w, double h, bool coded)
{
    // With coded cards the bars carry MATRICULACLIENTE instead of MATRICULA, so the rows need both
    // columns.
    const QString column = coded ? QStringLiteral("MATRICULACLIENTE") : QStringLiteral("MATRICULA");
    // Centred across the face and 1.5 mm above its lower edge. On a back at x 95.1, 95.1 wide and
    // 49.7 high, a 52 by 14 box lands at x 116.65 and y 34.2. The picture sits 1 mm inside,
    // leaving a white edge around the bars over a background image.
    const double x = f.x + (f.w - w) / 2;
    const double y = f.y + f.h - h - 1.5;
    b.rect(x, y, w, h).pen(0).fill(Qt::white);
    // The column name is captured by value because the report calls this function for each record,
    // long after barcode() has returned.
    b.picture(x + 1, y + 1, w - 2, h - 2, [column](const Context& c) { return interleaved2of5Png(c.text(column)); })
        .name(QStringLiteral("QRBARCODE"))
        .keepAspect();
}

// The twelve boxes in which the months paid are ticked by hand.
void monthBoxes(Band& b, double x, double y, double w, double h, int columns)
{
    static const char* const kMonths[12]
        = { " JAN", " FEV", " MAR", " ABR", " MAI", " JUN", " JUL", " AGO", " SET", " OUT", " NOV", " DEZ" };
    // `columns` must divide 12: the callers pass 4 (three rows) or 3 (four rows). With 5 the
    // division would give two rows, and the last two months would fall below the box. Months run
    // left to right, so with 4 columns JUN (i = 5) stands in the second column of the second row.
    const int rows = 12 / columns;
    const double bw = w / columns;
    const double bh = h / rows;
    b.rect(x, y, w, h).pen(0.3);
    for (int i = 0; i < 12; ++i) {
        const double bx = x + (i % columns) * bw;
        const double by = y + (i / columns) * bh;
        b.rect(bx, by, bw, bh).pen(0.2);
        b.label(bx, by + 0.3, bw, 3, QString::fromLatin1(kMonths[i])).size(5).bold();
    }
}

// Serves both landscape sizes: the logo is placed from the right edge and the address lines from
// the bottom, while the rest is fixed from the top left. `plain95` changes only the caption of the
// name. The due day and its caption share one visibility condition, so they vanish together.
void memberLandscapeFront(Band& b, const Face& f, const CardOptions& o, const CardSettings& s, bool plain95)
{
    background(b, f, s.landscapeBackground);
    b.label(f.x + 2, f.y + 2, 11, 5, plain95 ? QStringLiteral("Nome :") : QStringLiteral(" Nome  ")).size(7);
    b.field(f.x + 13, f.y + 2, f.w - 15, 5, QStringLiteral("NOME")).name(QStringLiteral("QRDBTNOME")).size(8).bold();
    b.picture(f.x + 2, f.y + 8, 18, 22, QStringLiteral("FOTO1")).name(QStringLiteral("QRIMAGEFOTO"));
    b.field(f.x + 22, f.y + 8, 24, 11, QStringLiteral("DIA_VENCIMENTO"))
        .name(QStringLiteral("QRDBTVENCIMENTO"))
        .center()
        .size(px(32))
        .bold()
        .color(kDueRed)
        .visible(!o.limpaVencimento);
    b.label(f.x + 22, f.y + 19, 24, 4, QStringLiteral("Vencimento"))
        .name(QStringLiteral("QRLBLVENCIMENTO"))
        .center()
        .size(7)
        .bold()
        .visible(!o.limpaVencimento);
    logo(b, f.x + f.w - 26, f.y + 8, 24, 18, s);
    b.label(f.x + 2, f.y + 32, 15, 5, QStringLiteral("Matrícula :")).size(7);
    b.field(f.x + 17, f.y + 31, 30, 6, QStringLiteral("MATRICULA")).name(QStringLiteral("QRDBTMATRICULA")).size(px(16)).bold();
    b.label(f.x + 2, f.y + 37.5, 22, 4, QStringLiteral("Data de Entrada:")).size(7);
    b.field(f.x + 24, f.y + 37.5, 20, 4, QStringLiteral("DATA_CADASTRADO")).date().size(7);
    b.label(f.x + 2, f.y + f.h - 7.5, f.w - 4, 3, s.endereco).right().size(6);
    b.label(f.x + 2, f.y + f.h - 4.5, f.w - 4, 3, s.complemento).right().size(6);
}

// Returns a function evaluated for each record: the member's own OBSERVACAO, or the academy's text
// for everyone. It holds copies, so the options and settings needn't outlive the layout call.
report::TextFn observation(const CardOptions& o, const CardSettings& s)
{
    const bool own = o.observacaoCadastro;
    const QString academy = s.observacao;
    return [own, academy](const Context& c) { return own ? c.text(QStringLiteral("OBSERVACAO")) : academy; };
}

// "Obs. :", the observation box and the fee or plan description.
void observationAndPlan(Band& b, const Face& f, double top, const CardOptions& o, const CardSettings& s, double planPoints)
{
    // The block takes 28 mm downwards from `top`. On the 49.7 mm back it starts at 1.5 and ends at
    // 29.5, above the barcode at 34.2; moving it or enlarging it has to respect that gap.
    b.label(f.x + 2, f.y + top, 15, 4, QStringLiteral("Obs. :")).size(7).bold();
    b.rect(f.x + 2, f.y + top + 4, f.w - 4, 13).pen(0.2).fill(Qt::white);
    b.expr(f.x + 3, f.y + top + 4.5, f.w - 6, 12, observation(o, s)).name(QStringLiteral("QRMOBSERVACAO")).size(7).wrap();
    b.label(f.x + 2, f.y + top + 18, f.w - 4, 4, o.modalidade ? QStringLiteral("Mensalidade / Plano :") : QStringLiteral(" "))
        .size(7)
        .bold();
    b.field(f.x + 2, f.y + top + 22, f.w - 4, 6, QStringLiteral("DESCRICAO"))
        .name(QStringLiteral("QRDBTDESCRICAO"))
        .size(planPoints)
        .bold()
        .color(kTeal)
        .visible(o.modalidade);
}

void activitiesBack(Band& b, const Face& f, const QHash<QString, CardBackLines>& back, const QDate& today, const CardOptions& o,
    const CardSettings& s, int monthColumns)
{
    // The report prints after this function has returned, so the map is copied once and shared by
    // the four line functions. A member not in the map gets empty lines, because value() returns a
    // default entry.
    const auto held = std::make_shared<const QHash<QString, CardBackLines>>(back);
    const auto line = [held](QString CardBackLines::*which) {
        return [held, which](const Context& c) { return held->value(c.text(QStringLiteral("MATRICULA"))).*which; };
    };
    const struct {
        const char* name;
        QString CardBackLines::*which;
    } lines[] = { { "QRLBLATIVIDADE1", &CardBackLines::atividade1 }, { "QRLBLATIVIDADE2", &CardBackLines::atividade2 },
        { "QRLBLTURMA1", &CardBackLines::turma1 }, { "QRLBLTURMA2", &CardBackLines::turma2 } };
    double y = f.y + 2;
    for (const auto& l : lines) {
        b.expr(f.x + 2, y, f.w - 4, 3.5, line(l.which)).name(QString::fromLatin1(l.name)).size(6.5);
        y += 3.5;
    }
    // Counted from the `today` passed in, the same for all cards of the report. addMonths() falls
    // back to the last day of a shorter month: 31 August gives 28 or 29 February.
    const QString renewal = QStringLiteral("Próxima renovação: ") + today.addMonths(6).toString(QStringLiteral("dd/MM/yyyy"));
    b.label(f.x + 2, y, f.w - 4, 3.5, renewal).name(QStringLiteral("QRLBLRENOVACAO")).size(6.5).bold();
    y += 4;
    const double boxesHeight = monthColumns == 4 ? 15 : 22;
    // The observation takes what is left between the lines and the month boxes. The lines end 20
    // mm down, so a 52.9 mm face with 15 mm of boxes leaves 15.9 mm, and an 82.6 mm face with 22
    // mm leaves 38.6. The boxes begin 0.5 mm below it.
    b.expr(f.x + 2, y, f.w - 4, f.y + f.h - boxesHeight - 2 - y, observation(o, s))
        .name(QStringLiteral("QRMOBSERVACAO"))
        .size(6)
        .wrap();
    monthBoxes(b, f.x + 2, f.y + f.h - boxesHeight - 1.5, f.w - 4, boxesHeight, monthColumns);
}

void memberPortraitFront(Band& b, const Face& f, const CardOptions& o, const CardSettings& s)
{
    background(b, f, s.portraitBackground);
    logo(b, f.x + f.w / 2 - 15, f.y + 2, 30, 14, s);
    b.picture(f.x + f.w / 2 - 12, f.y + 17, 24, 29, QStringLiteral("FOTO1")).name(QStringLiteral("QRIMAGEFOTO"));
    // With nomeReduzido the name may wrap within a 10 mm box at 9 points; otherwise it gets a
    // single 5 mm line at 6.75 points. Both end above the number, which starts at 57.5.
    if (o.nomeReduzido)
        b.field(f.x + 2, f.y + 47, f.w - 4, 10, QStringLiteral("NOME"))
            .name(QStringLiteral("QRDBTNOME"))
            .center()
            .size(px(12))
            .bold()
            .wrap();
    else
        b.field(f.x + 1, f.y + 48, f.w - 2, 5, QStringLiteral("NOME"))
            .name(QStringLiteral("QRDBTNOME"))
            .center()
            .size(px(9))
            .bold();
    b.label(f.x + 3, f.y + 58, 16, 4, QStringLiteral("Matrícula :")).size(7);
    b.field(f.x + 19, f.y + 57.5, f.w - 21, 5, QStringLiteral("MATRICULA")).name(QStringLiteral("QRDBTMATRICULA")).size(9).bold();
    b.label(f.x + 3, f.y + 63, 22, 4, QStringLiteral("Data de Entrada:")).size(7);
    b.field(f.x + 25, f.y + 63, f.w - 27, 4, QStringLiteral("DATA_CADASTRADO")).date().size(7);
    b.label(f.x + 1, f.y + f.h - 10, f.w - 2, 4, s.endereco).center().size(px(9));
    b.label(f.x + 1, f.y + f.h - 5.5, f.w - 2, 4, s.complemento).center().size(px(9));
}

void memberPortraitBack(Band& b, const Face& f, const CardOptions& o, const CardSettings& s)
{
    background(b, f, s.portraitBackground);
    // From top to bottom on the 82.6 mm face: this block ends at 31, the due day runs from 35 to
    // 51 with its caption, and the barcode box starts at 63.1.
    observationAndPlan(b, f, 3, o, s, px(13));
    b.field(f.x + 2, f.y + 35, f.w - 4, 12, QStringLiteral("DIA_VENCIMENTO"))
        .name(QStringLiteral("QRDBTVENCIMENTO"))
        .center()
        .size(px(32))
        .bold()
        .color(kDueRed)
        .visible(!o.limpaVencimento);
    b.label(f.x + 2, f.y + 47, f.w - 4, 4, QStringLiteral("Vencimento"))
        .name(QStringLiteral("QRLBLVENCIMENTO"))
        .center()
        .size(7)
        .bold()
        .visible(!o.limpaVencimento);
    barcode(b, f, f.w - 6, 18, s.coded);
}

std::unique_ptr<Report> card(const QString& title)
{
    auto r = std::make_unique<Report>(title);
    r->font(QStringLiteral("Arial"), 7);
    return r;
}

} // namespace

std::unique_ptr<Report> TFRMIMPCARTALUN(
    CardType type, const CardOptions& o, const CardSettings& s, const QHash<QString, CardBackLines>& back, const QDate& today)
{
    auto r = card(QStringLiteral("Carteira do Aluno"));
    // Any type but the 5.5 x 7.5 card is laid out in the larger 95.1 mm format. Its two faces and
    // side margins add up to 210 mm, the width of an A4 sheet, so a wider face or margin would no
    // longer fit.
    const bool plain95 = type != CardType::Landscape55x75;
    double faceW = 95.1, faceH = 49.7, bandH = 51.6;
    if (plain95) {
        r->margins(9.9, 3.8, 9.9, 5.1);
    } else {
        r->margins(9.9, 9.9, 9.9, 5.1);
        faceW = 76.4;
        faceH = 52.9;
        bandH = 53.9;
    }
    Band& b = r->detail(bandH);
    const Face front { 0, 0, faceW, faceH };
    const Face rear { faceW, 0, faceW, faceH };
    memberLandscapeFront(b, front, o, s, plain95);
    // The month boxes and the activities exist only on the 5.5 x 7.5 card; the larger format
    // ignores both options. quadro wins when both are set. Only the last branch draws a barcode,
    // so a card with either of those backs has none.
    if (!plain95 && o.quadro) {
        monthBoxes(b, rear.x + 3, rear.y + 4, rear.w - 6, rear.h - 8, 4);
    } else if (!plain95 && o.quadroAtividades) {
        activitiesBack(b, rear, back, today, o, s, 4);
    } else {
        background(b, rear, s.landscapeBackground);
        observationAndPlan(b, rear, 1.5, o, s, px(16));
        barcode(b, rear, 52, 14, s.coded);
    }
    frame(b, front);
    frame(b, rear);
    return r;
}

std::unique_ptr<Report> TFRMIMPCARTALUNRETRATO(
    const CardOptions& o, const CardSettings& s, const QHash<QString, CardBackLines>& back, const QDate& today)
{
    auto r = card(QStringLiteral("Carteira do Aluno"));
    r->landscape();
    const bool boxes = o.quadro || o.quadroAtividades;
    // Either kind of month boxes gets narrower margins and a taller band than the plain back,
    // though the faces keep their size. Front and back lie side by side within one of the two
    // report columns, taking 117.4 mm with the 1 mm offset.
    r->margins(boxes ? 5 : 10);
    r->columns(2);
    Band& b = r->detail(boxes ? 86.9 : 83.3);
    const Face front { 1, 0, 58.2, 82.6 };
    const Face rear { 59.2, 0, 58.2, 82.6 };
    memberPortraitFront(b, front, o, s);
    // The same precedence as on the landscape card, but with three columns of months because this
    // face is taller than it is wide.
    if (o.quadro)
        monthBoxes(b, rear.x + 3, rear.y + 4, rear.w - 6, rear.h - 8, 3);
    else if (o.quadroAtividades)
        activitiesBack(b, rear, back, today, o, s, 3);
    else
        memberPortraitBack(b, rear, o, s);
    frame(b, front);
    frame(b, rear);
    return r;
}

// One face only, with no back and no card options. The logo ends at 16.7 mm and the barcode box
// starts at 18.4, so neither can grow much.
std::unique_ptr<Report> TFRMIMPCARTALUNCHAVEIRO(const CardSettings& s)
{
    auto r = card(QStringLiteral("Carteira do Aluno"));
    r->margins(10, 23, 10, 10);
    r->columns(3);
    Band& b = r->detail(36.7);
    const Face f { 0.8, 0.7, 57.2, 35.2 };
    logo(b, f.x + 2, f.y + 2, 20, 14, s);
    b.field(f.x + 24, f.y + 5, f.w - 26, 6, QStringLiteral("MATRICULA")).name(QStringLiteral("QRDBTMATRICULA")).size(11).bold();
    barcode(b, f, 50, 16, s.coded);
    frame(b, f);
    return r;
}

std::unique_ptr<Report> memberCardReport(
    CardType type, const CardOptions& o, const CardSettings& s, const QHash<QString, CardBackLines>& back, const QDate& today)
{
    // The switch names each type and has no default, so a compiler that checks enum switches can
    // point out a type added later. The key ring leaves the switch for the last return, where the
    // options, back lines and date go unused.
    switch (type) {
    case CardType::Landscape:
    case CardType::Landscape55x75:
        return TFRMIMPCARTALUN(type, o, s, back, today);
    case CardType::Portrait:
        return TFRMIMPCARTALUNRETRATO(o, s, back, today);
    case CardType::KeyRing:
        break;
    }
    return TFRMIMPCARTALUNCHAVEIRO(s);
}

// ---------------------------------------------------------------- employees

CardRows employeeCards(db::Connection& c, const QStringList& numbers)
{
    QStringList ors;
    db::Params params;
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral(":M%1").arg(i + 1);
        ors << QStringLiteral("A.MATRICULA = ") + name;
        params.append({ name, numbers.value(i) });
    }
    db::Query q(c,
        QStringLiteral("SELECT A.MATRICULA, A.MATRICULACLIENTE, A.NOME, A.CARGO, B.FOTO1 "
                       "FROM Funcionarios A, FotosFuncionarios B WHERE A.MATRICULA = B.MATRICULA AND (%1) "
                       "ORDER BY A.MATRICULA")
            .arg(ors.join(QStringLiteral(" OR "))));
    q.bind(params);
    return readAll(q,
        { QStringLiteral("MATRICULA"), QStringLiteral("MATRICULACLIENTE"), QStringLiteral("NOME"), QStringLiteral("CARGO"),
            QStringLiteral("FOTO1") });
}

// Bound but not yet run, both bounds included, and without photos, as with the members' key rings.
std::unique_ptr<db::Query> employeeKeyRings(db::Connection& c, const QString& first, const QString& last)
{
    auto q = std::make_unique<db::Query>(c,
        QStringLiteral("SELECT MATRICULA, MATRICULACLIENTE, NOME, CARGO FROM Funcionarios "
                       "WHERE MATRICULA >= :MATINICIAL AND MATRICULA <= :MATFINAL "
                       "ORDER BY MATRICULA"));
    q->bind(QStringLiteral(":MATINICIAL"), first).bind(QStringLiteral(":MATFINAL"), last);
    return q;
}

namespace {

// The three lines are always placed, so an empty one leaves a gap and the others keep their
// position. Callers start far enough up for three steps: 14 mm above the edge for 3 x 4 mm, or 13
// mm for 3 x 3.5.
void academyLines(Band& b, double x, double y, double w, const CardSettings& s, double points, double step)
{
    const QString lines[] = { s.academia, s.endereco, s.complemento };
    for (const QString& l : lines) {
        b.label(x, y, w, step, l).center().size(points).bold();
        y += step;
    }
}

void employeeLandscapeFront(Band& b, const Face& f, const CardSettings& s)
{
    b.label(f.x + 2, f.y + 2, 11, 5, QStringLiteral("Nome :")).size(7);
    b.field(f.x + 13, f.y + 2, f.w - 15, 5, QStringLiteral("NOME")).name(QStringLiteral("QRDBTNOME")).size(8).bold();
    b.picture(f.x + 2, f.y + 8, 20, 25, QStringLiteral("FOTO1")).name(QStringLiteral("QRIMAGEFOTO"));
    logo(b, f.x + f.w - 26, f.y + 8, 24, 16, s);
    // The job title fills the space between photo and logo: on a 95.1 mm face it runs from 24 to
    // 67.1 mm, 2 mm clear of each.
    b.label(f.x + 24, f.y + 10, f.w - 52, 5, QStringLiteral("Cargo")).center().size(px(16)).bold();
    b.field(f.x + 24, f.y + 16, f.w - 52, 7, QStringLiteral("CARGO"))
        .name(QStringLiteral("QRDBTCARGO"))
        .center()
        .size(px(19))
        .bold();
    academyLines(b, f.x + 2, f.y + f.h - 14, f.w - 4, s, px(12), 4);
}

} // namespace

std::unique_ptr<Report> TFRMREIMPCARTFUNC(CardType type, const CardSettings& s)
{
    auto r = card(QStringLiteral("Carteira do Funcionário"));
    if (type == CardType::Landscape55x75) {
        r->margins(10, 10, 10, 5);
        Band& b = r->detail(54.2);
        // This size is one framed piece 153.8 mm wide. The front keeps its 95.1 mm, and the
        // barcode is centred in the remaining 58.7 mm, which gets no background and no dividing
        // line.
        const Face whole { 0, 0, 153.8, 52.9 };
        const Face front { 0, 0, 95.1, 52.9 };
        background(b, front, s.landscapeBackground);
        employeeLandscapeFront(b, front, s);
        barcode(b, Face { front.w, 0, whole.w - front.w, whole.h }, whole.w - front.w - 4, 20, s.coded);
        frame(b, whole);
        return r;
    }
    r->margins(9.9, 9.9, 9.9, 5.1);
    Band& b = r->detail(51.3);
    const Face front { 0, 0, 95.1, 50.0 };
    const Face rear { 95.1, 0, 95.1, 50.0 };
    background(b, front, s.landscapeBackground);
    employeeLandscapeFront(b, front, s);
    background(b, rear, s.landscapeBackground);
    barcode(b, rear, 60, 20, s.coded);
    frame(b, front);
    frame(b, rear);
    return r;
}

// Repeats the faces of the members' portrait card, with the job title under the name. The
// positions down the front are written without adding front.y, which holds only while that face
// starts at 0.
std::unique_ptr<Report> TFRMREIMPFUNCCARTRET(const CardSettings& s)
{
    auto r = card(QStringLiteral("Carteira do Funcionário"));
    r->landscape();
    r->margins(10);
    r->columns(2);
    Band& b = r->detail(82.7);
    const Face front { 1, 0, 58.2, 82.6 };
    const Face rear { 59.2, 0, 58.2, 82.6 };
    background(b, front, s.portraitBackground);
    logo(b, front.x + front.w / 2 - 15, 2, 30, 14, s);
    b.picture(front.x + front.w / 2 - 12, 17, 24, 29, QStringLiteral("FOTO1")).name(QStringLiteral("QRIMAGEFOTO"));
    b.field(front.x + 1, 47, front.w - 2, 5, QStringLiteral("NOME"))
        .name(QStringLiteral("QRDBTNOME"))
        .center()
        .size(px(9))
        .bold();
    b.label(front.x + 1, 53, front.w - 2, 5, QStringLiteral("Cargo")).center().size(px(16)).bold();
    b.field(front.x + 1, 58.5, front.w - 2, 6, QStringLiteral("CARGO"))
        .name(QStringLiteral("QRDBTCARGO"))
        .center()
        .size(px(16))
        .bold();
    academyLines(b, front.x + 1, front.h - 13, front.w - 2, s, px(8), 3.5);
    background(b, rear, s.portraitBackground);
    barcode(b, rear, rear.w - 6, 18, s.coded);
    frame(b, front);
    frame(b, rear);
    return r;
}

std::unique_ptr<Report> TFRMIMPCARTFUNCCHAVEIRO(const CardSettings& s)
{
    auto r = card(QStringLiteral("Carteira do Funcionário"));
    r->margins(10);
    r->columns(4);
    Band& b = r->detail(51.3);
    // An upright tag, narrower than the members', four across. The number ends at 27 mm and the
    // barcode box, 33.7 mm wide, starts at 29.5.
    const Face f { 1, 1, 36.7, 48.0 };
    logo(b, f.x + 3, f.y + 2, f.w - 6, 16, s);
    b.field(f.x + 1, f.y + 20, f.w - 2, 6, QStringLiteral("MATRICULA"))
        .name(QStringLiteral("QRDBTMATRICULA"))
        .center()
        .size(10)
        .bold();
    barcode(b, f, f.w - 3, 18, s.coded);
    frame(b, f);
    return r;
}

std::unique_ptr<Report> employeeCardReport(CardType type, const CardSettings& s)
{
    // Works as memberCardReport() does: both landscape types share a layout that tells them apart
    // itself, and the key ring falls through to the last return.
    switch (type) {
    case CardType::Landscape:
    case CardType::Landscape55x75:
        return TFRMREIMPCARTFUNC(type, s);
    case CardType::Portrait:
        return TFRMREIMPFUNCCARTRET(s);
    case CardType::KeyRing:
        break;
    }
    return TFRMIMPCARTFUNCCHAVEIRO(s);
}

} // namespace qv::members
