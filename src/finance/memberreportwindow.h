#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"
#include "platform/ui/periodedits.h"

#include <QToolButton>
#include <QWidget>

namespace qv::finance {

// Edtmatricula: a member number of at most 10 digits (blanks allowed as typed).
QLineEdit* memberNumberEdit(QWidget* parent);

// The back office's report windows over a period and, optionally, one
// member: Edtmatricula, the period, RGFILTRO and RGORDENADO, Vídeo,
// Impressora and Sair. Each report says what its run lays out; the member
// edit is emptied after every run.
class MemberPeriodReport : public QWidget {
    Q_OBJECT
public:
    void VIDEO_IMPRESSORA(const QString& kind);
    ui::PeriodEdits* period() const { return period_; }
    ui::RadioGroup* filtro() const { return filtro_; }
    ui::RadioGroup* ordenado() const { return ordenado_; }
    QLineEdit* matricula() const { return matricula_; }

protected:
    MemberPeriodReport(db::Connection& c, const QString& name, const QString& caption, const QStringList& filters,
        const QString& orderTitle, const QStringList& orders, QWidget* parent);
    // The document of a run for the member (empty: every member); printed also when empty.
    virtual std::optional<report::Document> build(const QString& matricula) = 0;
    // Where a report adds its own choices, beside the filter and the order.
    QHBoxLayout* choices() const { return choices_; }
    QWidget* videoButton() const { return buttons_.video; }

    db::Connection& db_;

private:
    QLineEdit* matricula_;
    ui::PeriodEdits* period_ = nullptr;
    ui::RadioGroup* filtro_;
    ui::RadioGroup* ordenado_;
    QHBoxLayout* choices_;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::finance
