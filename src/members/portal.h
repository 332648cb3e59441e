#pragma once
#include "platform/db/schema.h"
#include "platform/db/transaction.h"

#include <QList>
#include <QString>

namespace qv::members {

// What the portal database is told about this installation.
struct PortalSettings {
    bool enabled = false; // Sacvar2.AgendamentoAulaPortal is 'Sim'
    long double clientNumber = 0;
    QString academy; // Sacvar.ACADEMIA
    static PortalSettings fromGlobals();
};

// The portal writes of one member save or inactivation. They are queued while
// the caller's transaction on the main database runs and reach the portal
// only after that transaction has committed, so a save that is rolled back
// leaves the portal as it was. With the portal off nothing is queued.
class PortalQueue {
public:
    explicit PortalQueue(PortalSettings settings = PortalSettings::fromGlobals());

    // The installation's clientes row and, when the CPF is valid, the
    // member's alunos row, found by CPF alone.
    void upsertMember(const QString& matricula, const QString& nome, const QString& email, const QString& cpf);
    // The member's alunos row (number, CPF and client number), when his CPF is valid.
    void deleteMember(const QString& matricula, const QString& cpf);
    bool isEmpty() const { return writes_.isEmpty(); }

    // Commits the main transaction, then flushes. A failed commit throws
    // db::DbError and nothing reaches the portal.
    bool commit(db::Transaction& main, db::Connection* portal);
    // Applies the queue in one transaction on the portal and empties it. A
    // portal that is missing or fails gets none of the writes; the failure
    // goes to the exception log and false is returned, the main save stands.
    bool flush(db::Connection* portal);

private:
    struct Write {
        bool remove = false;
        QString matricula, nome, email, cpf; // cpf: 11 digits, or empty when not valid
    };
    void apply(db::Connection& portal, const Write& w) const;

    PortalSettings settings_;
    QList<Write> writes_;
};

// The collective classes and their bookings, as the main database and the
// portal both keep them.
void addClassTables(db::SchemaRegistry& registry);

// The portal tables as this program writes them, for a database standing in
// for the portal.
db::SchemaRegistry portalSchema();

} // namespace qv::members
