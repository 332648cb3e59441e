#pragma once
#include "members/forward.h"
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::memberstatus {

struct StatusListChoice;

// "Consulta de Situação de Alunos (ON LINE)": a range of members, their
// situation, order, sex and a year, listed with a code a month.
class TFRMCONSULTAALUNOSONLINE : public QDialog {
    Q_OBJECT
public:
    explicit TFRMCONSULTAALUNOSONLINE(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMCONSULTAALUNOSONLINE() override;

    void VIDEO_IMPRESSORA(const QString& kind);
    StatusListChoice choice() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rangeChosen();
    void restart();

    db::Connection& db_;
    std::unique_ptr<members::MemberRangeFields> range_;
    std::unique_ptr<members::MemberRangePick> pick_;
    members::MemberListGrid* grid_;
    ui::RadioGroup* situation_;
    ui::RadioGroup* order_;
    ui::RadioGroup* sex_;
    QLineEdit* year_;
    reportwindow::ReportButtons buttons_;
    bool opened_ = false;
};

} // namespace qv::memberstatus
