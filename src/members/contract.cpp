/*
 * Supplies the two halves of a printed contract: a query with one row per member of a number
 * range, and a page layout to be filled from it. The two meet only through column names, so each
 * column a field or picture names must also stand in the SELECT list. The academy name and the
 * contract text are fixed when the layout is built and repeat for each member.
 */
#include "members/contract.h"

namespace qv::members {

using report::Band;

std::unique_ptr<db::Query> contractMembers(db::Connection& c, const QString& first, const QString& last)
{
    // Both ends count: equal ends give one member, and a first number above the last gives no
    // rows.
    auto q = std::make_unique<db::Query>(c,
        QStringLiteral("SELECT A.MATRICULA, A.NOME, A.ENDERECO, A.CIDADE, A.CPF, A.ESTADO, A.CEP, B.FOTO1, A.DIA_VENCIMENTO "
                       "FROM ALUNOS A LEFT JOIN FotosAlunos B ON B.MATRICULA = A.MATRICULA "
                       "WHERE A.MATRICULA >= :MINICIAL AND A.MATRICULA <= :MFINAL ORDER BY A.MATRICULA"));
    q->bind(QStringLiteral(":MINICIAL"), first).bind(QStringLiteral(":MFINAL"), last);
    return q;
}

std::unique_ptr<report::Report> TFRMIMPCONTRATO(const QString& academy, const QString& contractText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Contrato"));
    r->margins(10).font(QStringLiteral("Arial"), 9);
    Band& h = r->pageHeader(41.0);
    h.label(0, 2.6, r->width(), 4.6, academy).name(QStringLiteral("QRLBLACADEMIA")).center().size(10);
    const struct {
        const char* caption;
        const char* column;
        double y;
    } lines[] = { { "Matrícula :", "MATRICULA", 8.9 }, { "Nome :", "NOME", 13.6 }, { "Endereço :", "ENDERECO", 18.2 },
        { "CEP :", "CEP", 27.5 }, { "CPF :", "CPF", 32.1 } };
    // Captions carry accents and are decoded as UTF-8; the column names are plain ASCII and also
    // make the field's name, so "CPF" gives QRDBTCPF.
    for (const auto& l : lines) {
        h.label(11.2, l.y, 17, 4.5, QString::fromUtf8(l.caption));
        h.field(29.1, l.y, 100, 4.5, QString::fromLatin1(l.column)).name(QStringLiteral("QRDBT") + QString::fromLatin1(l.column));
    }
    h.field(29.1, 22.8, 44, 4.5, QStringLiteral("CIDADE")).name(QStringLiteral("QRDBTCIDADE"));
    h.field(73.4, 22.8, 10, 4.5, QStringLiteral("ESTADO")).name(QStringLiteral("QRDBTESTADO"));
    h.label(88.6, 32.1, 20, 4.5, QStringLiteral("Vencimento"));
    h.field(93.6, 25.5, 45.6, 6.0, QStringLiteral("DIA_VENCIMENTO")).name(QStringLiteral("QRDBTDIA_VENCIMENTO")).size(14);
    h.picture(156.8, 8.9, 21.2, 23.5, QStringLiteral("FOTO1")).name(QStringLiteral("QRImage1"));
    h.rect(-1.0, 40.0, 195.1, 0.7).fill(Qt::black);

    Band& d = r->detail(232.5);
    d.label(8.6, 10.6, 169.3, 222.6, contractText).name(QStringLiteral("QRMCONTRATO")).size(10).stretch();
    // Starts the next member on a fresh page, so that two contracts never share a sheet.
    d.newPageAfter();
    return r;
}

} // namespace qv::members
