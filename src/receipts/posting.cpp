/*
 * Posts a member's receipt in one database transaction and prints it. post() first settles a
 * posting whose outcome was left open, checks dependants, plan and fee, and has the recurring bill
 * dealt with; only then does posting() run inside the transaction. There CONFIRMA_RECEBE() writes
 * the ledger, the payment forms, the item rows, the bookings, the lock and the debt, and moves the
 * register. These methods share the receipt r_ and the number, day, stamp and lists that posting()
 * sets first, so the row writers depend on it having run. A try that fails puts the receipt back,
 * except for what was learnt of the bill, so it can be posted again. Printing happens inside the
 * transaction or in printAfterCommit(), depending on the printer type.
 */
#include "receipts/posting.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "core/cardmask.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/memberservices.h"
#include "platform/db/dberror.h"
#include "platform/db/rows.h"
#include "platform/net/chargerecords.h"
#include "platform/net/paymentjournal.h"
#include "receipts/evaluationagenda.h"
#include "receipts/itemlists.h"
#include "settingsdata/parameterrow.h"

namespace qv::receipts {
namespace {

using Column = QPair<QString, QVariant>;

// Text that is no real dd/MM/yyyy date becomes a database NULL: "31/12/2024" gives that day, while
// "31/02/2024" and an empty text give NULL.
QVariant dateOrNull(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? QVariant(d) : QVariant();
}

// The kind of the receipt its payment forms carry: the first item charged,
// or "RECEBIMENTOS" for more than one.
QString receiptOperation(const ReceiptInProgress& r)
{
    const std::pair<const Money*, const char*> items[]
        = { { &r.VALOR_MATRICULA, "MATRICULA" }, { &r.VALOR_MEDICA, "MEDICA" }, { &r.VALOR_REAVALIACAO, "FISICA" },
              { &r.VALOR_FUNCIONAL, "FUNCIONAL" }, { &r.VALOR_NUTRICIONISTA, "NUTRICIONISTA" }, { &r.TOTAL_ARMARIO, "ARMARIO" },
              { &r.TOTAL_OUTROS, "OUTROS RECEBI" }, { &r.VALOR_MENSALIDADE, "MENSAL" }, { &r.VALOR_PLANO, "PLANO" } };
    QString word;
    // With only VALOR_PLANO above zero the word is "PLANO". A second amount above zero turns it
    // into "RECEBIMENTOS", and further ones leave it so. If nothing is charged the word stays
    // empty.
    for (const auto& [value, name] : items) {
        if (*value > Money())
            word = word.isEmpty() ? QString::fromLatin1(name) : QStringLiteral("RECEBIMENTOS");
    }
    return word;
}

// Tells whether a booking is being moved. posting() lets a receipt without any money through to
// CONFIRMA_RECEBE() on this ground alone.
bool rescheduling(const ReceiptInProgress& r)
{
    return !r.MATRICULA_AGENDADO_FUNCIONAL.isEmpty() || !r.MATRICULA_AGENDADO_MEDICA.isEmpty()
        || !r.MATRICULA_AGENDADO_NUTRICIONISTA.isEmpty();
}

// The means' enum value is the index into meansTicked, so a value added to the enum needs its
// place in that array.
bool ticked(const ReceiptInProgress& r, cashregister::Means m)
{
    return r.meansTicked[std::size_t(m)];
}

// The day after the last month the member has paid, on his due day.
QDate lockEnd(db::Connection& c, const QString& matricula, int dueDay, const QDate& today)
{
    db::Query q(c, QStringLiteral("SELECT MES, ANO FROM RECEB WHERE MATRICULA = :MMATRICULA ORDER BY ANO DESC, MES DESC"));
    q.bind(QStringLiteral(":MMATRICULA"), matricula);
    QDate end = today;
    // The due day is cut to the length of the paid month before the date is built, as a 31st of
    // April would be invalid; addMonths() cuts it again for the month that follows. Last paid
    // January 2025 with due day 31 gives 31/01 and then 28/02/2025. With due day 10 it gives
    // 10/02/2025.
    if (q.first() && dueDay > 0) {
        const int month = q.text(QStringLiteral("MES")).toInt();
        const QDate first(q.text(QStringLiteral("ANO")).toInt(), month, 1);
        if (first.isValid())
            end = QDate(first.year(), month, std::min(dueDay, first.daysInMonth())).addMonths(1);
    }
    // The end never lies before today. A member behind with his months, with no paid month or
    // without a due day gets today, which makes a lock of zero days.
    return end > today ? end : today;
}

} // namespace

// The range runs from the day up to, but not including, the next one, so rows whose DATA also
// carries a time of day are found.
bool changeMadeOn(db::Connection& c, const QString& matricula, const QDate& day)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM PLANOMENSALIDADE WHERE MATRICULA = :M AND DATA >= :D0 AND DATA < :D1"),
                { { QStringLiteral(":M"), matricula }, { QStringLiteral(":D0"), day },
                    { QStringLiteral(":D1"), day.addDays(1) } })
               .toInt()
        > 0;
}

// Accepts whole numbers from 0 to 99, with or without blanks around them, and returns them in the
// one form DOIS_DIGITOS() gives. Empty, non-numeric, negative or larger input gives nullopt.
std::optional<QString> receptionistCode(const QString& typed)
{
    bool ok = false;
    const int code = typed.trimmed().toInt(&ok);
    if (!ok || code < 0 || code > 99)
        return std::nullopt;
    return DOIS_DIGITOS(code);
}

// Names the first card whose number of instalments is missing, or gives nullopt when there is
// nothing to refuse. Credit and debit count only when ticked and above zero, so an amount left
// behind on an unticked card does not hold up the receipt.
std::optional<QString> instalmentsRefusal(const ReceiptInProgress& r)
{
    using cashregister::Means;
    if (ticked(r, Means::Card) && r.VALOR_CARTAO_CREDITO > Money() && r.PARCELAS_CARTAO_CREDITO < 1)
        return QStringLiteral("Parcelas Cartão Crédito");
    if (ticked(r, Means::DebitCard) && r.VALOR_CARTAO_DEBITO > Money() && r.PARCELAS_CARTAO_DEBITO < 1)
        return QStringLiteral("Parcelas Cartão Débito");
    if (r.recurringBooked() && r.PARCELAS_RECORRENTE < 1)
        return QStringLiteral("Parcelas Cartão Recorrente");
    return std::nullopt;
}

ReceiptPosting::ReceiptPosting(ReceiptDesk& desk)
    : desk_(desk)
    , r_(desk.r)
{
    // These three are defaults that can be replaced by assignment. The two month hooks capture
    // this object, so a copy of it would still call into the original. CONFIRMA_RECEBE() passes
    // over a month hook that is empty.
    print = [](const printing::FeeReceipt& receipt) { return IMPRIME_RECIBO(receipt); };
    PAGAMENTOS_MENSALIDADE = [this](db::Posting& p, Money& feeLineValue) { return paidMonths(p, feeLineValue); };
    GRAVA_PAGAMENTOS_MENSALIDADE_DEPENDETES = [this](db::Posting& p) { return dependantMonths(p); };
}

// ---------------------------------------------------------------- the transaction

