/*
 * Works out the texts and keys of the frame's menus: the titles of each bar, the Alt letter marked
 * in each caption and the function key of each shortcut button. The entries themselves come from
 * the function window registry; the tables here add the titles, the chosen letters and the keys.
 * The first caption asked for builds one table for both bars, joining titles and entry paths into
 * menus and sharing out letters menu by menu, and later calls just look it up. Registration
 * therefore has to come before that first call, since entries added afterwards are not in the
 * table.
 */
#include "frame/menus.h"

#include <QHash>
#include <QSet>

namespace qv::frame {
namespace {

// The shortcut bar's keys, left to right, then the hidden button. F2 is the
// grids' edit key, F4 and F10 are the frame's (Ctrl+F4, the menu bar) and F1
// is left free; no window takes a function key of its own.
const std::pair<const char*, QKeyCombination> kShortcutKeys[] = {
    { "SBALUNOSONLINE", Qt::Key_F3 },
    { "SBRECEBIMENTO", Qt::Key_F5 },
    { "SBALUNOS", Qt::Key_F6 },
    { "SBMOVIMENTODIA", Qt::Key_F7 },
    { "SBPRODUTIVIDADEREC", Qt::Key_F8 },
    { "SBMUDAUSUARIO", Qt::Key_F9 },
    { "SBARMARIO", Qt::Key_F11 },
    { "SBACESSO", Qt::Key_F12 },
    { "SBCALENDARIOTURMAS", Qt::SHIFT | Qt::Key_F3 },
    { "SBAGENDARTREINOS", Qt::SHIFT | Qt::Key_F5 },
    { "SBCONTROLEPERSONAL", Qt::SHIFT | Qt::Key_F6 },
    { "SBFRQUENCIAAULAS", Qt::SHIFT | Qt::Key_F7 },
    { "SBLIBERAGYMPASS", Qt::SHIFT | Qt::Key_F8 },
    { "SBGALAXPAY", Qt::SHIFT | Qt::Key_F9 },
    { "SBREVISOR", Qt::SHIFT | Qt::Key_F11 },
    { "SBNOVIDADES", Qt::SHIFT | Qt::Key_F12 },
    { "SBFRQUENCIATURMAS", Qt::SHIFT | Qt::Key_F2 },
};

// Captions whose Alt letter was chosen, keyed by bar ("P" front desk, "R"
// back office) and path; every other title and item gets the first free
// letter of its words, then of the rest of its caption.
const std::pair<const char*, const char*> kMnemonics[] = {
    { "P:Movimentação|Abertura de Caixa|Abertura de Operador", "Abertura de &Operador" },
    { "P:Movimentação|Abertura de Caixa|Fechamento de Operador", "F&echamento de Operador" },
    { "P:Movimentação|Baixa de Pendência", "&Baixa de Pendência" },
    { "P:Movimentação|Fechamento de Caixa", "&Fechamento de Caixa" },
    { "P:Movimentação|Recebimentos", "&Recebimentos" },
    { "P:Movimentação|Reemissão / Estorno", "Reemissão / &Estorno" },
    { "P:Movimentação|Reemissão / Estorno|Recebimentos", "&Recebimentos" },
    { "P:Movimentação|Reemissão / Estorno|Shop", "&Shop" },
    { "P:Movimentação|Sangria de Caixa", "Sangria de &Caixa" },
    { "P:Movimentação|Shop", "S&hop" },
    { "P:Movimentação|Suprimento de Caixa", "&Suprimento de Caixa" },
    { "P:Utilitários", "&Utilitários" },
    { "P:Utilitários|Backup", "&Backup" },
    { "P:Utilitários|Restauração do Backup", "&Restauração do Backup" },
    { "R:Cadastro|Atividades", "&Atividades" },
    { "R:Cadastro|Cartões", "&Cartões" },
    { "R:Cadastro|Contas Correntes", "Co&ntas Correntes" },
    { "R:Cadastro|Convênios", "Con&vênios" },
    { "R:Cadastro|Eventos", "&Eventos" },
    { "R:Cadastro|Fornecedores", "&Fornecedores" },
    { "R:Cadastro|Grupos", "&Grupos" },
    { "R:Cadastro|Mensalidades", "&Mensalidades" },
    { "R:Cadastro|Operadores", "&Operadores" },
    { "R:Cadastro|Outros Recebimentos", "Outros &Recebimentos" },
    { "R:Cadastro|Planos", "&Planos" },
    { "R:Cadastro|Produtos", "Pro&dutos" },
    { "R:Cadastro|Turmas", "&Turmas" },
    { "R:Controle de Estoque|Balanço|Abertura de Balanço", "&Abertura de Balanço" },
    { "R:Controle de Estoque|Balanço|Fechamento de Balanço", "&Fechamento de Balanço" },
    { "R:Controle de Estoque|Balanço|Lançamento|Lançamento de Estoque", "&Lançamento de Estoque" },
    { "R:Controle de Estoque|Balanço|Lançamento|Mapa Contagem de Estoque", "&Mapa Contagem de Estoque" },
    { "R:Controle de Estoque|Movimentação de Estoque", "&Movimentação de Estoque" },
    { "R:Financeiro", "&Financeiro" },
    { "R:Financeiro|Contas a Pagar", "&Contas a Pagar" },
    { "R:Financeiro|Contas a Pagar|Baixa de Contas a Pagar", "&Baixa de Contas a Pagar" },
    { "R:Financeiro|Contas a Pagar|Lançamentos de Contas a Pagar", "&Lançamentos de Contas a Pagar" },
    { "R:Financeiro|Contas a Pagar|Plano de Contas a Pagar", "&Plano de Contas a Pagar" },
    { "R:Financeiro|Contas a Receber", "Contas a &Receber" },
    { "R:Financeiro|Contas a Receber|Baixa de Contas a Receber", "&Baixa de Contas a Receber" },
    { "R:Financeiro|Contas a Receber|Lançamentos de Contas a Receber", "&Lançamentos de Contas a Receber" },
    { "R:Financeiro|Contas a Receber|Plano de Contas a Receber", "&Plano de Contas a Receber" },
    { "R:Financeiro|Controle de Cheques", "Controle de C&heques" },
    { "R:Financeiro|Controle de Cheques|Devolução de Cheques", "&Devolução de Cheques" },
    { "R:Financeiro|Controle de Cheques|Observação no Cheque / Factory", "&Observação no Cheque / Factory" },
    { "R:Financeiro|Depósitos Bancários", "&Depósitos Bancários" },
    { "R:Financeiro|Fechamento de Mês", "&Fechamento de Mês" },
    { "R:Financeiro|Mês de Cortesia", "&Mês de Cortesia" },
    { "R:Financeiro|Saldo / Extrato Conta Corrente", "&Saldo / Extrato Conta Corrente" },
    { "R:Financeiro|Transferência entre Contas Corrente", "&Transferência entre Contas Corrente" },
    { "R:Gráficos|Faturamento Anual", "Faturamento &Anual" },
    { "R:Gráficos|Faturamento Mensal", "Faturamento &Mensal" },
    { "R:Gráficos|Frequência", "&Frequência" },
    { "R:Gráficos|Frequência|Quantidade X Hora - Dia da Semana no Período", "Quantidade X Hora - &Dia da Semana no Período" },
    { "R:Gráficos|Frequência|Quantidade X Hora - Período", "Quantidade X Hora - &Período" },
    { "R:Gráficos|Total Alunos por Mensalidade / Planos", "&Total Alunos por Mensalidade / Planos" },
    { "R:Marketing|Gestor de Marketing", "&Gestor de Marketing" },
    { "R:Marketing|Gestor de Marketing|Configuração de Produtividade", "&Configuração de Produtividade" },
    { "R:Marketing|Gestor de Marketing|Processos", "&Processos" },
    { "R:Marketing|Gestor de Marketing|Relatórios de Tele-Marketing", "&Relatórios de Tele-Marketing" },
    { "R:Marketing|Relatórios Marketing|Alunos Ausentes", "A&lunos Ausentes" },
    { "R:Marketing|Relatórios Marketing|Alunos Novos / Retornos", "Alunos &Novos / Retornos" },
    { "R:Marketing|Relatórios Marketing|Evasão de Alunos", "&Evasão de Alunos" },
    { "R:Marketing|Relatórios Marketing|Inadimplentes por|Atividade", "&Atividade" },
    { "R:Marketing|Relatórios Marketing|Inadimplentes por|Mensalidade / Plano", "&Mensalidade / Plano" },
    { "R:Marketing|Relatórios Marketing|Presença de Alunos", "&Presença de Alunos" },
    { "R:Marketing|Tele-Marketing", "&Tele-Marketing" },
    { "R:Marketing|Tele-Marketing|Alunos Ausentes", "A&lunos Ausentes" },
    { "R:Marketing|Tele-Marketing|Alunos Inadimplentes", "&Alunos Inadimplentes" },
    { "R:Marketing|Tele-Marketing|Alunos Novos / Retornos", "Alunos &Novos / Retornos" },
    { "R:Marketing|Tele-Marketing|Evasão de Alunos", "&Evasão de Alunos" },
    { "R:Marketing|Tele-Marketing|Produtividade do Dia", "&Produtividade do Dia" },
    { "R:Marketing|Tele-Marketing|Visitantes", "&Visitantes" },
    { "R:Relatórios", "&Relatórios" },
    { "R:Relatórios|Administrativos", "&Administrativos" },
    { "R:Relatórios|Administrativos|Faturamento Mensal/Período", "&Faturamento Mensal/Período" },
    { "R:Relatórios|Administrativos|Financeiro", "F&inanceiro" },
    { "R:Relatórios|Administrativos|Financeiro|Cartão", "C&artão" },
    { "R:Relatórios|Administrativos|Financeiro|Cheques Recebidos", "&Cheques Recebidos" },
    { "R:Relatórios|Administrativos|Financeiro|Contas a Pagar / Receber", "Contas a &Pagar / Receber" },
    { "R:Relatórios|Administrativos|Financeiro|Depósitos Bancários", "D&epósitos Bancários" },
    { "R:Relatórios|Administrativos|Financeiro|Devolução de Cheques", "&Devolução de Cheques" },
    { "R:Relatórios|Administrativos|Financeiro|Dinheiro", "D&inheiro" },
    { "R:Relatórios|Administrativos|Movimentação de Caixa", "&Movimentação de Caixa" },
    { "R:Relatórios|Administrativos|Mudança de Plano/Mensalidade", "M&udança de Plano/Mensalidade" },
    { "R:Relatórios|Administrativos|Outros Recebimentos", "&Outros Recebimentos" },
    { "R:Relatórios|Administrativos|Previsão de Faturamento Mensal", "P&revisão de Faturamento Mensal" },
    { "R:Relatórios|Administrativos|Produtos Vendidos", "&Produtos Vendidos" },
    { "R:Relatórios|Administrativos|Produtos Vendidos|Por Aluno", "Por &Aluno" },
    { "R:Relatórios|Administrativos|Produtos Vendidos|Por Grupo", "Por &Grupo" },
    { "R:Relatórios|Administrativos|Total de Pagantes", "&Total de Pagantes" },
    { "R:Relatórios|Administrativos|Total de Pagantes|Atividades", "&Atividades" },
    { "R:Relatórios|Administrativos|Total de Pagantes|Mensalidades/Planos", "&Mensalidades/Planos" },
    { "R:Relatórios|Gerenciais", "&Gerenciais" },
    { "R:Relatórios|Gerenciais|Avaliações", "&Avaliações" },
    { "R:Relatórios|Gerenciais|Avaliações|Avaliações Agendadas", "A&valiações Agendadas" },
    { "R:Relatórios|Gerenciais|Avaliações|Avaliações Feitas", "Avaliações &Feitas" },
    { "R:Relatórios|Gerenciais|Conferência do Movimento de Caixa", "Con&ferência do Movimento de Caixa" },
    { "R:Relatórios|Gerenciais|Conferência do Movimento de Caixa|Movimento de Caixa Descriminado",
        "Movimento de Caixa &Descriminado" },
    { "R:Relatórios|Gerenciais|Controle de Acesso|Alunos / Funcionários", "&Alunos / Funcionários" },
    { "R:Relatórios|Gerenciais|Estoque", "Es&toque" },
    { "R:Relatórios|Gerenciais|Estoque|Movimentação de Estoque", "&Movimentação de Estoque" },
    { "R:Relatórios|Gerenciais|Estoque|Posição de Estoque", "&Posição de Estoque" },
    { "R:Relatórios|Gerenciais|Histórico de Trancamento", "&Histórico de Trancamento" },
    { "R:Relatórios|Gerenciais|Inadimplentes|Atividades", "&Atividades" },
    { "R:Relatórios|Gerenciais|Inadimplentes|Mensalidades/Planos/Armários", "&Mensalidades/Planos/Armários" },
    { "R:Relatórios|Gerenciais|Migração Mensal / Plano / Mensal", "&Migração Mensal / Plano / Mensal" },
    { "R:Relatórios|Gerenciais|Processos por Período", "Pr&ocessos por Período" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista", "&Produtividade Recepcionista" },
    { "R:Relatórios|Gerenciais|Produtividade Usuário", "&Produtividade Usuário" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista|Cadastro de Visitantes / Alunos", "&Cadastro de Visitantes / Alunos" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista|Importação de Visitantes", "&Importação de Visitantes" },
    { "R:Relatórios|Gerenciais|Produtividade Recepcionista|Trancamento / Destrancamento", "&Trancamento / Destrancamento" },
    { "R:Utilitários", "&Utilitários" },
    { "R:Utilitários|Atualizar Cadastro de Alunos na Web", "&Atualizar Cadastro de Alunos na Web" },
    { "R:Utilitários|Configuração do Sistema", "&Configuração do Sistema" },
};

// The order matters beyond the look of the bar: captions() gives out free letters in this order. U
// is held for the chosen "&Utilitários"; Cadastro, Movimentação, Retaguarda, Ostrevane, Pellucor
// and Sobre then get their initials, so Sair finds S taken and becomes "S&air".
const TopTitle kFrontTop[]
    = { { "Cadastro", "" }, { "Movimentação", "" }, { "Utilitários", "" }, { "Retaguarda", "MnRetaguardaP" },
          { "Ostrevane", "MnMarketing" }, { "Pellucor", "Pellucor1" }, { "Sobre", "MnSobre" }, { "Sair", "Sair1" } };
// With F, R and U held for the chosen captions and C gone to Cadastro, "Controle de Estoque" is
// marked at its second word: "Controle &de Estoque". Moving or adding a title can shift the
// letters of those after it.
const TopTitle kBackTop[] = { { "Cadastro", "" }, { "Controle de Estoque", "" }, { "Financeiro", "" }, { "Estabelecimento", "" },
    { "Relatórios", "" }, { "Gráficos", "" }, { "Marketing", "" }, { "Utilitários", "" }, { "Principal", "Principal1" } };

// The prefix keeps equal paths of the two bars apart, as both have a Cadastro and a Utilitários.
// It must stay two characters long, because captions() cuts it off by length.
QString barKey(MenuEntry::Bar bar)
{
    // Whatever is not Principal counts as the back office, Atalho included, so captions() drops
    // the shortcut entries before asking for a key.
    return bar == MenuEntry::Bar::Principal ? QStringLiteral("P:") : QStringLiteral("R:");
}

// The letter a caption is reached by, upper case; none when it has no mark.
QChar mnemonicOf(const QString& caption)
{
    // A doubled "&&" is a literal ampersand in Qt captions, so the search jumps over both
    // characters: "A && B &C" passes the pair at 2 and 3 and gives C from the mark at 7. An
    // ampersand at the very end marks nothing and ends the loop.
    for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size(); i = caption.indexOf(u'&', i + 2))
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).toUpper();
    // The null character may go into a set of taken letters without harm, since no ASCII letter
    // equals it.
    return QChar();
}

// The caption with a mark on the first letter no sibling has taken: the
// first letters of its words first, then the others; plain ASCII letters
// only, which every keyboard types with Alt.
QString markFreeLetter(const QString& name, QSet<QChar>& taken)
{
    // Positions in order of preference, not letters: the first usable one wins, so the order of
    // the two passes below is what favours the starts of words.
    QList<qsizetype> order;
    // Only a space begins a new word. In "Mensalidades/Planos" the P after the slash waits for the
    // second pass with the inner letters.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (i == 0 || name.at(i - 1) == u' ')
            order << i;
    // The remaining positions, left to right; the check keeps the word starts from being listed
    // twice.
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!order.contains(i))
            order << i;
    for (const qsizetype i : order) {
        // The letter is compared and stored in upper case because Alt does not tell cases apart: a
        // "d" taken in one caption also blocks a "D" in the next.
        const QChar c = name.at(i);
        // The letter test also passes over digits, spaces and signs, such as the slash standing as
        // a word of its own in "Reemissão / Estorno".
        if (c.unicode() >= 128 || !c.isLetter() || taken.contains(c.toUpper()))
            continue;
        // Recorded in the caller's set, so the next sibling handled sees this letter as taken.
        taken.insert(c.toUpper());
        // The mark goes in front of the letter: for "Sair" with S taken, i is 1 and the result is
        // "S&air".
        return name.left(i) + u'&' + name.mid(i);
    }
    // With no free letter left the caption stays unmarked rather than sharing a sibling's letter.
    return name;
}

