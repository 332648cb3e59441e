#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/ui/forward.h"
#include "printing/documentparts.h"
#include "shell/stafflist.h"

#include <QDate>
#include <QList>
#include <optional>

// What every cash-desk window asks of the register: the workstation's current
// row, whether it is open, the installation's newest cash day, the state of
// the cash-desk menus, the receipt-printer question and the receptionist's
// stamp. The member, receipt and shop windows call these too.

namespace qv::settingsdata {
class Setting;
}

namespace qv::cashregister {

// One Caixa row: an operator's turn on a workstation.
struct CashRow {
    qint64 id = 0;
    QString operador, usuario;
    QDate dataAbertura; // the cash day
    QDate dataFechamento; // the same, once the operator closed
    bool ativo = false, termino = false;
    Money saldoInicial, saldoFinal;
    Money suprimento, sangria, sangriaFechamento;
    Money matricula, medica, funcional, reavaliacao, nutricionista, mensal, plano, outros, armario, shop, baixaPendencia;
    Money estorno;
    Money dinheiro, cheque, cartao, recorrente, pendencia;
    Money dinheiroOp, chequeOp, cartaoOp, recorrenteOp, pendenciaOp;

    // What the register took: the opening balance, the supplies and every
    // kind of receipt, less the withdrawals.
    Money registerBalance() const;
    // Cash, cheques and cards in the drawer.
    Money drawer() const { return dinheiro + cheque + cartao; }
    // What the operators handed over, all means together.
    Money handedOver() const { return dinheiroOp + chequeOp + cartaoOp + recorrenteOp + pendenciaOp; }
};

// The workstation's current register: its most recent opening.
std::optional<CashRow> currentRegister(db::Connection& c, int pdr);
// The same read as one of several statements sent together (db::execTogether):
// its query, then its row once run.
db::Query currentRegisterQuery(db::Connection& c, int pdr);
std::optional<CashRow> currentRegister(db::Query& ran);
// The workstation's rows opened on that day, oldest first.
QList<CashRow> registersOfDay(db::Connection& c, int pdr, const QDate& day);
// An operator is open on the workstation.
bool registerOpen(db::Connection& c, int pdr);
// The cash day of the newest opening of any workstation; null when none.
QDate newestCashDay(db::Connection& c);
// That newest opening's whole row; none when no register was ever opened.
std::optional<CashRow> newestRegister(db::Connection& c);
// The same read as one of several statements sent together (db::execTogether):
// its statement, then its row from the query once run.
QString newestRegisterSql(const db::Connection& c);
std::optional<CashRow> newestRegister(db::Query& ran);
// The same, today when no register was ever opened: the date the member
// windows stamp their rows with.
QDate memberCashDate(db::Connection& c);
// The same of the newest register's cash day read already (null: none).
QDate memberCashDate(const QDate& newestDay);

enum class CashDeskState {
    NoRegister, // only the opening is offered
    OperatorOpen, // the desk takes money
    OperatorClosed, // another operator may open, or the cash day be closed
};
// From the tables: an open operator; else the day still open here (the last
// control row open and this workstation's register of that day unfinished).
CashDeskState cashDeskState(db::Connection& c, int pdr);
// The cash-desk items and shortcut buttons of the main window, and the
// operator's status panel emptied when no operator is open.
void applyCashDeskMenus(ui::FrameServices& main, CashDeskState state);
// The operator of the open register in the status panel and OPERADOR_ATUAL.
void showOperator(ui::FrameServices& main, db::Connection& c, const QString& code);

// After a good password: only the unfinished registers of the newest cash
// day stay active; the day's control row for a register opened before that
// table had rows; the open operator shown and the menus as the tables say.
// Throws db::DbError.
CashDeskState restoreCashDesk(ui::FrameServices& main, db::Connection& c);
// The login calls restoreCashDesk through its services.
void installLoginServices(ui::LoginHooks& services);

// The receipt-printer question before a posting: asked only when copies are
// printed on a receipt printer with a port to test, the test fails and the
// setting STATUS_IMPRESSORA asks for it. The cash windows never ask it of a
// fiscal printer; the receipts desk asks it whatever the printer type, and
// not for a port with no address; the reversal windows whatever the printer
// type and the address. False when the user declined.
enum class PrinterQuestion { CashWindows, Receipts, Reversals };
bool receiptPrinterGoesOn(db::Connection& c, PrinterQuestion which = PrinterQuestion::CashWindows);

// The receptionist's stamp on the rows of a posting. Whether the cash is
// kept per receptionist is read beside the staff lists, which ask it too.
using shell::perReceptionist;
// The name of an operator or receptionist (a receptionist code is an
// operator code); none when not registered.
std::optional<QString> operatorName(db::Connection& c, const QString& code);
struct Stamp {
    QString operador, recepcionista, usuario;
};
// Per receptionist: the receptionist in both columns; otherwise the register's
// operator. The user is always the logged-in one.
Stamp stampFor(bool perReceptionist, const QString& receptionist);

// The academy's header lines and the printer settings the login loaded, as
// every document routine takes them.
printing::AcademyHeader loginAcademy();
printing::PrinterArgs loginPrinter();
// A document's head as the login fills it: the academy, the printer, the
// CNPJ and the receipt number now current; a voucher's adds the footer and
// the user's line, and who served is the caller's. A document that numbers or
// names otherwise sets its own after.
printing::DocumentHead loginDocumentHead();
printing::VoucherHead loginVoucherHead(const QString& operatorText);
// An academy that prints no CNPJ (IMP_CNPJ "Não"): the login's CNPJ and
// municipal registration are left off its documents from then on.
void dropCnpjUnlessPrinted(const settingsdata::Setting& printCnpj);

// ISS of an amount (kind 1) or the amount net of it (any other kind), at the
// rate VALOR_ISS: four decimals, then cents for the net; halves to even.
Money DESCONTO_ISS(int kind, const Money& amount, double rate);

} // namespace qv::cashregister
