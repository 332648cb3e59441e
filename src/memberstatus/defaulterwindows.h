#pragma once
#include "memberstatus/defaulters.h"
#include "platform/db/forward.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::memberstatus {

// The two defaulter windows: a month, the due days, the order, and a fee,
// plan or activity picked in the grid ("999" or "99": all of them).
class DefaulterWindow : public QWidget {
    Q_OBJECT
public:
    // "V" previews, any other letter prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    // The choice the edits and groups make now.
    DefaulterChoice choice() const;
    // Enter on a day edit; false when refused (told).
    bool dayEnter(QLineEdit* edit);
    // The grid's row picked (its double click).
    void pick(int row);
    // CBPLANOS: the grid on plans or on fees, every code chosen.
    void setPlans(bool on);

protected:
    // lockers: the fee window's CBARMARIO.
    DefaulterWindow(db::Connection& c, bool activities, QWidget* parent, bool lockers = true);
    void showEvent(QShowEvent* event) override;
    // The run's checks of the month and the day range; false when refused (told).
    bool checkRun();
    // The run of a checked choice: the defaulter report.
    virtual void run(const QString& kind, const DefaulterChoice& choice);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Fills the grid; false (told) when its table cannot be read.
    bool fillGrid(const QString& table, const QString& screenName);
    void setAll();

    db::Connection& db_;
    const bool activities_;
    ui::FirstShow firstShow_;
    QLabel* label1_ = nullptr;
    QLabel* label5_ = nullptr;
    QLineEdit* code_ = nullptr;
    QCheckBox* planos_ = nullptr;
    QCheckBox* armario_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* month_ = nullptr;
    QLineEdit* year_ = nullptr;
    ui::MonthYearEdits* monthYear_ = nullptr;
    ui::RadioGroup* ordenado_ = nullptr;
    ui::RadioGroup* vencimento_ = nullptr;
    ui::RadioGroup* days_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* last_ = nullptr;
    QWidget* dayRange_ = nullptr;
    QWidget* retorna_ = nullptr;
    int firstDay_ = 99;
    reportwindow::ReportButtons buttons_;
    // Where the window's own controls go, under the due days.
    QVBoxLayout* left_ = nullptr;
    QString dayOrderDetail_ = QStringLiteral("Dia final maior que inicial");

private:
    void dueDaysChosen(int index);
    void returnFromDays();
    bool refuseDay(QLineEdit* edit, const QString& detail, bool clear);
    bool validDay(const QString& text) const;
};

// "Inadimplentes por Mensalidade(s) / Plano(s) / Armário(s)".
class TFRMREINADIMPLENTES : public DefaulterWindow {
    Q_OBJECT
public:
    explicit TFRMREINADIMPLENTES(db::Connection& c, QWidget* parent = nullptr);
    void setLockers(bool on);
};

// "Relatório de Inadimplentes por Atividade(s)".
class TFRMREINADIMPLENTESATIVIDADES : public DefaulterWindow {
    Q_OBJECT
public:
    explicit TFRMREINADIMPLENTESATIVIDADES(db::Connection& c, QWidget* parent = nullptr);
};

void registerDefaulterWindows(ui::FunctionWindows& windows);

} // namespace qv::memberstatus
