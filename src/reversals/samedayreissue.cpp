/*
 * Re-issues a receipt already found: draws a new number, writes the re-issue to the cash ledger,
 * then prints the receipt and the papers that go with it. run() first reads the payments and
 * decides which extra papers are due; the posting then draws one number for each of them, and
 * print() issues the same set with those numbers. The decisions and numbers pass from one stage to
 * the next in members, and each dependant's number in his own entry of TABELA_DEPENDENTES. The two
 * free functions read back from the receipt's rows what the printed copy needs: the lines of other
 * items, and the evaluations' dates, evaluators and notes.
 */
#include "reversals/samedayreissue.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "platform/db/posting.h"
#include "receipts/evaluationagenda.h"
#include "receipts/posting.h"
#include "reversals/earlierday.h"
#include "reversals/receiptrows.h"
#include "reversals/reversalending.h"
#include "settingsdata/parameterrow.h"

namespace qv::reversals {
namespace {

using receipts::EvaluationItem;
using settingsdata::ParameterTable;

} // namespace

// The receipt's rows are narrowed in the inner select, before the join, so the condition's
// unqualified column names cannot clash with those of Outros.
QList<printing::OtherReceiptItem> IMPRIMEOUTROS(db::Connection& c, const ReceiptKey& key, int receipt)
{
    // Rows alike in every grouped column fold into one line with their amounts summed: two equal
    // rows of 10.00 print as one of 20.00, while rows of 10.00 and 12.00 stay two lines. The
    // lowest ID of each group keeps the order.
    const ReceiptRows rows { key, receipt, c };
    // One line per item as it was written, in the order written; the name the catalogue gives it now.
    db::Query q(c,
        QStringLiteral("SELECT R.OUTRO, O.DESCRICAO AS NOME, SUM(R.VALOR) AS VALOR, SUM(R.DESCONTO) AS DESCONTO, "
                       "SUM(R.VALOR_PAGO) AS VALOR_PAGO, MIN(R.ID) AS PRIMEIRO FROM (SELECT * FROM OutrosReceb%1) R "
                       "LEFT JOIN Outros O ON O.CODIGO = R.OUTRO "
                       "GROUP BY R.MATRICULA, R.OUTRO, O.DESCRICAO, R.DESCRICAO, R.VALOR, R.DESCONTO, R.VALOR_PAGO, "
                       "R.NumeroSequencial, R.OPERADOR, R.USUARIO, R.RECEPCIONISTA ORDER BY PRIMEIRO")
            .arg(rows.where(QStringLiteral("DATA"))));
    q.bind(rows.params());
    q.exec();
    QList<printing::OtherReceiptItem> items;
    while (q.next()) {
        // The left join keeps an item whose code is no longer in the catalogue; its name comes
        // back null and the fixed text stands in, so its amounts still reach the receipt.
        const QVariant name = q.value(QStringLiteral("NOME"));
        items << receipts::otherItemLine(name.isNull() ? QStringLiteral("Desc. Rec. Inexistente :") : name.toString(),
            q.money(QStringLiteral("VALOR")), q.money(QStringLiteral("DESCONTO")), q.money(QStringLiteral("VALOR_PAGO")));
    }
    return items;
}

// The result is positional: 0 medical, 1 functional, 2 re-evaluation, 3 nutritional. print()
// indexes it by these numbers, so the order of the table below and of print()'s own list must
// change together.
std::array<ReissueEvaluation, 4> reissueEvaluations(db::Connection& c, const SameDayReversal& r, const QString& qualAvaliacao)
{
    const struct {
        EvaluationItem item;
        const Money& value;
        const char *table, *dateColumn;
    } kinds[] = { { EvaluationItem::Medica, r.VALOR_MEDICA, "Medica", "DATA_MEDICA" },
        { EvaluationItem::Funcional, r.VALOR_FUNCIONAL, "Funcional", "DATA_FUNCIONAL" },
        { EvaluationItem::Reavaliacao, r.VALOR_REAVALIACAO, "ReavaliacaoFuncional", "DATA_REAVALIACAO" },
        { EvaluationItem::Nutricional, r.VALOR_NUTRICIONISTA, "Nutricionista", "DATA_NUTRI" } };
    const ReceiptKey key = r.key();
    const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, c };
    std::array<ReissueEvaluation, 4> out;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& k = kinds[i];
        // A kind the receipt holds no positive amount for keeps its default entry, without text,
        // and costs no query.
        if (!(k.value > Money()))
            continue;
        // The nutritionist's table is read without OBS, so that kind never carries an observation.
        const bool notes = QLatin1String(k.table) != QLatin1String("Nutricionista");
        db::Query row(c,
            QStringLiteral("SELECT %1%2 FROM %3")
                    .arg(QString::fromLatin1(k.dateColumn), notes ? QStringLiteral(", OBS") : QString(),
                        QString::fromLatin1(k.table))
                + rows.where(QStringLiteral("DATA_PAGTO")) + QStringLiteral(" ORDER BY ID") + c.dialect().limit(1));
        row.bind(rows.params());
        QString date, observation;
        if (row.first()) {
            date = formatDate(row.value(QString::fromLatin1(k.dateColumn)).toDate());
            observation = notes ? row.text(QStringLiteral("OBS")) : QString();
        }
        ReissueEvaluation& e = out[i];
        const receipts::EvaluationKind kind = receipts::kindOf(k.item);
        // For a kind booked on the timetable, the member's latest booking replaces the date stored
        // with the payment. The booking is sought by member alone, not by receipt number. Without
        // one, the payment's date stands and evaluator and observation stay empty.
        if (receipts::bookedOnTimetable(c, qualAvaliacao, kind)) {
            db::Query b(c,
                QStringLiteral("SELECT DATA, HORA, AVALIADOR FROM %1 WHERE MATRICULA = :M ORDER BY DATA DESC, HORA DESC, ID DESC")
                        .arg(receipts::bookingTable(kind))
                    + c.dialect().limit(1));
            b.bind(QStringLiteral(":M"), key.matricula);
            if (b.first()) {
                date = formatDate(b.value(QStringLiteral("DATA")).toDate());
                // Only hours and minutes are kept: "14:30:00" becomes "14:30" and is added to the
                // date after a blank. An empty hour leaves the date alone.
                e.hour = b.text(QStringLiteral("HORA")).left(5);
                if (!e.hour.isEmpty())
                    date += u' ' + e.hour;
                e.evaluator = RETIRA_ACENTOS(receipts::evaluatorName(c, b.text(QStringLiteral("AVALIADOR"))));
                e.observation = observation;
            }
        }
        e.text = receipts::evaluationText(k.item, date);
    }
    return out;
}

