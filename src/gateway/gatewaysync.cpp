/*
 * Asks the gateway for the transactions updated within a range of dates and carries them over to
 * the members' records. Pgto_GalaxPay walks the bills and, by status, posts a payment, removes a
 * cancelled instalment or marks the member for a failed one. Transactions are posted one at a
 * time, so a failure ends the run but keeps what was committed before it. Where the card row
 * cannot be told, the transaction goes to the caller's untold list. The stamp comes from
 * syncStamp, which has to succeed first.
 */
#include "gateway/gatewaysync.h"

#include "cashregister/cashdesk.h"
#include "core/globals.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"

#include <optional>

namespace qv::gateway {
namespace gp = net::galaxpay;
namespace {

const QString kFailure = QStringLiteral("Rider Urar");
const QString kConnection = QStringLiteral("Falha na Conexão!");

// The month's cell of the member's year row emptied, when he has the row.
void clearMonth(db::Posting& p, const QString& matricula, const QString& ano, const QString& mes)
{
    p.step(QStringLiteral("RECEBE"), [&] {
        if (members::readYearRow(p.db(), matricula, ano.toInt()))
            members::writeMonth(p.db(), matricula, ano.toInt(), mes.toInt(), {});
    });
}

// The filter on the charge spares activities of the same month that belong to another one.
// Deleting nothing is no error, as a month may have no activities.
void deleteActivities(db::Posting& p, const QString& matricula, const QString& billId, const QString& ano, const QString& mes)
{
    p.step(QStringLiteral("RecebAtividade"), [&] {
        p.db().exec(
            QStringLiteral("DELETE FROM RecebAtividade WHERE MATRICULA = :M AND IdGalax = :I AND ANO = :A AND MES = :MES"),
            { { QStringLiteral(":M"), matricula }, { QStringLiteral(":I"), billId }, { QStringLiteral(":A"), ano },
                { QStringLiteral(":MES"), mes } });
    });
}

// A database transaction for one gateway transaction; its failure told as
// the run tells every failure.
bool postOne(db::Connection& c, const std::function<void(db::Posting&)>& work)
{
    // The work has no result of its own, so throwing is its way to make the posting fail.
    return db::post(c, [&](db::Posting& p) {
        p.onFailure(kFailure, kConnection);
        work(p);
        return true;
    }) == db::PostingResult::Committed;
}

// Blanks around the number are accepted, so " 3 " gives 3, while an empty text or "3a" throws. It
// is therefore called inside a posting, where the error becomes a failed posting.
int instalmentOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("installmentNumber: ") + text);
    return n;
}

// The card row the transaction heard is (tellRow); none where no row names
// its instalment, or, `told` false, where the row cannot be told.
std::optional<HeardRow> rowHeard(const QList<HeardRow>& rows, int instalment, const QString& transaction, bool& told)
{
    HeardRow row;
    const RowTold how = tellRow(rows, instalment, transaction, row);
    // Callers need this flag when no row comes back: true means there is nothing to do, false
    // means the transaction must be listed.
    told = how != RowTold::Untold;
    return how == RowTold::Row ? std::optional(row) : std::nullopt;
}

} // namespace

// The comparison is exact, including case. A status found neither here nor in cancelledStatus is
// handled by the run as a failure, except notSend.
bool paidStatus(const QString& status)
{
    for (const char* s : { "captured", "payExternal", "registerPagExpress", "payedPagExpress" })
        if (status == QLatin1String(s))
            return true;
    return false;
}

bool cancelledStatus(const QString& status)
{
    return status == QLatin1String("cancel") || status == QLatin1String("cancelByContract");
}

