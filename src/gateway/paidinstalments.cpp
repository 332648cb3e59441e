/*
 * Posts one instalment the payment service reports as paid, inside a single database posting.
 * postPaidTransaction parses the answer into a Run, whose post locks and reads the charge's card
 * rows and lets tellRow choose among them. A told row is settled and may renew its block; when no
 * row names the instalment a new month may be added; in doubt nothing is written and the
 * transaction is listed. The writes share the Run's receipt number and the caller's stamp, so draw
 * must come before the ledger, card rows and day total that use them.
 */
#include "gateway/paidinstalments.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "platform/net/chargerecords.h"
#include "platform/net/galaxpay.h"

namespace qv::gateway {
namespace {

const QString kCardRows = QStringLiteral("Formarecebe");
// Copied from the charge's model card row into every new one.
const QStringList kCopiedCard { QStringLiteral("NCHEQUE"), QStringLiteral("VALOR"), QStringLiteral("VALOR_CARTAO"),
    QStringLiteral("VALOR_RPS"), QStringLiteral("TAXA_ADM"), QStringLiteral("CARTAO"), QStringLiteral("OPERACAO"),
    QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("IdGalax") };

// One paid transaction being posted: its keys, dates and the run's stamp.
struct Run {
    db::Posting& p;
    // The caller's own stamp, by reference: a receptionist filled in by draw stays for the
    // transactions that follow, unless postPaidTransaction puts the old stamp back.
    SyncStamp& stamp;
    QString holder, billId;
    int instalment = 0;
    Money value {};
    QString transaction; // the paid one's id at the service
    QDate capture {}, settlement {};
    // Days from capture to settlement, taken from the recurring card's operator; 0 when there is
    // no such operator.
    int termDays = 0;
    // The receipt number last drawn. ledger, cardRow and dayTotal write it, so another draw
    // changes what later writes carry.
    qint64 number = 0;

    db::Connection& c() { return p.db(); }
    db::Params keys() const { return { { QStringLiteral(":I"), billId }, { QStringLiteral(":M"), holder } }; }

    // A receipt number drawn inside the posting; the first one fills an
    // empty receptionist with the operator.
    qint64 draw()
    {
        p.step(QStringLiteral("Sequencial%1").arg(stamp.pdr), [&] { number = cashregister::nextTableNumber(c(), stamp.pdr); });
        if (stamp.receptionist.isEmpty())
            stamp.receptionist = stamp.operador;
        return number;
    }
    cashregister::Stamp rowStamp() const { return { stamp.receptionist, stamp.receptionist, stamp.usuario }; }
    void ledger(const QString& matricula, const QString& operacao, const Money& amount)
    {
        cashregister::ledger(p, stamp.businessDay, stamp.receptionist, operacao, amount, stamp.usuario, matricula, int(number));
    }
    void dayTotal(const Money& amount)
    {
        cashregister::dailyReceipt(p, stamp.businessDay, rowStamp(), "CARTAO R", amount, holder, int(number));
    }
    // Only the wording of the holder's ledger row depends on this; dependants reads the members
    // itself.
    bool hasDependants()
    {
        return c().scalar(QStringLiteral("SELECT COUNT(*) FROM RecorrenteDependentes WHERE IdGalax = :I"),
                      { { QStringLiteral(":I"), billId } })
                   .toInt()
            > 0;
    }
    // What the answer said of the paid transaction, for the rows it paid.
    net::galaxpay::ChargeRecord paid(qint64 row) const { return { row, billId, instalment, value, transaction }; }
    // A new card row of the charge, its copied values from the model row,
    // with its record.
    void cardRow(const db::Query& model, db::Values columns, net::galaxpay::ChargeRecord record)
    {
        const LoginGlobals& g = globals();
        db::Values row { { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("OPERADOR"), stamp.operador },
            { QStringLiteral("RECEPCIONISTA"), stamp.receptionist }, { QStringLiteral("USUARIO"), stamp.usuario },
            { QStringLiteral("MATRICULA"), holder }, { QStringLiteral("DATA_PAGTO"), stamp.businessDay },
            { QStringLiteral("HORA"), Clock::now().time().toString(QStringLiteral("hh:mm:ss")) },
            { QStringLiteral("FILIAL"), stamp.filial.isEmpty() ? g.FILIAL_ATUAL : stamp.filial },
            { QStringLiteral("PDR"), stamp.pdr }, { QStringLiteral("CONTA_CORRENTE"), QString() } };
        for (const QString& column : kCopiedCard)
            row.append({ column, model.value(column) });
        net::galaxpay::insertCardRow(p, row + columns, record);
    }
    // The workstation's last register, open or closed, takes the money.
    void moveRegister(const QString& total, const Money& amount)
    {
        std::optional<cashregister::CashRow> reg;
        p.step(QStringLiteral("Caixa"), [&] {
            reg = cashregister::currentRegister(c(), stamp.pdr);
            // Throwing ends the whole posting, so the ledger and card rows written before it do
            // not stand without a register that took the money.
            if (!reg)
                throw db::DbError(QStringLiteral("Caixa: nenhum caixa desta estação"));
        });
        cashregister::RegisterMove move;
        move.totals = { { total, amount } };
        move.recurring = amount;
        cashregister::moveRegister(p, *reg, move, cashregister::RegisterState::OpenOrClosed);
    }
    // The next month of each of the charge's dependants, each numbered with
    // the number of his own ledger row.
    void dependants(const QString& operacao)
    {
        db::Query q(c(), QStringLiteral("SELECT MATRICULA FROM RecorrenteDependentes WHERE IdGalax = :I ORDER BY ID"));
        q.bind(QStringLiteral(":I"), billId).exec();
        QStringList members;
        while (q.next())
            members << q.text(QStringLiteral("MATRICULA")).trimmed();
        // The members are read to the end before the first write. Each draw replaces the Run's
        // number, so this method runs last, after the holder's rows and day total have used
        // theirs.
        for (const QString& m : members) {
            draw();
            Pagamentos(p, stamp, m, billId, number);
            // The amount is zero because the holder's ledger row already carries the whole charge.
            ledger(m, operacao, Money());
        }
    }

