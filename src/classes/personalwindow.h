#pragma once
#include "cashregister/cashwindow.h"
#include "members/forward.h"
#include "platform/db/forward.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDate>
#include <QDialog>

namespace qv::classes {

// "Controle Personal": a personal trainer's workout with a member logged at the desk.
class TFRMCONTROLEPERSONAL : public QDialog {
    Q_OBJECT
public:
    TFRMCONTROLEPERSONAL(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMCONTROLEPERSONAL() override;

    // The opening; false after telling the user (the window closes).
    bool ABRE_TABELAS();
    void EDTRECEPCIONISTAEnter();
    void DBGALUNOSDblClick(const QString& matricula);
    void BBNCONSULTAClick();

    QDate cashDate() const { return cashDate_; }
    const cashregister::ReceptionistEntry& receptionist() const { return receptionist_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The receptionist asked again before an action; false when nobody was found.
    bool receptionistAgain();
    QString memberName(const QString& matricula) const;
    void backToFirst();

    db::Connection& main_;
    QDate cashDate_;
    cashregister::ReceptionistEntry receptionist_;
    QComboBox* trainers_ = nullptr;
    QToolButton* report_ = nullptr;
    members::MemberSearchPanel* panel_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
};

// "Relatório Controle Personal": the chosen trainer's workouts of a month and what he owes.
class TFRMRELATORIOCONTROLEPERSONAL : public QDialog {
    Q_OBJECT
public:
    TFRMRELATORIOCONTROLEPERSONAL(db::Connection& main, const QDate& cashDate, bool perReceptionist, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    // The month typed, taken into the shared state; none after telling the user.
    QDate month();

    db::Connection& main_;
    bool perReceptionist_;
    ui::CompetenceEdit* month_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

// "Libera Gympass": a partner-network member released for the business day, or the release taken back.
class TFRMLIBERAGYMPASS : public QDialog {
    Q_OBJECT
public:
    TFRMLIBERAGYMPASS(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMLIBERAGYMPASS() override;

    bool ABRE_TABELAS();
    void EDTRECEPCIONISTAEnter();
    void DBGALUNOSDblClick(const QString& matricula);

    QDate cashDate() const { return cashDate_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& main_;
    QDate cashDate_;
    cashregister::ReceptionistEntry receptionist_;
    members::MemberSearchPanel* panel_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
};

} // namespace qv::classes
