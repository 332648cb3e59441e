#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"
#include "reports/productivity.h"

#include <QList>
#include <QWidget>

namespace qv::reports {

// A period whose end before its start is an "Intervalo Inválido !", a
// refused date being cleared.
ui::PeriodRules intervalRules();

// What the productivity windows share: the staff list by the receptionist
// setting, a period and the run buttons.
class StaffPeriodReport : public QWidget {
    Q_OBJECT
public:
    // Reads the settings and fills the staff list; false (told) when it cannot.
    virtual bool ABRE_TABELAS();
    virtual void VIDEO_IMPRESSORA(const QString& kind) = 0;

protected:
    StaffPeriodReport(db::Connection& c, const QString& name, const QString& caption, const QString& printHint,
        const ui::PeriodRules& rules, bool withMaster, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The window closes once the current handler has returned.
    void closeLater();

    db::Connection& db_;
    QLabel* staffLabel_;
    QComboBox* staff_;
    ui::PeriodEdits* period_;
    QHBoxLayout* options_;
    reportwindow::ReportButtons buttons_;
    bool receptionists_ = false;
    bool withMaster_;
};

// "Relatório de Produtividade de Recebimento".
class TFRMRESUBPRODUTIVIDADE_USU_RECEP : public StaffPeriodReport {
    Q_OBJECT
public:
    explicit TFRMRESUBPRODUTIVIDADE_USU_RECEP(db::Connection& c, QWidget* parent = nullptr);
    bool ABRE_TABELAS() override;
    void VIDEO_IMPRESSORA(const QString& kind) override;

private:
    QCheckBox* todos_;
    QList<QCheckBox*> kinds_;
    ui::RadioGroup* ordenado_;
    bool byRegistrar_ = false;
};

// The registration, import and lock windows: one variant per radio item.
class RecordProductivityReport : public StaffPeriodReport {
    Q_OBJECT
public:
    void VIDEO_IMPRESSORA(const QString& kind) override;

protected:
    RecordProductivityReport(db::Connection& c, const QString& name, const QString& caption, const QString& radioName,
        const QString& radioTitle, const QStringList& items, const QList<RecordVariant>& variants, QWidget* parent);

private:
    ui::RadioGroup* variant_;
    QList<RecordVariant> variants_;
};

class TFRMREPRODUTIVIDADECADASTRO : public RecordProductivityReport {
    Q_OBJECT
public:
    explicit TFRMREPRODUTIVIDADECADASTRO(db::Connection& c, QWidget* parent = nullptr);
};

class TFRMREPRODIMPORTACAO : public RecordProductivityReport {
    Q_OBJECT
public:
    explicit TFRMREPRODIMPORTACAO(db::Connection& c, QWidget* parent = nullptr);
};

class TFRMREPRODTRACDESC : public RecordProductivityReport {
    Q_OBJECT
public:
    explicit TFRMREPRODTRACDESC(db::Connection& c, QWidget* parent = nullptr);
};

void registerProductivityWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
