#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The same-day reversal and re-issue of a receipt: the receipt a member paid
// on the open cash day, found with what it holds per kind, and the
// dependants whose months the holder paid on it. No widget: the reversal
// window and the earlier-day window call these with their own day and
// operator.

namespace qv::reversals {

// Where a receipt was taken: the cash day, the operator of the register and
// the member.
struct ReceiptKey {
    QString matricula;
    QDate day;
    QString operador;
};

// The reversal in progress of one member.
struct SameDayReversal {
    QString MATRICULA_ESTORNO;
    QDate DATA_CAIXA;
    QString OPERADOR_ATUAL;
    int SEQUENCIAL_ESTORNADO = 0;
    QString IDGALAX_ESTORNO;
    Money VALOR_MATRICULA, VALOR_MEDICA, VALOR_FUNCIONAL, VALOR_REAVALIACAO, VALOR_NUTRICIONISTA;
    Money DESCONTO_MATRICULA, DESCONTO_MEDICA, DESCONTO_FUNCIONAL, DESCONTO_REAVALIACAO, DESCONTO_NUTRICIONISTA;
    Money VALOR_ARMARIO, VALOR_OUTROS;
    Money VALOR_MENSAL; // the member's own months of the receipt
    int MESES_ESTORNO = 0;
    // Bit m - 1 set: month m of one of the member's years holds the receipt,
    // as his paid months were read.
    unsigned monthsOfReceipt = 0;
    // Bit k set: the receipt has a row of the k-th item among the enrolment,
    // the medical, the functional and the functional re-evaluation and the
    // nutritionist's, as its amounts were read.
    unsigned itemRows = 0;
    QString MES_ANO; // mm/yyyy of the last of them
    Money VALOR_PLANO; // VALOR_MENSAL of a member with a plan
    Money DESCONTO_RECEB, ACRESCIMO_RECEB;
    Money VALOR_DEPENDENTES_RECEB; // the other members' months on the receipt
    Money VALOR_TOTAL;
    QString DESCRICAO_PLANO;
    bool plan = false; // the member has a plan: the sixth caption reads "  Plano"
    // The member list he was found in: the back office finds those who left in AlunosInativos.
    QString memberList = QStringLiteral("AlunosAtivos");

    ReceiptKey key() const { return { MATRICULA_ESTORNO, DATA_CAIXA, OPERADOR_ATUAL }; }
    // What the months panel and the total show: the dependants' months too.
    Money monthsShown() const { return VALOR_MENSAL + VALOR_PLANO + VALOR_DEPENDENTES_RECEB; }
    Money totalShown() const { return VALOR_TOTAL + VALOR_DEPENDENTES_RECEB; }
};

// DESCRICAO_PLANO and the plan flag from the member's plan, else his
// monthly fee: code, "-" and description. Throws db::DbError.
void memberFeeDescription(db::Connection& c, SameDayReversal& r);
// The same read as one of several statements sent together (db::execTogether).
db::Query memberFeeQuery(db::Connection& c, const SameDayReversal& r);
void memberFeeDescription(db::Connection& c, db::Query& ran, SameDayReversal& r);

// The receipt's amounts per kind, its month rows (the dependants' too) and
// the member's months paid on it, for the receipt in r (member, day,
// operator and SEQUENCIAL_ESTORNADO); DESCRICAO_PLANO from its first month
// row when it has one. Throws db::DbError.
void readReceiptAmounts(db::Connection& c, SameDayReversal& r);

// readReceiptAmounts's statements, to be run together with others
// (db::execTogether over queries()), then read into r.
class ReceiptAmountReads {
public:
    ReceiptAmountReads(db::Connection& c, const ReceiptKey& key, int receipt);
    QList<db::Query*> queries();
    void read(SameDayReversal& r);

private:
    ReceiptKey key_;
    int receipt_;
    std::optional<db::Query> amounts_, months_, years_;
};

// Inside a reversal's transaction, before it writes or calls the gateway:
// the receipt's payment rows held for this desk until its commit (a desk
// reversing the same receipt meanwhile waits and then finds them gone; on
// SQLite the writer's lock holds them already), and the receipt read again
// as it stands now: its amounts, its bill at the gateway, the kinds' total
// in VALOR_TOTAL and a plan's months in VALOR_PLANO, as the search leaves
// them. nullopt when the receipt has no payment row left. The caller's own
// reads in `alongWith` go in the same exchange, to be read once it returns.
// Throws db::DbError.
std::optional<SameDayReversal> holdReceipt(
    db::Connection& c, const SameDayReversal& found, const QList<db::Query*>& alongWith = {});

// PROCURA_RECEBIMENTOS: the member's last receipt of the day by that
// operator (not a shop sale nor a debt settlement) and its amounts. False,
// after "Nenhum valor a ser ESTORNADO !", when there is nothing to reverse;
// the amounts are then cleared. Throws db::DbError.
bool PROCURA_RECEBIMENTOS(db::Connection& c, SameDayReversal& r);

// One dependant whose months the holder paid on the receipt.
struct DependantEntry {
    QString matricula;
    Money valor, valorCadastro, desconto, acrescimo;
    QString coupon; // the number a re-issue drew for his copy
};

// What VERIFICA_DEPENDENTES found.
struct ReceiptDependants {
    QStringList PArrDependente; // on the receipt's number, any day
    QList<DependantEntry> TABELA_DEPENDENTES; // with months of the cash day
    Money PCurTotalMensal, PCurTotalPlanos;
    bool PBOO_PAGDEPEND = false;
    int PIntTotalDep() const { return int(PArrDependente.size()); }
};

// VERIFICA_DEPENDENTES: the receipt's dependants and their amounts, added to
// PCurTotalMensal when the holder paid months of his own, else to
// PCurTotalPlanos. False, after "Recebido pelo Titular ", when the member has
// no payment row on the receipt (it was taken through his holder). Every
// dependant is counted, however many. Throws db::DbError.
bool VERIFICA_DEPENDENTES(db::Connection& c, const ReceiptKey& key, int receipt, const Money& holderMonths, ReceiptDependants& d);

// Inside a reversal: the dependants' months of the receipt emptied in RECEBE
// (the row kept), then every RECEB and RecebAtividade row of the receipt
// gone; the holder's stay when told (a plan reversed in part keeps the
// months left paid).
void Exclusao_Pendentes(db::Posting& p, const ReceiptDependants& d, const ReceiptKey& key, int receipt, bool keepHolder = false);
// A member's months of the receipt emptied in his RECEBE rows (label,
// operator, user and receptionist emptied, value and number 0); only the
// months (1 to 12) of the years the filter names, when one is given, and of
// those only the months whose bit is set in `months` (bit m - 1 for month m):
// a member's months as read, monthsOfReceipt, leave the others' columns out
// of the statement (none written when no month holds the receipt).
constexpr unsigned kEveryMonth = 0xFFFu;
void emptyReceiptMonths(db::Posting& p, const QString& matricula, const ReceiptKey& key, int receipt,
    const std::function<bool(int month, const QString& year)>& only = {}, unsigned months = kEveryMonth);
// Inside a reversal: every dependant registered under the holder gets the
// discount of his registration back, in AlunosAtivos and Alunos.
void RETORNADEPENDENTES(db::Posting& p, const QString& holder);

// IMPRIMEDEPENDENTE: the dependants' lines of a re-issued receipt, number,
// blank and name, of those still active; none when no dependant paid.
QStringList IMPRIMEDEPENDENTE(db::Connection& c, const ReceiptDependants& d);

} // namespace qv::reversals
