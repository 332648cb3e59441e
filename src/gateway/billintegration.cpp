/*
 * Takes a gateway bill into the local receipts in two phases. prepare() reads and checks what the
 * posting depends on, filling an Integration and returning a Refusal at the first obstacle.
 * integrateBill() then writes within one db::post: the bill is checked again under a row lock, a
 * number is drawn, and the ledger, card rows, months and register totals follow. That number ties
 * the written rows together, so it must exist before the first of them. Integration::month()
 * writes one month's receipt, its activity rows and the paid-month entry, working from the values
 * prepare() left in the Integration.
 */
#include "gateway/billintegration.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"
#include "platform/net/chargerecords.h"
#include "receipts/feerules.h"
#include "receipts/posting.h"
#include "receipts/receiptmember.h"
#include "settingsdata/parameterrow.h"

namespace qv::gateway {
namespace {

namespace gp = net::galaxpay;
using receipts::CatalogueRow;

// Shared by the early checks in prepare() and the check under the lock in integrateBill(), so both
// refusals read the same at the desk.
const QString kRefused = QStringLiteral("Conta não pode ser Integrada!!! ");
// These are column names, used both to read AlunosAtivos and to write the receipt rows.
// Member::turmas is filled in this order and read back by index, so the two must stay aligned.
const QStringList kTurmas { QStringLiteral("TURMA_A"), QStringLiteral("TURMA_B"), QStringLiteral("TURMA_C"),
    QStringLiteral("TURMA_D"), QStringLiteral("TURMA_E"), QStringLiteral("TURMA_F") };

struct Member {
    QString modalidade, planos;
    QStringList turmas;
    double desconto = 0;
    QString convenio;
};

// One bill being integrated: what was read before the transaction.
struct Integration {
    QString matricula, billId;
    // value is one instalment, total is value times quantity, and net is the instalment after the
    // card operator's fee. A bill of 12 instalments of 89.90 has a total of 1078.80.
    Money value, total, net;
    int quantity = 0;
    QDate paidOn, competence;
    Member member;
    // Either may be empty: the member has no such code, or the lookup found nothing. When both are
    // present, month() lets the plan override the fee.
    std::optional<CatalogueRow> fee, plan;
    std::optional<cashregister::CardOperator> card;
    receipts::FeeSettings settings;
    Money activitiesTotal;
    // An empty optional here differs from zero: feeDiscount is empty without a fee, agreement when
    // no agreement percentage was looked up.
    std::optional<double> feeDiscount, agreement;
    QList<receipts::PostedActivity> activities;
    cashregister::CashRow reg;
    // Stays 0 until integrateBill() draws it inside the transaction; month() must not run before
    // that.
    qint64 number = 0;