namespace {

// This workstation's receipt whose session was given up with its COMMIT on
// its way: its posting's key, which the connection looks up before it posts
// again, whatever window posts, and the member it was for.
struct NotKnownKept {
    qint64 key = 0;
    QString matricula;
};
// The value is static, so it outlives the ReceiptPosting whose try failed and is there for the
// next one in this process.
std::optional<NotKnownKept>& notKnownKept()
{
    static std::optional<NotKnownKept> receipt;
    return receipt;
}

} // namespace

// Makes one try at posting the receipt and returns its result with what the cashier is to be told.
// Each early return before the transaction leaves no receipt rows behind. The members set during
// an earlier try are cleared first, because the same object can post again.
db::Posted ReceiptPosting::post()
{
    LoginGlobals& g = globals();
    cashregister::dropCnpjUnlessPrinted(desk_.sacvar2().setting(QStringLiteral("IMP_CNPJ")));
    documentNumbers_ = {};
    // This is kept now because lock() sets TAG_TRANCAMENTO back to 0 before the receipt is
    // printed, and receiptDocument() still has to show the suspension.
    lockCharged_ = r_.TAG_TRANCAMENTO != 0;
    r_.LINHAS_DEPENDENTES.clear();
    refusedBefore_ = Check::None;
    gatewayRefused_ = contractWanted_ = false;
    toldAfterCommit_.clear();
    stop_.reset();
    const auto refused = [](const db::PostingEnd& end) { return db::Posted { end.result, { end } }; };
    keptEarlier_ = false;
    // Before anything reaches the payment service: a bill made now for a
    // receipt kept after all would be a second charge.
    if (const std::optional<db::PostingEnd> earlier = db::settleEarlierPosting(desk_.db()))
        return settledEarlier(*earlier);
    // The connection had no earlier posting left to settle, so a remembered receipt has nothing
    // more to tell.
    notKnownKept().reset();
    try {
        if (const std::optional<db::PostingEnd> refusal = dependantsRefused()) {
            refusedBefore_ = Check::Dependants;
            return refused(*refusal);
        }
        // Plan, fee, activities and agreement are read once here, ahead of the transaction. An
        // empty code is not looked up and leaves its value unset, which catalogueRefusal() then
        // judges together with the desk.
        plan_ = desk_.MPLANO_RECEBIMENTO.isEmpty() ? std::nullopt : findPlan(desk_.db(), desk_.MPLANO_RECEBIMENTO);
        fee_ = desk_.MMODALIDADE_RECEBIMENTO.isEmpty() ? std::nullopt : findFee(desk_.db(), desk_.MMODALIDADE_RECEBIMENTO);
        activitiesValue_ = desk_.feeSettings().dynamicFees ? desk_.CALCULA_ATIVIDADES() : Money();
        agreement_
            = desk_.PBOO_ALUNO_CONVENIO && desk_.member() ? agreementPercent(desk_.db(), desk_.member()->convenio) : std::nullopt;
    } catch (const db::DbError&) {
        // A database error while these are read ends the try as failed before the transaction
        // begins and before a bill is asked for.
        return refused({ db::PostingResult::Failed, false, true, MENSAGENS(65), QStringLiteral("Banco de Dados") });
    }
    if (const std::optional<QString> refusal = catalogueRefusal(desk_, plan_, fee_)) {
        refusedBefore_ = Check::PlanOrFee;
        return refused(db::notice(QStringLiteral("Dado INCORRETO !"), *refusal));
    }
    // A refused step must not leave the receipt half posted in memory: the
    // lock mark, the fee line and the number would change a second try.
    const ReceiptInProgress before = r_;
    const QString numberBefore = g.NUMERO_CUPOM_ATUAL;
    const auto restore = [&] {
        // What the service calls learnt of an unanswered bill outlives the try.
        const QString unanswered = r_.unansweredBill;
        const QByteArray unansweredRequest = r_.unansweredRequest;
        const QString bill = r_.ID_GALAX;
        const QByteArray request = r_.REQUISICAO_RECORRENTE;
        r_ = before;
        r_.unansweredBill = unanswered;
        r_.unansweredRequest = unansweredRequest;
        // A bill taken over from an unanswered try stays this receipt's.
        r_.ID_GALAX = bill;
        r_.REQUISICAO_RECORRENTE = request;
        g.NUMERO_CUPOM_ATUAL = numberBefore;
        contractWanted_ = false;
        toldAfterCommit_.clear();
    };
    // The payment service is dealt with before the transaction opens. When this step halts the
    // receipt, stop_ holds what the cashier is to hear; without it the result is a refusal with
    // nothing to tell.
    if (!billBeforePosting()) {
        restore();
        db::Posted halted { db::PostingResult::Refused };
        if (stop_)
            halted.told << *stop_;
        return halted;
    }
    const db::PostingEnd end = db::postUntold(desk_.db(), QStringLiteral("Caixa"), [this](db::Posting& p) {
        // Not kept after all: the bill goes, before the cashier hears why.
        if (billEntry_)
            p.onRollback([this](QString& text, QString& detail) { dropBill(text, detail); });
        // The rollback action above has to be registered before this call. Were it added
        // afterwards, a step refused in here would leave a bill standing for a receipt that was
        // never kept.
        if (!posting(p))
            return false;
        // A receipt that only moves a booking has no number, so there is none to name if it is
        // later found kept.
        if (number_ != 0)
            p.whenFoundKept(MENSAGENS(38), QStringLiteral("Recibo ") + cashregister::formatReceiptNumber(number_));
        // The bill is this receipt's in the same commit.
        if (billEntry_)
            p.step(QStringLiteral("GalaxPayDiario"), [&] { net::galaxpay::Journal(p.db()).attach({ *billEntry_ }, number_); });
        return true;
    });
    // The bill entry belongs to this try only. It is dropped whether or not the commit came
    // through, so that a later try does not attach it to another receipt.
    billEntry_.reset();
    db::Posted posted { end.result, { end } };
    if (end.result != db::PostingResult::Committed) {
        restore();
        // Told as not kept, it may be kept all the same: its key tells,
        // before this desk posts again.
        if (end.outcomeUnknown && end.key != 0)
            notKnownKept() = NotKnownKept { end.key, r_.MATRICULA_ATUAL };
        return posted;
    }
    // This is reached only after a commit, and what it adds follows the posting's own end in the
    // list of things told.
    afterRecurringBill(posted.told);
    return posted;
}

// Reports how the earlier posting ended instead of posting again. Both the key and the member must
// match before the receipt on the desk counts as the kept one: the posting just settled may have
// come from another window, and then this receipt is still to be posted.
db::Posted ReceiptPosting::settledEarlier(const db::PostingEnd& earlier)
{
    // The receipt on the desk is the one kept: the desk is cleared for the next member.
    keptEarlier_ = earlier.keptBefore && notKnownKept() && notKnownKept()->key == earlier.key
        && notKnownKept()->matricula == r_.MATRICULA_ATUAL;
    // The remembered receipt is dropped only after the comparison above has used it.
    if (earlier.keptBefore)
        notKnownKept().reset();
    return db::Posted { earlier.result, { earlier } };
}

