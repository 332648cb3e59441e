/*
 * Lays out the desk's documents, such as the fee receipt, dependant receipt, appointment, notice,
 * certificate and letter. Each IMPRIME_ function hands printDocument the printer type and two
 * callables, one for the fiscal printer and one that prints a ticket through printTicket, and
 * returns its result. The fiscal side sends coupon commands or ManagementReport texts in
 * 48-character lines; the ticket side writes blocks to a Ticket. The callables capture their
 * document by reference, so they have to run before printDocument returns. Amounts arrive already
 * worked out, and most conditions here decide whether a line appears.
 */
#include "printing/receiptdocuments.h"

#include "core/globals.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "platform/printer/printfast.h"
#include "printing/bematech_fi.h"
#include "printing/defineimpressora.h"
#include "printing/naofiscal.h"

using qv::Money;

namespace qv::printing {
namespace {

// The long service-invoice title ("... - RPS") stands further left.
bool isRpsTitle(const QString& title)
{
    // Looks at characters 32 to 34 of the title. A shorter title gives an empty or partial piece,
    // so the answer is simply false.
    return title.mid(32, 3) == QLatin1String("RPS");
}

TicketHeader receiptHeader(const AcademyHeader& a, const QString& cnpj, const QString& sequence, const QString& title)
{
    const bool rps = isRpsTitle(title);
    return headerOf(a, cnpj, sequence, title, rps ? 3 : 18, rps ? 5 : 21);
}

// ---- fee and plan receipt ---------------------------------------------------

QString fiscalDigits(const QString& mask, const Money& value)
{
    QString out;
    // The decimals are counted from the mask, "000000.000" giving 10 - 6 - 1 = 3, but the function
    // called takes them from the mask itself and does not use this argument.
    VALOR_DIGITOS_FISCAL(out, mask, int(mask.size() - mask.indexOf(u'.') - 1), value);
    return out;
}

// Three decimals and no separator: 12.50 becomes 000012500.
QString unitPriceDigits(const Money& v)
{
    return fiscalDigits(QStringLiteral("000000.000"), v);
}
QString quantityDigits(int n)
{
    // The count travels as Money so that the same formatting serves: 3 becomes 0003000.
    return fiscalDigits(QStringLiteral("0000.000"), Money::fromReais(n));
}
QString adjustmentDigits(const Money& v)
{
    return fiscalDigits(QStringLiteral("000000.00"), v);
}
QString paymentDigits(const Money& v)
{
    return fiscalDigits(QStringLiteral("000000000000.00"), v);
}

// One coupon line before it is sent. unitPrice is the price before discount, increase and discount
// are already digit strings, and a row with sold false stays in the list but sends no command.
struct Sale {
    QString code, description;
    bool sold;
    Money unitPrice;
    int quantity;
    QString increase, discount;
};

// Runs the coupon in the order the fiscal printer demands: clear a leftover, open, sell, start
// closing, pay, finish. The first command that fails ends it with false, and the later steps are
// not sent.
bool printCoupon(const FeeReceipt& r)
{
    if (!cancelCouponLeftOpen())
        return false;
    if (!fiscalCommandOk(Bematech_FI_AbreCupom(QString())))
        return false;
    QString rate;
    // The tax rate as four digits: 5 percent becomes 0500. The same rate goes with each item sold.
    VALOR_DIGITOS_FISCAL(rate, QStringLiteral("00.00"), 2, r.issRate);

    const Money zero;
    const QString noIncrease = QStringLiteral("0");
    // Zero has two spellings here, a lone "0" and the eight digits of the mask; which one a row
    // passes differs from row to row.
    const QString nothing = adjustmentDigits(zero);
    // A coupon line has one discount field, so the discount from the member's record and the one
    // given at the desk are added together.
    const Money deskDiscounts = r.registrationDiscount + r.discount;
    const auto evaluation = [&](const char* code, const char* name, const FeeReceipt::Evaluation& e) {
        // The amount is what remains after the discount, so the discount is added back to get the
        // unit price: 80 paid with 20 off is sold at 100 with a discount of 20. An evaluation
        // discounted down to zero is not sold.
        return Sale { QLatin1String(code), QLatin1String(name), e.amount > zero, e.amount + e.discount, 1, noIncrease,
            adjustmentDigits(e.discount) };
    };
    // The rows are sold in this order, which is not the order of their codes. The monthly fee is
    // the one row with a quantity other than 1: unit price times months, adjusted by the increase
    // and discount.
    QList<Sale> sales {
        { QStringLiteral("9000000000001"), QStringLiteral("Matricula"), r.enrolment > zero, r.enrolment + r.enrolmentDiscount, 1,
            noIncrease, adjustmentDigits(r.enrolmentDiscount) },
        evaluation("9000000000002", "Avaliacao Medica", r.medical),
        evaluation("9000000000003", "Avaliacao Funcional", r.functional),
        evaluation("9000000000004", "Reavaliacao Funcional", r.reevaluation),
        evaluation("9000000000005", "Avaliacao Nutricional", r.nutritional),
        { QStringLiteral("9000000000006"), QStringLiteral("Mensalidade"), r.monthlyFee > zero && !r.suspension,
            r.monthlyUnitPrice, r.months, adjustmentDigits(r.increase), adjustmentDigits(deskDiscounts) },
        { QStringLiteral("9000000000007"), QStringLiteral("Plano"), r.plan > zero && !r.suspension, r.planUnitPrice, 1,
            noIncrease, adjustmentDigits(deskDiscounts) },
        { QStringLiteral("9000000000010"), QStringLiteral("Armario"), r.locker > zero, r.locker, 1, noIncrease, nothing },
        { QStringLiteral("9000000000008"), QStringLiteral("Trancamento"), r.suspension && (r.monthlyFee > zero || r.plan > zero),
            r.monthlyFee > zero ? r.monthlyFee : r.plan, 1, nothing, nothing },
    };
    // Pads to 29 characters and does not cut longer text. It runs before the other items are
    // added, because those get a wider padding of their own.
    for (Sale& s : sales)
        s.description = s.description.leftJustified(29, u' ');
    if (r.otherItemsTotal > zero) {
        // The items stop at the first empty name or after 21, so the coupon and the ticket list
        // the same ones.
        for (const FeeReceipt::OtherItem& item : listedItems(r.otherItems)) {
            QString description = item.name;
            COMPLETA_ESPACOS(description, 40, QStringLiteral("D"));
            sales << Sale { QStringLiteral("9000000000009"), description, true, item.amount, 1, noIncrease,
                adjustmentDigits(item.discount) };
        }
    }
    for (const Sale& s : sales) {
        // The sold test comes first, so an unsold row never reaches the printer.
        if (s.sold
            && !fiscalCommandOk(Bematech_FI_VendeItemDepartamento(s.code, s.description, rate, unitPriceDigits(s.unitPrice),
                quantityDigits(s.quantity), s.increase, s.discount, QStringLiteral("01"), QString())))
            return false;
    }

    // Payments are accepted only once closing has started, so this stands between the last item
    // and the first payment.
    if (!fiscalCommandOk(Bematech_FI_IniciaFechamentoCupom(QStringLiteral("D"), QStringLiteral("%"), QStringLiteral("0000"))))
        return false;
    const std::pair<const char*, Money> payments[] = { { "Dinheiro", r.cash }, { "Cheque", r.cheque }, { "Cartao", r.card } };
    for (const auto& [form, amount] : payments) {
        if (amount > zero && !fiscalCommandOk(Bematech_FI_EfetuaFormaPagamento(QLatin1String(form), paymentDigits(amount))))
            return false;
    }

    // Each piece is filled to exactly 48 characters so that the next begins on a new line: 96
    // characters in all without a month, 144 with one. Without the padding the pieces would run
    // together.
    QString message = fitted(r.memberNumber + QStringLiteral(" - ") + r.memberName, 48);
    if (!r.referenceMonth.isEmpty())
        message += fitted(QStringLiteral("Mes / Ano : ") + r.referenceMonth, 48);
    message += fitted(r.footer, 48);
    return fiscalCommandOk(Bematech_FI_TerminaFechamentoCupom(message));
}

// Writes the amounts of the receipt, each discount above the charge it belongs to. Labels are
// padded to 23 characters because moneyLine expects that width; a new label should keep it.
void receiptCharges(Ticket& t, const FeeReceipt& r)
{
    const Money zero;
    chargeLine(t, QStringLiteral("Desc. Matricula     :  "), r.enrolmentDiscount);
    chargeLine(t, QStringLiteral("Matricula           :  "), r.enrolment);
    // The rows refer to the receipt's own evaluations instead of copying them, and the receipt
    // outlives the table.
    const struct {
        const FeeReceipt::Evaluation& e;
        const char* discountLabel;
        const char* label;
    } evaluations[] = {
        { r.medical, "Desc. Aval. Medica  :  ", "Avaliacao Medica    :  " },
        { r.functional, "Desc. Aval. Func.   :  ", "Avaliacao Funcional :  " },
        { r.reevaluation, "Desc. Reaval. Func. :  ", "Reavaliacao Func.   :  " },
        { r.nutritional, "Desc. Nutricionista :  ", "Nutricionista       :  " },
    };
    for (const auto& ev : evaluations) {
        chargeLine(t, QLatin1String(ev.discountLabel), ev.e.discount);
        chargeLine(t, QLatin1String(ev.label), ev.e.amount);
    }
    // Not a chargeLine, because the value tested is not the value printed: the fee decides whether
    // the line appears, and the price of a single month is shown.
    if (r.monthlyFee > zero)
        t.moneyLine(QStringLiteral("Valor Mensal        :  "), r.monthlyUnitPrice);
    if (r.plan > zero)
        t.moneyLine(QStringLiteral("Valor Plano         :  "), r.planUnitPrice);
    chargeLine(t, QStringLiteral("Desconto Cadastro   :  "), r.registrationDiscount);
    // For a suspension the wording changes; the amount comes from the same field.
    chargeLine(
        t, r.suspension ? QStringLiteral("Desc. Trancamento   :  ") : QStringLiteral("Desconto            :  "), r.discount);
    // The port printer converts the accented letter itself, while the system printer gets a plain
    // one.
    chargeLine(t, t.onPort() ? QStringLiteral("Acrescímo           :  ") : QStringLiteral("Acrescimo           :  "), r.increase);

    const QString monthsTotal = QStringLiteral("Total dos %1 meses").arg(r.months);
    // Any adjustment calls for a total line. Its label depends on what was charged: no monthly fee
    // means a plan, two months or more name the count, and a single month has a wording of its
    // own. "Total dos 3 meses   :  " has the usual 23 characters.
    if (r.increase > zero || r.discount > zero || r.registrationDiscount > zero) {
        const QString label = r.monthlyFee <= zero ? QStringLiteral("Valor Plano total   :  ")
            : r.months >= 2                        ? monthsTotal + QStringLiteral("   :  ")
                                                   : QStringLiteral("Valor Mensal total  :  ");
        t.moneyLine(label, r.monthsOrPlanTotal);
    } else {
        // Label and amount stand on their own conditions here.
        if (r.months > 0)
            t.text(0, monthsTotal + (t.onPort() ? QStringLiteral("   :  ") : QStringLiteral("    :  ")), false);
        if (r.monthsOrPlanTotal > zero)
            t.moneyAmount(r.monthsOrPlanTotal);
    }
    // The tax belongs to the monthly fee, so a plan receipt shows neither the tax nor the total
    // received, even with a tax amount filled in.
    if (r.monthlyFee > zero && r.issAmount > zero) {
        t.moneyLine(QStringLiteral("ISS                 :  "), r.issAmount);
        t.moneyLine(QStringLiteral("Total recebido      :  "), r.totalReceived);
    }
    if (r.dependantsTotal > zero) {
        t.blankLine();
        t.moneyLine(QStringLiteral("Total Dependentes   :  "), r.dependantsTotal);
    }
    chargeLine(t, QStringLiteral("Armario             :  "), r.locker);
    t.blankLine();
}

// Writes what follows the charges: payments, total, remarks and dependants. The total is printed
// even when it is zero, unlike the means of payment above it.
void receiptNotes(Ticket& t, const FeeReceipt& r)
{
    meansOfPaymentLines(t, r.cash, r.cheque, r.card, r.pending);
    t.moneyLine(QStringLiteral("Total               :  "), r.total);
    t.blankLine();
    if (!r.planLine.isEmpty()) {
        t.line(r.planLine);
        t.blankLine();
    }
    if (!r.observation.isEmpty()) {
        t.line(QStringLiteral("OBS.:"));
        t.line(r.observation);
        t.blankLine();
    }
    const std::pair<const FeeReceipt::Evaluation&, const char*> evaluations[] = {
        { r.medical, "Observacao Avaliacao Medica : " },
        { r.functional, "Observacao Avaliacao Funcional : " },
        { r.reevaluation, "Observacao Reavaliacao Funcional: " },
        { r.nutritional, "Observacao Avaliacao Nutricional : " },
    };
    // The three parts of an evaluation are tested separately, so an observation can appear without
    // an evaluator. The rule is tied to the evaluator, and without one no rule sets the evaluation
    // apart.
    for (const auto& [e, heading] : evaluations) {
        if (!e.evaluator.isEmpty()) {
            t.rule();
            t.line(QStringLiteral("Avaliador : ") + e.evaluator);
        }
        if (!e.observation.isEmpty()) {
            t.line(QLatin1String(heading));
            t.line(e.observation);
        }
        if (!e.dateLine.isEmpty())
            t.line(e.dateLine);
    }
    dependantsBlock(t, r.dependants);
}

// Writes one whole copy of the fee receipt. The blank lines after it come from the print loop,
// since the job is made by jobFor.
void receiptTicket(Ticket& t, const FeeReceipt& r)
{
    TicketHeader h = receiptHeader(r.academy, r.cnpj, r.sequence, r.title);
    // Added to the common header here; on the port both identity lines then stand between the
    // academy's address and its complement.
    h.municipalRegistration = r.municipalRegistration;
    h.portIdAfterLine2 = true;
    writeHeader(t, h);
    referenceMonthLine(t, r.referenceMonth, r.printer.model, 7);
    operatorLines(t, r.operatorText, r.user, OperatorLabels::WideOnPort);
    memberLines(t, r.memberNumber, r.memberName);
    t.line(QStringLiteral("Dia do Vencimento : ") + r.dueDay);
    // Zero months means the receipt covers no monthly period, so the count is left out.
    if (r.months != 0)
        t.line(QStringLiteral("Numero de meses   : ") + QString::number(r.months));
    t.blankLine();
    receiptCharges(t, r);
    otherItemsBlock(t, r.otherItemsTotal, r.otherItems);
    receiptNotes(t, r);
    t.rule();
    // Free input, so it goes through freeText, which removes accents for the system printer.
    if (!r.footer.isEmpty())
        t.line(t.freeText(r.footer));
    // The same test that placed the title also decides on this closing notice, so the two cannot
    // disagree.
    if (isRpsTitle(r.title)) {
        t.line(QStringLiteral("Este RPS devera ser substituido por NFS-e,"));
        if (t.onPort())
            t.text(3, QStringLiteral("   conf. Decreto n.º 6390/2010"), true);
        else
            t.line(QStringLiteral("   conf. Decreto nº 6390/2010"));
    }
}

// ---- rescheduling and series set-up ------------------------------------------

struct AppointmentLayout {
    QString reportTitle; // a 48-character literal
    QString title;
    int titleColumnPort, titleColumnPage;
    QString dateName; // "Data da Avaliacao"
};

// Builds the fiscal form as two texts sent in one call: who served, then the member and the
// appointment. Both are complete before anything is sent.
bool printAppointmentReport(const AppointmentTicket& a, const AppointmentLayout& layout)
{
    ManagementReport first;
    first.rule()
        .line(layout.reportTitle)
        .rule()
        .blank()
        .field(QStringLiteral("Operador"), a.operatorText)
        .field(QStringLiteral("Usuario"), a.user)
        .blank();
    ManagementReport second;
    second.field(QStringLiteral("Matricula"), a.memberNumber)
        .field(QStringLiteral("Nome"), a.memberName)
        .blank()
        .freeLine(a.description)
        .line(ManagementReport::label(layout.dateName) + a.date + u' ' + fitted(a.time, 16))
        .rule();
    if (!a.evaluator.isEmpty())
        second.field(QStringLiteral("Avaliador"), a.evaluator);
    // The field is given an empty value to serve as a heading, and the observation follows as free
    // text of its own.
    if (!a.observation.isEmpty())
        second.field(QStringLiteral("Observacao"), QString()).freeLine(a.observation);
    return sendManagementReport({ first.text(), second.text() }, a.printer.type);
}

// Writes one copy for either printer. Longer input is cut rather than wrapped: "Avaliador : "
// takes 12 columns, so 28 are left for the name on a 40-column line.
void appointmentTicket(Ticket& t, const AppointmentTicket& a, const AppointmentLayout& layout)
{
    writeHeader(t, headerOf(a.academy, a.cnpj, a.sequence, layout.title, layout.titleColumnPort, layout.titleColumnPage));
    operatorLines(t, a.operatorText, a.user, OperatorLabels::WideOnPort);
    memberLines(t, a.memberNumber, a.memberName.left(30));
    t.line(a.description);
    // Padding to 18 puts the colon in the same column for both date names, which have 17 and 16
    // characters.
    t.line(layout.dateName.leftJustified(18, u' ') + QStringLiteral(": ") + a.date + u' ' + a.time);
    t.rule();
    if (!a.evaluator.isEmpty())
        t.line(QStringLiteral("Avaliador : ") + a.evaluator.left(28));
    if (!a.observation.isEmpty()) {
        t.line(QStringLiteral("Observacao : "));
        t.line(a.observation.left(40));
    }
    t.rule();
    // Cut first and converted afterwards, so the limit of 40 applies to the text as it was
    // entered.
    t.line(t.freeText(a.footer.left(40)));
}

// Honours the copies setting, unlike the documents that go through printOnce. The layout is held
// by reference and may be a temporary of the caller, which lasts until this returns.
bool printAppointment(const AppointmentTicket& a, const AppointmentLayout& layout)
{
    return printDocument(
        a.printer.type, [&] { return printAppointmentReport(a, layout); },
        [&] { printTicket(jobFor(a.printer), [&](Ticket& t, int) { appointmentTicket(t, a, layout); }); });
}

// ---- the evaluation notice ----------------------------------------------------

void noticeRulesOnPort(Ticket& t, const QString& hours)
{
    for (const QString& l :
        { QStringLiteral("1)Nao realizar atividade fisica antes da"), QStringLiteral("  avaliacao.                            "),
            QStringLiteral("2)Mulheres preferencialmente de short e "),
            QStringLiteral("  top.                                  "),
            QStringLiteral("3)Em caso de falta, o aluno que nao     "),
            QStringLiteral("  desmarcar com ") + hours + QStringLiteral(" horas de antecedencia"),
            QStringLiteral("  perdera o direito de reembolso da     "),
            QStringLiteral("  avaliacao.                            "),
            QStringLiteral("4)Tolerancia de atraso: 10 minutos.     ") })
        t.line(l);
    t.blankLine();
    t.rule();
}

// The same rules broken for the wider line of the system printer, with blank lines between them. A
// change of wording has to be made here and in the port version.
void noticeRulesOnPage(Ticket& t, const QString& hours)
{
    t.line(QStringLiteral("1)Nao realizar atividade fisica antes da"));
    t.line(QStringLiteral("  avaliacao.                            "));
    t.blankLine();
    t.line(QStringLiteral("2)Mulheres preferencialmente de short e top. "));
    t.blankLine();
    t.line(QStringLiteral("3)Em caso de falta, o aluno que nao desmarcar"));
    t.line(QStringLiteral("  com ") + hours + QStringLiteral(" horas de antecedencia perdera o "));
    t.line(QStringLiteral("  direito de reembolso da avaliacao.     "));
    t.blankLine();
    t.line(QStringLiteral("4)Tolerancia de atraso: 10 minutos.     "));
    t.blankLine();
    t.rule();
    t.blankLine();
}

// The fiscal form of the notice in three parts: rules, member, then bookings with the signature.
// The fixed lines are padded by hand to 48 characters.
bool printNoticeReport(const EvaluationNotice& n)
{
    ManagementReport rules;
    rules.line(QStringLiteral("         ******** COMUNICADO ********           "))
        .blank()
        .line(QStringLiteral("1) Nao realizar atividade fisica antes da       "))
        .line(QStringLiteral("   avaliacao.                                   "))
        .line(QStringLiteral("2) Mulheres preferencialmente de short e  top.  "))
        .line(QStringLiteral("3) Em caso de falta, o aluno que nao desmarcar  "))
        .line(QStringLiteral("   com 24 horas de antecedencia perdera o       "))
        .line(QStringLiteral("   direito de reembolso da avaliacao.           "))
        .line(QStringLiteral("4) Tolerancia de atraso: 10 minutos.            "))
        .blank()
        .rule()
        .blank();
    ManagementReport member;
    member.blank()
        .line(QStringLiteral("            Avaliacao Funcional                 "))
        .blank()
        .line(QStringLiteral("Em caso de falta, o aluno que nao desmarcar com "))
        .line(QStringLiteral("24 horas de antecedencia perdera o direiro de   "))
        .line(QStringLiteral("reembolso da avaliacao.                         "))
        .blank()
        .line(QStringLiteral("Matricula : ") + fitted(n.memberNumber, 36))
        .line(QStringLiteral("Nome      : ") + fitted(n.memberName, 36));
    ManagementReport bookings;
    for (const EvaluationNotice::Booking* b : { &n.medical, &n.functional, &n.reevaluation }) {
        // A booking without an amount was not made and is skipped. The blank line belongs to the
        // booking, so a skipped one leaves no gap.
        if (b->amount > Money())
            bookings.blank().line(fitted(b->line, 48));
    }
    bookings.blank()
        .blank()
        .line(QStringLiteral("    ----------------------------                "))
        .line(QStringLiteral("              Assinatura                        "))
        .blank();
    return sendManagementReport({ rules.text(), member.text(), bookings.text() }, n.printer.type);
}

// Writes the single copy of the notice. The header lines are printed whole here, so a long academy
// name is not cut at 40 characters.
void noticeTicket(Ticket& t, const EvaluationNotice& n)
{
    TicketHeader h = headerOf(n.academy, n.cnpj, n.sequence, QStringLiteral("******** COMUNICADO ********"), 8, 10);
    h.cutHeaderLines = false;
    writeHeader(t, h);
    // Two digits at least, 6 becoming "06", which keeps the port's line at its planned width.
    const QString hours = QStringLiteral("%1").arg(qv::globals().CONTROLE2_COMUNICADO_HORAS, 2, 10, QLatin1Char('0'));
    if (t.onPort()) {
        noticeRulesOnPort(t, hours);
    } else {
        t.blankLine();
        noticeRulesOnPage(t, hours);
    }
    memberLines(t, n.memberNumber, n.memberName);
    for (const EvaluationNotice::Booking* b : { &n.medical, &n.functional, &n.reevaluation, &n.nutritional }) {
        if (b->amount > Money())
            t.line(b->line);
    }
    blankLines(t, 2);
    // Shifts the signature 4 columns to the right on the wider line of the system printer; both
    // lines must use the same column to stay aligned.
    const int column = t.onPort() ? 0 : 4;
    t.text(column, QStringLiteral("    ----------------------------"), true);
    t.text(column, QStringLiteral("              Assinatura        "), true);
    t.blankLine();
    // The job feeds no lines itself, so the body does. This feeds exactly the number set, and none
    // for 0, where the print loop would feed one more.
    blankLines(t, n.printer.spacing);
}

// ---- the medical certificate ----------------------------------------------------

bool printCertificateReport(const MedicalCertificate& c)
{
    ManagementReport first;
    first.line(QStringLiteral("               Atestado Medico                  "))
        .blank()
        .line(QStringLiteral("Matricula : ") + fitted(c.memberNumber, 36))
        .line(QStringLiteral("Nome      : ") + fitted(c.memberName, 36));
    // The blank line goes with the plan line, so a member without a plan leaves no double gap.
    if (!c.planLine.isEmpty())
        first.blank().freeLine(c.planLine);
    first.blank()
        .line(QStringLiteral("Atesto, para fins de comprovacao junto a        "))
        .freeLine(c.academy.name)
        .line(QStringLiteral("que o(a) aluno(a) acima foi por mim             "))
        .line(QStringLiteral("examinado(a) e teve o seguinte pararecer        "))
        .blank();
    ManagementReport second;
    second.line(QStringLiteral("medico, em relacao as atividades da academia:   "))
        .blank()
        .line(QStringLiteral("(  ) Apto(a)             PA :_____/_____        "))
        .line(QStringLiteral("(  ) Inapto(a)                                  "))
        .line(QStringLiteral("(  ) Apto(a), com restricoes descrita no verso  "))
        .blank()
        .line(QStringLiteral("Data do exame : _____/______/_____              "))
        .blank()
        .blank()
        .line(QStringLiteral("         ----------------------------           "))
        .line(QStringLiteral("                    Medico                      "))
        .blank();
    return sendManagementReport({ first.text(), second.text() }, c.printer.type);
}

// The certificate as a ticket, with the boxes and blanks to be filled in by hand. The header lines
// are printed whole.
void certificateTicket(Ticket& t, const MedicalCertificate& c)
{
    TicketHeader h = headerOf(c.academy, c.cnpj, c.sequence, QStringLiteral("***** ATESTADO MEDICO  *****"), 8, 11);
    h.cutHeaderLines = false;
    writeHeader(t, h);
    if (!t.onPort())
        t.blankLine();
    memberLines(t, c.memberNumber, c.memberName);
    // On the port an empty plan line is still printed and serves as the gap before the text. The
    // system printer has had its blank line above the member, so an empty one is left out.
    if (t.onPort() || !c.planLine.isEmpty())
        t.line(c.planLine);
    // The academy's name gets a line to itself because its length varies; the fixed text around it
    // is already broken to fit.
    for (const QString& l : { QStringLiteral("Atesto, para fins de comprovacao junto a"), c.academy.name + u',',
             QStringLiteral("que o(a) aluno(a) acima foi por mim"), QStringLiteral("examinado(a) e teve o seguinte pararecer"),
             QStringLiteral("medico, em relacao as atividades da     "), QStringLiteral("academia:") })
        t.line(l);
    t.blankLine();
    for (const QString& l : { QStringLiteral("(  ) Apto(a)             PA :_____/_____     "), QStringLiteral("(  ) Inapto(a)"),
             QStringLiteral("(  ) Apto(a), com restricoes descrita"), QStringLiteral("     no verso") })
        t.line(l);
    t.blankLine();
    t.line(QStringLiteral("Data do exame : _____/______/_____            "));
    blankLines(t, 2);
    t.line(QStringLiteral("         ----------------------------"));
    t.line(QStringLiteral("                    Medico           "));
    // Ends the copy with exactly the spacing set, as the single-copy job leaves this to the body.
    blankLines(t, c.printer.spacing);
}

// ---- the free-text letter ----------------------------------------------------------

// Sent eleven lines at a time; a part that fails does not stop the rest.
bool printFreeTextReport(const FreeTextTicket& f)
{
    ReportBatches report(f.printer.type, ReportBatches::OnFailure::GoOn);
    for (const QString& l : f.lines) {
        // Empty lines are dropped before counting, so each batch holds eleven lines with text.
        if (l.isEmpty())
            continue;
        report.text().line(fitted(l, 48));
        report.counted(11);
    }
    // Closes the report after the last line, which may have left a batch short of eleven, and
    // gives the result for the whole letter.
    return report.close();
}

// The letter has no title, so the header ends in a single rule. Empty lines are kept here, as they
// separate the paragraphs.
void freeTextTicket(Ticket& t, const FreeTextTicket& f)
{
    TicketHeader h = headerOf(f.academy, f.cnpj, f.sequence);
    h.cutHeaderLines = false;
    writeHeader(t, h);
    for (const QString& l : f.lines)
        t.line(RETIRA_ACENTOS(l));
    t.rule();
    blankLines(t, f.printer.spacing);
}

// The documents printed once: the low-paper warning of the receipt printed
// just before is kept.
template <typename Document>
bool printOnce(const Document& d, bool (*report)(const Document&), void (*ticket)(Ticket&, const Document&))
{
    return printDocument(
        d.printer.type, [&] { return report(d); },
        [&] { printTicket(singleCopyJob(d.printer), [&](Ticket& t, int) { ticket(t, d); }); }, LowPaperWarning::Keep);
}

} // namespace
} // namespace qv::printing

