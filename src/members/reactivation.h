#pragma once
#include "members/memberlookups.h"
#include "members/portal.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QList>

namespace qv::members {

// An inactive member collected to come back.
struct Returning {
    QString matricula;
    QString nome;
    QString cpf;
    QString email;
    QDate DATA_CADASTRADO; // the day he comes back
    QDate REPASSE; // null when empty
    QDate SAIDA;
    bool bolsista = false;
};

// What the reactivation takes from the settings and the member window.
struct ReactivationSettings {
    QDate cashDate; // newest register's opening day, else today
    int VENCIMENTOFIXO = 0; // Sacvar: the due day of every member, 0: the day he comes back
    bool VINCULAMATRICULA = false;
    bool byReceptionist = false; // Sacvar2.CONTROLEPORRECEPCIONISTA
    QString receptionist; // the member window's receptionist
    static ReactivationSettings read(db::Connection& c, const QString& receptionist);
    int dueDay() const { return VENCIMENTOFIXO != 0 ? VENCIMENTOFIXO : cashDate.day(); }
};

// The inactive members collected in the window, and their return.
class Reactivation {
public:
    Reactivation(db::Connection& c, ReactivationSettings settings)
        : c_(c)
        , settings_(std::move(settings))
    {
    }

    // The inactive member, as the list shows him, is collected; false when
    // he already is.
    bool collect(const MemberRow& inactive);
    const QList<Returning>& collected() const { return collected_; }

    // Every collected member back, in number order, in one transaction: his
    // membership period, his ALUNOS row reset and copied to the active
    // members with the welcome-back e-mail, his inactive row deleted, his
    // open suspension released, out of the dropout list; the portal told
    // after the commit. A member without an ALUNOS row stays inactive.
    db::PostingResult confirm(db::Connection* portal);

private:
    void bringBack(db::Posting& p, const Returning& r, PortalQueue& portal);

    db::Connection& c_;
    ReactivationSettings settings_;
    QList<Returning> collected_;
};

} // namespace qv::members
