/*
 * Holds back writes to the portal database until the main database has committed, then sends them
 * as one batch. A caller queues upserts and deletes while its own transaction runs, and then
 * either calls commit, which commits the main transaction and flushes, or commits by itself and
 * calls flush. Each queued write carries a CPF already cleaned and checked, so apply merely has to
 * test it for empty. Trouble on the portal is logged and reported as false; it does not undo the
 * main save. The table definitions for classes and bookings are here too, shared by whichever
 * registry is passed in.
 */
#include "members/portal.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/routines.h"

#include <cmath>

namespace qv::members {
namespace {

// The CPF as the portal keeps it, 11 digits; empty when it is not valid.
QString portalCpf(const QString& cpf)
{
    // LIMPA_CPF runs when a dot or a hyphen is present, as in 123.456.789-09. Text with neither
    // goes to VALIDA_CPF as it stands, so a stray space is not removed here.
    const QString digits = cpf.contains(u'.') || cpf.contains(u'-') ? LIMPA_CPF(cpf) : cpf;
    return VALIDA_CPF(digits) ? digits : QString();
}

// The collective classes and their bookings; the main database keeps them too.
const db::ColumnSpec kAulasColetivas[] = {
    { "Codigo", "nvarchar(2)", nullptr },
    { "Descricao", "nvarchar(30)", nullptr },
    { "Codigo_Atividade", "nvarchar(2)", nullptr },
    { "Atividade", "nvarchar(20)", nullptr },
    { "Maximo_Alunos", "int", nullptr },
    { "Funcionario", "nvarchar(35)", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "Recepcionista", "nvarchar(2)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
    { "Cliente", "float", nullptr },
    { "HORA_INICIAL", "datetime", nullptr },
    { "HORA_FINAL", "datetime", nullptr },
    { "TOLERANCIA_ENTRADA", "float", nullptr },
    { "TOLERANCIA_SAIDA", "float", nullptr },
};

const db::ColumnSpec kFrequenciaAula[] = {
    { "id", "identity", nullptr },
    { "Data", "datetime", nullptr },
    { "Codigo_Aula", "nvarchar(2)", nullptr },
    { "Descricao_Aula", "nvarchar(50)", nullptr },
    { "Matricula", "nvarchar(10)", nullptr },
    { "Aluno", "nvarchar(35)", nullptr },
    { "Funcionario", "nvarchar(35)", nullptr },
    { "Atividade", "nvarchar(20)", nullptr },
    { "Maximo_Alunos", "int", nullptr },
    { "Usuario", "nvarchar(2)", nullptr },
    { "Recepcionista", "nvarchar(2)", nullptr },
    { "Filial", "nvarchar(2)", nullptr },
    { "Cliente", "float", nullptr },
};

} // namespace

PortalSettings PortalSettings::fromGlobals()
{
    // The globals are copied when the queue is built; a later change to them does not reach a
    // queue that already exists.
    const LoginGlobals& g = globals();
    return { isSim(g.CONTROLE2_AGENDAMENTOAULAPORTAL), g.NUMERO_CLIENTE, g.NOME_ACADEMIA.str() };
}

PortalQueue::PortalQueue(PortalSettings settings)
    : settings_(std::move(settings))
{
}

void PortalQueue::upsertMember(const QString& matricula, const QString& nome, const QString& email, const QString& cpf)
{
    // An invalid CPF is still queued, with an empty cpf, because apply then writes the clientes
    // row and stops before alunos.
    if (settings_.enabled)
        writes_.append({ false, matricula, nome, email, portalCpf(cpf) });
}

void PortalQueue::deleteMember(const QString& matricula, const QString& cpf)
{
    // The DELETE matches on CPF as well, so without a valid one there is no row to aim at and
    // nothing is queued.
    const QString digits = portalCpf(cpf);
    if (settings_.enabled && !digits.isEmpty())
        writes_.append({ true, matricula, QString(), QString(), digits });
}

bool PortalQueue::commit(db::Transaction& main, db::Connection* portal)
{
    try {
        main.commit();
    } catch (...) {
        // Emptied before rethrowing, so that a later flush of the same queue cannot send the
        // writes of a save that did not commit.
        writes_.clear();
        throw;
    }
    // From here on the main save stands. The result speaks of the portal alone: false does not
    // mean the member was not saved.
    return flush(portal);
}

void PortalQueue::apply(db::Connection& portal, const Write& w) const
{
    // The client number is a long double but the key column is an int. Rounding to the nearest
    // keeps 1233.9999 as 1234, where a plain cast would cut it to 1233 and address another client.
    const db::Param client(QStringLiteral(":C"), qint64(std::llround(settings_.clientNumber)));
    const db::Param cpf(QStringLiteral(":CPF"), w.cpf);
    const db::Param matricula(QStringLiteral(":M"), w.matricula);
    if (w.remove) {
        portal.exec(QStringLiteral("DELETE FROM alunos WHERE Matricula = :M AND CPF = :CPF AND cliente = :C"),
            { matricula, cpf, client });
        return;
    }
    const db::Params academy = { client, { QStringLiteral(":A"), settings_.academy } };
    // Zero rows updated means that the row does not exist yet, so it is inserted. The first save
    // of an installation takes both statements, later ones just the UPDATE.
    if (portal.exec(QStringLiteral("UPDATE clientes SET academia = :A WHERE cod_cliente = :C"), academy) == 0)
        portal.exec(QStringLiteral("INSERT INTO clientes (cod_cliente, academia) VALUES (:C, :A)"), academy);
    if (w.cpf.isEmpty())
        return;
    const db::Params member = { cpf, client, { QStringLiteral(":E"), w.email }, matricula, { QStringLiteral(":N"), w.nome } };
    // Same update-then-insert, keyed by CPF alone: a student already there under another client or
    // number is moved to this one instead of getting a second row.
    if (portal.exec(
            QStringLiteral("UPDATE alunos SET cliente = :C, Email = :E, Matricula = :M, Nome = :N WHERE CPF = :CPF"), member)
        == 0)
        portal.exec(
            QStringLiteral("INSERT INTO alunos (CPF, cliente, Email, Matricula, Nome) VALUES (:CPF, :C, :E, :M, :N)"), member);
}

bool PortalQueue::flush(db::Connection* portal)
{
    // The queue is emptied before anything can fail, so writes that fail are not sent again by a
    // later flush.
    const QList<Write> writes = std::exchange(writes_, {});
    // Tested before the connection: with nothing queued, as when the portal is off, a null portal
    // is no failure and logs nothing.
    if (writes.isEmpty())
        return true;
    if (!portal) {
        exceptionlog::append(QStringLiteral("Alunos Portal: sem conexão com o portal"));
        return false;
    }
    try {
        // One transaction spans the whole batch, applied in queue order. A DbError in any write
        // jumps past the commit; other exception types are not caught here.
        db::Transaction tx(*portal);
        for (const Write& w : writes)
            apply(*portal, w);
        tx.commit();
        return true;
    } catch (const db::DbError& e) {
        exceptionlog::append(QStringLiteral("Alunos Portal: ") + e.message());
        return false;
    }
}

void addClassTables(db::SchemaRegistry& registry)
{
    // Every look-up is of one client: a class by code, a day's bookings of a
    // class, a member's bookings of a day.
    registry.add(
        db::tableFromSpecs(QStringLiteral("AulasColetivas"), kAulasColetivas)
            .index(QStringLiteral("IX_AulasColetivas_Cliente"), { QStringLiteral("Cliente"), QStringLiteral("Codigo") }));
    registry.add(
        db::tableFromSpecs(QStringLiteral("FrequenciaAula"), kFrequenciaAula)
            .index(QStringLiteral("IX_FrequenciaAula_Aula"),
                { QStringLiteral("Cliente"), QStringLiteral("Data"), QStringLiteral("Codigo_Aula") })
            .index(QStringLiteral("IX_FrequenciaAula_Matricula"), { QStringLiteral("Matricula"), QStringLiteral("Data") }));
}

db::SchemaRegistry portalSchema()
{
    static const db::ColumnSpec clientes[] = { { "cod_cliente", "int", nullptr }, { "academia", "varchar(200)", nullptr } };
    // Of these columns apply writes CPF, cliente, Email, Matricula and Nome. Its UPDATE leaves the
    // others, such as password and Peso, as they are.
    static const db::ColumnSpec alunos[] = { { "ID", "identity", nullptr }, { "CPF", "varchar(11)", nullptr },
        { "cliente", "int", nullptr }, { "Email", "varchar(100)", nullptr }, { "Matricula", "varchar(50)", nullptr },
        { "Nome", "varchar(100)", nullptr }, { "password", "varchar(100)", nullptr }, { "cod_envio_senha", "nchar(10)", nullptr },
        { "Objetivo", "nvarchar(500)", nullptr }, { "Reavaliacao", "varchar(10)", nullptr }, { "Peso", "varchar(50)", nullptr },
        { "Gordura", "varchar(50)", nullptr } };
    db::SchemaRegistry r;
    r.add(db::tableFromSpecs(QStringLiteral("clientes"), clientes));
    r.add(db::tableFromSpecs(QStringLiteral("alunos"), alunos));
    // Where the academy keeps its collective classes there.
    addClassTables(r);
    return r;
}

} // namespace qv::members