// Does the work of the transaction; a false return from any step refuses the whole receipt. The
// number and the register come first because nearly every later row carries the number, the
// register's day or the stamp.
bool ReceiptPosting::posting(db::Posting& p)
{
    db::Connection& c = p.db();
    // A receipt that only moves a booking takes no number, and its rows name
    // none rather than the number of the last receipt. The register, the
    // number and the lists the items come from go in one exchange.
    number_ = 0;
    const bool numbered = !r_.VALOR_RECEBIDO.isZero();
    const ScratchList itemList(c, ScratchList::Kind::OtherItems), lockerList(c, ScratchList::Kind::Lockers);
    db::Query itemRows = itemList.rowsQuery(), lockerMonths = lockerList.rowsQuery();
    if (!cashregister::takeNumberAndRegister(p, reg_, numbered, { &itemRows, &lockerMonths }))
        return false;
    p.step(QStringLiteral("Banco de Dados"), [&] {
        // Both lists are read into memory once, and listRows() later works from these copies.
        items_ = itemList.readRows(itemRows);
        lockers_ = lockerList.readRows(lockerMonths);
    });
    // The day of the posting is the day the register was opened, not the clock's. A register still
    // open after midnight goes on posting to its opening day.
    today_ = reg_.dataAbertura;
    stamp_ = cashregister::stampFor(desk_.sacvar2().isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA")), r_.CODIGO_RECEPCIONISTA);
    // Without money received and without a booking to move, only the plan change, the discount and
    // the documents below are written.
    if (!r_.VALOR_RECEBIDO.isZero() || rescheduling(r_)) {
        if (numbered)
            number_ = globals().NUMERO_CUPOM_ATUAL.toInt();
        if (!CONFIRMA_RECEBE(p))
            return false;
        // With a printer type other than 0 the receipt is printed inside the transaction, so a
        // failed print refuses the posting. Type 0 is left to printAfterCommit(). The call stands
        // after CONFIRMA_RECEBE() because the document shows values filled in there.
        if (r_.VALOR_RECEBIDO > Money() && globals().CONTROLE_TIPO_IMPRESSORA != 0 && !p.printed(print(receiptDocument())))
            return false;
    }
    // The row names either the plan or the fee, never both, and changeMadeOn() finds it again by
    // member and day.
    if (change != PlanChange::None) {
        const bool plan = change == PlanChange::Plan;
        p.step(QStringLiteral("PlanoMensalidade"), [&] {
            db::insertRow(c, QStringLiteral("PLANOMENSALIDADE"),
                { { QStringLiteral("MATRICULA"), r_.MATRICULA_ATUAL }, { QStringLiteral("DATA"), today_ },
                    { plan ? QStringLiteral("PLANO") : QStringLiteral("MODALIDADE"),
                        plan ? desk_.MPLANO_RECEBIMENTO : desk_.MMODALIDADE_RECEBIMENTO } });
        });
    }
    // The member's discount is written only when it differs from MTESTA_DESCONTO_IDADE, which
    // saves two updates on receipts that leave it alone.
    if (r_.DESCONTO_CADASTRO_ALUNO != desk_.MTESTA_DESCONTO_IDADE)
        member(p, { { QStringLiteral("DESCONTO"), r_.DESCONTO_CADASTRO_ALUNO } });
    return documents(p);
}

// Writes the same values to AlunosAtivos and Alunos, so that the member's two rows do not drift
// apart.
void ReceiptPosting::member(db::Posting& p, const db::Values& values, const QString& activeGuard, const QString& allGuard)
{
    const QString where = QStringLiteral("MATRICULA = :MMATRICULA");
    const db::Params key { { QStringLiteral(":MMATRICULA"), r_.MATRICULA_ATUAL } };
    // The member's active row must be there; not every member has his row of all members.
    p.update(activeGuard, QStringLiteral("AlunosAtivos"), values, where, key, true);
    p.update(allGuard, QStringLiteral("Alunos"), values, where, key, false);
}

// Puts the columns common to the item tables in front of the table's own. The two lists are simply
// joined, so a caller must not name one of the common columns again.
db::Values ReceiptPosting::item(const db::Values& own) const
{
    const LoginGlobals& g = globals();
    return db::Values { { QStringLiteral("MATRICULA"), r_.MATRICULA_ATUAL },
        { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QStringLiteral("USUARIO"), stamp_.usuario },
        { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
        { QStringLiteral("RECEPCIONISTA"), stamp_.recepcionista } }
    + own;
}

void ReceiptPosting::ledger(db::Posting& p, const QString& operacao, const Money& value)
{
    cashregister::ledger(p, today_, stamp_.operador, operacao, value, QString(), r_.MATRICULA_ATUAL);
}

// Works out a commission from the percentage stored under the given setting. The item tables name
// their commission column like the setting, which is why evaluationRows() can use one string for
// both.
Money ReceiptPosting::commission(const Money& value, const char* setting) const
{
    return Comissao(desk_.feeSettings(), value, desk_.sacvar2().setting(QString::fromLatin1(setting)).number());
}

// Writes everything the money on the receipt stands for. The order counts: the months come before
// the lock, whose end is read from the paid months, and the kind of receipt is settled before the
// payment forms that carry it.
bool ReceiptPosting::CONFIRMA_RECEBE(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    r.VALOR_MENSALIDADE_PLANO = Money();
    if (!r.VALOR_MENSALIDADE.isZero() || !r.VALOR_PLANO.isZero()) {
        // A fee above zero takes precedence over a plan, and only the one chosen becomes the line.
        // With dependants included the ledger gets a single sum: a fee of 100.00 and 60.00 for
        // dependants are entered as 160.00.
        const bool fee = r.VALOR_MENSALIDADE > Money();
        const Money line = fee ? r.VALOR_MENSALIDADE : r.VALOR_PLANO;
        if (r.INCLUI_DEPENDENTES)
            ledger(p, fee ? QStringLiteral("MENSALIDADE + DEPENDENTE") : QStringLiteral("PLANO + DEPENDENTE"),
                line + r.TOTAL_DEPENDENTES);
        else
            ledger(p,
                !fee                         ? QStringLiteral("PLANO")
                    : r.TAG_TRANCAMENTO != 0 ? QStringLiteral("TRANCAMENTO")
                                             : QStringLiteral("MENSALIDADE"),
                line);
        // This starts as the holder's own line and is passed by reference to the hook for the paid
        // months, which may change it. receiptDocument() prints what is left in it.
        r.VALOR_MENSALIDADE_PLANO = line;
        if (PAGAMENTOS_MENSALIDADE && !PAGAMENTOS_MENSALIDADE(p, r.VALOR_MENSALIDADE_PLANO))
            return false;
        if (r.INCLUI_DEPENDENTES && GRAVA_PAGAMENTOS_MENSALIDADE_DEPENDETES && !GRAVA_PAGAMENTOS_MENSALIDADE_DEPENDETES(p))
            return false;
        if (desk_.sacvar2().isOn(QStringLiteral("ZERA_REPASSE"))) {
            bool repasse = false;
            p.step(QStringLiteral("Alunos Ativos"), [&] {
                repasse = !p.db()
                               .scalar(QStringLiteral("SELECT REPASSE FROM AlunosAtivos WHERE MATRICULA = :M"),
                                   { { QStringLiteral(":M"), r.MATRICULA_ATUAL } })
                               .isNull();
            });
            // The member is updated only when REPASSE holds a value, so one that is already NULL
            // costs no write.
            if (repasse)
                member(p, { { QStringLiteral("REPASSE"), QVariant() } });
        }
    }
    // TIPO_PAGAMENTO() copies this word onto the payment form rows, so it has to be set before
    // that call.
    r.OPERACAO_RECEBIMENTO = receiptOperation(r);

    Money card, recurring;
    if (r.VALOR_TOTAL_RECEBER > Money()) {
        // Cash, cheque and pending amounts are saved across the call and put back, because the
        // debt below and register_() read them from the receipt. The card sums travel as arguments
        // instead and stay zero when there is nothing to receive.
        const Money cash = r.VALOR_DINHEIRO, cheque = r.VALOR_CHEQUE, pending = r.VALOR_PENDENCIA;
        card = r.VALOR_CARTAO_CREDITO + r.VALOR_CARTAO_DEBITO;
        recurring = r.VALOR_RECORRENTE;
        if (!TIPO_PAGAMENTO(p, 0))
            return false;
        r.VALOR_DINHEIRO = cash;
        r.VALOR_CHEQUE = cheque;
        r.VALOR_PENDENCIA = pending;
    }

    if (!r.VALOR_MATRICULA.isZero()) {
        p.insert(QStringLiteral("Matricula"),
            item({ { QStringLiteral("DATA_PAGTO"), today_ }, { QStringLiteral("VALOR_MATRICULA"), r.VALOR_MATRICULA.toVariant() },
                { QStringLiteral("DESCONTO"), r.DESCONTO_MATRICULA.toDouble() }, { QStringLiteral("NumeroSequencial"), number_ },
                { QStringLiteral("COMISSAO_MATRICULA"), commission(r.VALOR_MATRICULA, "COMISSAO_MATRICULA").toVariant() } }));
        ledger(p, QStringLiteral("MATRICULA"), r.VALOR_MATRICULA);
    }
    evaluationRows(p);
    bookings(p);
    lock(p);
    listRows(p);
    if (r.VALOR_PENDENCIA > Money()) {
        const db::Params params { { QStringLiteral(":M"), r.MATRICULA_ATUAL }, { QStringLiteral(":D"), today_ },
            { QStringLiteral(":V"), r.VALOR_PENDENCIA.toVariant() } };
        // The first debt dates it; a later one adds to it and keeps that date.
        const QString sql
            = QStringLiteral("UPDATE %1 SET DATA_PENDENCIA = CASE WHEN COALESCE(PENDENCIA, 0) = 0 THEN :D "
                             "ELSE DATA_PENDENCIA END, PENDENCIA = COALESCE(PENDENCIA, 0) + :V WHERE MATRICULA = :M");
        // A member without debt who leaves 50.00 open gets today's date on it; another 20.00 later
        // makes 70.00 under that first date. An update that finds no row in AlunosAtivos throws
        // and fails the step, while a missing row in Alunos is accepted.
        p.step(QStringLiteral("Alunos Ativos"), [&] {
            if (p.db().exec(sql.arg(QStringLiteral("AlunosAtivos")), params) == 0)
                throw db::DbError(QStringLiteral("AlunosAtivos: membro não encontrado"));
        });
        p.step(QStringLiteral("Alunos"), [&] { p.db().exec(sql.arg(QStringLiteral("Alunos")), params); });
        p.insert(QStringLiteral("Pendencia"),
            item({ { QStringLiteral("DATA"), today_ }, { QStringLiteral("VALOR"), r.VALOR_PENDENCIA.toVariant() },
                { QStringLiteral("NumeroSequencial"), number_ }, { QStringLiteral("DESCRICAO"), r.DESCRICAO_PENDENCIA } }));
    }
    register_(p, card, recurring);
    return true;
}

// Writes the paid evaluations, the dates kept on the member and their ledger lines. The medical
// and the two functional kinds run through one table of names, and the nutritional one follows
// separately.
void ReceiptPosting::evaluationRows(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    const bool integrated = !desk_.sacvar().setting(QStringLiteral("INTEGRACAO_AVALIACAO")).isNao();
    // The last field says whether the member's date is written here. For the two functional kinds
    // that happens only when INTEGRACAO_AVALIACAO is set to no. Both write to DATA_FUNCIONAL, and
    // the re-evaluation comes later in the list, so its date stands when a receipt has both.
    const struct {
        int item;
        const char *table, *guard, *dateColumn, *valueColumn, *commission, *ledger, *memberColumn, *memberGuard;
        bool written;
    } kinds[] = {
        { ItemMedica, "Medica", "Medica", "DATA_MEDICA", "VALOR_MEDICA", "COMISSAO_MEDICA", "AVALIACAO MEDICA", "DATA_MEDICA",
            "Alunos Ativos", true },
        { ItemFuncional, "Funcional", "Funcional", "DATA_FUNCIONAL", "VALOR_FUNCIONAL", "COMISSAO_FUNCIONAL",
            "AVALIACAO FUNCIONAL", "DATA_FUNCIONAL", "Alunos", !integrated },
        { ItemReavaliacao, "ReavaliacaoFuncional", "ReAvaliacaoFuncional", "DATA_REAVALIACAO", "VALOR_REAVALIACAO",
            "COMISSAO_REAVALIACAO", "REAVALIACAO FUNCIONAL", "DATA_FUNCIONAL", "Alunos Ativos", !integrated },
    };
    for (const auto& k : kinds) {
        const EvaluationState e = r.evaluation(k.item);
        // An evaluation with a date but no value still passes this test. It updates the member's
        // date, yet gets no row of its own and no ledger line.
        if (e.value.isZero() && e.data.isEmpty())
            continue;
        if (!e.value.isZero())
            p.insert(QString::fromLatin1(k.table),
                item({ { QStringLiteral("DATA_PAGTO"), today_ }, { QStringLiteral("HORA"), Clock::now() },
                    { QString::fromLatin1(k.dateColumn), dateOrNull(e.data) },
                    { QString::fromLatin1(k.valueColumn), e.value.toVariant() },
                    { QStringLiteral("DESCONTO"), e.discount.toDouble() }, { QStringLiteral("OBS"), e.obs },
                    { QStringLiteral("FUNCIONARIO"), e.avaliador }, { QStringLiteral("NumeroSequencial"), number_ },
                    { QString::fromLatin1(k.commission), commission(e.value, k.commission).toVariant() } }));
        if (k.written)
            member(p, { { QString::fromLatin1(k.memberColumn), dateOrNull(e.data) } }, QString::fromLatin1(k.memberGuard));
        if (!e.value.isZero())
            ledger(p, QString::fromLatin1(k.ledger), e.value);
    }
    if (desk_.sacvar().isOn(QStringLiteral("VINCULAMATRICULA")))
        member(p, { { QStringLiteral("PAGMATRICULA"), false } });
    // Unlike the kinds above, this row has no time, remark or evaluator, and the member's date is
    // written only when there is a value.
    if (!r.VALOR_NUTRICIONISTA.isZero()) {
        p.insert(QStringLiteral("Nutricionista"),
            item({ { QStringLiteral("DATA_PAGTO"), today_ },
                { QStringLiteral("VALOR_NUTRICIONISTA"), r.VALOR_NUTRICIONISTA.toVariant() },
                { QStringLiteral("DESCONTO"), r.DESCONTO_NUTRICIONISTA.toDouble() },
                { QStringLiteral("DATA_NUTRI"), dateOrNull(r.DATA_AVALIACAO_NUTRICIONISTA) },
                { QStringLiteral("NumeroSequencial"), number_ },
                { QStringLiteral("COMISSAO_NUTRICIONAL"),
                    commission(r.VALOR_NUTRICIONISTA, "COMISSAO_NUTRICIONAL").toVariant() } }));
        member(p, { { QStringLiteral("DATA_NUTRI"), dateOrNull(r.DATA_AVALIACAO_NUTRICIONISTA) } }, QStringLiteral("Alunos"));
        ledger(p, QStringLiteral("AVALIACAO NUTRICIONAL"), r.VALOR_NUTRICIONISTA);
    }
}

// Moves or creates the bookings in the evaluators' agenda. A move is a delete followed by an
// insert in the same step, so the old and the new booking stand or fall together.
void ReceiptPosting::bookings(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    // The functional evaluation and the re-evaluation share one kind of booking. When both are
    // confirmed, the functional item supplies its date, time and evaluator.
    const bool functionalItem = r.TAG_FUNCIONAL == confirmedTag(ItemFuncional);
    const struct {
        EvaluationKind kind;
        const QString& flag;
        const QString& member;
        const QDate& day;
        bool confirmed;
        int item;
    } kinds[] = {
        { EvaluationKind::Nutricional, r.AGENDA_NUTRICIONISTA, r.MATRICULA_AGENDADO_NUTRICIONISTA, r.DATA_AGENDADO_NUTRICIONISTA,
            r.TAG_NUTRICIONISTA == confirmedTag(ItemNutricionista), ItemNutricionista },
        { EvaluationKind::Medica, r.AGENDA_MEDICA, r.MATRICULA_AGENDADO_MEDICA, r.DATA_AGENDADO_MEDICA,
            r.TAG_MEDICA == confirmedTag(ItemMedica), ItemMedica },
        { EvaluationKind::Funcional, r.AGENDA_FUNCIONAL, r.MATRICULA_AGENDADO_FUNCIONAL, r.DATA_AGENDADO_FUNCIONAL,
            functionalItem || r.TAG_REAVALIACAO == confirmedTag(ItemReavaliacao),
            functionalItem ? ItemFuncional : ItemReavaliacao },
    };
    for (const auto& k : kinds) {
        // A kind takes part only when its flag holds that kind's own name; any other text, an
        // empty one included, passes it over.
        if (k.flag != kindName(k.kind))
            continue;
        const QString table = bookingTable(k.kind);
        p.step(table, [&] {
            db::Connection& c = p.db();
            Money oldValue;
            int oldNumber = 0;
            if (!k.member.isEmpty()) {
                // The booking moved keeps what was paid for it and under which receipt.
                db::Query q(c,
                    QStringLiteral(
                        "SELECT ID, VALOR, NumeroSequencial FROM %1 WHERE MATRICULA = :M AND DATA >= :D0 AND DATA < :D1 "
                        "ORDER BY ID")
                        .arg(table));
                q.bind(QStringLiteral(":M"), k.member);
                q.bind(QStringLiteral(":D0"), k.day);
                q.bind(QStringLiteral(":D1"), k.day.addDays(1));
                // The rows are ordered by ID, so when a member has several bookings on that day
                // only the one with the lowest ID is moved. The others stay.
                if (q.first()) {
                    oldValue = q.money(QStringLiteral("VALOR"));
                    oldNumber = q.integer(QStringLiteral("NumeroSequencial"));
                    const QVariant id = q.value(QStringLiteral("ID"));
                    c.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table), { { QStringLiteral(":ID"), id } });
                }
            }
            // This return leaves the step's lambda only, and the loop goes on with the next kind.
            if (!k.confirmed)
                return;
            EvaluationState e = r.evaluation(k.item);
            // A booking paid with 80.00 under receipt 1234 and now moved keeps both values, so it
            // can still be traced to the receipt that paid for it. Without an old value or number
            // the item's own value and this receipt's number are used.
            db::insertRow(c, table,
                { { QStringLiteral("MATRICULA"), r.MATRICULA_ATUAL }, { QStringLiteral("DATA"), dateOrNull(e.data) },
                    { QStringLiteral("HORA"), e.hora }, { QStringLiteral("AVALIADOR"), e.avaliador },
                    { QStringLiteral("OPERADOR"), globals().OPERADOR_ATUAL.str() }, { QStringLiteral("USUARIO"), stamp_.usuario },
                    { QStringLiteral("VALOR"), (oldValue.isZero() ? e.value : oldValue).toVariant() },
                    { QStringLiteral("RECEPCIONISTA"), stamp_.recepcionista },
                    { QStringLiteral("NumeroSequencial"), oldNumber != 0 ? oldNumber : number_ } });
        });
    }
}

