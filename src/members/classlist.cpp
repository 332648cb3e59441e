/*
 * Builds the printed list of classes: one function makes the layout, the other the rows it prints.
 * kColumns ties the two together, naming the fields of the layout and fixing the order of the
 * values in a row.
 */
#include "members/classlist.h"

#include "platform/report/listing.h"

namespace qv::members {
namespace {

const QStringList kColumns = { QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO"), QStringLiteral("MAXIMO"),
    QStringLiteral("ATIVOS"), QStringLiteral("HORA_INICIAL"), QStringLiteral("HORA_FINAL") };

} // namespace

std::unique_ptr<report::Report> TFRMIMPCONSULTATURMAS()
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Consulta de Turmas"));
    report::listingPage(*r, QString());
    // Two-line heads over the counts.
    struct Head {
        const char* first;
        const char* second;
        double x, w;
        Qt::Alignment align;
    };
    const Head heads[] = { { "Código", "", 0, 20, Qt::AlignHCenter }, { "Descrição", "", 22, 55, Qt::AlignLeft },
        { "Nº Máximo ", "de alunos", 79, 25, Qt::AlignRight }, { "Nº de Aluno ", "ativos", 106, 25, Qt::AlignRight },
        { "Hora Inicial", "", 135, 25, Qt::AlignHCenter }, { "Hora Final", "", 162, 25, Qt::AlignHCenter } };
    report::Band& head = r->columnHeader(12);
    report::Band& detail = r->detail(5);
    // heads and kColumns are walked with one index, so both must keep the same order and length.
    // Indexes 4 and 5 are the two hours, printed as times.
    for (int i = 0; i < 6; ++i) {
        const Head& h = heads[i];
        head.label(h.x, 1, h.w, 5, QString::fromUtf8(h.first)).align(h.align | Qt::AlignTop).bold();
        head.label(h.x, 6, h.w, 5, QString::fromUtf8(h.second)).align(h.align | Qt::AlignTop).bold();
        report::Element& field = detail.field(h.x, 0, h.w, 5, kColumns[i]).align(h.align | Qt::AlignTop);
        if (i >= 4)
            field.time();
    }
    // The two heading lines take 1 to 6 and 6 to 11, so the rule at 11.5 falls just inside the
    // band of 12.
    head.line(0, 11.5, r->width(), 11.5);
    return r;
}

report::ListRows classListRows(const QList<MemberRow>& classes)
{
    QList<QVariantList> rows;
    for (const MemberRow& c : classes) {
        QVariantList values;
        for (const QString& column : kColumns)
            values << c.value(column);
        rows << values;
    }
    return report::ListRows(kColumns, rows);
}

} // namespace qv::members
