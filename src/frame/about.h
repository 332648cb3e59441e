#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::frame {

// "Sobre": the version, the academy's data, branch and workstation, and the
// support request by e-mail.
class TFRMSOBRE : public QDialog {
    Q_OBJECT
public:
    explicit TFRMSOBRE(db::Connection& db, QWidget* parent = nullptr);

    // The fixed address of the support service.
    static QString supportAddress();

    void FormShow();
    void Label5DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& db_;
    QLabel* Image1;
    QLabel* DBText1;
    QLabel* DBText2;
    QLabel* DBText3;
    QLabel* DBText4;
    QLabel* DBText5;
    QLabel* DBText6;
    QLabel* LBLFILIAL;
    QLabel* Label5;
    QPlainTextEdit* MemMensagem;
};

} // namespace qv::frame