    // An older row naming an instalment other rows name too says nothing
    // of where the charge stands: its number is no model for the next month.
    static bool numberTells(const QList<HeardRow>& rows, const HeardRow& row);

    bool post();
    void settle(const HeardRow& row);
    void renewIfLastOfBlock(const HeardRow& row);
    bool postNewMonth(const QList<HeardRow>& rows);
    // Set when the card rows leave doubt. If post returns false with this unset, there was nothing
    // to post and nothing is listed.
    bool untold = false;
};

bool Run::numberTells(const QList<HeardRow>& rows, const HeardRow& row)
{
    // The row counts itself, so 1 means no other unrecorded row shares its number: among
    // unrecorded rows 1, 1, 1 none tells, among 1, 2, 3 each does.
    return row.recorded || std::count_if(rows.cbegin(), rows.cend(), [&](const HeardRow& h) {
        return !h.recorded && h.instalment == row.instalment;
    }) == 1;
}

bool Run::post()
{
    QList<HeardRow> rows;
    p.step(kCardRows, [&] { rows = heardRows(c(), holder, billId); });
    HeardRow row;
    // A transaction heard a second time finds the row whose record names it, so it goes to settle
    // again and does not become a second month.
    switch (tellRow(rows, instalment, transaction, row)) {
    case RowTold::None:
        return postNewMonth(rows);
    case RowTold::Untold:
        untold = true;
        return false;
    case RowTold::Row:
        break;
    }
    // This order matters: renewIfLastOfBlock reads the row back and goes on only if BaixaCartao is
    // 1, which settle has just made sure of.
    settle(row);
    renewIfLastOfBlock(row);
    return true;
}

void Run::settle(const HeardRow& row)
{
    const db::Params id { { QStringLiteral(":ID"), row.id } };
    // A row already settled, such as the first month of a renewed block, keeps its due dates and
    // only takes the capture date the service gave.
    if (row.settled)
        p.update(kCardRows, { { QStringLiteral("DataCapturaGalax"), capture } }, QStringLiteral("ID = :ID"), id);
    else
        p.update(kCardRows,
            { { QStringLiteral("DATA_VENCIMENTO"), settlement }, { QStringLiteral("DATA_TROCA"), settlement },
                { QStringLiteral("DataCapturaGalax"), capture }, { QStringLiteral("BaixaCartao"), 1 } },
            QStringLiteral("ID = :ID"), id);
    // Ties the row to the service's transaction id, by which tellRow finds it before looking at
    // any instalment number.
    net::galaxpay::writeChargeRecord(p, paid(row.id));
}

void Run::renewIfLastOfBlock(const HeardRow& row)
{
    // The highest ID is taken as the charge's last month. Once a block is renewed its new months
    // come after the paid row, so hearing the old instalment again stops at the check below and
    // adds no second block.
    db::Query model(c(),
        QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = :I AND MATRICULA = :M ORDER BY ID DESC")
            + c().dialect().limit(1));
    model.bind(keys());
    // Only the row the charge paid renews its block, when it is the last.
    if (!model.first() || model.value(QStringLiteral("ID")).toLongLong() != row.id
        || model.integer(QStringLiteral("NumParcelasGalax")) != instalment || model.integer(QStringLiteral("BaixaCartao")) != 1
        || model.text(QStringLiteral("TransacaoGalax")) != kOpenEnded)
        return;
    // The new months continue the numbering: a Total_Parc of 3 on instalment 12 adds 13, 14 and
    // 15.
    const int block = model.integer(QStringLiteral("Total_Parc"));
    const int last = model.integer(QStringLiteral("NumParcelasGalax"));
    const Money perMonth = model.money(QStringLiteral("VALOR_CARTAO"));

    draw();
    // The ledger takes the service's value, while the day total and the register take the model
    // row's VALOR_CARTAO, each times the block: 3 months at 100,00 make 300,00.
    ledger(holder, hasDependants() ? QStringLiteral("PLANO + DEP - Integração") : QStringLiteral("PLANO - Integração "),
        value * block);
    const QList<QDate> months = blockMonthDates(stamp.businessDay, block);
    for (int i = 1; i <= block; ++i) {
        const QDate due = cashregister::nextWorkingDay(months[i - 1].addDays(termDays));
        // The first month goes in settled, the others stay open until settle reaches them. Their
        // DATA_RPS is counted back from the adjusted due date, so if nextWorkingDay moves that by
        // two days, DATA_RPS falls two days after the month's own date.
        cardRow(model,
            { { QStringLiteral("DATA_RPS"), i == 1 ? stamp.businessDay : due.addDays(-termDays) },
                { QStringLiteral("Total_Parc"), block }, { QStringLiteral("NumParcelasGalax"), last + i },
                { QStringLiteral("DATA_VENCIMENTO"), due }, { QStringLiteral("DATA_TROCA"), due },
                { QStringLiteral("DataCapturaGalax"), months[i - 1] }, { QStringLiteral("BaixaCartao"), i == 1 ? 1 : 0 },
                { QStringLiteral("TransacaoGalax"), kOpenEnded } },
            // A month of the block is the instalment the service numbers so,
            // as each is settled by its number; not charged yet.
            { 0, billId, last + i });
        Pagamentos(p, stamp, holder, billId, number);
    }
    dayTotal(perMonth * block);
    moveRegister(QStringLiteral("PLANO"), perMonth * block);
    dependants(QStringLiteral("DEP - Plano - Integração"));
}

// Adds the paid instalment as one settled month, copied from the last settled row. Without such a
// row, or without a modality in the charge's first month, it returns false and the transaction is
// not listed.
bool Run::postNewMonth(const QList<HeardRow>& rows)
{
    db::Query model(c(),
        QStringLiteral("SELECT * FROM Formarecebe WHERE IdGalax = :I AND MATRICULA = :M AND BaixaCartao = 1 "
                       "ORDER BY ID DESC")
            + c().dialect().limit(1));
    model.bind(keys());
    if (!model.first())
        return false;
    // A plan charge's months have no modality: its months come by blocks only.
    db::Query firstMonth(c(),
        QStringLiteral("SELECT MODALIDADE FROM RECEB WHERE MATRICULA = :M AND IdGalax = :I ORDER BY ID")
            + c().dialect().limit(1));
    firstMonth.bind(keys());
    if (!firstMonth.first() || firstMonth.isNull(QStringLiteral("MODALIDADE")))
        return false;
    // Whether the paid instalment comes after the last one settled here, only
    // a number that tells can say.
    const qint64 modelId = model.value(QStringLiteral("ID")).toLongLong();
    const auto modelRow = std::find_if(rows.cbegin(), rows.cend(), [&](const HeardRow& h) { return h.id == modelId; });
    // This has to precede the comparison of numbers below: where older rows all name instalment 1,
    // a paid instalment 5 would look new even if one of them is its row.
    if (modelRow == rows.cend() || !numberTells(rows, *modelRow)) {
        untold = true;
        return false;
    }
    // With 4 as the last settled instalment, 5 is posted, while 4 or 3 is not.
    if (model.integer(QStringLiteral("NumParcelasGalax")) >= instalment)
        return false;
    const Money perMonth = model.money(QStringLiteral("VALOR_CARTAO"));

    draw();
    ledger(holder, hasDependants() ? QStringLiteral("MENSAL + DEP - Integração") : QStringLiteral("MENSAL - Integração "), value);
    // The record starts with row 0 because the row has no ID yet. No TransacaoGalax is passed, so
    // this month is not marked for renewal as a block's months are.
    cardRow(model,
        { { QStringLiteral("DataCapturaGalax"), capture }, { QStringLiteral("DATA_VENCIMENTO"), settlement },
            { QStringLiteral("DATA_TROCA"), settlement }, { QStringLiteral("DATA_RPS"), stamp.businessDay },
            { QStringLiteral("BaixaCartao"), 1 }, { QStringLiteral("NumParcelasGalax"), instalment } },
        paid(0));
    dayTotal(perMonth);
    Pagamentos(p, stamp, holder, billId, number);
    moveRegister(QStringLiteral("MENSAL"), perMonth);
    dependants(QStringLiteral("DEP - MENSAL - Integração"));
    return true;
}

} // namespace

QList<HeardRow> heardRows(db::Connection& c, const QString& holder, const QString& billId)
{
    const db::Params keys { { QStringLiteral(":I"), billId }, { QStringLiteral(":M"), holder } };
    // Holding the charge's card rows: a second desk handling the same
    // transaction waits here, then finds what this one wrote.
    db::Query lock(
        c, QStringLiteral("SELECT ID FROM Formarecebe WHERE IdGalax = :I AND MATRICULA = :M") + c.dialect().forUpdate());
    lock.bind(keys).exec();
    // The left join keeps rows that have no charge record; Gravado is null for those, which is how
    // they come out as not recorded.
    db::Query q(c,
        QStringLiteral("SELECT f.ID, f.NumParcelasGalax, f.BaixaCartao, r.IdFormarecebe AS Gravado, r.ParcelaGalax, "
                       "r.Transacao FROM Formarecebe f LEFT JOIN CobrancaGalax r ON r.IdFormarecebe = f.ID "
                       "WHERE f.IdGalax = :I AND f.MATRICULA = :M ORDER BY f.ID"));
    q.bind(keys).exec();
    QList<HeardRow> out;
    while (q.next())
        out << HeardRow { q.value(QStringLiteral("ID")).toLongLong(), q.integer(QStringLiteral("NumParcelasGalax")),
            q.integer(QStringLiteral("BaixaCartao")) == 1, !q.isNull(QStringLiteral("Gravado")),
            q.integer(QStringLiteral("ParcelaGalax")), q.text(QStringLiteral("Transacao")).trimmed() };
    return out;
}

// A record naming the transaction decides at once; failing that, exactly one row must match by
// number. None is kept for when no row names the instalment at all, because it lets Run::post add
// a new month.
RowTold tellRow(const QList<HeardRow>& rows, int instalment, const QString& transaction, HeardRow& row)
{
    // The row the charge's record names; under another instalment than the
    // answer's, the two disagree and neither tells.
    const QString charge = transaction.trimmed();
    if (!charge.isEmpty())
        for (const HeardRow& h : rows)
            if (h.recorded && h.recordedTransaction == charge) {
                row = h;
                return h.recordedInstalment == instalment ? RowTold::Row : RowTold::Untold;
            }
    QList<HeardRow> could;
    bool named = false;
    for (const HeardRow& h : rows) {
        named = named || h.instalment == instalment || (h.recorded && h.recordedInstalment == instalment);
        // A recorded row counts by its record alone, and only while that record holds no
        // transaction. An unrecorded one counts by its own number, except 1, which older rows may
        // all carry. So unrecorded rows 1, 2, 3 give the third for instalment 3, but Untold for
        // instalment 1.
        if (h.recorded ? h.recordedInstalment == instalment && h.recordedTransaction.isEmpty()
                       : h.instalment == instalment && instalment > 1)
            could << h;
    }
    if (could.size() == 1) {
        row = could.first();
        return RowTold::Row;
    }
    // Two or more matches are Untold, and so is an instalment named only by a row recorded for
    // another transaction.
    return could.isEmpty() && !named ? RowTold::None : RowTold::Untold;
}

QString untoldText(const UntoldTransaction& u)
{
    const PaidTransaction& t = u.transaction;
    const QString where = QStringLiteral("sem linha identificada no recebimento: fatura %1, parcela %2")
                              .arg(t.billId.trimmed(), t.installmentNumber.trimmed());
    switch (u.heard) {
    case UntoldTransaction::Heard::Paid:
        return QStringLiteral("Parcela paga no GalaxPay %1. Nada foi lançado.").arg(where);
    case UntoldTransaction::Heard::Cancelled:
        return QStringLiteral("Parcela cancelada no GalaxPay %1. Nada foi excluído.").arg(where);
    case UntoldTransaction::Heard::Failed:
        break;
    }
    const QString why = u.description.trimmed();
    // Both texts go into one arg call, so a percent sign and digit inside the service's
    // description are not taken for a placeholder.
    return QStringLiteral("Parcela não paga no GalaxPay %1%2. Ninguém foi bloqueado.")
        .arg(where, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
}

// The log gets its line even when the caller passes no list.
void listUntold(QList<UntoldTransaction>* list, const UntoldTransaction& u)
{
    exceptionlog::append(QStringLiteral("GalaxPay: %1").arg(untoldText(u)));
    if (list)
        list->append(u);
}

// Reads the digits at fixed places and ignores the separators and the time: 2024-03-15 10:20:00
// gives 15 March 2024. Text that is too short, not numeric or no real day gives an invalid date,
// which postPaidTransaction turns into an error.
QDate captureDate(const QString& lastUpdateDate)
{
    bool y = false, m = false, d = false;
    const QDate date(lastUpdateDate.mid(0, 4).toInt(&y), lastUpdateDate.mid(5, 2).toInt(&m), lastUpdateDate.mid(8, 2).toInt(&d));
    return y && m && d ? date : QDate();
}

QList<QDate> blockMonthDates(const QDate& businessDay, int count)
{
    QList<QDate> dates;
    QDate date = businessDay;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            date = date.addMonths(1);
            // addMonths cuts the day to the month's length and the next step starts from that cut
            // date, so the business day is put back where it fits. From 31 January in a common
            // year come 28 February, 31 March and 30 April.
            if (DIAS_DO_MES(date.year(), date.month()) >= businessDay.day())
                date = QDate(date.year(), date.month(), businessDay.day());
        }
        dates << date;
    }
    return dates;
}

