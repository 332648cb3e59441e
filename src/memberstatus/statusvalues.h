#pragma once
#include <QPointer>
#include <QString>

// The member status window's values, shared with the gateway windows it
// opens (the history of recurring bills and the change of payment form of a
// month paid at the gateway): they read the member, year and month chosen
// here and call ALUNOONLINE to have the window read the member again.

namespace qv::memberstatus {

class TFRMALUNOSONLINE;

// The gateway receipt row found last for the member's year or month.
struct GatewayReceipt {
    QString MATRICULA;
    int PDR = 0;
    int NumeroSequencial = 0;
};

struct StatusValues {
    QString MATRICULA_SELECIONADA; // the member shown, 10 characters
    QString ANO_SELECIONADO; // the year shown, "yyyy"
    QString NOME; // the member's name
    QString ID_GALAX; // the gateway charge id
    QString MES_GALAX; // "01" to "12": the month whose gateway payment is to be changed
    QString ANO_GALAX; // "yyyy": that month's year
    GatewayReceipt receb;
    QString DATA_INICIAL_HISTORICO, DATA_FINAL_HISTORICO; // period of the last month totals
    int PIntResposta = 0; // the answer to the last payment-change question
    QPointer<TFRMALUNOSONLINE> FRMALUNOSONLINE; // the open window, or none
};

// The one set of values; they outlive the window.
StatusValues& statusValues();

// Has the open window read its member and year again; false when none is
// open or the member has no RECEBE row for the year.
bool ALUNOONLINE();

} // namespace qv::memberstatus
