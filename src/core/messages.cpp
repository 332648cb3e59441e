/*
 * Builds message boxes and passes them to one replaceable presenter, and holds the numbered table
 * of the program's standard texts. A text usually starts as a number looked up in MENSAGENS or as
 * a plain string, goes through MENSAGEM, is composed into a request and reaches the presenter,
 * whose answer travels back to the caller. A watch, when set, is told before and after each box.
 * Until a presenter is installed, messages go to the standard error.
 */
#include "core/messages.h"

#include <QStringList>
#include <cstdio>

namespace qv {
namespace {

// Stands in while no real presenter is installed, so that current() always has an object to call
// and a message raised early is still written somewhere.
class FallbackPresenter final : public MessagePresenter {
public:
    int present(const MessageRequest& r) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(r.caption), qPrintable(r.boxText));
        // Nobody is there to answer, so a question counts as refused and the action it asks about
        // is not confirmed.
        return r.isQuestion() ? IDNO : IDOK;
    }
};

// Not owned here: the watch must be cleared with a null pointer before its object is destroyed,
// since presentMessage calls through it.
MessageWatch* g_watch = nullptr;

std::unique_ptr<MessagePresenter>& current()
{
    // Made at the first call, so a message raised during static initialisation finds the fallback
    // in place.
    static std::unique_ptr<MessagePresenter> presenter = std::make_unique<FallbackPresenter>();
    return presenter;
}

} // namespace

// Swaps presenters and gives the previous one back to the caller, who then owns it. A null
// argument means the fallback, so the returned value can simply be passed in again later to
// restore what was there: the first install of P returns null, and installing null afterwards
// returns P.
std::unique_ptr<MessagePresenter> installMessagePresenter(std::unique_ptr<MessagePresenter> presenter)
{
    if (!presenter)
        presenter = std::make_unique<FallbackPresenter>();
    // After the swap the parameter holds the previous presenter, not the new one.
    current().swap(presenter);
    // A replaced fallback is reported as null and destroyed on return; passing that null back
    // makes a fresh one.
    if (dynamic_cast<FallbackPresenter*>(presenter.get()))
        return nullptr;
    return presenter;
}

// Keeps text and detail apart in the request besides joining them in boxText: "A" with detail "B"
// gives "A", LF, CR, "B", and an empty detail adds no line break at all.
MessageRequest composeMessage(const QString& kind, const QString& text, const QString& detail)
{
    MessageRequest r;
    r.kind = kind;
    r.text = text;
    r.detail = detail;
    r.caption = QString::fromLatin1(PRODUCT_NAME);
    // LF before CR, as the box has always shown it.
    r.boxText = detail.isEmpty() ? text : text + QLatin1String("\n\r") + detail;
    return r;
}

void setMessageWatch(MessageWatch* watch)
{
    g_watch = watch;
}

// Runs the whole round of one box: watch, presenter, watch again, then the answer. The answer is
// the presenter's own value, passed on unchanged; the watch receives only the request.
int presentMessage(const MessageRequest& request)
{
    if (g_watch)
        g_watch->showing(request);
    const int answer = current()->present(request);
    // Looked up again because the watch may have been set or cleared while the box was open.
    if (g_watch)
        g_watch->answered(request);
    return answer;
}

void beep()
{
    current()->beep();
}

} // namespace qv

