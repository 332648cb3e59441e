/*
 * Extends a recurring charge by one month for one member. The newest RECEB row of the charge
 * serves as model: its date gives the next month, and its columns and activities are copied under
 * a new receipt number. The rows go in through the caller's posting in the order RECEB,
 * RecebAtividade, RECEBE, and an unusable model date is thrown as a DbError. Because the copy
 * keeps IdGalax, the month written now is the model for the next call.
 */
#include "gateway/gatewaymonths.h"

#include "members/paidmonths.h"
#include "platform/db/dberror.h"

#include <QSet>

namespace qv::gateway {
namespace {

// Serves both as the select list and as the list of columns to insert, so a column added here is
// read and copied alike. MES and ANO stay out because they change.
const QStringList kCopiedMonth { QStringLiteral("VALOR"), QStringLiteral("ACRESCIMO"), QStringLiteral("DESCONTO"),
    QStringLiteral("MODALIDADE"), QStringLiteral("PLANO"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR_CADASTRO"),
    QStringLiteral("TURMA_A"), QStringLiteral("TURMA_B"), QStringLiteral("TURMA_C"), QStringLiteral("TURMA_D"),
    QStringLiteral("TURMA_E"), QStringLiteral("TURMA_F"), QStringLiteral("COMISSAO_MENSAL_PLANO"),
    QStringLiteral("COMISSAO_RENOVACAO_PLANO"), QStringLiteral("IdGalax") };
// IdGalax has to be copied here too: the next call finds the activities by charge, month and year.
const QStringList kCopiedActivity { QStringLiteral("ATIVIDADE"), QStringLiteral("DESCRICAO"), QStringLiteral("VALOR"),
    QStringLiteral("TURMA_A"), QStringLiteral("TURMA_B"), QStringLiteral("TURMA_C"), QStringLiteral("TURMA_D"),
    QStringLiteral("TURMA_E"), QStringLiteral("TURMA_F"), QStringLiteral("VALOR_ATIVIDADE"), QStringLiteral("DESCONTO"),
    QStringLiteral("ACRESCIMO"), QStringLiteral("IdGalax") };

// The columns RECEB and RecebAtividade have in common. None of them may also stand in the copied
// lists, or the insert would name a column twice.
db::Values stamped(const SyncStamp& s, const QString& matricula, const QString& mes, const QString& ano, qint64 number)
{
    return { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
        { QStringLiteral("DATA"), s.businessDay }, { QStringLiteral("OPERADOR"), s.operador },
        { QStringLiteral("USUARIO"), s.usuario }, { QStringLiteral("FILIAL"), s.filial }, { QStringLiteral("PDR"), s.pdr },
        { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("RECEPCIONISTA"), s.receptionist } };
}

} // namespace

void Pagamentos(db::Posting& p, const SyncStamp& s, const QString& matricula, const QString& billId, qint64 number)
{
    db::Connection& c = p.db();
    const db::Params keys { { QStringLiteral(":M"), matricula }, { QStringLiteral(":I"), billId } };
    // The model is the row written last, by ID, which need not be the latest calendar month.
    db::Query model(c,
        QStringLiteral("SELECT MES, ANO, ") + kCopiedMonth.join(QStringLiteral(", "))
            + QStringLiteral(" FROM RECEB WHERE MATRICULA = :M AND IdGalax = :I ORDER BY ID DESC") + c.dialect().limit(1));
    model.bind(keys);
    if (!model.first())
        return;
    const QString modelMes = model.text(QStringLiteral("MES")), modelAno = model.text(QStringLiteral("ANO"));
    // Counting from the first of the month rolls the year over: MES 12 and ANO 2024 give 1 January
    // 2025. Text that is no number turns into 0, which makes the date invalid.
    const QDate month = QDate(modelAno.toInt(), modelMes.toInt(), 1).addMonths(1);
    if (!month.isValid())
        throw db::DbError(QStringLiteral("RECEB: mês inválido ") + modelMes + u'/' + modelAno);
    const QString mes = members::monthText(month.month()), ano = members::yearText(month.year());

    db::Values receb = stamped(s, matricula, mes, ano, number);
    for (const QString& column : kCopiedMonth)
        receb.append({ column, model.value(column) });
    // Kept for the RECEBE cell below; the RECEB row takes the column as it was read.
    const Money value = Money::fromVariant(model.value(QStringLiteral("VALOR")));
    p.insert(QStringLiteral("RECEB"), receb);

    // The model month's own activities, one each: a receipt that paid several
    // months holds one row per activity and month under the same number.
    db::Query activities(c,
        QStringLiteral("SELECT ") + kCopiedActivity.join(QStringLiteral(", "))
            + QStringLiteral(" FROM RecebAtividade WHERE MATRICULA = :M AND IdGalax = :I AND MES = :MES "
                             "AND ANO = :ANO"));
    activities.bind(keys);
    // The model's month and year are bound as the text stored, not as the new month.
    activities.bind(QStringLiteral(":MES"), modelMes);
    activities.bind(QStringLiteral(":ANO"), modelAno);
    activities.exec();
    // Gathered first and inserted afterwards, so that no insert into the table runs while it is
    // still being read.
    QList<db::Values> copies;
    QSet<QString> seen;
    while (activities.next()) {
        if (seen.contains(activities.text(QStringLiteral("ATIVIDADE"))))
            continue;
        seen.insert(activities.text(QStringLiteral("ATIVIDADE")));
        db::Values a = stamped(s, matricula, mes, ano, number);
        for (const QString& column : kCopiedActivity)
            a.append({ column, activities.value(column) });
        copies << a;
    }
    for (const db::Values& a : copies)
        p.insert(QStringLiteral("RecebAtividade"), a);

    // RECEBE holds one row per member and year, with the months as cells. Going from December 2024
    // to January 2025 may find no row for 2025, so it is created before writeMonth fills the cell.
    p.step(QStringLiteral("RECEBE"), [&] {
        if (!members::readYearRow(c, matricula, month.year()))
            db::insertRow(
                c, QStringLiteral("RECEBE"), { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("ANO"), ano } });
        members::writeMonth(c, matricula, month.year(), month.month(),
            { s.businessDay.toString(QStringLiteral("dd/MM/yyyy")), value, int(number), s.receptionist, s.operador, s.usuario });
    });
}

} // namespace qv::gateway