using namespace qv::printing;

// Formats by the mask and removes the decimal comma, leaving digits alone: 5 with "00.00" becomes
// 0500. The mask must not ask for thousands separators, as the fiscal commands expect a fixed
// number of digits.
void VALOR_DIGITOS_FISCAL(QString& out, const QString& mask, int /*decimals: those of the mask*/, const Money& value)
{
    out = qv::formatFloat(mask, value.toDecimal()).remove(u',');
}

// The same for a plain number, such as a rate, that is not an amount of money.
void VALOR_DIGITOS_FISCAL(QString& out, const QString& mask, int /*decimals*/, double value)
{
    out = qv::formatFloat(mask, value).remove(u',');
}

// Prints the fee receipt as a fiscal coupon or as a ticket. The coupon works from the receipt as
// given, since it fits its own fields; the ticket works from a shortened copy.
bool IMPRIME_RECIBO(const FeeReceipt& receipt)
{
    return printDocument(
        receipt.printer.type, [&] { return printCoupon(receipt); },
        [&] {
            // Leaves before the printer is tested or opened, so a setting of no copies has no
            // effect on the port.
            if (receipt.printer.copies == 0)
                return;
            // A copy, because the caller's receipt is const and must keep its full texts. The cuts
            // are made once here and hold for each copy printed.
            FeeReceipt r = receipt;
            r.footer = r.footer.left(40);
            r.operatorText = r.operatorText.left(40);
            r.user = r.user.left(40);
            r.memberName = r.memberName.left(40);
            printTicket(jobFor(r.printer), [&](Ticket& t, int) { receiptTicket(t, r); });
        });
}