// Records the lock three times: as a paid item, in the lock history and on the member, with the
// same start, end and number of days in the last two.
void ReceiptPosting::lock(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    // A lock whose fee or plan was taken off the receipt again locks nothing.
    const Money fee = r.VALOR_MENSALIDADE + r.VALOR_PLANO;
    if (r.TAG_TRANCAMENTO != 1 || fee <= Money())
        return;
    r.TAG_TRANCAMENTO = 0;
    p.insert(QStringLiteral("Trancamento"),
        item({ { QStringLiteral("NumeroSequencial"), number_ }, { QStringLiteral("DATA_PAGTO"), today_ },
            { QStringLiteral("VALOR_TRANCAMENTO"), fee.toVariant() } }));
    const int dueDay = desk_.member() ? desk_.member()->diaVencimento : 0;
    // The end is read inside this transaction, so months paid earlier in the same receipt already
    // count. With today 10/03, March as the last paid month and due day 15, the end is 15/04 and
    // the lock lasts 36 days. Without a member the due day is 0, which gives no days at all.
    const QDate end = lockEnd(p.db(), r.MATRICULA_ATUAL, dueDay, today_);
    const int days = int(today_.daysTo(end));
    members::SuspensionEdit s;
    s.start = today_;
    s.PRAZO = end;
    s.DIAS_CREDITO = days;
    members::HistoricoTrancamento(p, { { QStringLiteral("MATRICULA"), r.MATRICULA_ATUAL } }, s, today_, r.CODIGO_RECEPCIONISTA);
    member(p,
        { { QStringLiteral("DATA_TRANCAMENTO"), today_ }, { QStringLiteral("PRAZO_TRANCAMENTO"), end },
            { QStringLiteral("DIAS_TRANCAMENTO"), double(days) } });
}

