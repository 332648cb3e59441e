#pragma once
#include "members/forward.h"
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"
#include "reports/reportwindowkit.h"

#include <QWidget>
#include <memory>

namespace qv::reports {

// What the change and lock windows share: a period and a range of members
// picked from a list.
class MemberRangeReport : public QWidget {
    Q_OBJECT
public:
    ~MemberRangeReport() override;
    // Reads the list; false (told) when it cannot.
    bool ABRE_TABELAS();
    virtual void VIDEO_IMPRESSORA(const QString& kind) = 0;

protected:
    MemberRangeReport(db::Connection& c, const QString& name, const QString& caption, const QString& gridName,
        const QString& firstNameLabel, const QString& lastNameLabel, QWidget* parent);
    void keyPressEvent(QKeyEvent* event) override;
    // Range edits, list and buttons open again.
    void reopenRange(bool clear);

    db::Connection& db_;
    ui::PeriodEdits* period_;
    MemberRangeGrid* members_;
    members::MemberRangeFields* range_;
    members::MemberListGrid* grid_;
    members::MemberRangePick* pick_;
    QLayout* options_;
    reportwindow::ReportButtons buttons_;
};

// "Relatório de Mudança de Mensalidade / Plano".
class TFRMREMUDANCA : public MemberRangeReport {
    Q_OBJECT
public:
    explicit TFRMREMUDANCA(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind) override;

private:
    ui::RadioGroup* filtro_;
    ui::RadioGroup* ordenado_;
};

// "Histórico de Trancamento": only members with locks are listed.
class TFRMHISTORICOTRACAMENTO : public MemberRangeReport {
    Q_OBJECT
public:
    explicit TFRMHISTORICOTRACAMENTO(db::Connection& c, QWidget* parent = nullptr);
    // The list, then the setting CONTROLEPORRECEPCIONISTA; false (told) when either cannot be read.
    bool ABRE_TABELAS();
    // Previews whatever the kind; printing is done from the preview.
    void VIDEO_IMPRESSORA(const QString& kind) override;

private:
    bool receptionists_ = false;
};

// "Migração Mensal / Plano / Mensal".
class TFRMMIGRACAO : public QWidget {
    Q_OBJECT
public:
    explicit TFRMMIGRACAO(db::Connection& c, QWidget* parent = nullptr);
    // Fills both lists; false (told) when a table cannot be read.
    bool FormShow();
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& db_;
    QComboBox* from_;
    QComboBox* to_;
    ui::PeriodEdits* period_;
    ui::RadioGroup* ordenado_;
    reportwindow::ReportButtons buttons_;
};

void registerMemberChangeWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
