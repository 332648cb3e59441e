/*
 * Keeps the running state of one receipt being reversed: ticks, panel texts, marked plan months
 * and the total. Box changes go through setTicked to a handler that adds the kind's amount to
 * r.VALOR_TOTAL or takes it off. For a plan, BTNPLANOSClick takes its share out and fills the
 * months, toggle and setDifference change that share, and BBRETORNAClick adds it back. The total
 * is adjusted step by step and not summed anew, so an amount taken out must be put back exactly
 * once.
 */
#include "reversals/earlierdaymodel.h"

#include "reversals/receiptrows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/dberror.h"

namespace qv::reversals {

QString loadedPanel(const Money& m)
{
    return m.format(QStringLiteral("###,##0.00")) + QStringLiteral("  ");
}
QString handlerPanel(const Money& m)
{
    return m.format(QStringLiteral("0.00")) + QStringLiteral("  ");
}

namespace {

QString planLabel(const Money& m)
{
    return QStringLiteral("R$ ") + m.format(QStringLiteral("0.00"));
}

// A panel's text read back as an amount: its first 13 characters, points aside.
Money panelAmount(const QString& text)
{
    // Text that cannot be read counts as zero. The points are dropped because loadedPanel writes
    // them between thousands, while handlerPanel does not.
    return Money::parse(text.left(13).remove(u'.').trimmed()).value_or(Money());
}

} // namespace

QString differenceEntered(const QString& typed)
{
    // Points are taken as thousands separators: "1.250,5" is read as 1250,5 and comes back as
    // "1250,50"; an empty text or a lone comma comes back as zero.
    QString text = typed;
    text.remove(u'.');
    if (text.isEmpty() || text == QLatin1String(","))
        text = QStringLiteral("0");
    return Money::parse(text).value_or(Money()).format(QStringLiteral("0.00"));
}

// For a plan the typed difference is held back from the reversal: a plan of 300 with a difference
// of 20 reverses 280. planReceipt() also looks at the initial value, so a plan with no month
// marked is still handled as a plan.
Money EarlierDayModel::amount(ReceiptKind kind) const
{
    switch (kind) {
    case ReceiptKind::Matricula:
        return r.VALOR_MATRICULA;
    case ReceiptKind::Medica:
        return r.VALOR_MEDICA;
    case ReceiptKind::Funcional:
        return r.VALOR_FUNCIONAL;
    case ReceiptKind::Reavaliacao:
        return r.VALOR_REAVALIACAO;
    case ReceiptKind::Nutricional:
        return r.VALOR_NUTRICIONISTA;
    case ReceiptKind::MensalPlano:
        return planReceipt() ? r.VALOR_PLANO - DIFERENCA_PLANO : r.VALOR_MENSAL;
    case ReceiptKind::Outros:
        return r.VALOR_OUTROS;
    case ReceiptKind::Armario:
        return r.VALOR_ARMARIO;
    }
    return Money();
}

void EarlierDayModel::INICIALIZAR(const QDate& registerDay)
{
    // This clears the amounts but leaves the ticks, the panels and the month list alone; choose
    // empties the months and tickAll restores the boxes.
    r = EarlierDayReversal();
    r.DATA_CAIXA = registerDay;
    DIFERENCA_PLANO = Money();
    MARCAR_MESES_PLANO = true;
    silentFill = false;
    planPanel = false;
    plansButton = false;
    dependants = ReceiptDependants();
    notify();
}

bool EarlierDayModel::choose(const EarlierReceipt& chosen)
{
    // A receipt chosen inherits no month of the one chosen before.
    months.clear();
    DIFERENCA_PLANO = Money();
    planPanel = false;
    plansButton = false;
    if (!PROCURA_RECEBIMENTOS(c_, chosen, r))
        return false;
    // Set only now, because the search has just replaced the whole of r.
    r.memberList = memberList;
    // The order is that of ReceiptKind, which indexes the panels. The month panel adds fee, plan
    // and dependants; fee and plan are never both filled by the search, so nothing counts twice.
    // The dependants' money is shown here but is not part of r.VALOR_TOTAL.
    const Money shown[kReceiptKinds] = { r.VALOR_MATRICULA, r.VALOR_MEDICA, r.VALOR_FUNCIONAL, r.VALOR_REAVALIACAO,
        r.VALOR_NUTRICIONISTA, r.VALOR_MENSAL + r.VALOR_PLANO + r.VALOR_DEPENDENTES_RECEB, r.VALOR_OUTROS, r.VALOR_ARMARIO };
    for (int i = 0; i < kReceiptKinds; ++i)
        panels[i] = loadedPanel(shown[i]);
    panels[kTotalPanel] = loadedPanel(r.VALOR_TOTAL + r.VALOR_DEPENDENTES_RECEB);
    const bool has[kReceiptKinds] = { r.hasMatricula, r.hasMedica, r.hasFuncional, r.hasReavaliacao, r.hasNutricionista,
        r.hasMensalPlano, r.hasOutros, r.hasArmario };
    for (int i = 0; i < kReceiptKinds; ++i) {
        // Unticking may run the handler, which subtracts zero here and so leaves the total as it
        // was.
        if (!has[i]) {
            setTicked(ReceiptKind(i), false);
            enabled[i] = false;
        }
    }
    if (r.VALOR_PLANO > Money()) {
        enabled[int(ReceiptKind::MensalPlano)] = true;
        // Set directly, without setTicked, because its handler would fill the months a second
        // time. The silent fill takes the plan out of the total and puts the sum of the months in:
        // 350 with a plan of 300 goes to 50 and back to 350.
        ticked[int(ReceiptKind::MensalPlano)] = true;
        plansButton = true;
        silentFill = true;
        if (!BTNPLANOSClick())
            return false;
        verifyDependants();
    }
    // The fill has switched this off, so it is allowed again only after it.
    reissueAllowed = true;
    notify();
    return true;
}

void EarlierDayModel::click(ReceiptKind kind, bool on)
{
    if (enabled[int(kind)])
        setTicked(kind, on);
    else
        notify(); // the box shows its state again
}

void EarlierDayModel::setTicked(ReceiptKind kind, bool on)
{
    // Without this return a repeated tick would add the same amount to the total twice.
    if (ticked[int(kind)] == on)
        return;
    ticked[int(kind)] = on;
    handler(kind);
    notify();
}

void EarlierDayModel::tickAll()
{
    // Boxes already ticked do not run their handler again, so their amounts stay counted once.
    for (int i = 0; i < kReceiptKinds; ++i) {
        enabled[i] = true;
        setTicked(ReceiptKind(i), true);
    }
    notify();
}

void EarlierDayModel::showTotal()
{
    panels[kTotalPanel] = handlerPanel(r.VALOR_TOTAL);
}

void EarlierDayModel::handler(ReceiptKind kind)
{
    if (kind == ReceiptKind::MensalPlano)
        return CBXMENSALPLANOClick();
    const int i = int(kind);
    const bool on = ticked[i];
    const Money value = amount(kind);
    // With a total of 350, unticking a kind of 50 leaves 300 and its panel shows zero; the amount
    // itself stays in r, so ticking again brings back 350.
    r.VALOR_TOTAL += on ? value : -value;
    panels[i] = handlerPanel(on ? value : Money());
    showTotal();
}

void EarlierDayModel::CBXMENSALPLANOClick()
{
    const int i = int(ReceiptKind::MensalPlano);
    const bool on = ticked[i];
    if (!planReceipt()) {
        plansButton = false;
        r.VALOR_TOTAL += on ? r.VALOR_MENSAL : -r.VALOR_MENSAL;
        panels[i] = handlerPanel(on ? r.VALOR_MENSAL : Money());
        showTotal();
        return;
    }
    if (on) {
        // Saved because the silent fill adds the plan to the total by itself. With 50 of other
        // kinds and a plan of 300, the fill gives 350, and the assignment below sets 50 + 300
        // again and not 650.
        const Money before = r.VALOR_TOTAL;
        MARCAR_MESES_PLANO = true;
        silentFill = true;
        BTNPLANOSClick();
        reissueAllowed = true;
        // If the fill brings less than the receipt first showed, the first value counts: 280 read
        // against 300 gives 300.
        if (r.VALOR_PLANO_INICIAL > r.VALOR_PLANO)
            r.VALOR_PLANO = r.VALOR_PLANO_INICIAL;
        // The plan counts once, whatever the fill added.
        r.VALOR_TOTAL = before + r.VALOR_PLANO;
        panels[i] = handlerPanel(r.VALOR_PLANO);
        plansButton = true;
        // A database failure here is only logged, so the tick stands; in choose the same call lets
        // the exception through to the caller.
        try {
            verifyDependants();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    } else {
        // Takes off exactly what had been counted, so the difference may be cleared only
        // afterwards: 300 less 20 leaves the total by 280.
        r.VALOR_TOTAL -= r.VALOR_PLANO - DIFERENCA_PLANO;
        DIFERENCA_PLANO = Money();
        panels[i] = handlerPanel(Money());
        plansButton = false;
        dependants.PCurTotalPlanos = Money();
        dependants.PCurTotalMensal = Money();
    }
    showTotal();
}

bool EarlierDayModel::BTNPLANOSClick()
{
    const int men = int(ReceiptKind::MensalPlano);
    // The plan's share leaves the total while the months are chosen again.
    if (!panelAmount(panels[men]).isZero())
        r.VALOR_TOTAL -= r.VALOR_PLANO - DIFERENCA_PLANO;
    reissueAllowed = false;
    DIFERENCA_PLANO = Money();
    panels[men] = handlerPanel(r.VALOR_PLANO);
    // Copied because silentFill is reset before the end. A silent fill returns the plan to the
    // total at once; an opening one leaves it out until BBRETORNAClick.
    const bool silent = silentFill;
    if (!silent)
        planPanel = true;
    r.VALOR_PLANO = r.DESCONTO_RECEB = r.ACRESCIMO_RECEB = Money();
    months.clear();
    try {
        const ReceiptKey key = r.key();
        const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, c_ };
        // A gateway receipt's months are those of its charge only.
        const QString gateway = gatewayMonths() ? QStringLiteral(" AND IdGalax = :G") : QString();
        db::Params params = rows.params();
        if (gatewayMonths())
            params.append({ QStringLiteral(":G"), r.IDGALAX_ESTORNO });
        // Months pair with payment rows by position: both in the order written.
        QList<int> instalments;
        QList<QDate> dues;
        QList<qint64> ids;
        db::Query pay(c_,
            QStringLiteral("SELECT ID, NumParcelasGalax, DATA_VENCIMENTO FROM Formarecebe")
                + rows.where(QStringLiteral("DATA_PAGTO")) + gateway + QStringLiteral(" ORDER BY ID"));
        pay.bind(params);
        pay.exec();
        while (pay.next()) {
            ids << pay.value(QStringLiteral("ID")).toLongLong();
            instalments << pay.integer(QStringLiteral("NumParcelasGalax"));
            dues << pay.date(QStringLiteral("DATA_VENCIMENTO"));
        }
        db::Query receb(c_,
            QStringLiteral("SELECT MES, ANO, VALOR, DESCONTO, ACRESCIMO, DATA FROM RECEB") + rows.where(QStringLiteral("DATA"))
                + gateway + QStringLiteral(" ORDER BY ID"));
        receb.bind(params);
        receb.exec();
        int instalment = 0;
        for (int k = 0; receb.next(); ++k) {
            // A payment row without an instalment number, or a month past the last row, carries
            // the number before it: 1, 0, 3 over four months gives 1, 1, 3, 3.
            if (k < instalments.size() && instalments[k] != 0)
                instalment = instalments[k];
            PlanMonth m;
            m.MES = receb.text(QStringLiteral("MES"));
            m.ANO = receb.text(QStringLiteral("ANO"));
            m.VALOR = receb.money(QStringLiteral("VALOR"));
            m.DESCONTO = receb.money(QStringLiteral("DESCONTO"));
            m.ACRESCIMO = receb.money(QStringLiteral("ACRESCIMO"));
            m.DATA = receb.date(QStringLiteral("DATA"));
            m.PARCELA = instalment;
            // Past the end of the list this gives 0, which the posting reads as a month without a
            // payment row of its own.
            m.cardRow = ids.value(k);
            // The first fill marks every month. Later ones mark a month only if its paired payment
            // falls due after the receipt's day: for 10 May, a row due 10 June is marked, while
            // one due 10 May, or without a date, is not.
            const bool mark = MARCAR_MESES_PLANO || (k < dues.size() && dues[k].isValid() && dues[k] > r.DATA_CAIXA);
            m.STATUS = mark ? QStringLiteral("X") : QString();
            if (mark) {
                r.VALOR_PLANO += m.VALOR;
                r.DESCONTO_RECEB += m.DESCONTO;
                r.ACRESCIMO_RECEB += m.ACRESCIMO;
            }
            months << m;
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        silentFill = false;
        MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("TempEstornoPlano"));
        notify();
        return false;
    }
    // The next fill marks by due date, until INICIALIZAR or a fresh tick of the box asks for all
    // months again.
    MARCAR_MESES_PLANO = false;
    planTotal = planLabel(r.VALOR_PLANO);
    if (silent) {
        panels[men] = handlerPanel(r.VALOR_PLANO);
        r.VALOR_TOTAL += r.VALOR_PLANO;
        showTotal();
    }
    silentFill = false;
    notify();
    return true;
}

void EarlierDayModel::toggle(int row)
{
    if (row < 0 || row >= months.size())
        return;
    // Only the plan's sum and its label move here; the overall total waits for BBRETORNAClick.
    PlanMonth& m = months[row];
    if (m.marked()) {
        m.STATUS = QStringLiteral(" ");
        r.VALOR_PLANO -= m.VALOR;
    } else {
        m.STATUS = QStringLiteral("X");
        r.VALOR_PLANO += m.VALOR;
    }
    planTotal = planLabel(r.VALOR_PLANO - DIFERENCA_PLANO);
    notify();
}

bool EarlierDayModel::setDifference(const QString& typed)
{
    DIFERENCA_PLANO = Money();
    const QString text = typed.trimmed();
    bool good = true;
    if (!text.isEmpty() && text != QLatin1String(","))
        DIFERENCA_PLANO = Money::parse(text).value_or(Money());
    // A difference equal to the plan is accepted and leaves 0; 320 against a plan of 300 is
    // refused and set to 0. Text that cannot be parsed counts as 0 without a message.
    if (r.VALOR_PLANO - DIFERENCA_PLANO < Money()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor não pode ser maior que Total Plano"));
        DIFERENCA_PLANO = Money();
        good = false;
    }
    planTotal = planLabel(r.VALOR_PLANO - DIFERENCA_PLANO);
    notify();
    return good;
}

void EarlierDayModel::BBRETORNAClick()
{
    const Money back = r.VALOR_PLANO - DIFERENCA_PLANO;
    panels[int(ReceiptKind::MensalPlano)] = handlerPanel(back);
    // Gives back what the opening fill took out: 50 of other kinds and a plan of 300 less 20 make
    // 330. It must come before the untick below, whose handler subtracts the same amount again.
    r.VALOR_TOTAL += back;
    showTotal();
    planPanel = false;
    // No month marked: nothing of the plan is reversed.
    if (r.VALOR_PLANO.isZero())
        setTicked(ReceiptKind::MensalPlano, false);
    notify();
}

bool EarlierDayModel::ESTONO_MES(const QString& mes, const QString& ano) const
{
    // Month and year are compared as text, so a caller must pass them written as RECEB holds them.
    for (const PlanMonth& m : months)
        if (m.MES == mes && m.ANO == ano && m.marked())
            return true;
    return false;
}

bool EarlierDayModel::verifyDependants()
{
    // Emptied first, so the totals of an earlier look-up cannot remain if this one finds nothing
    // or throws.
    dependants = ReceiptDependants();
    return VERIFICA_DEPENDENTES(c_, r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, dependants);
}

} // namespace qv::reversals
