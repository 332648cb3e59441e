#pragma once
#include "platform/db/connection.h"
#include "printing/receiptdocuments.h"
#include "reversals/receiptvoucher.h"
#include "reversals/sameday.h"

#include <array>
#include <functional>

// The re-issue of a receipt of the open cash day: the receipt and the
// documents that came with it printed again, each under a new number of the
// day with its ledger row ("REEMISSAO..."); nothing of the receipt changes.
// The numbers and ledger rows are one transaction; the printing follows the
// commit, so a document that does not print keeps them.

namespace qv::reversals {

// The other items of a receipt as its lines print them (IMPRIMEOUTROS): per
// item of the member, day, operator and receipt number, grouped as written.
// One list of items in place of the four lists GArrOutrosRecebimentos
// (name), GArrOutrosValorRecebimentos (amount), GArrDescontoOutrosRecebimentos
// (discount) and GArrValorLiquidoOutrosRecebimentos (total). Throws db::DbError.
QList<printing::OtherReceiptItem> IMPRIMEOUTROS(db::Connection& c, const ReceiptKey& key, int receipt);

// The evaluation texts of a re-issued receipt, per evaluation of the receipt
// (medical, functional, re-evaluation, nutritional).
struct ReissueEvaluation {
    QString text, hour, evaluator, observation;
};
// Each evaluation above zero: the date of its row, or the member's last
// booking's date and time when the academy books that kind on a timetable
// in use (then the evaluator and the row's note too). Throws db::DbError.
std::array<ReissueEvaluation, 4> reissueEvaluations(db::Connection& c, const SameDayReversal& r, const QString& qualAvaliacao);

enum class ReissueEnd {
    Printed, // every document printed
    NotPrinted, // the numbers kept; "Impressora com problema !" to be told, the window closes
    Failed, // nothing kept; the failure to be told, the window closes
};
struct ReissueOutcome {
    ReissueEnd end = ReissueEnd::Failed;
    db::Told told; // for the window to tell first
};

class SameDayReissue {
public:
    // The receipt found, its dependants (VERIFICA_DEPENDENTES), and the
    // dependants' lines of the receipt (IMPRIMEDEPENDENTE, or none).
    SameDayReissue(
        db::Connection& c, const SameDayReversal& r, ReceiptDependants& d, ReversalDesk desk, QStringList dependantLines);

    // The documents' printing; replaced by tests.
    std::function<bool(const printing::FeeReceipt&)> printReceipt = IMPRIME_RECIBO;
    std::function<bool(const printing::DependantReceipt&)> printDependant = IMPRIME_DEPENDENTES;
    std::function<bool(const printing::FreeTextTicket&)> printLetter = IMPRIME_TEXTO_LIVRE;
    std::function<bool(const printing::MedicalCertificate&)> printCertificate = IMPRIME_ATESTADO;
    std::function<bool(const printing::EvaluationNotice&)> printNotice = IMPRIME_COMUNICADO;

    // BBNREEMISSAOClick after the window's checks: steps of the numbers, then the prints.
    ReissueOutcome run();

private:
    bool numbers();
    bool print();

    db::Connection& c_;
    SameDayReversal r_;
    ReceiptDependants& d_;
    ReversalDesk desk_;
    QStringList dependantLines_;
    ReversalPayments pay_;
    QString letterNumber_, certificateNumber_, noticeNumber_;
    bool coupons_ = false, letter_ = false, certificate_ = false, notice_ = false;
};

} // namespace qv::reversals