SameDayReissue::SameDayReissue(
    db::Connection& c, const SameDayReversal& r, ReceiptDependants& d, ReversalDesk desk, QStringList dependantLines)
    : c_(c)
    , r_(r)
    , d_(d)
    , desk_(std::move(desk))
    , dependantLines_(std::move(dependantLines))
{
}

// Everything that can be read beforehand is read before the posting starts, so a database error
// here ends the run with no number drawn and no ledger row written.
ReissueOutcome SameDayReissue::run()
{
    try {
        pay_ = receiptPayments(c_, r_.key(), r_.SEQUENCIAL_ESTORNADO);
        settingsdata::ParameterRow sacvar(c_, ParameterTable::Sacvar);
        sacvar.open();
        // These four flags are settled once and used by both the posting and print(). Deciding
        // them again in print() could ask for a paper that has no number, or leave a drawn number
        // unused.
        coupons_ = d_.PBOO_PAGDEPEND && sacvar.isOn(QStringLiteral("CUPOM_POR_DEPENDENTE"));
        letter_ = sacvar.isOn(QStringLiteral("C_APRESENTACAO")) && !r_.VALOR_MATRICULA.isZero();
        certificate_ = sacvar.isOn(QStringLiteral("C_ATESTADOMED")) && r_.VALOR_MEDICA > Money();
        notice_ = settingsdata::setting(c_, ParameterTable::Sacvar2, QStringLiteral("IMP_COMUNICADO_AVALIACAO")).isOn()
            && (!r_.VALOR_MEDICA.isZero() || !r_.VALOR_REAVALIACAO.isZero() || !r_.VALOR_FUNCIONAL.isZero());
    } catch (const db::DbError& e) {
        return { ReissueEnd::Failed, { db::writeFailure(e, QStringLiteral("Banco de Dados")) } };
    }
    ReversalEnding ending;
    ending.post = [this](db::Posting& p) {
        const LoginGlobals& g = globals();
        // The number comes first because the ledger row of the re-issue carries
        // NUMERO_CUPOM_ATUAL.
        if (!cashregister::takeReceiptNumber(p))
            return false;
        // The back office works on the newest register, a desk on the current one of its own
        // NUMERO_PDR. Either may be absent; day and operator then fall back to those of the
        // receipt found.
        const std::optional<cashregister::CashRow> reg
            = desk_.backOffice ? cashregister::newestRegister(p.db()) : cashregister::currentRegister(p.db(), g.NUMERO_PDR);
        const QDate day = reg ? reg->dataAbertura : r_.DATA_CAIXA;
        // The person serving is named for the back office and for desks run per receptionist;
        // otherwise the register's operator, and the receipt's operator when there is no register.
        const QString who
            = desk_.perReceptionist || desk_.backOffice ? desk_.serving() : (reg ? reg->operador : r_.OPERADOR_ATUAL);
        const auto ledger = [&](const QString& operacao, const Money& value, const QString& matricula, int number) {
            cashregister::ledger(p, day, who, operacao, value, QString(), matricula, number);
        };
        ledger(desk_.backOffice ? QStringLiteral("REEMISSAO - RETAGUARDA") : QStringLiteral("REEMISSAO"), r_.VALOR_TOTAL,
            r_.MATRICULA_ESTORNO, g.NUMERO_CUPOM_ATUAL.toInt());
        // When no number can be drawn, the target is left as it was and the caller returns false,
        // which ends the posting.
        const auto draw = [&](QString& into) {
            const std::optional<QString> n = cashregister::drawNumber(p);
            if (n)
                into = *n;
            return n.has_value();
        };
        if (coupons_) {
            const QString kind = r_.VALOR_PLANO.isZero() ? QStringLiteral("REEMISSAO DEPENDENTE - MENSAL")
                                                         : QStringLiteral("REEMISSAO DEPENDENTE - PLANO");
            // The entry is taken by reference because the drawn number must stay in it: print()
            // reads it back as the sequence of that dependant's copy.
            for (DependantEntry& e : d_.TABELA_DEPENDENTES) {
                if (!draw(e.coupon))
                    return false;
                ledger(kind, e.acrescimo, e.matricula, e.coupon.toInt());
            }
        }
        // Each row points at the member that print() later reads, so draw() stores the number
        // straight where it is needed. These papers enter the ledger with a zero value.
        const struct {
            bool wanted;
            QString* number;
            const char* operacao;
        } documents[] = { { letter_, &letterNumber_, "REEMISSAO APRESENTACAO ALUNO" },
            { certificate_, &certificateNumber_, "REEMISSAO ATESTADO MEDICO" },
            { notice_, &noticeNumber_, "REEMISSAO COMUNICADO AVALIACAO" } };
        for (const auto& d : documents) {
            if (!d.wanted)
                continue;
            if (!draw(*d.number))
                return false;
            ledger(QString::fromLatin1(d.operacao), Money(), r_.MATRICULA_ESTORNO, d.number->toInt());
        }
        return true;
    };
    ending.print = [this] { return print(); };
    const Ended ended = endReversal(c_, ending);
    // NotPrinted means the posting went through and only the paper failed, so it is kept apart
    // from NotPosted, where the re-issue itself did not happen.
    switch (ended.result) {
    case EndingResult::NotPosted:
        return { ReissueEnd::Failed, ended.told };
    case EndingResult::NotPrinted:
        return { ReissueEnd::NotPrinted, ended.told };
    default:
        return { ReissueEnd::Printed, ended.told };
    }
}