// Turns the marked rows of the two scratch lists into item rows and ledger lines, gathers them in
// memory and writes them table by table at the end. Rows not marked are left out of all three
// tables.
void ReceiptPosting::listRows(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    const QList<ScratchRow>& items = items_;
    const QList<ScratchRow>& lockers = lockers_;
    const Money itemsCommission = commission(r.TOTAL_OUTROS, "COMISSAO_OUTROS_RECEB");
    // The printed lines are kept in a member that outlives the try, so without this a second try
    // would print them twice.
    otherLines_.clear();
    // Each table's rows written together: one exchange a table on a server across a network.
    QList<db::Values> others, lockerRows, ledgerRows;
    const auto ledgerLine = [&](const QString& operacao, const Money& value) {
        ledgerRows << cashregister::ledgerRow(today_, stamp_.operador, operacao, value, QString(), r_.MATRICULA_ATUAL);
    };
    for (const ScratchRow& row : items) {
        if (!row.marked())
            continue;
        otherLines_ << otherItemLine(row.descricao, row.valor, row.valorDesconto, row.valorPago);
        // An item spread over months gets one row a month, each with an equal share rounded to
        // four decimals and due a month after the one before. An item of 90.00 over 3 months makes
        // rows of 30.00 due today, in one month and in two.
        for (int i = 1; i <= row.parcMeses; ++i) {
            const auto share = [&](const Money& m) { return m.dividedBy(row.parcMeses, 4, Rounding::HalfEven).toVariant(); };
            others << item({ { QStringLiteral("DATA"), today_ }, { QStringLiteral("OUTRO"), row.codigo },
                { QStringLiteral("VALOR"), share(row.valor) }, { QStringLiteral("DESCONTO"), share(row.valorDesconto) },
                { QStringLiteral("VALOR_PAGO"), share(row.valorPago) }, { QStringLiteral("NumeroSequencial"), number_ },
                { QStringLiteral("DESCRICAO"), row.descricao },
                { QStringLiteral("COMISSAO_OUTROS_RECEB"), itemsCommission.toVariant() },
                { QStringLiteral("DataVencimento"), today_.addMonths(i - 1) } });
        }
        // The ledger takes the amount paid as one line, however many months the item was spread
        // over.
        ledgerLine(row.descricao, row.valorPago);
    }
    const Money lockersCommission = commission(r.TOTAL_ARMARIO, "COMISSAO_ARMARIO");
    // The locker comes from the member's record, so all month rows of this receipt name the same
    // one. Without a member it stays empty.
    const QString locker = desk_.member() ? desk_.member()->armario : QString();
    for (const ScratchRow& row : lockers) {
        if (!row.marked())
            continue;
        lockerRows << item(
            { { QStringLiteral("ARMARIO"), locker }, { QStringLiteral("MES"), row.mes }, { QStringLiteral("ANO"), row.ano },
                { QStringLiteral("VALOR"), row.valor.toVariant() }, { QStringLiteral("DESCONTO"), row.valorDesconto.toVariant() },
                { QStringLiteral("ACRESCIMO"), row.valorAcrescimo.toVariant() },
                { QStringLiteral("VALOR_PAGO"), row.valorPago.toVariant() }, { QStringLiteral("DATA"), today_ },
                { QStringLiteral("NUMEROSEQUENCIAL"), number_ },
                { QStringLiteral("COMISSAO_ARMARIO"), lockersCommission.toVariant() } });
        ledgerLine(QStringLiteral("ARMARIO - %1/%2").arg(row.mes, row.ano), row.valorPago);
    }
    p.insertAll(QStringLiteral("OutrosReceb"), others);
    p.insertAll(QStringLiteral("RecebArmario"), lockerRows);
    p.insertAll(QStringLiteral("LancamentoDiario"), ledgerRows);
}

