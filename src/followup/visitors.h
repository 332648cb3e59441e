#pragma once
#include "members/memberlookups.h"
#include "platform/ui/querywindow.h"

#include <QByteArray>
#include <QDate>
#include <optional>

namespace qv::followup {

inline const QString kVisitantes = QStringLiteral("Visitantes");
inline const QString kFotosVisitantes = QStringLiteral("FotosVisitantes");
inline const QString kAcessoVisitantes = QStringLiteral("AcessoVisitantes");

// The number a new visitor is shown: the highest visitor number plus one, ten
// digits; "0000000001" for none. Visitors count apart from members. Throws
// db::DbError.
QString nextVisitorNumber(db::Connection& c);

// What Confirma refuses in a visitor record, in its order of checks: the
// message, its detail and the field given the focus.
struct VisitorFault {
    int message; // MENSAGENS number
    QString detail;
    QString field;
};
// The record's own checks (number, name, sex, CPF and, when the address and
// birth fields are mandatory, those); a valid CPF comes back formatted.
std::optional<VisitorFault> checkVisitor(members::MemberRow& record, bool mandatory);

// A visitor saved from the register: the row's columns as edited, the photo
// (none: left as stored; an empty array removes it).
struct VisitorSave {
    bool inserting = false;
    QString matricula; // the number shown; a new visitor may get the next free one
    members::MemberRow record;
    std::optional<QByteArray> photo;
    QString receptionist; // stamped on a new visitor under receptionist control
};
// Photo row and visitor row in one transaction; the number the visitor got,
// none when nothing was kept (told: "Gravando na tabela !" "FotosVisitantes",
// "Código já Cadastrado !" "Visitantes").
std::optional<QString> saveVisitor(db::Connection& c, const VisitorSave& save);
// The visitor and his photo row together; false (told) when nothing was kept.
bool deleteVisitor(db::Connection& c, const QString& matricula);

// The newest cash register as the release reads it when the register window opens.
struct ReleaseCash {
    bool open = false; // a register is open
    bool today = false; // and it was opened today
    QDate opening;
};
ReleaseCash releaseCash(db::Connection& c);

enum class ReleaseResult { Released, NotOpen, EarlierDay, Failed };
// Tells the access-control program and logs the release; refusals and the
// failure are told.
ReleaseResult releaseVisitor(db::Connection& c, const ReleaseCash& cash, const QString& matricula, const QString& nome);

// "Consulta de Visitantes": the visitors of a range of numbers, by number, name or CPF.
ui::QueryConfig visitorQueryConfig();

} // namespace qv::followup
