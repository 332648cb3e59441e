#pragma once
#include "receipts/feerules.h"
#include "receipts/receiptinprogress.h"
#include "receipts/receiptmember.h"

#include <QPair>
#include <QStringList>
#include <optional>
#include <utility>

namespace qv::settings {
class ParameterRow;
}

namespace qv::receipts {

// The rules of the receipt that need the database but no widget: the member
// served, the choice of plan or monthly fee and the month grid. The receipts
// window shows what this holds; tests drive it directly.
class ReceiptDesk {
public:
    ReceiptDesk(db::Connection& db, const settings::ParameterRow& sacvar, const settings::ParameterRow& sacvar2);

    db::Connection& db() { return db_; }
    const settings::ParameterRow& sacvar() const { return sacvar_; }
    const settings::ParameterRow& sacvar2() const { return sacvar2_; }

    ReceiptInProgress r;
    std::optional<DeskMember> member;
    QDate businessDay;
    QString MMESANO_INI;
    QString MMESANO_MENSAL;
    QString MPLANO_RECEBIMENTO;
    QString MMODALIDADE_RECEBIMENTO;
    bool PBOO_ALUNO_CONVENIO = false;
    bool PBOO_TITULAR = false;
    double MTESTA_DESCONTO_IDADE = 0;
    int MIDADE = 0;
    // The base of the last month ticked, and the fee type's discount on the
    // activities as a percentage (the holder's is kept for the activity rows).
    Money GCurValorMensalidade;
    double GDouPercentual = 0;
    double GDouTitularPercentual = 0;

    enum class Mode { None, Plan, Fee };
    Mode mode() const { return mode_; }

    // The cash register's opening date rules the year tabs and every value.
    void setBusinessDay(const QDate& day);
    // The member accepted by the lookup.
    void setMember(const DeskMember& m);
    // A fresh receipt (the window's Cancela): no member, no plan or fee.
    void clear(const QDate& computerToday);

    // The settings the value rules read, as the window opened them.
    FeeSettings feeSettings() const;
    // The member's activities with his fee type's discount.
    Money CALCULA_ATIVIDADES();
    // A fee month's value as the rules make it (the month in MMESANO_MENSAL);
    // tells when the member's discount could not be applied.
    MonthCharge DESCONTO_INI();

    // The member's age band (lookup and fee or plan choice).
    void ageDiscountTest();
    void TESTA_DESCONTO_IDADE();

    // The checks of a fee or plan tick and of a month tick.
    bool RECEBE_DEPENDENTE();
    bool MENSAL_PLANO_DEPENDENTE();
    bool TESTA_PLANO_DIFERENTE_TITULAR();
    bool TESTA_MENSAL_DIFERENTE_TITULAR();
    bool VERIFICA_MES_PAGO();
    bool VerificaRecebimentoDataCadastro();

    // The member looked up is a holder: the cashier is asked whether his
    // dependants are charged with him.
    void PROCURATITULAR();
    // The dependants' panel, one line a dependant (the window shows 13); none
    // after a refusal, which clears the receipt.
    std::optional<QStringList> MOSTRA_TITULAR_DEPENDENTE();
    // The dependants added to the receipt (true) or taken out again (false).
    // False after a refusal, which clears the receipt.
    bool CalculaTotalDepentes(bool add);
    // Why a dependant cannot be charged with this receipt now: text and
    // detail of the refusal, or none.
    std::optional<QPair<QString, QString>> dependantRefusal(const HolderDependant& d) const;
    // The holder's dependants as his receipt lists them.
    QStringList IMPRIMEDEPENDENTE();
    // A dependants' check wanted the receipt cleared (the window's Cancela);
    // asking takes the wish.
    bool takeClear() { return std::exchange(clearWanted_, false); }

    // The plan or fee box ticked; false when it must stay unticked.
    bool tickPlan();
    void untickPlan();
    bool tickFee();
    void untickFee();
    // A month box; false when the box keeps its former state.
    bool tickMonth(int position);
    bool untickMonth(int position);
    // "Confirma" of the grid; false (after telling why) keeps the grid open.
    bool confirmGrid();
    // "Cancela" of the grid: the plan or fee taken back out.
    void cancelGrid();

    // The paid months of a year tab (0 to 3), shown by date or by value.
    void loadPaidMonths(int tab, bool showValue);

private:
    void openLine();
    bool classMissing(const DeskMember& m) const;
    bool refuseDependants();
    db::Connection& db_;
    const settings::ParameterRow& sacvar_;
    const settings::ParameterRow& sacvar2_;
    Mode mode_ = Mode::None;
    bool clearWanted_ = false;
};

} // namespace qv::receipts
