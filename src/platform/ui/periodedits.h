#pragma once
#include "platform/ui/forward.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>
#include <functional>

// The period of a report window: two masked date edits (dd/mm/yyyy, or
// mm/yyyy for a period of months), or a month and a year edit.
//
//   auto* first = ui::periodEdit(this, "EDTDATAINICIAL");
//   auto* last = ui::periodEdit(this, "EDTDATAFINAL");
//   period_ = new ui::PeriodEdits(first, last, {}, this);   // defaults: 1st of the month, today
//   period_->next = [this] { return video_; };               // where Enter on the final date goes
//   ...in VIDEO_IMPRESSORA:  if (!period_->check()) return;
//   query.bind(":MINICIAL", period_->first()); ... period_->firstText() for the page header.

namespace qv::ui {

enum class PeriodUnit { Day, Month };

// Digits, "/", space, Backspace and Enter: what a date edit takes.
bool dateKeyAllowed(const QKeyEvent& key);

// A masked date edit ("99/99/9999", or "99/9999" for months) with that object name.
QLineEdit* periodEdit(QWidget* parent, const QString& name, PeriodUnit unit = PeriodUnit::Day);

struct PeriodRules;
class PeriodEdits;

// How a window's period refuses what is typed. The end-before-start message
// differs between windows, so it is told here.
struct PeriodRules {
    PeriodUnit unit = PeriodUnit::Day;
    QString firstDetail = QStringLiteral("Data inicial");
    QString lastDetail = QStringLiteral("Data final");
    QString orderText = QStringLiteral("Dado INCORRETO !");
    QString orderDetail = QStringLiteral("Data final Menor que Data inicial");
    // A bad date (or a final one before the initial) is also cleared.
    bool clearRefused = false;
    // Enter on the final date also refuses one before the initial date; with
    // its own message where a run's differs, and keeping the date where only
    // a run clears it.
    bool orderAtEnter = false;
    QString enterOrderText; // empty: orderText
    bool keptAtEnter = false;

    // The rules of most report windows: "Data Inicial" and "Data Final", and
    // a refused date cleared.
    static PeriodRules titledAndCleared()
    {
        PeriodRules rules;
        rules.firstDetail = QStringLiteral("Data Inicial");
        rules.lastDetail = QStringLiteral("Data Final");
        rules.clearRefused = true;
        return rules;
    }
};

// The two edits of a period: key filter, defaults, Enter (rewrites the date
// and moves on, or refuses it) and the check of a run.
class PeriodEdits : public QObject {
    Q_OBJECT
public:
    PeriodEdits(QLineEdit* first, QLineEdit* last, PeriodRules rules = {}, QObject* parent = nullptr);

    // Where Enter on the final edit moves the focus; none (or null): it stays.
    std::function<QWidget*()> next;

    // First day of the current month and today, or for months this month twice.
    void setDefaults();
    void setDates(const QDate& first, const QDate& last);

    // Enter on one of the edits: true when its date stands (rewritten) and the
    // focus moved on; false when refused (told, focus kept).
    bool enter(QLineEdit* edit);
    // What a run checks first: both dates rewritten, the final one not before
    // the initial one. False when refused (told, the edit focused).
    bool check();

    // The first day of the period, and its last day (for months, the last day
    // of the final month). Null while an edit holds no date.
    QDate first() const;
    QDate last() const;
    // The texts as typed, for the page header.
    QString firstText() const;
    QString lastText() const;
    QLineEdit* firstEdit() const { return first_; }
    QLineEdit* lastEdit() const { return last_; }

