#pragma once
#include "core/money.h"
#include "printing/documentparts.h"

#include <QString>
#include <QStringList>

// The documents of the cash register: the operator-opening voucher, the
// supply and withdrawal vouchers, the operator-closing report with its list
// of activities to update, the cash-closing report and the receipt of a
// settled pending debt. Each routine prints on the fiscal printer (type 1),
// on the receipt printer (type 0) or not at all (any other type), as
// printDocument does.

namespace qv::printing {

struct OperatorOpening {
    AcademyHeader academy;
    QString footer; // printed on the port only
    QString openingDate, openingTime; // of the new Caixa row
    QString operatorText, user;
    qv::Money openingBalance;
    PrinterArgs printer; // one voucher when copies are above 0
    QString sequence;
};

// A withdrawal; a supply adds whether its ticket is printed.
// The footer is printed on the port only.
struct CashVoucher : VoucherHead {
    QString description;
    qv::Money cash, cheque, card, total;
};

struct CashSupply : CashVoucher {
    QString printTicket; // CONTROLE_IMPRIMESUPRIM: the ticket only for "Sim"
};

// The register's amounts as a closing prints them.
struct CashAmounts {
    qv::Money supplies, withdrawals, enrolments, medical, functional, reevaluation, nutritionist, monthlyFees;
    QString iss; // "Sim": the service tax is shown when its rate is above 0
    qv::Money issRate, issAmount, netMonthlyFees;
    qv::Money plans, shop, lockers, otherItems, settledPending;
    qv::Money registerTotal, drawer, closingWithdrawal;
    // handed over per means of payment; recurring is left off the fiscal report
    qv::Money cash, cheques, card, recurring, pending, total;
    qv::Money reversals;
};

struct OperatorClosing {
    AcademyHeader academy;
    QString operatorText, user;
    qv::Money openingBalance;
    CashAmounts amounts;
    PrinterArgs printer; // one report when copies are above 0
    QString sequence;
};

// The members whose activities must still be updated after a change of plan
// or modality. Each entry: the member number (10 characters), the plan code
// and the modality code (2 characters each, "XX" for the one the row has
// not); the list ends at its first empty entry.
struct ActivitiesUpdate {
    QStringList entries;
    PrinterArgs printer; // printed once whatever the copies
};

struct CashClosing {
    AcademyHeader academy;
    QString user;
    CashAmounts amounts;
    // The ready-made lines of the per-receptionist summary as the closing
    // fills them: from the second entry up to "FIMRECEPCIONISTA" or the end.
    QStringList receptionistLines;
    QString perReceptionist; // CONTROLEPORRECEPCIONISTA: the summary only for "Sim"
    PrinterArgs printer; // one report when copies are above 0
    QString sequence;
};

// The end marker of the receptionist summary.
inline constexpr char kEndOfReceptionists[] = "FIMRECEPCIONISTA";

// Printed on the receipt printer only.
struct SettlementReceipt : VoucherHead {
    QString member; // number (10 characters), "-" and name
    qv::Money cash, cheque, card, total;
};

} // namespace qv::printing

bool IMPRIME_ABERTURA_OPERADOR(const qv::printing::OperatorOpening& opening);
bool IMPRIME_SUPRIMENTO(const qv::printing::CashSupply& supply);
bool IMPRIME_SANGRIA(const qv::printing::CashVoucher& withdrawal);
bool IMPRIME_FECHAMENTO_OPERADOR(const qv::printing::OperatorClosing& closing);
bool IMPRIME_ATUALIZAR_ATIVIDADES(const qv::printing::ActivitiesUpdate& update);
bool IMPRIME_FECHAMENTO_CAIXA(const qv::printing::CashClosing& closing);
bool IMPRIME_BAIXA_PENDENCIA(const qv::printing::SettlementReceipt& receipt);
