/*
 * Declares two modal-style dialogs that work on one contract text: one prints it for a range of
 * members, the other edits it. Each opens its tables on its first show, and the first creates the
 * second on demand.
 */
#pragma once
#include "members/memberpick.h"
#include "platform/db/connection.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::members {

class MemberListGrid;

// "CONTRATO(S) POR ALUNO": the contract printed for a range of members.
class TFRMALUNOCONTRATO final : public QDialog {
    Q_OBJECT
public:
    explicit TFRMALUNOCONTRATO(db::Connection& c, QWidget* parent = nullptr);

    bool ABRE_TABELAS();
    void EDTCODIGOINICIALEnter();
    void EDTCODIGOFINALEnter();
    void DBGCONSULTAALUNOSDblClick();
    // "V" previews, anything else prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNMUDACONTRATOClick();
    MemberListGrid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reset();

    // Held by reference: the connection must outlive the dialog.
    db::Connection& db_;
    // Handed to the first-show helper, so that showing the window again does not open the tables
    // again.
    bool opened_ = false;
    MemberListGrid* grid_;
    MemberRangeFields ends_ {};
    QToolButton* video_;
    QToolButton* imprime_;
    // Works on the widgets above. It is destroyed before the QDialog base deletes its child
    // widgets, so it never outlasts them.
    std::unique_ptr<MemberRangePick> range_;
};

// "ALTERA CONTRATO": the contract text, saved with Grava.
class TFRMMUDACONTRATO final : public QDialog {
    Q_OBJECT
public:
    explicit TFRMMUDACONTRATO(db::Connection& c, QWidget* parent = nullptr);
    bool ABRE_TABELAS();
    void BBNGRAVAClick();
    QPlainTextEdit* memo() const { return memo_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& db_;
    bool opened_ = false;
    QPlainTextEdit* memo_;
};

} // namespace qv::members
