#pragma once
#include "members/forward.h"
#include "members/memberlookups.h"
#include "memberstatus/monthstatus.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"

#include <QDialog>
#include <functional>

namespace qv::memberstatus {

// "Situação do Aluno (ON LINE)": one member's year at a glance, with his
// header, last access and photo, and twelve month panels by the month rule.
class TFRMALUNOSONLINE : public QDialog {
    Q_OBJECT
public:
    explicit TFRMALUNOSONLINE(ui::WindowContext& context, QWidget* parent = nullptr);
    ~TFRMALUNOSONLINE() override;

    // Reads the member and year of the shared values again; false when the
    // member has no RECEBE row for the year.
    bool ALUNOONLINE();
    // The member chosen by the search, the list or the caller.
    void selectMember(const QString& matricula);
    // A month panel clicked (March takes a double click).
    void monthClicked(int month);
    db::Connection& db() { return db_; }
    // The month panels as last painted.
    const YearPanels& panels() const { return panels_; }

    // The parts other windows fill in: the month totals, the notes, the
    // holder and dependants, the printed status list. Unset: not offered.
    struct Hooks {
        std::function<void(TFRMALUNOSONLINE&, int month)> monthTotals;
        std::function<void(TFRMALUNOSONLINE&)> notes;
        std::function<void(TFRMALUNOSONLINE&)> family;
        std::function<void(TFRMALUNOSONLINE&)> report;
    };
    static Hooks& hooks();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    bool ABRE_TABELAS();
    void ALUNOSUTIMOACESSO();
    void paintMonths();
    void showMemberState(bool member);
    void BBNPESQUISAClick();
    void changeYear(int by);
    bool openByClass(const QString& windowClass);

    ui::WindowContext context_;
    db::Connection& db_;
    members::MemberRow member_;
    members::YearRow year_;
    bool hasYear_ = false;
    YearPanels panels_;
    bool opened_ = false;

    QGroupBox* search_ = nullptr;
    members::MemberSearchPanel* panel_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
    QWidget* header_ = nullptr;
    QLabel* number_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* dueDay_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* locker_ = nullptr;
    QLabel* planOrFee_ = nullptr;
    QLabel* lastAccess_ = nullptr;
    QLabel* accessStatus_ = nullptr;
    QWidget* photoFrame_ = nullptr;
    QLabel* photo_ = nullptr;
    QWidget* months_ = nullptr;
    QList<QLabel*> monthPanels_;
    QWidget* yearBox_ = nullptr;
    QLabel* year_label_ = nullptr;
    ui::RadioGroup* kind_ = nullptr;
    QHash<QString, QToolButton*> buttons_;
};

// Plugs the status window and its help into their entries.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::memberstatus