    void month(db::Posting& p, int i) const;
};

// Keeps four decimals so that a split in several steps does not lose fractions of a cent early. A
// divisor of zero or less returns the amount unchanged instead of dividing.
Money divided(const Money& m, int by)
{
    return by > 0 ? m.dividedBy(by, 4) : m;
}

void Integration::month(db::Posting& p, int i) const
{
    const LoginGlobals& g = globals();
    // Counted from the competence rather than from the previous month, because addMonths shortens
    // the day where needed. A competence of 31 January gives 28 or 29 February and then 31 March;
    // the month and year alone are used below.
    const QDate month = competence.addMonths(i);
    const QString mes = members::monthText(month.month()), ano = members::yearText(month.year());
    Money mvPlano, discount, surcharge;
    // What the bill charges against the catalogue's price of a month: more is
    // a surcharge, less a discount.
    const auto against = [&](const Money& price) {
        // Both are cleared first because the lambda can run twice, for the fee and then for the
        // plan; a discount left from the fee would otherwise survive beside the plan's surcharge.
        discount = surcharge = Money();
        if (value > price)
            surcharge = value - price;
        else if (value < price)
            discount = price - value;
    };
    // VALOR is what the bill charged. ACRESCIMO and DESCONTO are written as zero in this row, and
    // the catalogue's price goes beside it in VALOR_CADASTRO.
    db::Values receb { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
        { QStringLiteral("DATA"), paidOn }, { QStringLiteral("VALOR"), value.toVariant() },
        { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
        { QStringLiteral("ACRESCIMO"), 0 }, { QStringLiteral("DESCONTO"), 0 },
        { QStringLiteral("MODALIDADE"), member.modalidade }, { QStringLiteral("PLANO"), member.planos } };
    QString descricao;
    Money listed;
    if (fee) {
        descricao = fee->descricao;
        listed = fee->valor;
        against(fee->valor);
    }
    // Runs after the fee on purpose, replacing its description, listed price and difference. With
    // a plan of 1200.00 over 12 months the price compared is 100.00, so an instalment of 90.00
    // gives a discount of 10.00.
    if (plan) {
        descricao = plan->descricao;
        listed = divided(plan->valor, quantity);
        mvPlano = value;
        against(divided(plan->valor, plan->meses));
    }
    receb << QPair<QString, QVariant> { QStringLiteral("DESCRICAO"), descricao }
          << QPair<QString, QVariant> { QStringLiteral("VALOR_CADASTRO"), listed.toVariant() };
    // Columns that Receb and RecebAtividade share, built once so that the month's receipt and its
    // activity rows carry the same number, bill id and branch.
    db::Values common { { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
        { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("IdGalax"), billId },
        { QStringLiteral("RECEPCIONISTA"), g.OPERADOR_ATUAL.str() } };
    // value(t) yields an empty string for an index outside the list, so a short list would not
    // break the loop.
    for (int t = 0; t < kTurmas.size(); ++t)
        common << QPair<QString, QVariant> { kTurmas[t], member.turmas.value(t) };
    receb << common << QPair<QString, QVariant> { QStringLiteral("COMISSAO_MENSAL_PLANO"), 0 }
          << QPair<QString, QVariant> { QStringLiteral("COMISSAO_RENOVACAO_PLANO"), 0 };
    p.insert(QStringLiteral("Receb"), receb);

    const receipts::ActivitiesValue activitiesValue = receipts::CALCULA_ATIVIDADES(settings, activitiesTotal, feeDiscount);
    // mvPlano is set in the plan branch alone, so this is true when a plan was found and the
    // instalment is above zero. It selects the plan's way of pricing the activities below.
    const bool planned = mvPlano > Money();
    const int months = plan ? plan->meses : 0, numero = plan ? plan->numero : 0;
    // A member without activities gets no RecebAtividade rows; the Receb row and the paid month
    // are written regardless.
    for (const receipts::PostedActivity& a : activities) {
        receipts::ActivityDiscountInput in;
        in.planValue = mvPlano;
        in.planReceived = total;
        in.manualDiscount = discount;
        in.manualSurcharge = surcharge;
        in.activitiesValue = activitiesValue.value;
        in.memberDiscount = member.desconto;
        in.feeTypeActivities = fee ? fee->numero : 0;
        in.agreementPercent = agreement;
        Money rowDiscount, rowSurcharge, valorAtividade;
        if (planned) {
            rowDiscount = divided(divided(discount, months), numero);
            rowSurcharge = divided(divided(surcharge, months), numero);
        }
        // The activity's value comes from one of three places: its own price under dynamic fees, a
        // share of the bill's total under a plan, or a share of the fee.
        if (settings.dynamicFees) {
            in.value = a.value;
            // Under a plan this carries the month count. Otherwise it is the fee's own discount
            // when the percentage setting is on and a fee exists, and failing that the percentage
            // from CALCULA_ATIVIDADES.
            in.discount = planned ? months : settings.activityDiscountIsPercent && fee ? fee->desconto : activitiesValue.percent;
            valorAtividade = receipts::CALCULA_DESCONTO_ATIVIDADE(settings, in);
        } else if (planned) {
            valorAtividade = divided(divided(total + discount - surcharge, months), numero);
        } else {
            // The fee is split evenly over its activity count, which prepare() has checked to be
            // above zero: 120.00 for 3 activities starts from 40.00 each. Without a fee the
            // starting value is zero.
            in.value = fee ? divided(fee->valor, fee->numero) : Money();
            valorAtividade = receipts::CALCULA_DESCONTO_ATIVIDADE(settings, in);
        }
        db::Values row { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("DATA"), paidOn },
            { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QStringLiteral("MES"), mes },
            { QStringLiteral("ANO"), ano }, { QStringLiteral("ATIVIDADE"), a.code },
            { QStringLiteral("DESCRICAO"), a.description }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
            { QStringLiteral("DESCONTO"), rowDiscount.toVariant() }, { QStringLiteral("ACRESCIMO"), rowSurcharge.toVariant() },
            { QStringLiteral("VALOR_ATIVIDADE"), valorAtividade.toVariant() },
            { QStringLiteral("VALOR"), (valorAtividade - rowDiscount + rowSurcharge).toVariant() } };
        p.insert(QStringLiteral("RecebAtividade"), row + common);
    }

    // The year row is ensured for every month, since a run can cross into a new year: from
    // November, the third month falls in January. The entry is dated by the register's opening
    // day, not by the bill's first payment date.
    p.step(QStringLiteral("Recebe"), [&] {
        members::ensureYearRow(p.db(), matricula, month.year(), g.FILIAL_ATUAL);
        members::writeMonth(p.db(), matricula, month.year(), month.month(),
            { reg.dataAbertura.toString(QStringLiteral("dd/MM/yyyy")), value, int(number), g.OPERADOR_ATUAL.str(),
                g.OPERADOR_ATUAL.str(), g.USUARIO_ATUAL.str() });
    });
}

// What stops the integration before it writes: its message and detail.
struct Refusal {
    QString text, detail;
};

// The record of the row made of the bill's i-th listed transaction: that
// transaction, where it took the money and no other listed one of its
// instalment did. A refused attempt's row has none; its retry's row is the
// retry's.
std::optional<gp::ChargeRecord> recordOfListed(const GatewayBill& b, int i)
{
    const gp::Row& t = b.transactions[i];
    const int instalment = t[QStringLiteral("installmentNumber")].trimmed().toInt();
    gp::ChargeRecord r { 0, b.bill[QStringLiteral("integrationId")].trimmed(), instalment };
    // The count includes the transaction itself, so 1 means it alone took the money. With a
    // refused attempt and a successful retry for instalment 3, the retry counts 1 and gets the
    // record. If two took the money, neither gets one.
    int taking = 0;
    for (const gp::Row& other : b.transactions)
        taking += other[QStringLiteral("installmentNumber")].trimmed().toInt() == instalment && !gp::refusedAttempt(other);
    if (gp::refusedAttempt(t) || taking != 1)
        return std::nullopt;
    r.value = gp::chargedValue(t, b.bill[QStringLiteral("value")]);
    r.transaction = t[QStringLiteral("internalId")].trimmed();
    return r;
}

// Fills x and returns the first reason to stop, or nothing when the posting may go ahead. It
// writes nothing itself, and a DbError passes through to integrateBill(). On a refusal x is left
// partly filled and must not be posted.
std::optional<Refusal> prepare(db::Connection& c, Integration& x, const GatewayBill& b)
{
    const Refusal bad { QStringLiteral("Dado INCORRETO !"), kRefused };
    if (b.bill[QStringLiteral("statusDescription")].trimmed() != QLatin1String("Ativa"))
        return bad;
    const std::optional<Money> value = gp::amountOf(b.bill[QStringLiteral("value")].trimmed());
    bool whole = false;
    // toInt returns 0 for text that is not a number; whole tells that case apart, and the check
    // below also turns away a real zero or a negative count.
    x.quantity = b.bill[QStringLiteral("quantity")].trimmed().toInt(&whole);
    x.paidOn = gp::dateOf(b.bill[QStringLiteral("dateFirst")]);
    // An open-ended bill has no amount or count to post.
    if (!value || !whole || x.quantity <= 0 || !x.paidOn.isValid())
        return bad;
    x.value = *value;
    x.total = x.value * x.quantity;

    db::Query m(c,
        QStringLiteral(
            "SELECT MATRICULA, MODALIDADE, PLANOS, TURMA_A, TURMA_B, TURMA_C, TURMA_D, TURMA_E, TURMA_F, DESCONTO, CONVENIO "
            "FROM AlunosAtivos WHERE MATRICULA = :M"));
    m.bind(QStringLiteral(":M"), x.matricula);
    if (!m.first())
        return Refusal { QStringLiteral("Dado INCORRETO !"), QStringLiteral("Aluno não está Ativo!!! ") };
    x.member.modalidade = m.text(QStringLiteral("MODALIDADE"));
    x.member.planos = m.text(QStringLiteral("PLANOS"));
    for (const QString& t : kTurmas)
        x.member.turmas << m.text(t);
    x.member.desconto = m.value(QStringLiteral("DESCONTO")).toDouble();
    x.member.convenio = m.text(QStringLiteral("CONVENIO")).trimmed();
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosDependentes WHERE MATRICULA = :M"),
             { { QStringLiteral(":M"), x.matricula } })
            .toInt()
        > 0)
        return Refusal { QStringLiteral("Recebimento com dependentes!!!"),
            QStringLiteral("Por favor Cancelar e fazer uma nova Transação.") };
    // A blank code skips the lookup, leaving the optional empty just as a code that is not found
    // does.
    x.fee = x.member.modalidade.trimmed().isEmpty() ? std::nullopt : receipts::findFee(c, x.member.modalidade);
    x.plan = x.member.planos.trimmed().isEmpty() ? std::nullopt : receipts::findPlan(c, x.member.planos);
    // A plan or fee that would be divided by nothing.
    if (x.plan && (x.plan->meses <= 0 || x.plan->numero <= 0))
        return Refusal { QStringLiteral("Dado INCORRETO !"), QStringLiteral("Plano: meses ou atividades") };
    // month() divides the fee by this count, so it is refused here, before anything is written.
    if (x.fee && x.fee->numero <= 0)
        return Refusal { QStringLiteral("Dado INCORRETO !"), QStringLiteral("Mensalidade: atividades") };

