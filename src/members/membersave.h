#pragma once
#include "members/memberlookups.h"
#include "members/memberpage.h"
#include "members/memberservices.h"
#include "platform/db/posting.h"

#include <QByteArray>
#include <QDate>
#include <functional>

namespace qv::members {

enum class SaveMode { Insert, Change, Delete };

// What one confirmation of the member window carries out.
struct MemberSave {
    SaveMode mode = SaveMode::Insert;
    MemberRow member; // the member as the edits hold it
    MemberEdit edit; // what the pages and pickers chose
    QString MATRICULA_ALUNO; // the member worked on (an insert: the number shown)
    QString cpfText; // the CPF edit as typed
    QDate cashDate; // PDatDataCaixa
    QString receptionistTyped; // the receptionist edit, read under receptionist control
    QDate SAIDA_ANTERIOR; // exit date when the change began
    QString ARMARIO_ANTERIOR; // locker when the change began
    SuspensionEdit suspension;
    QByteArray photo; // a new picture for the photo row; empty: keep
    bool photoRemoved = false; // the photo row loses its picture
    QString VISITANTE_IMPORTADO; // the visitor the member was imported from: removed with the save
    QString USUARIO_VISITANTE, RECEPCIONISTA_VISITANTE; // an imported visitor's codes
};

enum class SaveOutcome {
    Saved, // committed; the window goes idle
    Declined, // the deletion was not confirmed; idle, nothing written
    Refused, // a check refused; nothing written, the window keeps its mode
    Activities, // the activity count no longer fits the plan: rolled back, page 2 opens
    Failed, // a write failed: rolled back and told; the window closes
};

struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Refused;
    QString focus; // the control a refusal points at
    bool openSecondPage = false;
    QString matricula; // the number the member was saved under
    std::optional<Receptionist> receptionist; // found under receptionist control
    // What the window tells once the save has ended, everything rolled back
    // by then: the beep, then the message, when there is one.
    db::PostingEnd told;
};

// A yes/no question put as the checks come to it; the save goes on on yes.
struct SaveQuestion {
    QString text, detail;
};
using SaveAsk = std::function<bool(const SaveQuestion&)>;

// The member window's Confirma: the checks, then the insert, the change or
// the delete, every write of the member in one transaction on the main
// connection; the portal hears of it only after the commit. Nothing is told
// here: what refused or failed comes back in the result's told, and the
// questions (a CPF already in use, the deletion) go to ask as the checks
// come to them. portal may be null (not connected). The window's
// members::confirmSave asks and tells.
SaveResult BBNCONFIRMAClick(db::Connection& c, const MemberSave& save, db::Connection* portal, const SaveAsk& ask);

} // namespace qv::members