// Every caption of both bars by key ("P:Movimentação|Recebimentos"), each
// menu's letters told apart: the chosen ones first, then the free ones in
// the menu's order.
const QHash<QString, QString>& captions()
{
    // Built once, on the first call, from the entries registered by then. The table is not
    // refreshed, so a path that appears later has no row and menuCaption() falls back to its plain
    // name.
    static const QHash<QString, QString> all = [] {
        QHash<QString, QString> chosen;
        for (const auto& [k, caption] : kMnemonics)
            chosen.insert(QString::fromUtf8(k), QString::fromUtf8(caption));
        // The children of each menu in the order they are built.
        QHash<QString, QStringList> children;
        // Files a key under its parent menu, keeping the order of arrival, which later decides who
        // picks a free letter first.
        auto add = [&](const QString& key) {
            // All but the last part of the path: "P:Movimentação|Shop" belongs to
            // "P:Movimentação". A bar title has no separator and so gives an empty parent; it is
            // filed under the bar prefix alone, "P:" or "R:".
            const QString parent = key.section(u'|', 0, -2);
            QStringList& list = children[parent.isEmpty() ? key.left(2) : parent];
            // Entries of one submenu repeat its path, so a key counts once, at the place where it
            // first came.
            if (!list.contains(key))
                list << key;
        };
        // Titles go in before the entries, so the bar keeps the order of its title table even when
        // the entries arrive in another one.
        for (const MenuEntry::Bar bar : { MenuEntry::Bar::Principal, MenuEntry::Bar::Retaguarda })
            for (const TopTitle& t : topTitles(bar))
                add(barKey(bar) + QString::fromUtf8(t.caption));
        for (const MenuEntry& e : menuEntries()) {
            // Shortcut entries stand in neither bar; let through, they would be filed under "R:"
            // and use up back-office letters.
            if (e.bar == MenuEntry::Bar::Atalho)
                continue;
            // Each prefix of the path is added, not just the whole: "A|B|C" adds "A", "A|B" and
            // "A|B|C", so the submenus on the way get a caption and a letter too.
            const QStringList path = QString::fromUtf8(e.path).split(u'|');
            for (int i = 1; i <= path.size(); ++i)
                add(barKey(e.bar) + path.mid(0, i).join(u'|'));
        }
        // The productivity submenu changes its name with the settings.
        add(QStringLiteral("R:Relatórios|Gerenciais|Produtividade Usuário"));
        QHash<QString, QString> result;
        // The hash gives the menus in no fixed order, which does no harm: letters need to differ
        // only within one menu, and each menu starts with an empty set.
        for (const QStringList& keys : std::as_const(children)) {
            QSet<QChar> taken;
            // Chosen letters are reserved for the whole menu before a free one is given out; in a
            // single pass an earlier sibling could take the letter of a later chosen caption.
            // Chosen letters are not compared with each other, so the table has to keep them
            // distinct within a menu.
            for (const QString& k : keys)
                if (chosen.contains(k))
                    taken.insert(mnemonicOf(chosen.value(k)));
            // Only keys found among the titles and entries get a row, so a chosen caption whose
            // path matches none of them has no effect. Cutting the prefix first matters for bar
            // titles: "P:Sair" has no separator, and its last part would still carry the "P:".
            for (const QString& k : keys)
                result.insert(k, chosen.contains(k) ? chosen.value(k) : markFreeLetter(k.mid(2).section(u'|', -1), taken));
        }
        return result;
    }();
    return all;
}

} // namespace

