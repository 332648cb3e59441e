#pragma once
#include "memberstatus/criterionwindows.h"
#include "memberstatus/valuequeries.h"
#include "platform/ui/forward.h"
#include "settingsdata/parameterrow.h"

namespace qv::memberstatus {

// "Consulta por Aniversariante(s)" (TFRMCONSULTAPORANIV): the members, or
// their fathers and mothers, born in a month on a day, on every day or on a
// range of days; listed, with classes, as letters or as an e-mail list.
class TFRMCONSULTAPORANIV : public CriterionQueryWindow {
    Q_OBJECT
public:
    TFRMCONSULTAPORANIV(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
    // Reads the letter's and the classes' tables; false, told why, when it cannot.
    bool ABRE_TABELAS();
    BirthdayChoice choice() const;
    // The letter editor, modal.
    void BBNMUDACARTAClick();

protected:
    bool accepted() override;
    db::BuiltQuery query(bool emailList) const override;
    std::unique_ptr<report::Report> layout() const override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter in a day edit: the day of today's month, as two digits.
    bool dayEntered(QLineEdit* edit, const QString& detail);
    QComboBox* day_;
    QComboBox* month_;
    QCheckBox* listing_;
    QLineEdit* first_;
    QLineEdit* last_;
    QCheckBox* phone_;
    QCheckBox* classes_;
    QCheckBox* parents_;
    QCheckBox* letter_;
};

// "ALTERA CARTA" (TFRMMUDACARTA): the birthday letter's text, shared by every
// desk, written in a short transaction of its own.
class TFRMMUDACARTA : public QDialog {
    Q_OBJECT
public:
    explicit TFRMMUDACARTA(db::Connection& c, QWidget* parent = nullptr);
    void BBNGRAVAClick();

private:
    db::Connection& db_;
    settingsdata::ParameterRow row_;
    QPlainTextEdit* text_;
};

void registerBirthdayWindow(ui::FunctionWindows& windows);

} // namespace qv::memberstatus
