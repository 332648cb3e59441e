#pragma once
#include "cashregister/cashwindow.h"
#include "members/forward.h"
#include "platform/db/connection.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QString>
#include <functional>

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
ReversalSearch addReversalSearch(
    QWidget* owner, db::Connection& c, cashregister::ReceptionistEntry& receptionist, const QString& receptionistCaption);

struct ReversalButtons {
    QToolButton* confirma = nullptr; // "Confirma Estorno"
    QToolButton* cancela = nullptr;
    QToolButton* reemissao = nullptr;
    QToolButton* ajuda = nullptr;
    QToolButton* retorna = nullptr; // "Sair"
};
// The actions on one row, Ajuda and Sair on the row below, right-aligned.
ReversalButtons addReversalButtons(QWidget* owner, QBoxLayout* into);

// A grid of rows to choose from: whole rows, one at a time, never edited.
QTableWidget* readOnlyGrid(QWidget* parent, const QString& name, const QStringList& captions);
QTableWidgetItem* cell(const QString& text, bool right = false);
// Insert and Delete, which such a grid swallows.
bool swallowedGridKey(const QKeyEvent& k);

// A right-aligned sunken panel that shows an amount.
QLabel* valuePanel(QWidget* parent, const QString& name);

// TFRMAJUDAESTORNO, modal.
void showReversalHelp(QWidget* parent);

class SameDayReissue;

// What the receipt reversal windows of the desk and of the back office hold:
// the main window and connection, the receptionist, the member search and
// list, the photo, the receipt's group with its sixth caption, the buttons.
class ReceiptReversalWindow : public QDialog {
    Q_OBJECT
public:
    // The gateway's time-out, for tests.
    int gatewayTimeoutMs = 0;
    // Tests see the re-issue before it runs.
    std::function<void(SameDayReissue&)> onReissue;
    const QString& receptionist() const { return receptionist_.code; }

protected:
    ReceiptReversalWindow(ui::WindowContext& context, QWidget* parent);
    // Once the tables are open: the search by number or name, the
    // receptionist asked for when the cash is kept per receptionist; first
    // runs before the search starts.
    void startSearching(const std::function<void()>& first = {});
    // Back to the member search.
    virtual void searching() = 0;

    ui::FrameServices& main_;
    db::Connection& db_;
    bool opened_ = false;
    cashregister::ReceptionistEntry receptionist_;
    QGroupBox* search_ = nullptr;
    members::MemberSearchPanel* panel_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
    QLabel* photo_ = nullptr;
    QGroupBox* found_ = nullptr;
    QLabel* sixthCaption_ = nullptr;
    ReversalButtons buttons_;
};

} // namespace qv::reversals