// The titles in bar order, as a list of the caller's own. Atalho has no titles and gives an empty
// list.
QList<TopTitle> topTitles(MenuEntry::Bar bar)
{
    if (bar == MenuEntry::Bar::Principal)
        return QList<TopTitle>(std::begin(kFrontTop), std::end(kFrontTop));
    if (bar == MenuEntry::Bar::Retaguarda)
        return QList<TopTitle>(std::begin(kBackTop), std::end(kBackTop));
    return {};
}

// The caption with its Alt mark for a full path, parts joined by "|" and without bar prefix:
// "Utilitários" on the front desk gives "&Utilitários". An unknown path gives its last part
// unmarked, so the result can still be shown.
QString menuCaption(MenuEntry::Bar bar, const QString& path)
{
    return captions().value(barKey(bar) + path, path.section(u'|', -1));
}

// The key of a shortcut button by its object name, matched exactly, case included: "SBARMARIO"
// gives F11 and "SBNOVIDADES" Shift+F12. A name without a row gives an empty sequence, which means
// no key.
QKeySequence shortcutKey(const QString& item)
{
    for (const auto& [name, key] : kShortcutKeys)
        if (item == QLatin1String(name))
            return QKeySequence(key);
    return {};
}

// The registry's own list, not a copy made here. Its order counts: captions() hands out free
// letters in it, so a different order of entries can move the marks of captions without a chosen
// letter.
const QList<MenuEntry>& menuEntries()
{
    return ui::FunctionWindows::global().entries();
}

// The first entry with exactly this item name, or null, so callers have to test the result. The
// pointer leads into the list of menuEntries(): the caller does not own it and must not keep it
// across a change of that list.
const MenuEntry* findMenuEntry(const QString& item)
{
    for (const MenuEntry& e : menuEntries())
        if (item == QLatin1String(e.item))
            return &e;
    return nullptr;
}

} // namespace qv::frame
