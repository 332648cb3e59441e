#pragma once
#include "classes/access.h"
#include "members/forward.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QWidget>
#include <memory>

namespace qv::ui {
template <typename Row> class RowsModel;
}

namespace qv::classes {

// "Acesso On Line": the business day's turnstile accesses, followed each second.
class TFRMACESSOONLINE : public QDialog {
    Q_OBJECT
public:
    TFRMACESSOONLINE(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMACESSOONLINE() override;

    // The opening; false after telling the user (the window closes).
    bool ABRE_TABELAS();
    void ACESSOONLINE();
    void setNumberMode(bool numberMode);
    // The timer's tick: the list reloaded only when the day's count grew.
    void Timer1Timer();

    const QList<AccessRow>& rows() const;
    const QString& search() const { return search_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editKey(QKeyEvent& key);

    db::Connection& main_;
    QDate day_;
    qint64 counted_ = 0;
    QString search_; // PStrMatriculaNome
    bool numberMode_ = true;
    QPushButton* numberPanel_ = nullptr;
    QPushButton* namePanel_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QCheckBox* byHour_ = nullptr;
    QTableView* grid_ = nullptr;
    ui::RowsModel<AccessRow>* model_ = nullptr;
    QTimer* timer_ = nullptr;
};

// "Relatório de Controle de Acesso": members, employees, visitors or members
// of other units through the turnstile in a period.
class TFRMRECONTROLEACESSO : public QWidget {
    Q_OBJECT
public:
    TFRMRECONTROLEACESSO(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMRECONTROLEACESSO() override;

    bool ABRE_TABELAS();
    void RGTIPOClick();
    void syntheticClick();
    void VIDEO_IMPRESSORA(const QString& kind);
    AccessChoices choices() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AccessKind kind() const;
    std::optional<QString> nameOf(const QString& code);
    // The range's ends filled and checked before a run; false when told.
    bool checkRange();

    db::Connection& main_;
    ui::RadioGroup* tipo_ = nullptr;
    ui::RadioGroup* order_ = nullptr;
    ui::RadioGroup* situation_ = nullptr;
    ui::RadioGroup* expired_ = nullptr;
    ui::RadioGroup* paying_ = nullptr;
    QCheckBox* synthetic_ = nullptr;
    QCheckBox* gympass_ = nullptr;
    ui::PeriodEdits* period_ = nullptr;
    ui::HourEdits* hours_ = nullptr;
    std::unique_ptr<members::MemberRangeFields> range_;
    members::MemberListGrid* grid_ = nullptr;
    std::unique_ptr<members::MemberRangePick> pick_;
    reportwindow::ReportButtons buttons_;
};

// "Estatísitica de Frequência de Turmas": average entries per class meeting.
class TFRMREGESTORESTATISTICAFREQUENCIATURMAS : public QWidget {
    Q_OBJECT
public:
    TFRMREGESTORESTATISTICAFREQUENCIATURMAS(db::Connection& main, QWidget* parent = nullptr);
    bool ABRE_TABELAS();
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& main_;
    QComboBox* classBox_ = nullptr;
    ui::PeriodEdits* period_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::classes