// Prints a dependant's receipt as a ticket. The callable for the fiscal side sends nothing and
// reports success, so the document counts as done there.
bool IMPRIME_DEPENDENTES(const DependantReceipt& d)
{
    const auto ticket = [&](Ticket& t, int) {
        writeHeader(t, receiptHeader(d.academy, d.cnpj, d.sequence, d.title));
        referenceMonthLine(t, d.referenceMonth, d.printer.model, 0);
        operatorLines(t, d.operatorText.left(40), d.user.left(40), OperatorLabels::Wide);
        memberLines(t, d.dependantNumber, d.dependantName);
        t.moneyLine(QStringLiteral("Valor               :  "), d.value);
        // Without a discount or surcharge the total would repeat the value above, so the lines are
        // left out together.
        if (d.discount > Money() || d.surcharge > Money()) {
            chargeLine(t, QStringLiteral("Desconto            :  "), d.discount);
            chargeLine(t, QStringLiteral("Acrescimo           :  "), d.surcharge);
            if (d.months <= 1) {
                t.moneyLine(QStringLiteral("Valor Total         :  "), d.total);
            } else if (t.onPort()) {
                // One blank before "R$": ten months and more run to 41 columns.
                t.text(0, QStringLiteral("Valor Total dos %1 meses : ").arg(d.months), false);
                // Label and amount are written separately to get one blank before "R$": for 3
                // months, 26 + 4 + 10 = 40. The 4 blanks of moneyLine would make it 43.
                t.text(18, QStringLiteral(" R$ ") + qv::printer::TPrintFast::MascaraVlr(QStringLiteral("###,##0.00"), d.total),
                    true);
            } else {
                // On the system printer the amount starts at column 32, beyond the longer label,
                // so the usual money line fits.
                t.moneyLine(QStringLiteral("Valor Total dos %1 meses : ").arg(d.months), d.total);
            }
        }
        t.rule();
        if (!d.footer.isEmpty())
            t.line(t.freeText(d.footer.left(40)));
    };
    return printDocument(
        d.printer.type, [] { return true; }, [&] { printTicket(jobFor(d.printer), ticket); }, LowPaperWarning::Keep);
}