// The receipt goes first, then dependants' copies, letter, certificate and notice. The first one
// that fails ends the printing with false; the papers already out stay out and the later ones are
// not tried.
bool SameDayReissue::print()
{
    const LoginGlobals& g = globals();
    settingsdata::ParameterRow sacvar(c_, ParameterTable::Sacvar);
    sacvar.open();
    printing::FeeReceipt d = receiptVoucher(c_, r_, d_, desk_, pay_, QStringLiteral("REEMISSAO"));
    const std::array<ReissueEvaluation, 4> e = reissueEvaluations(c_, r_, sacvar.text(QStringLiteral("QUAL_AVALIACAO")));
    // Same order as the entries of reissueEvaluations, which are matched by index alone.
    printing::FeeReceipt::Evaluation* evaluations[] = { &d.medical, &d.functional, &d.reevaluation, &d.nutritional };
    for (std::size_t i = 0; i < 4; ++i) {
        evaluations[i]->dateLine = e[i].text;
        evaluations[i]->evaluator = e[i].evaluator;
        evaluations[i]->observation = e[i].observation;
    }
    // Both figures are worked out from the months or plan total, not from the whole receipt: mode
    // 1 gives the tax amount, mode 2 the total received. With the setting off or a rate of zero,
    // the voucher's own figures stand.
    if (sacvar.isOn(QStringLiteral("ISS")) && sacvar.setting(QStringLiteral("VALOR_ISS")).number() > 0) {
        const double rate = sacvar.setting(QStringLiteral("VALOR_ISS")).number();
        d.issAmount = cashregister::DESCONTO_ISS(1, d.monthsOrPlanTotal, rate);
        d.totalReceived = cashregister::DESCONTO_ISS(2, d.monthsOrPlanTotal, rate);
    }
    if (sacvar.isOn(QStringLiteral("IMPRIMEMENSAGEM")))
        d.observation = c_.scalar(QStringLiteral("SELECT MENSAGEM FROM AlunosAtivos WHERE MATRICULA = :M"),
                              { { QStringLiteral(":M"), r_.MATRICULA_ESTORNO } })
                            .toString();
    if (r_.VALOR_OUTROS > Money())
        d.otherItems = IMPRIMEOUTROS(c_, r_.key(), r_.SEQUENCIAL_ESTORNADO);
    d.dependants = dependantLines_;
    if (!printReceipt(d))
        return false;

    const QString memberName = d.memberName;
    // Each copy takes its heading from the receipt just printed, its amounts from the dependant's
    // entry and its month from the holder's MES_ANO, so all copies show the same reference month.
    if (coupons_) {
        for (const DependantEntry& entry : d_.TABELA_DEPENDENTES) {
            printing::DependantReceipt x;
            x.head() = d.head();
            x.title = QStringLiteral("REEMISSAO");
            x.dependantNumber = entry.matricula;
            x.dependantName = RETIRA_ACENTOS(c_.scalar(QStringLiteral("SELECT NOME FROM AlunosAtivos WHERE MATRICULA = :M"),
                                                   { { QStringLiteral(":M"), entry.matricula } })
                                                 .toString())
                                  .left(32);
            x.value = entry.valor;
            x.discount = entry.desconto;
            x.surcharge = entry.acrescimo;
            x.total = entry.valorCadastro;
            x.referenceMonth = r_.MES_ANO;
            x.cnpj = g.CONTROLE_CNPJCPF;
            x.sequence = entry.coupon;
            if (!printDependant(x))
                return false;
        }
    }
    if (letter_) {
        receipts::LetterData data;
        data.academy = sacvar.text(QStringLiteral("ACADEMIA"));
        data.address = sacvar.text(QStringLiteral("ENDERACADEMIA"));
        data.complement = sacvar.text(QStringLiteral("COMPLEMENTO1"));
        data.date = formatDate(Clock::now().date());
        data.time = Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
        data.matricula = r_.MATRICULA_ESTORNO;
        data.name = memberName.left(32);
        data.planOrFee = r_.DESCRICAO_PLANO;
        printing::FreeTextTicket t;
        t.head() = d.head();
        // The letter's lines, its placeholders filled (GArrApresentacaoAluno).
        t.lines = receipts::presentationLetter(sacvar.text(QStringLiteral("C_MEMOAPRESENTA")), data);
        t.cnpj = g.CONTROLE_CNPJCPF;
        t.sequence = letterNumber_;
        if (!printLetter(t))
            return false;
    }
    if (certificate_) {
        printing::MedicalCertificate m;
        m.head() = d.head();
        m.memberNumber = r_.MATRICULA_ESTORNO;
        m.memberName = memberName;
        m.planLine = RETIRA_ACENTOS(r_.DESCRICAO_PLANO);
        m.cnpj = g.CONTROLE_CNPJCPF;
        m.sequence = certificateNumber_;
        if (!printCertificate(m))
            return false;
    }
    if (notice_) {
        printing::EvaluationNotice n;
        n.head() = d.head();
        n.memberNumber = r_.MATRICULA_ESTORNO;
        n.memberName = memberName;
        // Amount and text are paired by position. An item the receipt did not charge goes in with
        // its zero amount and no text.
        n.medical = { r_.VALOR_MEDICA, e[0].text };
        n.functional = { r_.VALOR_FUNCIONAL, e[1].text };
        n.reevaluation = { r_.VALOR_REAVALIACAO, e[2].text };
        n.nutritional = { r_.VALOR_NUTRICIONISTA, e[3].text };
        n.cnpj = g.CONTROLE_CNPJCPF;
        n.sequence = noticeNumber_;
        if (!printNotice(n))
            return false;
    }
    return true;
}

} // namespace qv::reversals