// Hands the receipt's sums to the register row read at the start of the transaction. The trailing
// underscore has to stay, as the bare word is reserved in C++. Card is credit and debit together,
// while recurring is counted apart.
void ReceiptPosting::register_(db::Posting& p, const Money& card, const Money& recurring)
{
    const ReceiptInProgress& r = r_;
    // The means of payment are counted for the operator's closing as well.
    cashregister::RegisterMove move;
    move.totals = { { QStringLiteral("MATRICULA"), r.VALOR_MATRICULA }, { QStringLiteral("MEDICA"), r.VALOR_MEDICA },
        { QStringLiteral("REAVALIACAOFUNCIONAL"), r.VALOR_REAVALIACAO }, { QStringLiteral("FUNCIONAL"), r.VALOR_FUNCIONAL },
        { QStringLiteral("NUTRICIONISTA"), r.VALOR_NUTRICIONISTA }, { QStringLiteral("MENSAL"), r.VALOR_MENSALIDADE },
        { QStringLiteral("PLANO"), r.VALOR_PLANO }, { QStringLiteral("OUTROS"), r.TOTAL_OUTROS },
        { QStringLiteral("ARMARIO"), r.TOTAL_ARMARIO } };
    move.cash = r.VALOR_DINHEIRO;
    move.cheque = r.VALOR_CHEQUE;
    move.card = card;
    move.recurring = recurring;
    move.pending = r.VALOR_PENDENCIA;
    cashregister::moveRegister(p, reg_, move);
}

// ---------------------------------------------------------------- payment forms and day totals

