#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"
#include "reports/payers.h"

#include <QWidget>

namespace qv::ui {
struct CodeChoiceConfig;
} // namespace qv::ui

namespace qv::reports {

// What the two payers' windows share: the class, month and year, order,
// "Grade" and "Por Competência", the payment-day filter with its day grid and
// day range, and the run. Each window adds the list of what was paid.
class PayersWindow : public QWidget {
    Q_OBJECT
public:
    // "V" previews, any other letter prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    void RGPAGAMENTOClick();
    void BBTRETORNAClick();
    // Enter on a day edit; false when refused (told).
    bool dayEnter(QLineEdit* edit);
    // "01" to "31", or "99" for every day.
    QString chosenDay() const { return day_; }
    // The choices as a run takes them (after its checks).
    virtual PayersChoice choice() const;

protected:
    PayersWindow(
        db::Connection& c, const QString& name, const QString& caption, const ui::CodeChoiceConfig& list, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Where the window's own controls go, above the common ones.
    QLayout* ownRow() const { return own_; }

    db::Connection& db_;
    ui::CodeChoice* list_;

private:
    bool checkDays();
    // day + "/" + month + "/" + year is a date.
    bool dayOfMonth(const QLineEdit* edit) const;
    bool refuse(QLineEdit* edit, const QString& detail, bool clear);

    QLayout* own_;
    QLineEdit* turma_;
    QLineEdit* month_;
    QLineEdit* year_;
    ui::MonthYearEdits* monthYear_;
    ui::RadioGroup* ordenado_;
    QCheckBox* grade_;
    QCheckBox* competencia_;
    ui::RadioGroup* pagamento_;
    ui::RadioGroup* days_;
    QToolButton* retorna_;
    QLineEdit* first_;
    QLabel* between_;
    QLineEdit* last_;
    QString day_ = QStringLiteral("99");
    reportwindow::ReportButtons buttons_;
};

// "Relatório de Total por Atividade".
class TFRMRESUBATIVIDADES : public PayersWindow {
    Q_OBJECT
public:
    explicit TFRMRESUBATIVIDADES(db::Connection& c, QWidget* parent = nullptr);
    // Reads the activities ever paid; false (told) when it cannot.
    bool ABRE_TABELAS();
};

// "Relatório de Total por Mensalidade/Plano".
class TFRMRESUBMODALIDADES : public PayersWindow {
    Q_OBJECT
public:
    explicit TFRMRESUBMODALIDADES(db::Connection& c, QWidget* parent = nullptr);
    // Reads the fees and the plans ever paid; false (told) when it cannot.
    bool ABRE_TABELAS();
    void CBPLANOSClick();
    PayersChoice choice() const override;

private:
    // Shows the fees or the plans in the list.
    void showList();
    // The list of the kind chosen. Throws db::DbError.
    void fill();

    QCheckBox* planos_;
    QLabel* label1_;
    ui::RadioGroup* tipoAlunos_;
};

void registerPayersWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
