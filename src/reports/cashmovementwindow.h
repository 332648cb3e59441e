#pragma once
#include "members/forward.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"
#include "reports/cashmovement.h"

#include <QWidget>
#include <memory>

namespace qv::reports {

// "Movimentação de Caixa": the kind, the period, the order, the sex and the
// member range of a cash movement listing; only reads.
class TFRMREMOVIMENTACAO : public QWidget {
    Q_OBJECT
public:
    TFRMREMOVIMENTACAO(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMREMOVIMENTACAO() override;

    // "V" previews, any other letter prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    // The order list and the member controls for the chosen kind.
    void RGFILTROClick();
    void EDTCODIGOINICIALEnter();
    void EDTCODIGOFINALEnter();
    void DBGCONSULTAAALUNOSDblClick();

    MovementKind kind() const;
    // The choices as the window holds them (after a run's checks).
    MovementChoice choice() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool openTables();
    std::optional<QString> nameOf(const QString& matricula);
    // Empty range ends take the lowest and the highest member; false when told.
    bool fillRange();

    db::Connection& db_;
    bool opened_ = false;
    ui::RadioGroup* filtro_;
    ui::RadioGroup* ordenado_;
    ui::RadioGroup* sexo_;
    ui::PeriodEdits* period_;
    std::unique_ptr<members::MemberRangeFields> range_;
    members::MemberListGrid* grid_;
    std::unique_ptr<members::MemberRangePick> pick_;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::reports
