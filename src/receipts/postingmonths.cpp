/*
 * Turns the months ticked on a receipt into database rows: the month's cell in the member's year
 * row, one RECEB row per month and one RecebAtividade row per activity of that month. Control runs
 * from paidMonths, which walks the grid year by year, to recebRow for the shared columns, then to
 * GRAVA_PLANO_MODALIDADE_ATIVIDADE_MES_ANO, which completes those columns and writes the activity
 * rows before the RECEB row goes in. A lock month stops after the year row. The methods share the
 * receipt in progress, and some of its discount fields are rewritten month by month because the
 * activity step reads them.
 */
#include "receipts/posting.h"

#include "core/globals.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"
#include "receipts/deskwidgets.h"
#include "settingsdata/parameterrow.h"

namespace qv::receipts {
namespace {

// Splits an amount into equal parts at four decimals, so 100 in 3 parts gives 33,3333 and the
// parts add up to 99,9999. A count of zero or less gives zero instead of a division, which is why
// callers can pass catalogue counts directly.
Money share(const Money& m, int parts)
{
    return parts > 0 ? m.dividedBy(parts, 4, Rounding::HalfEven) : Money();
}

// Uses the same ticked-and-enabled test as the loop in paidMonths; a ticked box that is disabled
// posts nothing, so it does not count here either.
bool postsMonths(const ReceiptInProgress& r)
{
    return std::any_of(r.grid.begin(), r.grid.end(), [](const GridMonth& m) { return m.ticked && m.enabled; });
}

} // namespace

// Checks the divisors before posting starts, since share would quietly turn a zero divisor into
// zero amounts. Returns the text naming what is wrong, or nothing when posting may go on. A fee
// missing from the catalogue passes, because the activity step has a fallback for it.
std::optional<QString> catalogueRefusal(
    const ReceiptDesk& desk, const std::optional<CatalogueRow>& plan, const std::optional<CatalogueRow>& fee)
{
    // A lock month has no month row, so nothing is divided.
    if (!postsMonths(desk.receipt()) || desk.receipt().TAG_TRANCAMENTO != 0)
        return std::nullopt;
    if (!desk.chosenPlan().isEmpty()) {
        // With a catalogue row both its month and activity counts must be positive. Without one,
        // the receipt's own month count is the one divisor left to check, as the activity count
        // then defaults to 1.
        if (plan ? plan->meses <= 0 || plan->numero <= 0 : desk.receipt().MESES_PLANO <= 0)
            return QStringLiteral("Plano: meses ou atividades");
    } else if (fee && fee->numero <= 0) {
        return QStringLiteral("Mensalidade: atividades");
    }
    return std::nullopt;
}

// Value of one month when no plan is charged. The position counts from 1 across the grid's tabs,
// hence the minus one on both tables. A lock takes the whole amount received.
Money ReceiptPosting::monthValue(int position, const Money& MVRECEBE) const
{
    if (r_.TAG_TRANCAMENTO != 0)
        return MVRECEBE;
    // A typed percentage leaves four decimals (10 % off 103,33 is 92,997); the
    // month is posted at what its panel shows, 93,00.
    const MonthAdjustment& manual = r_.DESCONTO_ACRESCIMO_MES.at(position - 1);
    return monthPanelValue(
        r_.charged.at(position - 1).value - Money::fromDouble(manual.discountAmount) + Money::fromDouble(manual.surchargeAmount));
}

// Posts the ticked months of one receipt. A chosen plan gives the months equal shares of the
// amount received; a fee gives each month its own value. Returns false as soon as the activity
// step does, leaving later months unwritten.
bool ReceiptPosting::paidMonths(db::Posting& p, const Money& MVRECEBE)
{
    ReceiptInProgress& r = r_;
    const LoginGlobals& g = globals();
    db::Connection& c = p.db();
    const bool plan = !desk_.MPLANO_RECEBIMENTO.isEmpty();
    const bool lock = r.TAG_TRANCAMENTO != 0;
    const int ticked = r.MESES_MARCADOS;
    const int planMonths = plan_ ? plan_->meses : r.MESES_PLANO;
    Money listValue;
    if (plan) {
        r.VALOR_PLANO_RECEBIDO = MVRECEBE;
        // Undoes the manual adjustment to get the monthly list price. With 270 received after a
        // discount of 30 on a 3-month plan, (270 + 30) / 3 gives 100, while the share received
        // below is 90.
        listValue = share(MVRECEBE + r.DESCONTO_MENSALIDADE - r.ACRESCIMO_MENSALIDADE, planMonths);
    }
    // Divided by the months ticked, not by the plan's length as the list price is.
    const Money planShare = share(MVRECEBE, ticked);
    const QString matricula = r.MATRICULA_ATUAL;

    QStringList turmas;
    // The six class codes are read once and reused for the months of this receipt. A member not
    // found gives six empty texts, so the columns are still filled. A lock writes no RECEB row and
    // needs none.
    if (!lock) {
        p.step(QStringLiteral("Receb"), [&] {
            db::Query q(c,
                QStringLiteral("SELECT TURMA_A, TURMA_B, TURMA_C, TURMA_D, TURMA_E, TURMA_F FROM AlunosAtivos "
                               "WHERE MATRICULA = :M"));
            q.bind(QStringLiteral(":M"), matricula);
            const bool found = q.first();
            for (int i = 0; i < 6; ++i)
                turmas << (found ? q.value(i).toString() : QString());
        });
    }

    for (int tab = 0; tab < kGridTabs; ++tab) {
        QList<int> months;
        for (int m = 1; m <= 12; ++m) {
            // Months are collected first so that a tab with nothing to post leaves its year
            // untouched.
            const GridMonth& box = r.grid.at(gridPosition(tab, m) - 1);
            if (box.ticked && box.enabled)
                months << m;
        }
        if (months.isEmpty())
            continue;
        const int year = tabYear(today_.year(), tab);
        // One year row serves a whole tab: it is ensured before the first month is written and
        // stamped once after the last.
        p.step(QStringLiteral("Recebe"), [&] { members::ensureYearRow(c, matricula, year, g.FILIAL_ATUAL); });
        for (int m : months) {
            const int position = gridPosition(tab, m);
            // Overwritten month by month, so after the loop it holds the last month posted.
            r.MES_ANO_PAGO = members::monthText(m) + u'/' + members::yearText(year);
            const Money value = plan ? planShare : monthValue(position, MVRECEBE);
            const members::PaidMonth paid { shortDate(today_), value, number_, stamp_.recepcionista, g.OPERADOR_ATUAL.str(),
                stamp_.usuario };
            p.step(QStringLiteral("Recebe"), [&] { members::writeMonth(c, matricula, year, m, paid); });
            // A lock fills the month in the year row and stops there: no RECEB row and no
            // activities.
            if (lock)
                continue;
            db::Values receb = recebRow(matricula, year, m, turmas);
            Money discount, surcharge;
            if (plan) {
                // A discount or surcharge above zero is shared by the months; any other is written whole.
                discount = r.DESCONTO_MENSALIDADE > Money() ? share(r.DESCONTO_MENSALIDADE, ticked) : r.DESCONTO_MENSALIDADE;
                surcharge = r.ACRESCIMO_MENSALIDADE > Money() ? share(r.ACRESCIMO_MENSALIDADE, ticked) : r.ACRESCIMO_MENSALIDADE;
                receb << QPair<QString, QVariant> { QStringLiteral("VALOR_CADASTRO"), listValue.toVariant() };
            } else {
                // Two adjustments meet here: the automatic one of the month and the one typed at
                // the desk. Both go into the row's discount and surcharge.
                const MonthAdjustment& automatic = r.DESCONTO_PROMOCIONAL_MES.at(position - 1);
                const MonthAdjustment& manual = r.DESCONTO_ACRESCIMO_MES.at(position - 1);
                discount = Money::fromDouble(automatic.discountAmount) + Money::fromDouble(manual.discountAmount);
                surcharge = Money::fromDouble(automatic.surchargeAmount) + Money::fromDouble(manual.surchargeAmount);
                // Works back from the value received to the price before adjustments: 93 received
                // with discounts of 5 and 10 and no surcharge gives 108.
                receb << QPair<QString, QVariant> { QStringLiteral("VALOR_CADASTRO"),
                    (value - surcharge + discount).toVariant() };
                // Must be set before the activity step below, which takes these two fields as this
                // month's manual discount and surcharge. In a plan they keep the whole plan's
                // amounts, which that step divides itself.
                r.DESCONTO_MENSALIDADE = discount;
                r.ACRESCIMO_MENSALIDADE = surcharge;
            }
            receb << QPair<QString, QVariant> { QStringLiteral("VALOR"), value.toVariant() }
                  << QPair<QString, QVariant> { QStringLiteral("DESCONTO"), discount.toVariant() }
                  << QPair<QString, QVariant> { QStringLiteral("ACRESCIMO"), surcharge.toVariant() };
            // Adds the plan or fee columns to receb by reference, so it has to run before the
            // insert.
            if (!GRAVA_PLANO_MODALIDADE_ATIVIDADE_MES_ANO(p, position, planShare, receb))
                return false;
            p.step(QStringLiteral("Receb"), [&] { db::insertRow(c, QStringLiteral("RECEB"), receb); });
        }
        p.step(QStringLiteral("Recebe"), [&] { members::stampYearRow(c, matricula, year, g.FILIAL_ATUAL, g.NUMERO_PDR); });
    }
    return true;
}

// Columns common to plan and fee rows. activityRow later looks up MATRICULA, ANO and MES by these
// names and copies the TURMA_ ones by prefix, so a renamed column here must be renamed there too.
db::Values ReceiptPosting::recebRow(const QString& matricula, int year, int month, const QStringList& turmas) const
{
    const LoginGlobals& g = globals();
    db::Values receb { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("ANO"), members::yearText(year) },
        { QStringLiteral("MES"), members::monthText(month) }, { QStringLiteral("DATA"), today_ },
        { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QStringLiteral("RECEPCIONISTA"), stamp_.recepcionista },
        { QStringLiteral("USUARIO"), stamp_.usuario }, { QStringLiteral("NumeroSequencial"), number_ },
        { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
        { QStringLiteral("IdGalax"), r_.ID_GALAX } };
    // Builds TURMA_A to TURMA_F; a list shorter than six yields empty texts.
    for (int i = 0; i < 6; ++i)
        receb.append({ QStringLiteral("TURMA_") + QChar(u'A' + i), turmas.value(i) });
    return receb;
}

// The left join keeps an activity the member still has after it left the catalogue. Its CODIGO
// then comes back null, which marks it as not registered.
QList<PostedActivity> postedActivities(db::Connection& c, const QString& matricula)
{
    QList<PostedActivity> activities;
    db::Query q(c,
        QStringLiteral("SELECT A.ATIVIDADE, T.CODIGO, T.DESCRICAO, T.VALOR FROM AlunosAtividades A "
                       "LEFT JOIN Atividades T ON T.CODIGO = A.ATIVIDADE WHERE A.MATRICULA = :M ORDER BY A.ATIVIDADE"));
    q.bind(QStringLiteral(":M"), matricula);
    q.exec();
    while (q.next())
        activities.append({ q.value(0).toString(), q.value(2).toString(), Money::fromVariant(q.value(3)), !q.value(1).isNull() });
    return activities;
}

// Matches on the start of the description in either case: "Pilates Solo" counts, "Aula de Pilates"
// does not.
bool PostedActivity::pilates() const
{
    return description.toUpper().left(7) == QLatin1String("PILATES");
}

// Builds one activity's row for the month held in receb. VALOR is what was received for the
// activity and VALOR_ATIVIDADE its value before the month's adjustments. An activity gone from the
// catalogue gets a fixed description.
db::Values ReceiptPosting::activityRow(const db::Values& receb, const PostedActivity& a, const Money& value, const Money& listed,
    const Money& discount, const Money& surcharge) const
{
    const LoginGlobals& g = globals();
    // Finds a column by exact name; a name not in receb gives an empty variant, not an error.
    const auto column = [&receb](const char* name) {
        for (const auto& c : receb)
            if (c.first == QLatin1String(name))
                return c.second;
        return QVariant();
    };
    db::Values row { { QStringLiteral("MATRICULA"), column("MATRICULA") }, { QStringLiteral("DATA"), today_ },
        { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QStringLiteral("ANO"), column("ANO") },
        { QStringLiteral("MES"), column("MES") }, { QStringLiteral("ATIVIDADE"), a.code },
        { QStringLiteral("VALOR"), value.toVariant() }, { QStringLiteral("USUARIO"), stamp_.usuario },
        { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
        { QStringLiteral("VALOR_ATIVIDADE"), listed.toVariant() }, { QStringLiteral("NumeroSequencial"), number_ },
        { QStringLiteral("DESCRICAO"), a.registered ? a.description : QStringLiteral("ATIVIDADE EXCLUIDA") },
        { QStringLiteral("RECEPCIONISTA"), stamp_.recepcionista }, { QStringLiteral("DESCONTO"), discount.toVariant() },
        { QStringLiteral("ACRESCIMO"), surcharge.toVariant() }, { QStringLiteral("IdGalax"), r_.ID_GALAX } };
    for (const auto& t : receb)
        if (t.first.startsWith(QLatin1String("TURMA_")))
            row << t;
    return row;
}

// Completes the month's receb with plan or fee, commission and description, then inserts one row
// per activity of the member. Runs once per month, so amounts covering the whole plan are divided
// by months and by activities here.
bool ReceiptPosting::GRAVA_PLANO_MODALIDADE_ATIVIDADE_MES_ANO(
    db::Posting& p, int position, const Money& planShare, db::Values& receb)
{
    ReceiptInProgress& r = r_;
    const FeeSettings s = desk_.feeSettings();
    const int ticked = r.MESES_MARCADOS;
    using Column = QPair<QString, QVariant>;

    if (!desk_.MPLANO_RECEBIMENTO.isEmpty()) {
        // No plan month paid before means a first sale; otherwise it is a renewal, with its own
        // setting and its own column.
        const bool first = r.QUANTIDADE_PLANOS_PAGOS < 1;
        double setting = desk_.sacvar2()
                             .setting(first ? QStringLiteral("COMISSAO_PLANO") : QStringLiteral("COMISSAO_RENOVACAO_PLANO"))
                             .number();
        // An amount is due per month sold.
        if (!s.commissionIsPercent)
            setting *= ticked;
        // The share times the months ticked brings back the amount received, less the rounding of
        // share.
        receb << Column { QStringLiteral("PLANO"), desk_.MPLANO_RECEBIMENTO }
              << Column { first ? QStringLiteral("COMISSAO_MENSAL_PLANO") : QStringLiteral("COMISSAO_RENOVACAO_PLANO"),
                     Comissao(s, planShare * ticked, setting).toVariant() }
              << Column { QStringLiteral("DESCRICAO"), plan_ ? plan_->descricao : QStringLiteral("PLANO EXCLUIDO") };
    } else {
        // The fee commission is taken on VALOR_MENSALIDADE, not on this month's value.
        receb << Column { QStringLiteral("MODALIDADE"), desk_.MMODALIDADE_RECEBIMENTO }
              << Column { QStringLiteral("COMISSAO_MENSAL_PLANO"),
                     commission(r.VALOR_MENSALIDADE, "COMISSAO_MENSAL").toVariant() }
              << Column { QStringLiteral("DESCRICAO"), fee_ ? fee_->descricao : QStringLiteral("MENSALIDADE EXCLUIDA") };
    }

    const QList<PostedActivity> activities = postedActivities(p.db(), r.MATRICULA_ATUAL);

    // Tests the plan's value, not the chosen plan code that decided the columns above.
    const bool withPlan = r.VALOR_PLANO > Money();
    const int months = plan_ ? plan_->meses : r.MESES_PLANO;
    // The activity count comes from the plan's catalogue row, not from the member's list; without
    // that row it is 1.
    const int perPlan = plan_ ? plan_->numero : 1;
    // A discount of 30 on a 3-month plan with 2 activities gives 5 per activity row.
    const Money discountShare = share(r.DESCONTO_MENSALIDADE, months * perPlan);
    const Money surchargeShare = share(r.ACRESCIMO_MENSALIDADE, months * perPlan);
    const bool pilatesPaid = desk_.sacvar2().isOn(QStringLiteral("VALOR_PILATES"));
    const int year = tabYear(today_.year(), tabOf(position));
    // Year and month as one number, so March 2024 is 202403.
    const int valued = year * 100 + monthOf(position);
    // May be null: the calculation below then gets an empty registration date and a due day of 0.
    const DeskMember* m = desk_.member() ? &*desk_.member() : nullptr;

    for (const PostedActivity& a : activities) {
        ActivityDiscountInput in;
        in.value = a.value;
        in.planValue = r.VALOR_PLANO;
        in.planReceived = r.VALOR_PLANO_RECEBIDO;
        in.manualDiscount = r.DESCONTO_MENSALIDADE;
        in.manualSurcharge = r.ACRESCIMO_MENSALIDADE;
        in.activitiesValue = activitiesValue_;
        in.memberDiscount = r.DESCONTO_CADASTRO_ALUNO;
        in.feeTypeActivities = fee_ ? fee_->numero : 0;
        in.agreementPercent = agreement_;
        Money v, discount, surcharge;
        if (withPlan) {
            discount = discountShare;
            surcharge = surchargeShare;
            if (s.dynamicFees) {
                // The discount field carries the plan's month count in this case; in the dynamic
                // case without a plan it carries a discount.
                in.discount = months;
                v = CALCULA_DESCONTO_ATIVIDADE(s, in);
            } else {
                // The plan's monthly price before its manual adjustments, shared by its activities.
                v = share(r.VALOR_PLANO_RECEBIDO + r.DESCONTO_MENSALIDADE - r.ACRESCIMO_MENSALIDADE, months * perPlan);
            }
        } else if (s.dynamicFees) {
            in.discount = s.activityDiscountIsPercent && fee_ ? fee_->desconto : desk_.GDouTitularPercentual;
            v = CALCULA_DESCONTO_ATIVIDADE(s, in);
        } else {
            // Without dynamic fees the fee's price is split evenly over its activity count,
            // replacing the activity's own price. A missing fee gives zero.
            in.value = fee_ ? share(fee_->valor, fee_->numero) : Money();
            v = CALCULA_DESCONTO_ATIVIDADE(s, in);
        }
        // The activity's value before the month's adjustments, for every row.
        const Money listed = v;
        Money received;
        const bool pilates = pilatesPaid && a.pilates();
        if (withPlan) {
            // With 270 received after a discount of 30, 3 months and 2 activities, v is 50, the
            // discount 5 and the value received 45. Pilates takes its own plan price per month
            // instead.
            received = pilates ? share(plan_ ? plan_->valorPilates : Money(), months) : v - discount + surcharge;
        } else {
            // Here the adjustments belong to the month, so the value, discount and surcharge are
            // taken together from one result.
            const ActivityShare sh = DESCONTO_ACRESIMO_POR_ATIVIDADE_EXTRA(s, pilates && fee_ ? fee_->valorPilates : v,
                r.DESCONTO_PROMOCIONAL_MES.at(position - 1), r.DESCONTO_ACRESCIMO_MES.at(position - 1), today_,
                m ? m->cadastrado : QDate(), m ? m->diaVencimento : 0, valued);
            received = sh.value;
            discount = sh.discount;
            surcharge = sh.surcharge;
        }
        const db::Values row = activityRow(receb, a, received, listed, discount, surcharge);
        p.insert(QStringLiteral("RecebAtividade"), row);
    }
    return true;
}

} // namespace qv::receipts