    settingsdata::ParameterRow sacvar(c, settingsdata::ParameterTable::Sacvar), sacvar2(c, settingsdata::ParameterTable::Sacvar2);
    sacvar.open();
    sacvar2.open();
    x.settings.dynamicFees = globals().CONTROLE_MODALIDADE_DINAMICA == QLatin1String("Sim");
    x.settings.memberDiscountIsPercent = sacvar.isOn(QStringLiteral("DESCONTOCADASTRO"));
    x.settings.activityDiscountIsPercent = sacvar2.isOn(QStringLiteral("Dinamica_Perc_Valor"));
    x.activitiesTotal = receipts::activitiesTotal(c, x.matricula);
    x.feeDiscount = x.fee ? std::optional<double>(x.fee->desconto) : std::nullopt;
    // A blank agreement or the code 99 leaves agreement empty, so no percentage is looked up for
    // it.
    if (!x.member.convenio.isEmpty() && x.member.convenio != QLatin1String("99"))
        x.agreement = receipts::agreementPercent(c, x.member.convenio);
    x.activities = receipts::postedActivities(c, x.matricula);
    // May be empty: then no card fee is deducted, net stays equal to value, and integrateBill()
    // uses a term of zero days.
    x.card = cashregister::cardOperator(c, QString::fromLatin1(cashregister::kRecurringCard));
    // The net of each instalment, cut to cents.
    x.net = x.value;
    if (x.card && x.card->taxaAdm > 0) {
        // At 2.5 percent, 89.90 gives a fee of 2.2475 and leaves 87.6525. The integer division
        // drops the last two of the four decimals, so the net is 87.65, cut and not rounded.
        const Money fee = x.value.percent(x.card->taxaAdm, 4);
        x.net = Money::fromRaw((x.value - fee).raw() / 100 * 100);
    }
    // Dated by this workstation's open register.
    const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(c, globals().NUMERO_PDR);
    // The register must exist, be active and have no closing mark. Its opening date later dates
    // the ledger, the paid months and the day's card total.
    if (!reg || !reg->ativo || reg->termino)
        return Refusal { QStringLiteral("Por favor abrir o CAIXA !"), QString() };
    x.reg = *reg;
    return std::nullopt;
}

} // namespace

