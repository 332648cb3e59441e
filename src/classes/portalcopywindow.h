#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::classes {

// "Atualizar Cadastro de Alunos na Web": copies the members registered in a
// period to the portal database, on the main window's portal connection.
class TFRMATUALIZARCADASTROALUNOSWEB : public QDialog {
public:
    TFRMATUALIZARCADASTROALUNOSWEB(db::Connection& main, db::Connection* portal, QWidget* parent = nullptr);
    // The opening steps; false (told) when the window cannot work.
    bool ABRE_TABELAS();
    void BBNSELECIONARClick();
    void BBNCONFIRMAClick();

private:
    db::Connection& main_;
    db::Connection* portal_;
    ui::PeriodEdits* period_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* leave_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* members_ = nullptr;
    QLabel* end_ = nullptr;
    QString academy_;
};

} // namespace qv::classes
