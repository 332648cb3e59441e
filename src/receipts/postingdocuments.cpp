/*
 * Decides which further documents a receipt brings, numbers them, enters them in the ledger and
 * builds their printed content. documents runs inside the posting and passes each wanted document
 * to issue, which stores its number in documentNumbers_; the builders read the number back, so
 * they work only after issue has stored it. Printing happens either at once from issue or later
 * from printDocumentsAfterCommit, and both go through printDocument. The order of the
 * ReceiptDocument values ties together the stored numbers and the printing loop.
 */
#include "receipts/posting.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "receipts/deskwidgets.h"
#include "receipts/evaluationagenda.h"
#include "settingsdata/parameterrow.h"

namespace qv::receipts {
namespace {

using D = ReceiptDocument;

// The switch has no default, so a compiler with switch warnings on points here when a new document
// kind is added. The flag separates a first functional evaluation from a reevaluation, which share
// one ticket kind.
const char* ledgerText(D d, bool functionalTicked)
{
    switch (d) {
    case D::Letter:
        return "APRESENTACAO DO ALUNO";
    case D::Certificate:
        return "ATESTADO MEDICO";
    case D::Notice:
        return "COMUNICADO AVALIACAO";
    case D::MedicalTicket:
        return "REMARCACAO DE AV. MEDICA";
    case D::FunctionalTicket:
        return functionalTicked ? "REMARCACAO DE AV. FUNCIONAL" : "REMARCACAO DE REAV. FUNCIONAL";
    case D::NutritionalTicket:
        return "REMARCACAO DE AV. NUTRICIONAL";
    case D::kCount:
        break;
    }
    return "";
}

} // namespace

// The description is fitted to 20 before RETIRA_ACENTOS is applied to it.
printing::OtherReceiptItem otherItemLine(const QString& description, const Money& value, const Money& discount, const Money& net)
{
    return { RETIRA_ACENTOS(printing::fitted(description, 20)), value, discount, net };
}

// Turns the stored template into printable lines, at most 100. An empty template gives an empty
// list, because the single empty line that split returns is dropped.
QStringList presentationLetter(const QString& templateText, const LetterData& data)
{
    // Marks are matched character by character, including the space inside "#ENDER_ ACAD#";
    // tidying a mark here would stop existing templates from being filled in.
    const std::pair<const char*, const QString*> placeholders[]
        = { { "#NOME_ACAD#", &data.academy }, { "#ENDER_ ACAD#", &data.address }, { "#COMPL_ACAD#", &data.complement },
              { "#DATA#", &data.date }, { "#HORA#", &data.time }, { "#MAT_ALUNO#", &data.matricula },
              { "#NOME_ALUNO#", &data.name }, { "#MOD-PLAN#", &data.planOrFee } };
    QString text = templateText;
    // Templates may hold Windows line ends; without this each line would keep a trailing carriage
    // return.
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    lines = lines.mid(0, 100);
    for (QString& line : lines) {
        // Each mark is replaced once per line, at its first occurrence: in "#DATA# a #DATA#" the
        // second stays as typed. The marks are tried in table order on the already changed line.
        for (const auto& [mark, value] : placeholders) {
            const QString m = QString::fromLatin1(mark);
            const int at = line.indexOf(m);
            if (at >= 0)
                line.replace(at, m.size(), *value);
        }
    }
    return lines;
}

// Text for one evaluation on the notice, empty when the receipt charges nothing for it. The hour
// follows the date only for a kind that is booked on the timetable.
QString ReceiptPosting::evaluationLine(int item) const
{
    const ReceiptInProgress& r = r_;
    const struct {
        const Money& value;
        EvaluationItem item;
        const QString& date;
        const QString& hour;
    } lines[] = { { r.VALOR_MEDICA, EvaluationItem::Medica, r.DATA_AVALIACAO_MEDICA, r.HORA_MEDICA },
        { r.VALOR_REAVALIACAO, EvaluationItem::Reavaliacao, r.DATA_REAVALIACAO, r.HORA_FUNCIONAL },
        { r.VALOR_FUNCIONAL, EvaluationItem::Funcional, r.DATA_AVALIACAO_FUNCIONAL, r.HORA_FUNCIONAL },
        { r.VALOR_NUTRICIONISTA, EvaluationItem::Nutricional, r.DATA_AVALIACAO_NUTRICIONISTA, r.HORA_NUTRICIONISTA } };
    // The item number is turned into an index by subtracting ItemMedica, so the rows above must
    // stay in the order of the Item constants, and only these four items may be passed in.
    const auto& l = lines[item - ItemMedica];
    if (!(l.value > Money()))
        return QString();
    QString when = l.date;
    if (bookedOnTimetable(desk_.db(), desk_.sacvar().text(QStringLiteral("QUAL_AVALIACAO")), kindOf(l.item)))
        when += u' ' + l.hour;
    return evaluationText(l.item, when);
}

// A ticket is for an appointment that this receipt does not charge for, hence the test that the
// value is not above zero. "Todas" in the setting admits all three kinds; otherwise the medical
// and nutritional tickets look at the receipt's own agenda field and the functional one at the
// setting.
bool ReceiptPosting::ticketWanted(D d) const
{
    const ReceiptInProgress& r = r_;
    const QString qual = desk_.sacvar().text(QStringLiteral("QUAL_AVALIACAO")).trimmed();
    const bool all = qual == QLatin1String("Todas");
    switch (d) {
    case D::MedicalTicket:
        return (r.AGENDA_MEDICA.trimmed() == kindName(EvaluationKind::Medica) || all) && !(r.VALOR_MEDICA > Money());
    case D::FunctionalTicket:
        return (qual == kindName(EvaluationKind::Funcional) || all) && !(r.VALOR_REAVALIACAO > Money());
    case D::NutritionalTicket:
        return (r.AGENDA_NUTRICIONISTA.trimmed() == kindName(EvaluationKind::Nutricional) || all)
            && !(r.VALOR_NUTRICIONISTA > Money());
    default:
        return false;
    }
}

// Steps of the posting after the receipt's own rows: each document draws its
// number and leaves its ledger row; a fiscal printer prints it at once.
bool ReceiptPosting::documents(db::Posting& p)
{
    const ReceiptInProgress& r = r_;
    // Numbers of an earlier posting must not survive, since a number above zero is later read as a
    // document to print.
    documentNumbers_ = {};
    // Dependants' coupons come first, so they take the numbers before those of the documents
    // below.
    if (!dependantCoupons(p))
        return false;
    if (desk_.sacvar().isOn(QStringLiteral("C_APRESENTACAO")) && !r.VALOR_MATRICULA.isZero() && !issue(p, D::Letter))
        return false;
    if (desk_.sacvar().isOn(QStringLiteral("C_ATESTADOMED")) && r.VALOR_MEDICA > Money() && !issue(p, D::Certificate))
        return false;
    if (desk_.sacvar2().isOn(QStringLiteral("IMP_COMUNICADO_AVALIACAO"))
        && (!r.VALOR_MEDICA.isZero() || !r.VALOR_FUNCIONAL.isZero() || !r.VALOR_REAVALIACAO.isZero()) && !issue(p, D::Notice))
        return false;
    const std::pair<D, const QString*> tickets[] = { { D::MedicalTicket, &r.MATRICULA_AGENDADO_MEDICA },
        { D::FunctionalTicket, &r.MATRICULA_AGENDADO_FUNCIONAL }, { D::NutritionalTicket, &r.MATRICULA_AGENDADO_NUTRICIONISTA } };
    for (const auto& [d, moved] : tickets) {
        if (moved->isEmpty())
            continue;
        // With no askTicket set, no ticket is issued. A yes is not enough on its own: ticketWanted
        // still has the last word.
        if (!askTicket || !askTicket())
            continue;
        if (ticketWanted(d) && !issue(p, d))
            return false;
    }
    return true;
}

// Returns false when no number could be drawn or an immediate print failed, and documents then
// stops at that point.
bool ReceiptPosting::issue(db::Posting& p, D d)
{
    const std::optional<QString> number = cashregister::drawNumber(p);
    if (!number)
        return false;
    // Stored before any printing, because the builders called by printDocument take the number
    // from here.
    documentNumbers_[std::size_t(d)] = number->toInt();
    // The ledger row carries a zero amount: it records the document and its number, not a payment.
    cashregister::ledger(p, today_, stamp_.operador, QString::fromLatin1(ledgerText(d, r_.TAG_FUNCIONAL != 0)), Money(),
        QString(), r_.MATRICULA_ATUAL, number->toInt());
    // With printer type 0 nothing is printed here and the document counts as issued;
    // printDocumentsAfterCommit prints it later.
    return globals().CONTROLE_TIPO_IMPRESSORA == 0 || p.printed(printDocument(d));
}

// The default branch takes the three ticket kinds, which share one builder and one layout.
bool ReceiptPosting::printDocument(D d)
{
    switch (d) {
    case D::Letter:
        return printLetter(letter());
    case D::Certificate:
        return printCertificate(certificate());
    case D::Notice:
        return printNotice(notice());
    default:
        return printTicket(ticket(d));
    }
}

namespace {

QString documentSequence(int number)
{
    return cashregister::formatReceiptNumber(number);
}

// Empty when the desk has no member loaded, so the builders need no check of their own.
QString memberName(const ReceiptDesk& desk)
{
    return desk.member() ? RETIRA_ACENTOS(desk.member()->nome) : QString();
}

} // namespace

printing::FreeTextTicket ReceiptPosting::letter() const
{
    printing::FreeTextTicket t;
    t.head() = cashregister::loginDocumentHead();
    t.sequence = documentSequence(documentNumber(D::Letter));
    LetterData data;
    data.academy = desk_.sacvar().text(QStringLiteral("ACADEMIA"));
    data.address = desk_.sacvar().text(QStringLiteral("ENDERACADEMIA"));
    data.complement = desk_.sacvar().text(QStringLiteral("COMPLEMENTO1"));
    // The letter is dated the business day, as every row of the receipt.
    data.date = shortDate(today_);
    // Only the time comes from the running clock; it can therefore belong to another calendar day
    // than the date printed beside it.
    data.time = Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
    data.matricula = r_.MATRICULA_ATUAL;
    data.name = memberName(desk_).left(32);
    data.planOrFee = r_.DESCRICAO_PLANO_MENSALIDADE;
    t.lines = presentationLetter(desk_.sacvar().text(QStringLiteral("C_MEMOAPRESENTA")), data);
    return t;
}

printing::MedicalCertificate ReceiptPosting::certificate() const
{
    printing::MedicalCertificate c;
    c.head() = cashregister::loginDocumentHead();
    c.sequence = documentSequence(documentNumber(D::Certificate));
    c.memberNumber = r_.MATRICULA_ATUAL;
    c.memberName = memberName(desk_);
    c.planLine = RETIRA_ACENTOS(r_.DESCRICAO_PLANO_MENSALIDADE);
    return c;
}

printing::EvaluationNotice ReceiptPosting::notice() const
{
    const ReceiptInProgress& r = r_;
    printing::EvaluationNotice n;
    n.head() = cashregister::loginDocumentHead();
    n.sequence = documentSequence(documentNumber(D::Notice));
    n.memberNumber = r.MATRICULA_ATUAL;
    n.memberName = memberName(desk_);
    // Each entry pairs the amount with its date line; an evaluation not charged keeps its place
    // with an empty line.
    n.medical = { r.VALOR_MEDICA, evaluationLine(ItemMedica) };
    n.functional = { r.VALOR_FUNCIONAL, evaluationLine(ItemFuncional) };
    n.reevaluation = { r.VALOR_REAVALIACAO, evaluationLine(ItemReavaliacao) };
    n.nutritional = { r.VALOR_NUTRICIONISTA, evaluationLine(ItemNutricionista) };
    return n;
}

// Builds any of the three tickets; whatever is neither medical nor functional is filled as
// nutritional, so a new ticket kind needs its own branch.
printing::AppointmentTicket ReceiptPosting::ticket(D d) const
{
    const ReceiptInProgress& r = r_;
    printing::AppointmentTicket t;
    t.head() = cashregister::loginVoucherHead(receptionistLine());
    t.sequence = documentSequence(documentNumber(d));
    t.memberNumber = r.MATRICULA_ATUAL;
    t.memberName = memberName(desk_);
    const bool functional = r.TAG_FUNCIONAL != 0;
    QString evaluator;
    if (d == D::MedicalTicket) {
        t.description = QStringLiteral("Avaliacao Medica");
        t.date = r.DATA_AVALIACAO_MEDICA;
        t.time = r.HORA_MEDICA;
        evaluator = r.AVALIADOR_MEDICA;
        t.observation = r.OBS_MEDICA;
    } else if (d == D::FunctionalTicket) {
        // The same flag picks the ledger text in issue, so ticket and ledger agree. Date,
        // evaluator and observation differ between evaluation and reevaluation, while the hour is
        // one shared field.
        t.description = functional ? QStringLiteral("Avaliacao Funcional") : QStringLiteral("Reavaliacao Funcional");
        t.date = functional ? r.DATA_AVALIACAO_FUNCIONAL : r.DATA_REAVALIACAO;
        t.time = r.HORA_FUNCIONAL;
        evaluator = functional ? r.AVALIADOR_FUNCIONAL : r.AVALIADOR_REAVALIACAO;
        t.observation = functional ? r.OBS_FUNCIONAL : r.OBS_REAVALIACAO;
    } else {
        t.description = QStringLiteral("Avaliacao Nutricional");
        t.date = r.DATA_AVALIACAO_NUTRICIONISTA;
        t.time = r.HORA_NUTRICIONISTA;
        evaluator = r.AVALIADOR_NUTRICIONISTA;
        t.observation = r.OBS_NUTRICIONISTA;
    }
    t.evaluator = RETIRA_ACENTOS(evaluatorName(desk_.db(), evaluator));
    return t;
}

// Names whoever is responsible for the voucher: the receptionist kept in the receipt when the
// setting is on, otherwise the logged-in operator. An operator whose name is not found is shown as
// the code and the dash alone.
QString ReceiptPosting::receptionistLine() const
{
    const LoginGlobals& g = globals();
    if (desk_.sacvar2().isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA")))
        return RETIRA_ACENTOS(r_.CODIGO_RECEPCIONISTA + QStringLiteral(" - ") + r_.NOME_RECEPCIONISTA);
    const QString code = g.OPERADOR_ATUAL.str();
    return RETIRA_ACENTOS(code + QStringLiteral(" - ") + cashregister::operatorName(desk_.db(), code).value_or(QString()));
}

// After the commit, on a receipt printer: the further documents in their
// order, the first failure ending the printing.
bool ReceiptPosting::printDocumentsAfterCommit()
{
    const ReceiptInProgress& r = r_;
    // One entry per ReceiptDocument value in declaration order, since the loop below turns the
    // index back into a document. Adding or moving a value means changing this list too.
    const bool wanted[] = { documentNumber(D::Letter) > 0 && r.VALOR_MATRICULA > Money(),
        documentNumber(D::Certificate) > 0 && r.VALOR_MEDICA > Money(), documentNumber(D::Notice) > 0,
        documentNumber(D::MedicalTicket) > 0, documentNumber(D::FunctionalTicket) > 0, documentNumber(D::NutritionalTicket) > 0 };
    for (int i = 0; i < int(D::kCount); ++i)
        if (wanted[i] && !printDocument(D(i)))
            return false;
    return true;
}

QString ReceiptPosting::evaluatorOf(const QString& matricula) const
{
    return RETIRA_ACENTOS(evaluatorName(desk_.db(), matricula));
}

} // namespace qv::receipts