bool ReceiptPosting::TIPO_PAGAMENTO(db::Posting& p, int payer)
{
    using cashregister::Means;
    ReceiptInProgress& r = r_;
    const QString operacao = r.OPERACAO_RECEBIMENTO;
    // Builds a payment form row for the means that are not cards. One due date fills both
    // DATA_VENCIMENTO and DATA_TROCA.
    const auto row = [&](const char* kind, const Money& value, const QDate& due, const Money& rps, const QVariant& rpsDate) {
        db::Values v = cashregister::paymentFormRow(today_, stamp_, kind, operacao, value);
        v << Column { QStringLiteral("MATRICULA"), r.MATRICULA_ATUAL } << Column { QStringLiteral("DATA_VENCIMENTO"), due }
          << Column { QStringLiteral("DATA_TROCA"), due } << Column { QStringLiteral("VALOR_RPS"), rps.toVariant() }
          << Column { QStringLiteral("DATA_RPS"), rpsDate };
        return v;
    };
    const auto daily = [&](const char* kind, const Money& value) {
        cashregister::dailyReceipt(p, today_, stamp_, kind, value, r.MATRICULA_ATUAL);
    };
    // Writes a means that takes a single row dated today. Passing no daily kind writes the payment
    // form but leaves the day's totals alone.
    const auto simple = [&](const char* kind, const Money& value, const char* dailyKind) {
        p.insert(QStringLiteral("Formarecebe"), row(kind, value, today_, value, today_));
        if (dailyKind)
            daily(dailyKind, value);
    };
    // Unless RECEBIMENTO_DINHEIRO is set to no, the method ends here with one cash row of
    // VALOR_DINHEIRO, and the ticks for the other means are not looked at.
    if (!desk_.sacvar().setting(QStringLiteral("RECEBIMENTO_DINHEIRO")).isNao()) {
        simple("D", r.VALOR_DINHEIRO, "DINHEIRO");
        return true;
    }
    if (ticked(r, Means::Pending) && r.VALOR_PENDENCIA > Money())
        simple("P", r.VALOR_PENDENCIA, "PENDENCIA");
    if (ticked(r, Means::Cheque) && r.VALOR_CHEQUE > Money()) {
        // The cheques of one receipt one second apart, so each row is told apart.
        int written = 0;
        // Cheques are counted by the same test that the writing loop uses, so the time is chosen
        // for exactly as many rows as will be written. The second bound keeps a quantity larger
        // than the list from reading past its end.
        for (int i = 0; i < r.QUANTIDADE_CHEQUES && i < int(r.CHEQUES.size()); ++i)
            written += r.CHEQUES[i].value > Money() ? 1 : 0;
        const QDateTime now = Clock::now();
        r.HORA_CHEQUE = QDateTime(now.date(), secondsApartFrom(now.time(), written));
        for (int i = 0; i < r.QUANTIDADE_CHEQUES && i < int(r.CHEQUES.size()); ++i) {
            const Cheque& ch = r.CHEQUES[i];
            if (ch.value <= Money())
                continue;
            // The second is added before the row is written and only for a cheque that has a
            // value. Starting from 10:00:00, two cheques carry 10:00:01 and 10:00:02.
            r.HORA_CHEQUE = r.HORA_CHEQUE.addSecs(1);
            db::Values v = row("C", ch.value, ch.dueDate, ch.value, ch.dueDate);
            v << Column { QStringLiteral("BANCO"), ch.bank } << Column { QStringLiteral("AGENCIA"), ch.agency }
              << Column { QStringLiteral("NCHEQUE"), ch.number };
            // The common row can already hold an HORA, and an insert may not name a column twice.
            // The old one is therefore taken out before the cheque's own time is added.
            v.removeIf([](const Column& c) { return c.first == QLatin1String("HORA"); });
            v << Column { QStringLiteral("HORA"), r.HORA_CHEQUE.time().toString(QStringLiteral("hh:mm:ss")) };
            p.insert(QStringLiteral("Formarecebe"), v);
        }
        daily("CHEQUE", r.VALOR_CHEQUE);
    }
    const bool debitPaid = ticked(r, Means::DebitCard) && r.VALOR_CARTAO_DEBITO > Money();
    // This one flag serves all cards on the receipt: with a paid debit card, or with cash or
    // cheque ticked, credit and recurring rows take their due date as DATA_RPS. It is worked out
    // before the first card is written so that the calls agree.
    const bool rpsOnDue = debitPaid || ticked(r, Means::Cash) || ticked(r, Means::Cheque);
    if (debitPaid)
        cardRows(p, "CARTAO D", r.VALOR_CARTAO_DEBITO, r.PARCELAS_CARTAO_DEBITO, r.CODIGO_CARTAO_DEBITO, r.debitCardNumber, false,
            rpsOnDue, true);
    if (ticked(r, Means::Card) && r.VALOR_CARTAO_CREDITO > Money())
        cardRows(p, "CARTAO C", r.VALOR_CARTAO_CREDITO, r.PARCELAS_CARTAO_CREDITO, r.CODIGO_CARTAO_CREDITO, r.creditCardNumber,
            false, rpsOnDue, false);
    if (r.recurringBooked())
        cardRows(p, "CARTAO R", r.VALOR_RECORRENTE, r.PARCELAS_RECORRENTE, r.CODIGO_CARTAO_RECORRENTE, r.NUMERO_CARTAO_RECORRENTE,
            true, rpsOnDue, false);
    if (ticked(r, Means::Cash) && r.VALOR_DINHEIRO > Money()) {
        // When dependants are included and this payer's own share is zero, the cash row is still
        // written but no cash goes into the day's totals from here. The bounds are tested first,
        // so a payer without an entry counts as one who pays.
        const bool payerPaysNothing
            = r.INCLUI_DEPENDENTES && payer >= 0 && payer < r.VALOR_PAGANTE.size() && r.VALOR_PAGANTE[payer].isZero();
        simple("D", r.VALOR_DINHEIRO, payerPaysNothing ? nullptr : "DINHEIRO");
    }
    return true;
}

// Writes one Formarecebe row for each instalment of a card and then a single daily entry for the
// whole amount. Only recurring rows carry the bill, the charge's number and its capture date.
void ReceiptPosting::cardRows(db::Posting& p, const char* daily, const Money& total, int instalments, const QString& code,
    const QString& number, bool recurring, bool rpsOnDue, bool debit)
{
    ReceiptInProgress& r = r_;
    std::optional<cashregister::CardOperator> op;
    p.step(QStringLiteral("Formarecebe"), [&] { op = cashregister::cardOperator(p.db(), code); });
    // If no operator is found for the code, the term is 0 days and the rows carry a fee rate of 0.
    const int term = op ? op->diasPrazo : 0;
    QList<cashregister::CardInstalment> schedule
        = cashregister::cardSchedule(total, instalments, op, today_, cashregister::CardNetRounding::UnitThenCent);
    const QDate firstCharge = QDate::fromString(r.VENCIMENTO_CARTAO_RECORRENTE, QStringLiteral("dd/MM/yyyy"));
    for (int k = 1; k <= schedule.size(); ++k) {
        cashregister::CardInstalment& i = schedule[k - 1];
        // A recurring charge falls monthly on the first charge's day, or the
        // month's last day when it is shorter.
        const QDate charge = firstCharge.addMonths(k - 1);
        // Each charge is counted from the first one and not from the one before. A first charge on
        // 31/01/2025 is thus followed by 28/02 and then by 31/03. The operator's term is added to
        // the charge day, and the due date is the working day nextWorkingDay() gives for it.
        if (recurring)
            i.due = cashregister::nextWorkingDay(charge.addDays(term));
        // The first case that fits decides. Debit takes today, or NULL without a card code; credit
        // without a code takes NULL as well. Otherwise the date is the due date when the flag is
        // set, today for the first instalment, and for later ones the due date less the term: due
        // on 10/06 with a term of 30 days gives 11/05.
        const QVariant rps = debit           ? (code.isEmpty() ? QVariant() : QVariant(today_))
            : (!recurring && code.isEmpty()) ? QVariant()
            : rpsOnDue                       ? QVariant(i.due)
            : k == 1                         ? QVariant(today_)
                                             : QVariant(i.due.addDays(-term));
        // The row's own value is the net amount, while VALOR_RPS and VALOR_CARTAO hold the gross.
        // The card number goes through maskCardNumber() here, so the row receives the masked form.
        const auto rowValues = [&] {
            db::Values v = cashregister::paymentFormRow(today_, stamp_, "A", r.OPERACAO_RECEBIMENTO, i.net);
            v << Column { QStringLiteral("MATRICULA"), r.MATRICULA_ATUAL } << Column { QStringLiteral("DATA_VENCIMENTO"), i.due }
              << Column { QStringLiteral("DATA_TROCA"), i.due } << Column { QStringLiteral("VALOR_RPS"), i.gross.toVariant() }
              << Column { QStringLiteral("VALOR_CARTAO"), i.gross.toVariant() } << Column { QStringLiteral("DATA_RPS"), rps }
              << Column { QStringLiteral("NCHEQUE"), maskCardNumber(number) }
              << Column { QStringLiteral("TAXA_ADM"), op ? QVariant(op->taxaAdm) : QVariant(0.0) };
            if (!code.isEmpty())
                v << Column { QStringLiteral("CARTAO"), code };
            if (!recurring) {
                v << Column { QStringLiteral("BaixaCartao"), true };
                return v;
            }
            // A recurring row starts with BaixaCartao true only for the type "Venda", or when its
            // first charge falls today. Total_Parc holds the number of instalments when a plan is
            // charged, and otherwise 1.
            const bool sale = r.TIPO_COBRANCA_RECORRENTE == QLatin1String("Venda");
            v << Column { QStringLiteral("BaixaCartao"), sale || (k == 1 && charge == today_) }
              << Column { QStringLiteral("IdGalax"), r.ID_GALAX } << Column { QStringLiteral("NumParcelasGalax"), k }
              << Column { QStringLiteral("DataCapturaGalax"), charge }
              << Column { QStringLiteral("TransacaoGalax"), r.TIPO_PARCELAMENTO_RECORRENTE }
              << Column { QStringLiteral("Total_Parc"), r.VALOR_PLANO > Money() ? r.PARCELAS_RECORRENTE : 1 };
            return v;
        };
        if (!recurring) {
            p.insert(QStringLiteral("Formarecebe"), rowValues());
            continue;
        }
        // The row and what the service's answer said of its charge, together.
        net::galaxpay::insertCardRow(p, rowValues(), net::galaxpay::recordOf(billRead_, r.ID_GALAX, k));
    }
    // The day's total takes the amount the member handed over, not the sum of the net instalments.
    cashregister::dailyReceipt(p, today_, stamp_, daily, total, r.MATRICULA_ATUAL);
}

