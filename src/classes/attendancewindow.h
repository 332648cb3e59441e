#pragma once
#include "cashregister/cashwindow.h"
#include "classes/groupattendance.h"
#include "members/forward.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDate>
#include <QDialog>
#include <memory>

namespace qv::classes {

// "Frequência de Turmas": members marked present in their class group on the cash day.
class TFRMFREQUENCIATURMAS : public QDialog {
    Q_OBJECT
public:
    TFRMFREQUENCIATURMAS(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMFREQUENCIATURMAS() override;

    // The opening; false after telling the user (the window closes).
    bool ABRE_TABELAS();
    void DBGALUNOSDblClick(const QString& matricula);
    void EDTRECEPCIONISTAEnter();
    // Leaving the group list: a group full on the cash day is told.
    void CBTURMASExit();
    void BBNCONSULTAClick();

    QDate cashDate() const { return cashDate_; }
    const cashregister::ReceptionistEntry& receptionist() const { return receptionist_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ClassGroup* chosenGroup() const;
    void failWrite();
    // A key typed on the grid sent to the emptied search box instead; false for a key that is no text.

    db::Connection& main_;
    QDate cashDate_;
    QList<ClassGroup> groups_;
    std::unique_ptr<GroupAttendance> attendance_;
    cashregister::ReceptionistEntry receptionist_;
    QComboBox* groupBox_ = nullptr;
    QToolButton* report_ = nullptr;
    QToolButton* leave_ = nullptr;
    members::MemberSearchPanel* panel_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
};

// "Relatório Frequência de Turmas": a month's attendance per group.
class TFRMRELATORIOFREQUENCIATURMAS : public QDialog {
    Q_OBJECT
public:
    TFRMRELATORIOFREQUENCIATURMAS(db::Connection& main, const QList<ClassGroup>& groups, const QDate& cashDate,
        bool perReceptionist, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& main_;
    bool perReceptionist_;
    ui::CompetenceEdit* month_ = nullptr;
    QComboBox* groupBox_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

std::unique_ptr<report::Report> TFRMIMPFREQUENCIATURMAS(bool perReceptionist, const QString& month);

// "Calendário de Turmas": the groups meeting on a day, their members and places left.
class TFRMAGENDATURMAS : public QDialog {
    Q_OBJECT
public:
    TFRMAGENDATURMAS(db::Connection& main, QWidget* parent = nullptr);
    // The calendar on the business date and its grid; false (told) when the window is to close.
    bool ABRE_TABELAS();
    // The grid for the calendar's day; false (told, the window closes) when it cannot be read.
    bool VERIFICA_DIA();
    void dayClicked(const QDate& day);

private:
    db::Connection& main_;
    QCalendarWidget* calendar_ = nullptr;
    QLabel* date_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QDate today_; // the business date: no day before it is chosen
};

} // namespace qv::classes