// Differs from the series set-up in its titles, title columns and date name; the layout and the
// copies are handled by the same code.
bool IMPRIME_REMARCACAO_AVALIACAO(const AppointmentTicket& ticket)
{
    return printAppointment(ticket,
        { QStringLiteral("              REMARCACAO DE AVALIACAO           "), QStringLiteral("REMARCACAO DE AVALIACAO"), 10, 13,
            QStringLiteral("Data da Avaliacao") });
}

bool IMPRIME_MONTAGEM_SERIE(const AppointmentTicket& ticket)
{
    // The low-paper flag is global, so it is cleared before printing and a value left by an
    // earlier document does not carry over.
    AVISO_POUCO_PAPEL = false;
    return printAppointment(ticket,
        { QStringLiteral("                MONTAGEM DE SERIE               "), QStringLiteral("MONTAGEM DE SERIE"), 16, 13,
            QStringLiteral("Data da Montagem") });
}

// Prints one copy whatever the copies setting says, as the certificate and the notice below also
// do.
bool IMPRIME_TEXTO_LIVRE(const FreeTextTicket& ticket)
{
    return printOnce(ticket, &printFreeTextReport, &freeTextTicket);
}

bool IMPRIME_ATESTADO(const MedicalCertificate& certificate)
{
    return printOnce(certificate, &printCertificateReport, &certificateTicket);
}

bool IMPRIME_COMUNICADO(const EvaluationNotice& notice)
{
    return printOnce(notice, &printNoticeReport, &noticeTicket);
}