// ---------------------------------------------------------------- printing

printing::FeeReceipt ReceiptPosting::receiptDocument() const
{
    // The document is filled purely from what the posting left in memory, so it has to be built
    // after CONFIRMA_RECEBE(). A desk without a member leaves the name and the due day empty.
    const LoginGlobals& g = globals();
    const ReceiptInProgress& r = r_;
    printing::FeeReceipt d;
    d.head() = cashregister::loginVoucherHead(receptionistLine());
    d.title = r.TITULO_RECIBO.isEmpty() ? QStringLiteral("RECIBO") : r.TITULO_RECIBO;
    d.memberNumber = r.MATRICULA_ATUAL;
    d.memberName = desk_.member() ? RETIRA_ACENTOS(desk_.member()->nome) : QString();
    d.referenceMonth = r.MES_ANO_PAGO;
    d.dueDay = desk_.member() ? QString::number(desk_.member()->diaVencimento) : QString();
    d.months = r.MESES_MARCADOS;
    d.enrolment = r.VALOR_MATRICULA;
    d.enrolmentDiscount = r.DESCONTO_MATRICULA;
    d.medical = { r.VALOR_MEDICA, r.DESCONTO_MEDICA, evaluatorOf(r.AVALIADOR_MEDICA), r.OBS_MEDICA, evaluationLine(ItemMedica) };
    d.functional = { r.VALOR_FUNCIONAL, r.DESCONTO_FUNCIONAL, evaluatorOf(r.AVALIADOR_FUNCIONAL), r.OBS_FUNCIONAL,
        evaluationLine(ItemFuncional) };
    d.reevaluation = { r.VALOR_REAVALIACAO, r.DESCONTO_REAVALIACAO, evaluatorOf(r.AVALIADOR_REAVALIACAO), r.OBS_REAVALIACAO,
        evaluationLine(ItemReavaliacao) };
    d.nutritional = { r.VALOR_NUTRICIONISTA, r.DESCONTO_NUTRICIONISTA, evaluatorOf(r.AVALIADOR_NUTRICIONISTA),
        r.OBS_NUTRICIONISTA, evaluationLine(ItemNutricionista) };
    d.monthlyFee = r.VALOR_MENSALIDADE;
    d.plan = r.VALOR_PLANO;
    d.locker = r.TOTAL_ARMARIO;
    d.suspension = lockCharged_;
    // The holder's own line: the posting adds the dependants' months or plans
    // to the fee or plan total, and the receipt shows them apart.
    const Money feeLine = r.VALOR_MENSALIDADE_PLANO;
    d.monthsOrPlanTotal = feeLine;
    d.monthlyUnitPrice = desk_.GCurValorMensalidade;
    d.registrationDiscount = r.VALOR_DESCONTO_ALUNO;
    // The tax lines are filled only when ISS is on and its rate is above zero. The last argument
    // of DESCONTO_ISS() selects the result: 1 for the tax, 2 for the total received. Both are
    // worked out on the holder's own line, without the dependants.
    if (desk_.sacvar().isOn(QStringLiteral("ISS")) && desk_.sacvar().setting(QStringLiteral("VALOR_ISS")).number() > 0) {
        d.issRate = desk_.sacvar().setting(QStringLiteral("VALOR_ISS")).number();
        d.issAmount = DESCONTO_ISS(desk_.feeSettings(), feeLine, 1);
        d.totalReceived = DESCONTO_ISS(desk_.feeSettings(), feeLine, 2);
    }
    d.planLine = RETIRA_ACENTOS(r.DESCRICAO_PLANO_MENSALIDADE);
    d.planUnitPrice = plan_ ? plan_->valor : Money();
    if (desk_.sacvar().isOn(QStringLiteral("IMPRIMEMENSAGEM")) && desk_.member())
        d.observation = desk_.member()->mensagem;
    d.dependantsTotal = r.TOTAL_DEPENDENTES;
    d.dependants = r.LINHAS_DEPENDENTES;
    d.discount = r.DESCONTO_MENSALIDADE;
    d.increase = r.ACRESCIMO_MENSALIDADE;
    d.cash = r.VALOR_DINHEIRO;
    d.cheque = r.VALOR_CHEQUE;
    d.card = r.VALOR_CARTAO_CREDITO + r.VALOR_CARTAO_DEBITO + r.VALOR_RECORRENTE;
    d.pending = r.VALOR_PENDENCIA;
    // The holder's line and the dependants are added separately. With 100.00 for the holder and
    // 60.00 for dependants this gives 160.00; the fee total, which by then includes the
    // dependants, would count their 60.00 twice.
    d.total = r.VALOR_MATRICULA + r.VALOR_MEDICA + r.VALOR_REAVALIACAO + r.VALOR_FUNCIONAL + r.VALOR_NUTRICIONISTA + feeLine
        + r.TOTAL_ARMARIO + r.TOTAL_OUTROS + r.TOTAL_DEPENDENTES;
    d.otherItemsTotal = r.TOTAL_OUTROS;
    // These lines are collected by listRows() during the posting and are empty before it has run.
    if (r.TOTAL_OUTROS > Money())
        d.otherItems = otherLines_;
    d.municipalRegistration = g.CONTROLE2_INSC_MUNICIPAL;
    return d;
}

// Prints for printer type 0, the one case posting() leaves out, so a receipt is not printed by
// both. The receipt is already committed here, so a failure can only be told to the cashier and
// undoes nothing.
db::Told ReceiptPosting::printAfterCommit()
{
    if (globals().CONTROLE_TIPO_IMPRESSORA != 0)
        return {};
    bool printed = false;
    try {
        // The dependants' lines are built anew for this print, and only for a holder with
        // IMPRIMEDEPENDENTE on.
        r_.LINHAS_DEPENDENTES.clear();
        if (desk_.PBOO_TITULAR && desk_.sacvar().isOn(QStringLiteral("IMPRIMEDEPENDENTE")))
            r_.LINHAS_DEPENDENTES = desk_.IMPRIMEDEPENDENTE();
        // The receipt comes first, then the dependants' slips, then the documents, and the first
        // failure skips the rest. When no money was received only the receipt itself is left out,
        // and the other two are still printed.
        printed = (!(r_.VALOR_RECEBIDO > Money()) || print(receiptDocument())) && IMPRIMEDEPENDENTEPORCUPOM()
            && printDocumentsAfterCommit();
    } catch (const std::exception&) {
        // An exception must not get past this point, since the caller would take a committed
        // receipt for a failed one. It is told as a printer problem instead.
        printed = false;
    }
    if (printed)
        return {};
    return { db::printerProblem() };
}

} // namespace qv::receipts
