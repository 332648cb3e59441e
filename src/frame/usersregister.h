#pragma once
#include "platform/db/rows.h"
#include "platform/ui/forward.h"
#include "platform/ui/registerwindow.h"

namespace qv::frame {

// The rights a new user of this type starts with: every right column with
// "Sim" or "Não" (an unknown type gets "Não" everywhere).
db::Values initialRights(const QString& type);

// The users register: the register pattern with a type box, and an
// alteration that only changes the password after the current one is known.
// Name and type of an existing user never change here; its rights belong to
// the rights editor.
class TFRMRECADASTRODEUSUARIOS : public ui::RegisterWindow {
    Q_OBJECT
public:
    explicit TFRMRECADASTRODEUSUARIOS(db::Connection& db, QWidget* parent = nullptr);

    // The handlers the pattern leaves to this window (its buttons call these).
    void SBALTERARClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    void EDTSENHAATUALKeyPress();
    void EDTSENHANOVAKeyPress();
    void EDTSENHANOVAREKeyPress();

    int MTENTATIVA_SENHA = 1;
    QComboBox* DBCBTIPO_USUARIO = nullptr;
    QLineEdit* EDTSENHAATUAL = nullptr;
    QLineEdit* EDTSENHANOVA = nullptr;
    QLineEdit* EDTSENHANOVARE = nullptr;

    static ui::QueryConfig queryConfig();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static ui::RegisterConfig config();
    bool passwordChecks();
    void writeExtra(db::Values& values);
    void endMode();
    void showType();
    void setNewPasswordShown(bool shown);
    void setCurrentPasswordShown(bool shown);

    QLabel* LBLSENHAATUAL = nullptr;
    QLabel* LBLSENHANOVA = nullptr;
    QLabel* LBLSENHANOVARE = nullptr;
    QLineEdit* name_ = nullptr;
};

} // namespace qv::frame
