#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::members {

// "Pesquisa de Turmas" of the member window: classes by part of their code or
// description, previewed as a listing; the box closes after a search.
class ClassSearchBox : public QDialog {
    Q_OBJECT
public:
    explicit ClassSearchBox(db::Connection& c, QWidget* parent = nullptr);
    void PNLCODIGOClick();
    void PNLDESCRICAOClick();
    // Enter in the edit.
    void search();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& c_;
    bool byDescription_ = false;
    QLabel* code_ = nullptr;
    QLabel* description_ = nullptr;
    QLineEdit* edit_ = nullptr;
};

// The member window's button: "Tabela vazia !" when no class is registered,
// else the box. Throws db::DbError.
void SBTURMASClick(db::Connection& c, QWidget* parent);

} // namespace qv::members
