/*
 * Reads the first row of Sacvar and then of Sacvar2, copying settings into the global login state
 * and returning flags for the main window. Sacvar is required: a failure there ends the load with
 * ok false. Sacvar2 is optional: without a readable row the result still counts as ok.
 */
#include "frame/parametercopies.h"

#include "core/globals.h"
#include "shell/application.h"

namespace qv::frame {

ParameterCopies loadParameterCopies(db::Connection& c)
{
    LoginGlobals& g = globals();
    ParameterCopies r;
    g.NOME_ACADEMIA = QStringLiteral(" ");
    try {
        db::Query s(c, QStringLiteral("SELECT * FROM Sacvar"));
        // An empty table is thrown as a DbError so that it takes the same path as a failed query:
        // logged, CONTROLE_ABERTO cleared, ok left false.
        if (!s.first())
            throw db::DbError(QStringLiteral("Sacvar sem registro"));
        g.NOME_ACADEMIA = s.text(QStringLiteral("ACADEMIA"));
        g.CONTROLE_MODALIDADE_DINAMICA = s.text(QStringLiteral("MODALIDADE_DINAMICA"));
        g.CONTROLE_CNPJCPF = s.text(QStringLiteral("CNPJCPF"));
        g.CONTROLE_ENDERACADEMIA = s.text(QStringLiteral("ENDERACADEMIA"));
        g.CONTROLE_COMPLEMENTO1 = s.text(QStringLiteral("COMPLEMENTO1"));
        g.CONTROLE_COMPLEMENTO2 = s.text(QStringLiteral("COMPLEMENTO2"));
        g.CONTROLE_PORTA = qint16(s.integer(QStringLiteral("PORTA")));
        g.CONTROLE_TIPO_IMPRESSORA = qint16(s.integer(QStringLiteral("TIPO_IMPRESSORA")));
        g.CONTROLE_ESPACOEMVIAS = qint16(s.integer(QStringLiteral("ESPACOEMVIAS")));
        g.CONTROLE_NUMEROVIAS = qint16(s.integer(QStringLiteral("NUMEROVIAS")));
        g.CONTROLE_STATUS_IMPRESSORA = s.text(QStringLiteral("STATUS_IMPRESSORA"));
        g.CONTROLE_IMPRIMESUPRIM = s.text(QStringLiteral("IMPRIMESUPRIM"));
        g.CONTROLE_INTEGRACAO_AVALIACAO = s.text(QStringLiteral("INTEGRACAO_AVALIACAO"));
        r.showBackOfficeItem = isSim(s.text(QStringLiteral("MOSTRA_RETAGUARDA")));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        // Settings copied before the failure stay in the globals, so the caller must go by ok. A
        // successful load does not set this flag to true.
        g.CONTROLE_ABERTO = false;
        return r;
    }
    // Set before Sacvar2 is read, so a failure there cannot undo it.
    r.ok = true;
    try {
        db::Query s2(c, QStringLiteral("SELECT * FROM Sacvar2"));
        if (s2.first()) {
            r.gatewayEnabled = !s2.text(QStringLiteral("galaxId")).isEmpty();
            g.CONTROLE2_GALAXINTAUTO = s2.text(QStringLiteral("GalaxIntAuto"));
            g.CONTROLE2_MARKETING_AUTOMATICO = s2.text(QStringLiteral("MARKETING_AUTOMATICO"));
            g.CONTROLE2_AGENDAMENTOAULAPORTAL = s2.text(QStringLiteral("AgendamentoAulaPortal"));
        }
    } catch (const db::DbError&) {
        // The login reports an unreadable Sacvar2 itself.
    }
    return r;
}

} // namespace qv::frame