    // The date an edit's text stands for (a month: its first day); null when none.
    static QDate dateOf(const QString& text, PeriodUnit unit);
    static QString textOf(const QDate& date, PeriodUnit unit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool rewrite(QLineEdit* edit);
    // The final date not before the initial one; false when refused (told).
    bool inOrder(bool atEnter = false);

    QLineEdit* first_;
    QLineEdit* last_;
    PeriodRules rules_;
};

// The group " Período " of a report window: "Data Inicial" over
// EDTDATAINICIAL beside "Data Final" over EDTDATAFINAL, and their PeriodEdits.
QGroupBox* periodGroup(QWidget* parent, PeriodEdits*& edits, const PeriodRules& rules = {},
    const QString& title = QStringLiteral(" Período "), const QString& firstLabel = QStringLiteral("Data Inicial"),
    const QString& lastLabel = QStringLiteral("Data Final"));

// The hours of a report window (EDTHORA_INICIAL, EDTHORA_FINAL): digits, ":"
// ("." is taken as ":"), Backspace and Enter. Enter completes the minutes
// ("7:3" is 07:30), rewrites the time as hh:mm and moves on, or refuses it
// ("Dado INCORRETO !" with "Hora Inicial!" or "Hora Final!").
QLineEdit* hourEdit(QWidget* parent, const QString& name);
class HourEdits : public QObject {
    Q_OBJECT
public:
    HourEdits(QLineEdit* first, QLineEdit* last, QObject* parent = nullptr);
    std::function<QWidget*()> next;
    // 00:00 and 23:59.
    void setDefaults();
    bool enter(QLineEdit* edit);
    // Both hours rewritten and the final one not before the initial one.
    bool check();
    QTime first() const;
    QTime last() const;
    // A typed hour completed; invalid when it is none.
    static QTime timeOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool rewrite(QLineEdit* edit);
    QLineEdit* first_;
    QLineEdit* last_;
};

// The month and year edits EDTMES and EDTANO: digits, Backspace and Enter;
// a month above 12 is refused while it is typed ("Entre 1 a 12 meses"); Enter
// or leaving pads the month to 2 digits, Enter pads the year to 4.
class MonthYearEdits : public QObject {
    Q_OBJECT
public:
    // emptyMonthDetail: the detail when the month is left empty ("Mês", or "Nº de Meses").
    MonthYearEdits(
        QLineEdit* month, QLineEdit* year, const QString& emptyMonthDetail = QStringLiteral("Mês"), QObject* parent = nullptr);

    // Where Enter on the year moves the focus.
    std::function<QWidget*()> next;
    // A month of 0 is refused at Enter and at a run with "Entre 1 a 12 meses".
    bool refuseZeroMonth = false;
    // A year of one or two digits is read as the workstation reads a date
    // typed that way (within fifty years of today); otherwise padded with zeros.
    bool expandShortYear = false;

    // A range of months of the year: the final month edit beside the month.
    // Enter on the month moves to it; a run's check refuses an empty month
    // with firstDetail or lastDetail, and a final month before the first one.
    void setLastMonth(QLineEdit* last, const QString& firstDetail, const QString& lastDetail);

    // The current month "mm" (in both month edits) and year "yyyy".
    void setDefaults();
    bool enter(QLineEdit* edit);
    // A run's check: a month of 1 to 12 and a year; false when refused (told, focused).
    bool check();
    int month() const;
    int year() const;
    QString monthText() const;
    QString yearText() const;
    int lastMonth() const;
    QString lastMonthText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse(QLineEdit* edit, const QString& detail);
    // The year edit read and rewritten; false when refused.
    bool takeYear();

    QLineEdit* month_;
    QLineEdit* year_;
    QString emptyMonthDetail_;
    QLineEdit* lastMonth_ = nullptr;
    QString firstDetail_, lastDetail_;
};

// The competence month of a month report: the edit EDTCOMPETENCIA
// ("mm/yyyy") after its caption "Competência". Enter checks it and moves the
// focus on; a month that does not read is told ("Competência - Mês/Ano !")
// and keeps the focus.
class CompetenceEdit : public QObject {
    Q_OBJECT
public:
    CompetenceEdit(QWidget* parent, const QDate& month);
    QHBoxLayout* row() const { return row_; }
    QLineEdit* edit() const { return edit_; }
    // Where Enter moves the focus when the month reads.
    std::function<QWidget*()> next;
    // The first day of the month typed; none after telling the user.
    QDate check();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHBoxLayout* row_;
    QLineEdit* edit_;
};

// The month and year edits themselves (at most 2 and 4 characters).
QLineEdit* monthEdit(QWidget* parent, const QString& name = QStringLiteral("EDTMES"));
QLineEdit* yearEdit(QWidget* parent, const QString& name = QStringLiteral("EDTANO"));

} // namespace qv::ui