// Looks a standard text up by its number without showing it. The position in the table is the
// number callers pass, so entries must not be moved or removed; 4 and 21 carry the same text but
// remain separate numbers. Numbers 7, 19 and 83 give an empty text, just as a number outside the
// table does.
QString MENSAGENS(int n)
{
    // Built once, at the first call. A new text goes at the end, and both this size and the upper
    // limit checked below must grow with it.
    static const QString table[98] = {
        /*  0 */ QStringLiteral("Registro já alocado"),
        /*  1 */ QStringLiteral("Feche a(s) janelas abertas no SISTEMA !"),
        /*  2 */ QStringLiteral("Tem certeza que os formulários forão fechados ?"),
        /*  3 */ QStringLiteral("Feche a(s) janelas abertas na RETAGUARDA !"),
        /*  4 */ QStringLiteral("Usuário sem acesso !"),
        /*  5 */ QStringLiteral("Por favor abrir o CAIXA !"),
        /*  6 */ QStringLiteral("Entre em contato com SUPORTE !"),
        /*  7 */ QString(),
        /*  8 */ QStringLiteral("Código não cadastrado !"),
        /*  9 */ QStringLiteral("Senha não confere !"),
        /* 10 */ QStringLiteral("Tabela vazia !"),
        /* 11 */ QStringLiteral("Código INCORRETO !"),
        /* 12 */ QStringLiteral("Dado INCORRETO !"),
        /* 13 */ QStringLiteral("Código já Cadastrado !"),
        /* 14 */ QStringLiteral("Matrícula já Cadastrada !"),
        /* 15 */ QStringLiteral("Matrícula não Cadastrada"),
        /* 16 */ QStringLiteral("Percentual INCORRETO (entre 0 a 99,99) !"),
        /* 17 */ QStringLiteral("Intervalo Inválido !"),
        /* 18 */ QStringLiteral("Nenhum dia da semana escolhido !"),
        /* 19 */ QString(),
        /* 20 */ QStringLiteral("Matrícula INCORRETA !"),
        /* 21 */ QStringLiteral("Usuário sem acesso !"),
        /* 22 */ QStringLiteral("Plano não confere com alteração feita no RECEBIMENTO !"),
        /* 23 */ QStringLiteral("Mensalidade não confere com alteração feita no RECEBIMENTO !"),
        /* 24 */ QStringLiteral("Nenhuma ATIVIDADE ou Mensalidade cadastrada !"),
        /* 25 */ QStringLiteral("Nenhum resultado encontrado !"),
        /* 26 */ QStringLiteral("Dado não pode ser alterado !"),
        /* 27 */ QStringLiteral("Fim de Processo !"),
        /* 28 */ QStringLiteral("Feche todas as janelas abertas antes de usar esta opção !"),
        /* 29 */ QStringLiteral("A impressora não esta pronta ! Deseja continuar ?"),
        /* 30 */ QStringLiteral("Deseja apagar este dia ?"),
        /* 31 */ QStringLiteral("Deseja calcular feriados ?"),
        /* 32 */ QStringLiteral("Nenhum valor a ser ESTORNADO !"),
        /* 33 */ QStringLiteral("Aluno é BOLSISTA !"),
        /* 34 */ QStringLiteral("Aluno é DEPENDENTE RECEBIMENTO somente pelo TITULAR !"),
        /* 35 */ QStringLiteral("Aluno com mudança já realizada. Por favor atualizar no cadastro !"),
        /* 36 */ QStringLiteral("Matrícula não recebida, aluno(a) novo(a) ou recadastramento !"),
        /* 37 */ QStringLiteral("Mensalidade não recebida, aluno(a) novo(a) ou recadastramento !"),
        /* 38 */ QStringLiteral("Já recebida nesta data !"),
        /* 39 */ QStringLiteral("Valor receber não pode ser 0 (ZERO) !"),
        /* 40 */ QStringLiteral("Deseja imprimir recibo de remarcação ?"),
        /* 41 */ QStringLiteral("Matrícula Trancada !"),
        /* 42 */ QStringLiteral("Aluno Inativo !"),
        /* 43 */ QStringLiteral("Avaliação Vencida !"),
        /* 44 */ QStringLiteral("Deseja receber as mensalidades dos DEPENDENTES ?"),
        /* 45 */ QStringLiteral("Mês inferior a Data de Cadastro do Aluno !"),
        /* 46 */ QStringLiteral("Nenhuma hora selecionada. Deseja cadastrar agora?"),
        /* 47 */ QStringLiteral("Recebido no caixa de hoje, estorno somente amanhã !"),
        /* 48 */ QStringLiteral("Trancamento já realizado!. Estorne valor para poder trancar nesta data !"),
        /* 49 */ QStringLiteral("Capturada com sucesso!"),
        /* 50 */ QStringLiteral("Falha na Captura!"),
        /* 51 */ QStringLiteral("Falha na porta!"),
        /* 52 */ QStringLiteral("Falha procurando drive leitor biométrico!"),
        /* 53 */ QStringLiteral("Digital já capturada. Deseja atualizar esta digital?"),
        /* 54 */ QStringLiteral("Digital não pode ser Atualizada!"),
        /* 55 */ QStringLiteral("Digital não encontrada!"),
        /* 56 */ QStringLiteral("Fim de prazo!"),
        /* 57 */ QStringLiteral("Entre em contato com Assistência Técnica Keldra Software !"),
        /* 58 */ QStringLiteral("Deseja Enviar e-mail(s) ?"),
        /* 59 */ QStringLiteral("Quorvale não está integrado com Brastavel !"),
        /* 60 */ QStringLiteral("Reavaliação Vencida !"),
        /* 61 */ QStringLiteral("Prazo INCORRETO (entre 1 a 99 dias)!"),
        /* 62 */ QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 24)!"),
        /* 63 */ QStringLiteral("Dado não pode ser excluído !"),
        /* 64 */ QStringLiteral("Abertura de tabela !"),
        /* 65 */ QStringLiteral("Gravando na tabela !"),
        /* 66 */ QStringLiteral("Por favor fechar o mês anterior !"),
        /* 67 */ QStringLiteral("Confirma Fechamento do Mês ?"),
        /* 68 */ QStringLiteral("E-mail enviado com sucesso !"),
        /* 69 */ QStringLiteral("Problema ao enviar e-mail ! \r Verifique seu Provedor."),
        /* 70 */ QStringLiteral("Nenhuma Conta Corrente cadastrada !"),
        /* 71 */ QStringLiteral("Backup realizado com sucesso !"),
        /* 72 */ QStringLiteral("Restore realizado com sucesso !"),
        /* 73 */ QStringLiteral("Erro ao fazer o Backup !"),
        /* 74 */ QStringLiteral("Erro ao fazer o Restore !"),
        /* 75 */ QStringLiteral("Recebimento só poderá ser realizado após Baixa da Pendência !"),
        /* 76 */ QStringLiteral("Confirma envio do e-mail ?"),
        /* 77 */ QStringLiteral("Turma sem vaga !"),
        /* 78 */ QStringLiteral("Agendar Aluno(a) ?"),
        /* 79 */ QStringLiteral("Aluno já agendado na Turma"),
        /* 80 */ QStringLiteral("Aluno não pertence a essa Turma"),
        /* 81 */ QStringLiteral("Próximo do Limite Banco de Dados"),
        /* 82 */ QStringLiteral("Excedeu do Limite Banco de Dados"),
        /* 83 */ QString(),
        /* 84 */ QStringLiteral("Aula Coletiva sem vaga !"),
        /* 85 */ QStringLiteral("Aluno já agendado na Aula"),
        /* 86 */ QStringLiteral("Aluno não pertence a essa Atividade"),
        /* 87 */ QStringLiteral("Brastavel não está Ativo ou \r(Problema na Rede ou não está Ativa) !\r"),
        /* 88 */ QStringLiteral("Calderin não está Ativo ou \r(Problema na Rede ou não está Ativa) !\r"),
        /* 89 */ QStringLiteral("Quorvale não está integrado com Calderin !"),
        /* 90 */ QStringLiteral("Realmente deseja Excluir ?"),
        /* 91 */ QStringLiteral("Valor limite de INCORRETO (entre 0 a 999,999) !"),
        /* 92 */ QStringLiteral("Rider Urar"),
        /* 93 */ QStringLiteral("Por favor fechar o CAIXA do dia anterior!"),
        /* 94 */ QStringLiteral("Realmente deseja Continuar ?"),
        /* 95 */ QStringLiteral("Aluno já Liberado"),
        /* 96 */ QStringLiteral("Libera Aluno(a) ?"),
        /* 97 */ QStringLiteral("Agendamento de Aula"),
    };
    // A plain array checks no index, so both ends are tested here: -1 and 98 give an empty text,
    // 97 the last entry.
    if (n < 0 || n > 97)
        return QString();
    return table[n];
}

// Composes and shows in one call, returning the presenter's answer. It stands outside namespace
// qv, as MENSAGENS does, hence the qualified calls.
int MENSAGEM(const QString& kind, const QString& text, const QString& detail)
{
    return qv::presentMessage(qv::composeMessage(kind, text, detail));
}
