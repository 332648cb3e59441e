/*
 * Reaches the login state through a per-thread pointer, which an override turns to its own object
 * and later turns back. The two resets set only part of the state, so the fields they leave out
 * keep their values.
 */
#include "core/globals.h"

namespace qv {
namespace {
LoginGlobals g_run;
// Per thread, so that a test can run a second workstation beside the first.
thread_local LoginGlobals* g_current = &g_run;
} // namespace

LoginGlobals& globals()
{
    return *g_current;
}

GlobalsOverride::GlobalsOverride()
    : previous_(g_current)
{
    // own_ starts from the field defaults, not from a copy of the state in use.
    g_current = &own_;
}

GlobalsOverride::~GlobalsOverride()
{
    // Nested overrides must end in reverse order, on the thread that made them, or the pointer is
    // left on the wrong state.
    g_current = previous_;
}

void LoginGlobals::resetOnCreate()
{
    CONTROLE_ABERTO = true;
    PRIMEIRO_ACESSO = true;
    TROCA_USUARIO = false;
    JANELAS_ABERTAS = 0;
    CONTROLE_PORTA = 0;
    CONTROLE_TIPO_IMPRESSORA = 0;
    CONTROLE_ESPACOEMVIAS = 0;
    CONTROLE_NUMEROVIAS = 0;
    CONTROLE_CNPJCPF.clear();
    CONTROLE_ENDERACADEMIA.clear();
    CONTROLE_COMPLEMENTO1.clear();
    CONTROLE_COMPLEMENTO2.clear();
    ENDERECO_PORTA_IMPRESSORA.clear();
    CONTROLE_STATUS_IMPRESSORA.clear();
    CONTROLE_IMPRIMESUPRIM.clear();
    TEMPLATE_DIGITAL.clear();
}

void LoginGlobals::resetOnShow(const QString& applicationTitle, int screenWidth)
{
    CONTROLE2_GALAXINTAUTO.clear();
    CONTROLE2_MARKETING_AUTOMATICO.clear();
    NUMERO_CUPOM_ATUAL.clear();
    NOME_IMPRESSORA.clear();
    CONTROLE2_COMUNICADO_HORAS = 0;
    INATIVACAO_PENDENTE = true;
    BACKUP_REALIZADO = false;
    LARGURA_TELA = QString::number(screenWidth);
    TITULO_APLICACAO = applicationTitle.toUpper();
    PORTA_IMPRESSORA = QStringLiteral("LPT1");
}

} // namespace qv