db::PostingResult postPaidTransaction(
    db::Connection& c, SyncStamp& stamp, const PaidTransaction& t, QList<UntoldTransaction>* untold)
{
    const SyncStamp before = stamp;
    // Carried out of the Run, which ends with the lambda, for the listing after the posting.
    bool notTold = false;
    const db::PostingResult result = db::post(c, [&](db::Posting& p) {
        p.onFailure(QStringLiteral("Rider Urar"), QStringLiteral("Falha na Conexão!"));
        Run run { p, stamp, t.holder.trimmed(), t.billId.trimmed() };
        bool ok = false;
        run.instalment = t.installmentNumber.trimmed().toInt(&ok);
        // An unreadable number, value or date throws before run.post is reached, so no row has
        // been written by then.
        if (!ok)
            throw db::DbError(QStringLiteral("installmentNumber: ") + t.installmentNumber);
        const std::optional<Money> value = net::galaxpay::amountOf(t.value);
        if (!value)
            throw db::DbError(QStringLiteral("value: ") + t.value);
        run.value = *value;
        run.transaction = t.internalId.trimmed();
        run.capture = captureDate(t.lastUpdateDate);
        if (!run.capture.isValid())
            throw db::DbError(QStringLiteral("lastUpdateDate: ") + t.lastUpdateDate);
        if (const std::optional<cashregister::CardOperator> op
            = cashregister::cardOperator(c, QString::fromLatin1(cashregister::kRecurringCard)))
            run.termDays = op->diasPrazo;
        // A capture on 10 March with a term of 30 days gives 9 April, which nextWorkingDay then
        // adjusts.
        run.settlement = cashregister::nextWorkingDay(run.capture.addDays(run.termDays));
        const bool posted = run.post();
        notTold = run.untold;
        return posted;
    });
    if (result != db::PostingResult::Committed)
        stamp = before; // nothing was posted: the receptionist stays as it was
    // Listed once the posting is over, and only for doubt about the row; an instalment refused
    // because it is not above the last settled one is not listed.
    if (result == db::PostingResult::Refused && notTold)
        listUntold(untold, { UntoldTransaction::Heard::Paid, t, QString() });
    return result;
}

} // namespace qv::gateway
