#pragma once
#include "platform/db/connection.h"

#include <QString>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qv::cashregister {
class ReceptionistEntry;
}
namespace qv::members {
class MemberSearchPanel;
}

// What the receipt reversal windows of the desk and of the back office share
// on screen: their buttons, the sunken value panels and the help.

namespace qv::reversals {

// The window's column: the receptionist's row, then the member search over
// active members in the group GBPESQUISA.
struct ReversalSearch {
    QVBoxLayout* main = nullptr;
    QGroupBox* group = nullptr;
    QVBoxLayout* groupLayout = nullptr;
    members::MemberSearchPanel* panel = nullptr;
};
ReversalSearch addReversalSearch(QWidget* owner, db::Connection& c, cashregister::ReceptionistEntry& receptionist,
                                 const QString& receptionistCaption);

struct ReversalButtons {
    QToolButton* confirma = nullptr; // "Confirma Estorno"
    QToolButton* cancela = nullptr;
    QToolButton* reemissao = nullptr;
    QToolButton* ajuda = nullptr;
    QToolButton* retorna = nullptr; // "Sair"
};
// The actions on one row, Ajuda and Sair on the row below, right-aligned.
ReversalButtons addReversalButtons(QWidget* owner, QBoxLayout* into);

// A right-aligned sunken panel that shows an amount.
QLabel* valuePanel(QWidget* parent, const QString& name);

// TFRMAJUDAESTORNO, modal.
void showReversalHelp(QWidget* parent);

} // namespace qv::reversals