// Removes one instalment: the holder's card and month rows, and the activities and year cells of
// the holder and the dependants. False means that the card row could not be told and nothing was
// deleted.
bool Cancela_parcela(db::Posting& p, const QString& matricula, const QString& billId, int instalment, const QString& transaction)
{
    db::Connection& c = p.db();
    const db::Params keys { { QStringLiteral(":M"), matricula }, { QStringLiteral(":I"), billId } };
    // Card rows and month rows of a charge pair up by the order they were written.
    const QList<HeardRow> cards = heardRows(c, matricula, billId);
    struct Month {
        qint64 id;
        QString mes, ano;
    };
    QList<Month> months;
    db::Query mq(c, QStringLiteral("SELECT ID, MES, ANO FROM RECEB WHERE MATRICULA = :M AND IdGalax = :I ORDER BY ID"));
    mq.bind(keys).exec();
    while (mq.next())
        months.append(
            { mq.value(QStringLiteral("ID")).toLongLong(), mq.text(QStringLiteral("MES")), mq.text(QStringLiteral("ANO")) });
    // With unequal counts the position of a card no longer points to its month, so nothing is
    // deleted.
    if (cards.size() != months.size())
        return true;
    bool told = true;
    const std::optional<HeardRow> card = rowHeard(cards, instalment, transaction, told);
    if (!card)
        return told;
    // The card's position selects the month. With card IDs 40, 52, 61 and month IDs 7, 9, 12, card
    // 52 sits at index 1 and leads to month 9. This relies on the card coming from this same list.
    const auto k
        = std::find_if(cards.cbegin(), cards.cend(), [&](const HeardRow& h) { return h.id == card->id; }) - cards.cbegin();
    const Month& month = months[k];

    deleteActivities(p, matricula, billId, month.ano, month.mes);
    clearMonth(p, matricula, month.ano, month.mes);
    // Read to the end before any of their rows are changed.
    QStringList dependants;
    db::Query dq(c, QStringLiteral("SELECT DEPENDENTE FROM AlunosDependentes WHERE MATRICULA = :M ORDER BY DEPENDENTE"));
    dq.bind(QStringLiteral(":M"), matricula).exec();
    while (dq.next())
        dependants << dq.text(QStringLiteral("DEPENDENTE"));
    for (const QString& d : dependants) {
        deleteActivities(p, d, billId, month.ano, month.mes);
        clearMonth(p, d, month.ano, month.mes);
        // The number of rows is not checked, since a dependant need not have a month of this
        // charge.
        p.step(QStringLiteral("RECEB"), [&] {
            c.exec(QStringLiteral("DELETE FROM RECEB WHERE MATRICULA = :M AND IdGalax = :I AND ANO = :A AND MES = :MES"),
                { { QStringLiteral(":M"), d }, { QStringLiteral(":I"), billId }, { QStringLiteral(":A"), month.ano },
                    { QStringLiteral(":MES"), month.mes } });
        });
    }
    // The holder's own two rows go by ID, so just this pair is removed. The lambda copies table
    // and id by name because structured bindings could not be captured directly before C++20.
    for (const auto& [table, id] : { QPair<QString, qint64> { QStringLiteral("Formarecebe"), card->id },
             QPair<QString, qint64> { QStringLiteral("RECEB"), month.id } })
        p.step(table, [&, table = table, id = id] {
            // A row that has vanished since it was read makes the posting fail, so the pair is not
            // left half deleted.
            if (c.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table), { { QStringLiteral(":ID"), id } }) == 0)
                throw db::DbError(table + QStringLiteral(": linha não encontrada"));
        });
    return true;
}

// Flags one member for a failed instalment: sets BLOQUEIA_ROLETA, notes the failure in HISTORICO
// and resets BaixaCartao on the card row. The card is the holder's, even when the member is a
// dependant.
void Pendencia_Cadastro(
    db::Posting& p, const QString& matricula, qint64 card, const PaidTransaction& t, const QString& description)
{
    db::Connection& c = p.db();
    // Description "Negado" and instalment 3 give "Recorrente (Galax Pay): Negado Parcela: 3",
    // closed by a carriage return.
    const QString line = QStringLiteral("Recorrente (Galax Pay): ") + description + QStringLiteral(" Parcela: ")
        + t.installmentNumber + QChar(u'\r');
    // The member may be in either table or in both. Each table's HISTORICO is read and extended
    // separately, with the new line in front, so the newest entry comes first.
    for (const QString& table : { QStringLiteral("ALUNOS"), QStringLiteral("ALUNOSATIVOS") }) {
        db::Query member(c, QStringLiteral("SELECT HISTORICO FROM %1 WHERE MATRICULA = :M").arg(table));
        member.bind(QStringLiteral(":M"), matricula);
        if (!member.first())
            continue;
        p.update(table,
            { { QStringLiteral("BLOQUEIA_ROLETA"), 1 },
                { QStringLiteral("HISTORICO"), line + member.text(QStringLiteral("HISTORICO")) } },
            QStringLiteral("MATRICULA = :M"), { { QStringLiteral(":M"), matricula } });
    }
    p.update(QStringLiteral("Formarecebe"), { { QStringLiteral("BaixaCartao"), QVariant(0) } }, QStringLiteral("ID = :ID"),
        { { QStringLiteral(":ID"), card } });
}

// True also when no card row names the instalment, as there is then nobody to mark. False is kept
// for a row that could not be told.
bool failedInstalment(db::Posting& p, const PaidTransaction& t, const QString& description)
{
    db::Connection& c = p.db();
    // Always the holder's instalment, for the dependants too.
    bool told = true;
    const std::optional<HeardRow> card
        = rowHeard(heardRows(c, t.holder.trimmed(), t.billId.trimmed()), instalmentOf(t.installmentNumber), t.internalId, told);
    if (!card)
        return told;
    Pendencia_Cadastro(p, t.holder.trimmed(), card->id, t, description);
    // The dependants marked are those recorded for this charge, whereas a cancellation goes
    // through all dependants of the holder in AlunosDependentes.
    db::Query q(c, QStringLiteral("SELECT MATRICULA FROM RecorrenteDependentes WHERE IdGalax = :I ORDER BY ID"));
    q.bind(QStringLiteral(":I"), t.billId).exec();
    QStringList dependants;
    while (q.next())
        dependants << q.text(QStringLiteral("MATRICULA"));
    for (const QString& d : dependants)
        Pendencia_Cadastro(p, d, card->id, t, description);
    return true;
}