db::PostingResult integrateBill(db::Connection& c, const QString& matricula, const GatewayBill& b, const QDate& competence)
{
    Integration x;
    x.matricula = matricula.trimmed();
    x.billId = b.bill[QStringLiteral("integrationId")].trimmed();
    x.competence = competence;
    // Covers the reads alone. Failures while posting are handled through onFailure below, which is
    // given the same message.
    try {
        if (const std::optional<Refusal> r = prepare(c, x, b)) {
            MENSAGEM(kInfo, r->text, r->detail);
            return db::PostingResult::Refused;
        }
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, QStringLiteral("Rider Urar"), QStringLiteral("Falha na Conexão!"));
        return db::PostingResult::Failed;
    }
    const LoginGlobals& g = globals();
    return db::post(c, [&](db::Posting& p) {
        p.onFailure(QStringLiteral("Rider Urar"), QStringLiteral("Falha na Conexão!"));
        // Another desk took the bill in meanwhile: the member's row held, a
        // second desk waits here and then finds the bill's rows.
        bool here = false;
        p.step(QStringLiteral("Formarecebe"), [&] {
            db::Query hold(
                c, QStringLiteral("SELECT MATRICULA FROM AlunosAtivos WHERE MATRICULA = :M") + c.dialect().forUpdate());
            hold.bind(QStringLiteral(":M"), x.matricula).exec();
            here = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE IdGalax = :I"),
                        { { QStringLiteral(":I"), x.billId } })
                       .toInt()
                > 0;
        });
        // Refusing before the number is drawn means a bill that is already here does not use one
        // up.
        if (here)
            return p.refuse(QStringLiteral("Dado INCORRETO !"), kRefused);
        p.step(
            QStringLiteral("Sequencial%1").arg(g.NUMERO_PDR), [&] { x.number = cashregister::nextTableNumber(c, g.NUMERO_PDR); });
        const QDate day = x.reg.dataAbertura;
        // The ledger receives the bill's whole total in one entry, while the card rows below carry
        // single instalments.
        cashregister::ledger(p, day, g.OPERADOR_ATUAL.str(), QStringLiteral("Integração GalaxPay -> Keldra"), x.total, QString(),
            x.matricula, int(x.number));
        const int term = x.card ? x.card->diasPrazo : 0;
        // The index does double duty: it picks the listed transaction and counts the months from
        // the competence, so the order of the list decides which month a transaction pays.
        for (int i = 0; i < b.transactions.size(); ++i) {
            const gp::Row& t = b.transactions[i];
            const QDate payday = gp::dateOf(t[QStringLiteral("payday")]);
            // The operator's term is added in calendar days and the result is then passed through
            // nextWorkingDay. With a term of 30, a payday of 1 March gives 31 March before that
            // adjustment.
            const QDate due = cashregister::nextWorkingDay(payday.addDays(term));
            // VALOR holds the net and VALOR_CARTAO the gross, such as 87.65 and 89.90. BaixaCartao
            // is set on the first row alone. The charge record passed last may be empty, as it is
            // for a refused attempt.
            gp::insertCardRow(p,
                { { QStringLiteral("NumeroSequencial"), x.number }, { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() },
                    { QStringLiteral("RECEPCIONISTA"), g.OPERADOR_ATUAL.str() },
                    { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("MATRICULA"), x.matricula },
                    { QStringLiteral("DATA_PAGTO"), x.paidOn }, { QStringLiteral("DataCapturaGalax"), payday },
                    { QStringLiteral("DATA_RPS"), payday }, { QStringLiteral("DATA_VENCIMENTO"), due },
                    { QStringLiteral("DATA_TROCA"), due }, { QStringLiteral("NCHEQUE"), b.bill[QStringLiteral("cardTruncate")] },
                    { QStringLiteral("VALOR"), x.net.toVariant() }, { QStringLiteral("VALOR_CARTAO"), x.value.toVariant() },
                    { QStringLiteral("VALOR_RPS"), x.value.toVariant() },
                    { QStringLiteral("TAXA_ADM"), x.card ? x.card->taxaAdm : 0.0 },
                    { QStringLiteral("CARTAO"), QString::fromLatin1(cashregister::kRecurringCard) },
                    { QStringLiteral("OPERACAO"), x.quantity == 1 ? QStringLiteral("MENSAL") : QStringLiteral("PLANO") },
                    { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") },
                    { QStringLiteral("HORA"), Clock::now().time().toString(QStringLiteral("hh:mm:ss")) },
                    { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
                    { QStringLiteral("CONTA_CORRENTE"), QString() }, { QStringLiteral("IdGalax"), x.billId },
                    { QStringLiteral("BaixaCartao"), i == 0 },
                    { QStringLiteral("NumParcelasGalax"), t[QStringLiteral("installmentNumber")].trimmed().toInt() } },
                recordOfListed(b, i));
            x.month(p, i);
        }
        // Moved once, after the loop, because x.total already covers the instalments; inside the
        // loop it would be counted again for each transaction.
        cashregister::RegisterMove move;
        move.totals = { { QStringLiteral("PLANO"), x.total } };
        move.recurring = x.total;
        cashregister::moveRegister(p, x.reg, move);
        cashregister::dailyReceipt(p, day, { g.OPERADOR_ATUAL.str(), g.OPERADOR_ATUAL.str(), g.USUARIO_ATUAL.str() }, "CARTAO R",
            x.total, x.matricula, int(x.number));
        return true;
    });
}

} // namespace qv::gateway