SyncEnd Pgto_GalaxPay(db::Connection& c, const gp::Client& client, const QDate& first, const QDate& last, SyncStamp& stamp,
    const SyncProgress& progress, QList<UntoldTransaction>* untold)
{
    // The range applies to the date of the last update, so an old instalment whose status changed
    // lately is returned as well.
    const gp::Outcome answer = client.call(gp::Operation::getTransactions,
        gp::Fields()
            .add(QStringLiteral("startDate"), gp::serviceDate(first))
            .add(QStringLiteral("endDate"), gp::serviceDate(last))
            .add(QStringLiteral("typeDate"), QStringLiteral("dateOfLastUpdate")));
    if (answer.transportFailed()) {
        gp::tell(answer);
        return SyncEnd::Failed;
    }
    if (!answer.accepted())
        return SyncEnd::Finished;
    const int bills = int(answer.answer.rows(QStringLiteral("paymentBills")).size());
    if (progress.started)
        progress.started(bills);
    for (int i = 0; i < bills; ++i) {
        // Starts empty for each bill and holds the description of the first failure dealt with;
        // the bill's later failures are then skipped. An empty description does not count, so the
        // next failure is handled too.
        QString remembered;
        for (const gp::Row& row : answer.answer.rows(QStringLiteral("paymentBills[%1].transactions").arg(i))) {
            const PaidTransaction t { row[QStringLiteral("paymentBillIntegrationId")],
                row[QStringLiteral("customerIntegrationId")], row[QStringLiteral("installmentNumber")],
                row[QStringLiteral("value")], row[QStringLiteral("lastUpdateDate")],
                row[QStringLiteral("internalId")].trimmed() };
            // Without the bill's integration id no records can be matched. The rest of this bill
            // is left out and the run moves on to the next.
            if (t.billId.isEmpty())
                break;
            const QString status = row[QStringLiteral("status")];
            // Two separate results: ok tells whether the posting went through, told whether the
            // card row was identified. Only a posting that went through without identifying the
            // row is listed below.
            bool ok = true;
            bool told = true;
            UntoldTransaction::Heard heard = UntoldTransaction::Heard::Paid;
            QString description;
            if (paidStatus(status)) {
                // The untold list is handed over here, so told stays true and the transaction is
                // not listed a second time below.
                ok = postPaidTransaction(c, stamp, t, untold) != db::PostingResult::Failed;
            } else if (cancelledStatus(status)) {
                heard = UntoldTransaction::Heard::Cancelled;
                ok = postOne(c, [&](db::Posting& p) {
                    told = Cancela_parcela(
                        p, t.holder.trimmed(), t.billId.trimmed(), instalmentOf(t.installmentNumber), t.internalId);
                });
            } else if (status != QLatin1String("notSend") && remembered.isEmpty()) {
                // Reached by any status not recognised above, so a new paid or cancelled status
                // must be added to its function or it marks the member as failed.
                heard = UntoldTransaction::Heard::Failed;
                description = row[QStringLiteral("statusDescription")];
                ok = postOne(c, [&](db::Posting& p) { told = failedInstalment(p, t, description); });
                // A failure that marked nobody leaves the bill's next one to do it.
                if (told)
                    remembered = description;
            }
            if (ok && !told)
                listUntold(untold, { heard, t, description });
            // Ends the whole run, not just this bill; postings already committed remain.
            if (!ok)
                return SyncEnd::Failed;
        }
        if (progress.moved)
            progress.moved(i);
    }
    // The closing call lies beyond the last bill: three bills report 0, 1, 2 and then 4.
    if (progress.moved)
        progress.moved(bills + 1);
    return SyncEnd::Finished;
}

// Without a current register for this workstation there is no stamp. Otherwise the register's
// operator also becomes the program's current operator, a change that outlasts this call.
std::optional<SyncStamp> syncStamp(db::Connection& c, const QString& RECEPCIONISTA_INTEGRACAO)
{
    LoginGlobals& g = globals();
    const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(c, g.NUMERO_PDR);
    if (!reg)
        return std::nullopt;
    g.OPERADOR_ATUAL = reg->operador;
    SyncStamp s;
    // The day comes from the register's opening, so a run after midnight still posts to the day on
    // which it was opened.
    s.businessDay = reg->dataAbertura;
    s.operador = reg->operador;
    s.usuario = g.USUARIO_ATUAL.str();
    s.filial = g.FILIAL_ATUAL;
    s.pdr = g.NUMERO_PDR;
    // The name passed in counts only when the cash desk works per receptionist; otherwise the
    // register's operator is stamped.
    s.receptionist = cashregister::perReceptionist(c) ? RECEPCIONISTA_INTEGRACAO : reg->operador;
    return s;
}

} // namespace qv::gateway
