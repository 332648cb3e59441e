/*
 * Describes the control settings page, whose fields are split between two parameter rows, S and
 * S2. The fields are first listed as plain data; a loop then attaches item lists and handlers by
 * control name. The build callback creates the unit labels, and the show callback fills them and
 * sets who may change the integrations. Before a save the field checks run again and can stop it;
 * after it, the saved values that the running program keeps in its globals are copied there.
 */
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "settings/pages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>

namespace qv::settings {

// Both ends are included and numbers are padded with zeros to two places: 0 to 12 gives thirteen
// texts, "00" to "12". When from is greater than to, the list is empty.
QStringList twoDigits(int from, int to)
{
    QStringList out;
    for (int n = from; n <= to; ++n)
        out << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return out;
}

namespace {

using Kind = PageField::Kind;

// The lists that switch a discount between percentage and money. The entries have to equal the
// control names in the field table, because the loop, the build callback and showUnits find the
// lists by them.
const QString kDiscounts[]
    = { QStringLiteral("DBCBDESCONTOCADASTRO"), QStringLiteral("DBCBDESCONTOACRESCIMO"), QStringLiteral("DBCBDESC_ACRESC_SHOP") };
// Controls that the show callback enables for user "99" and disables for others.
const QString kIntegrations[] = { QStringLiteral("DBCBPERSONAL_INTEGRADO"), QStringLiteral("DBCBTRAINER_INTEGRADO"),
    QStringLiteral("DBCBAGENTAMENTOAULAPORTAL") };

// Host, " * " and port of public mail providers; any other may be typed.
const QStringList kSmtpPresets {
    QStringLiteral("smtp.gmail.com * 587"),
    QStringLiteral("smtp-mail.outlook.com * 587"),
    QStringLiteral("smtp.mail.yahoo.com * 465"),
    QStringLiteral("smtp.office365.com * 587"),
    QStringLiteral("smtp.uol.com.br * 25"),
    QStringLiteral("smtp.zoho.com * 587"),
    QStringLiteral("smtp.terra.com.br * 587"),
};

const QStringList kTlsModes { QStringLiteral("utNoTLSSupport"), QStringLiteral("utUseImplicitTLS"),
    QStringLiteral("utUseRequireTLS"), QStringLiteral("utUseExplicitTLS") };

QStringList backupDrives()
{
    // "!" comes ahead of the 26 letters, so the entry at index 0 is not a drive and "A" sits at
    // index 1.
    QStringList out { QStringLiteral("!") };
    for (char c = 'A'; c <= 'Z'; ++c)
        out << QString(QLatin1Char(c));
    return out;
}

QString unitLabel(const QString& combo)
{
    // Swaps the first four characters for "LBL": "DBCBDESCONTOCADASTRO" becomes
    // "LBLDESCONTOCADASTRO". It suits only names with a four-character prefix. Labels are created
    // and looked up through this function, so the two sides stay in step.
    return QStringLiteral("LBL") + combo.mid(4);
}

void showUnits(SettingsPage& p)
{
    // Refreshes the labels of all the discount lists, whichever one changed. A label not found is
    // skipped, so a call before the build callback does no harm.
    for (const QString& combo : kDiscounts)
        if (auto* l = p.findChild<QLabel*>(unitLabel(combo)))
            l->setText(isSim(p.text(combo)) ? QStringLiteral("(%)") : QStringLiteral("R$"));
}

// The fixed due day: 0 (none) to 28; anything else is told and becomes 0.
void checkFixedDueDay(SettingsPage& p)
{
    // An empty text becomes zero, "28" stays, and "31" is told and replaced by "0". As the field
    // is left with a usable value, callers get no result to check.
    const QString edit = QStringLiteral("DBEDTVENCIMENTOFIXO");
    p.zeroWhenEmpty(edit);
    if (p.text(edit).toInt() > 28) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Valor!"));
        p.setText(edit, QStringLiteral("0"));
    }
}

// The branch: two digits, never 0; false (told, focused) otherwise.
bool checkBranch(SettingsPage& p)
{
    const QString edit = QStringLiteral("DBEDTFILIAL");
    // toInt() gives 0 for an empty text, for "0" and "00" and for text that is no number, so this
    // one test refuses them all.
    if (p.text(edit).toInt() == 0) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Filial!"));
        p.focus(edit);
        return false;
    }
    // Written back at a width of two, so a branch typed with one digit is stored in the same form
    // as the others.
    p.setText(edit, ui::padLeft(p.text(edit), 2));
    return true;
}

} // namespace

PageConfig controlPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURACONTROLE");
    c.caption = QStringLiteral("Configuração de Controle");
    // Both rows are posted, because the fields below are spread over the two.
    c.posted = { settingsdata::S, settingsdata::S2 };
    c.boxes = {
        { QStringLiteral("GBDESCONTOS"), QStringLiteral(" Descontos "), 0, false },
        { QStringLiteral("GBPRAZOAVALIACAO"), QStringLiteral(" Prazo de avaliação "), 0, false },
        { QStringLiteral("GBDESCONTOFAIXA"), QStringLiteral(" Desconto por Faixa "), 0, true },
        { QStringLiteral("GBPRAZOINATIVAR"), QStringLiteral(" Prazo para inativar aluno "), 0, false },
        { QStringLiteral("GBGERAL"), QStringLiteral(" Geral "), 1, false },
        { QStringLiteral("GBEMAIL"), QStringLiteral(" Autenticação do Provedor - E-mail "), 2, false },
        { QStringLiteral("GBBACKUP"), QStringLiteral(" Backup "), 2, false },
        { QStringLiteral("GBINTEGRACAO"), QStringLiteral(" Integrações "), 2, false },
    };
    // Shared by the lists where zero is a valid choice. The SAIDAALUNO list builds its own from 1
    // to 12 and so offers no zero.
    const QStringList months0 = twoDigits(0, 12);
    // Column and control names do not always match: PRAZOAVALFUN is edited in DBCBPRAZOAVALFIS,
    // and SAIDAALUNODIAS in DBEDTLIBERATURMA. Handlers address a field by its control name, while
    // afterSave reads the rows by column name.
    c.fields = {
        yesNoField(settingsdata::S, "DESCONTOCADASTRO", "DBCBDESCONTOCADASTRO", "Cadastro do Aluno", "GBDESCONTOS"),
        yesNoField(settingsdata::S, "DESCONTOACRESCIMO", "DBCBDESCONTOACRESCIMO", "Recebimentos", "GBDESCONTOS"),
        yesNoField(settingsdata::S, "DESCONTOSHOP", "DBCBDESC_ACRESC_SHOP", "Shop", "GBDESCONTOS"),
        listField(settingsdata::S, "PRAZOAVALMED", "DBCBPRAZOAVALMED", "Médica", "GBPRAZOAVALIACAO", months0),
        listField(settingsdata::S, "PRAZOAVALFUN", "DBCBPRAZOAVALFIS", "Funcional", "GBPRAZOAVALIACAO", months0),
        pageField(Kind::Digits, settingsdata::S, "IDADE_INICIAL", "DBEDTIDADE_INICIAL", "Idade Inicial", "GBDESCONTOFAIXA", 2),
        pageField(Kind::Digits, settingsdata::S, "IDADE_FINAL", "DBEDTIDADE_FINAL", "Idade Final", "GBDESCONTOFAIXA", 2),
        yesNoField(
            settingsdata::S2, "INATIVA_AUTOMATICAMENTE", "DBCBINATIVARAUTOMATICAMENTE", "Automaticamente", "GBPRAZOINATIVAR"),
        pageField(
            Kind::Digits, settingsdata::S, "INATIVA_POR_DIA", "DBEDTINATIVA_POR_DIAS", "Mensal / Plano", "GBPRAZOINATIVAR", 2),
        listField(settingsdata::S, "SAIDAALUNO", "DBCBSAIDAALUNO", "dia(s) ou", "GBPRAZOINATIVAR", twoDigits(1, 12)),
        listField(settingsdata::S2, "PRAZO_ALUNO_TRANCADO", "DBCBPRAZO_TRANCAMENTO", "Trancamento", "GBPRAZOINATIVAR", months0),
        listField(settingsdata::S2, "PRAZO_ALUNO_BOLSISTA", "DBCBPRAZO_BOLSISTA", "Bolsista", "GBPRAZOINATIVAR", months0),
        listField(settingsdata::S2, "Inativa_Gympass", "DBCBINATIVAR_GYMPASS", "Gympass", "GBPRAZOINATIVAR", months0),
        pageField(Kind::Digits, settingsdata::S, "SAIDAALUNODIAS", "DBEDTLIBERATURMA",
            "Libera vaga na turma se o aluno estiver inadimplente por", "GBGERAL", 4),
        yesNoField(settingsdata::S, "CAMPOS_OBRIGATORIOS", "DBCBCAMPOSOBRIGATORIOS",
            "Todos os Campos no Cadastro de Alunos deverão ser Obrigatórios?", "GBGERAL"),
        yesNoField(settingsdata::S, "LIBERAPGANTERIORES", "DBCBRECEBIMENTOSANTERIORES",
            "Liberar Recebimentos de meses anteriores?", "GBGERAL"),
        yesNoField(
            settingsdata::S2, "STATUS_CADASTRO", "DBCBSTATUS_CADASTRO", "Cadastro - Adimplente / Inadimplente?", "GBGERAL"),
        yesNoField(settingsdata::S, "CODIGOSEQ", "DBCBCODIGOSEQ", "Matrícula Sequencial ?", "GBGERAL"),
        yesNoField(settingsdata::S, "PROCURAMATRICULANOME", "DBCBPROCURAMATRICULANOME", "Procura por Matrícula?", "GBGERAL"),
        yesNoField(settingsdata::S, "CAPTURA_WEB", "DBCBCAPTURA_WEB", "Capturar foto c/ WebCam?", "GBGERAL"),
        listField(settingsdata::S, "CARTEIRATIPO", "DBCBTIPOCARTEIRA", "Tipo Carteira", "GBGERAL",
            { QStringLiteral("Paisagem 5.0 x 9.5"), QStringLiteral("Paisagem 5.5 x 7.5"), QStringLiteral("Retrato"),
                QStringLiteral("Chaveiro") }),
        yesNoField(settingsdata::S, "MOSTRA_RETAGUARDA", "DBCBMOSTRARETAGUARDA", "Mostrar Retaguarda?", "GBGERAL"),
        yesNoField(settingsdata::S2, "EMAIL", "DBCEMAILOBRIGATORIO", "E-mail obrigatório ?", "GBGERAL"),
        yesNoField(settingsdata::S2, "VALOR_PILATES", "DBCBVALOR_PILATES", "Pilates - Valor Professor ?", "GBGERAL"),
        yesNoField(settingsdata::S2, "Parc_Outros", "DBCBPARC_OUTROS", "Parcelar Outros Receb.  ?", "GBGERAL"),
        yesNoField(settingsdata::S, "OBRIGATORIO_TURMA", "DBCBOBRIGATORIO_TURMA", "Turma obrigatório ?", "GBGERAL"),
        pageField(
            Kind::Digits, settingsdata::S, "VENCIMENTOFIXO", "DBEDTVENCIMENTOFIXO", "Cadastro de Vencimento Fixo", "GBGERAL", 2),
        pageField(Kind::Digits, settingsdata::S2, "FILIAL", "DBEDTFILIAL", "Filial", "GBGERAL", 2),
        yesNoField(settingsdata::S2, "CARTEIRACODIFICADA", "DBCBCARTEIRACODIFICADA", "Carteira Codificada ?", "GBGERAL"),
        pageField(
            Kind::Digits, settingsdata::S2, "PRAZOTRANCAMENTO", "DBEPRAZOTRACAMENTO", "Prazo para Trancamento", "GBGERAL", 3),
        yesNoField(settingsdata::S2, "FOTO", "DBCBFOTOOBRIGATORIA", "Foto obrigatória ?", "GBGERAL"),
        yesNoField(settingsdata::S2, "VENDA_SALDO_ZERADO", "DBCBVENDASALDOZERADO", "Libera venda com Saldo zerado ?", "GBGERAL"),
        yesNoField(settingsdata::S2, "Verificar_CPF", "DBCBVERIFICARDUPLCPF", "Verificar duplicidade de CPF ?", "GBGERAL"),
        pageField(Kind::FreeList, settingsdata::S2, "STMP_PROVEDOR", "CBSMTP", "SMTP e Porta separado por *", "GBEMAIL", 40),
        pageField(Kind::Text, settingsdata::S2, "NOME_PROVEDOR", "DBEDTNOME_PROVEDOR", "Nome", "GBEMAIL", 40),
        pageField(Kind::Text, settingsdata::S2, "EMAIL_PROVEDOR", "DBEDTEMAIL_PROVEDOR", "E-mail", "GBEMAIL", 40),
        pageField(Kind::Text, settingsdata::S2, "USERNAME", "DBEDTLOGIN", "Username", "GBEMAIL", 40),
        pageField(Kind::Text, settingsdata::S2, "PASSWORD", "DBEDTSENHA", "Password", "GBEMAIL", 40),
        listField(settingsdata::S2, "IdSMTP_UseTLS", "CBUseTLS", "UseTLS", "GBEMAIL", kTlsModes),
        yesNoField(settingsdata::S2, "BACKUP_SISTEMA", "DBCBBACKUPENTRARSISTEMA", "Backup ao entrar no Sistema", "GBBACKUP"),
        listField(settingsdata::S2, "BACKUP_UNIDADE", "DBCBUNIDADEBACKUP", "Unidade", "GBBACKUP", backupDrives()),
        yesNoField(settingsdata::S, "INTEGRACAO_AVALIACAO", "DBCBPERSONAL_INTEGRADO", "Brastavel Integrado", "GBINTEGRACAO"),
        yesNoField(settingsdata::S2, "INTEGRACAO_EXERCICIO", "DBCBTRAINER_INTEGRADO", "Calderin Integrado", "GBINTEGRACAO"),
        yesNoField(settingsdata::S2, "AgendamentoAulaPortal", "DBCBAGENTAMENTOAULAPORTAL", "Agendamento de Aula Coletiva Web",
            "GBINTEGRACAO"),
    };
    // Taken by reference, since the loop changes the fields in place. The branches are exclusive,
    // so a field gets one rule at most, and a control renamed in the table above without a change
    // here loses its rule with no error.
    for (PageField& f : c.fields) {
        if (f.name == QLatin1String("CBSMTP"))
            f.items = kSmtpPresets;
        else if (f.name == QLatin1String("DBEDTVENCIMENTOFIXO"))
            f.onEnter = [](SettingsPage& p) {
                // True is returned even after a refused day, because the check has already put "0"
                // in its place. The branch check has no such substitute and returns false instead.
                checkFixedDueDay(p);
                return true;
            };
        else if (f.name == QLatin1String("DBEDTFILIAL"))
            f.onEnter = checkBranch;
        else if (f.name == QLatin1String("DBEPRAZOTRACAMENTO"))
            f.onEnter = [](SettingsPage& p) {
                p.zeroWhenEmpty(QStringLiteral("DBEPRAZOTRACAMENTO"));
                return true;
            };
        else if (std::find(std::begin(kDiscounts), std::end(kDiscounts), f.name) != std::end(kDiscounts))
            f.onChange = showUnits;
    }

    // Puts a label in column 2 beside each discount list. Its text is provisional until showUnits
    // replaces it with one of the two units.
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBDESCONTOS"));
        for (const QString& combo : kDiscounts) {
            auto* unit = new QLabel(QStringLiteral("(%)/R$"), grid->parentWidget());
            // Named through unitLabel, as showUnits finds the label by that name alone.
            unit->setObjectName(unitLabel(combo));
            grid->addWidget(unit, p.gridRow(combo), 2);
        }
    };
    c.onShow = [](SettingsPage& p) {
        // The integrations are the master user's to change.
        const bool master = globals().USUARIO_ATUAL == "99";
        // Set both ways on each show, so controls disabled for one user are enabled again when the
        // page is shown to user "99".
        for (const QString& combo : kIntegrations)
            p.control(combo)->setEnabled(master);
        // Needed here as well as on change: without it the labels would keep the text "(%)/R$"
        // until one of the lists is changed.
        showUnits(p);
        p.zeroWhenEmpty(QStringLiteral("DBEDTINATIVA_POR_DIAS"));
    };
    // Repeats the checks made by onEnter, since a save can come without those handlers having run.
    // A bad due day is corrected and the save goes on; a bad branch stops it, with the message
    // told and the focus on the field.
    c.beforeSave = [](SettingsPage& p) {
        checkFixedDueDay(p);
        if (!checkBranch(p))
            return false;
        // Reached only with a valid branch. These number fields are stored as zero when left
        // empty, so the rows do not receive an empty text for them.
        for (const char* edit : { "DBEDTINATIVA_POR_DIAS", "DBEPRAZOTRACAMENTO", "DBEDTIDADE_INICIAL", "DBEDTIDADE_FINAL" })
            p.zeroWhenEmpty(QString::fromLatin1(edit));
        return true;
    };
    // Brings the running session up to date: the branch and the integration switches go into the
    // globals, and the back-office item is shown or hidden at once. A new setting that is also
    // kept in the globals needs its own line here, or the session goes on with the old value.
    c.afterSave = [](SettingsPage& p) {
        LoginGlobals& g = globals();
        // Read from the parameter rows rather than from the controls, so the globals take what the
        // rows hold after the save.
        const settingsdata::ParameterRow& s = p.row(settingsdata::S);
        const settingsdata::ParameterRow& s2 = p.row(settingsdata::S2);
        g.FILIAL_ATUAL = s2.text(QStringLiteral("FILIAL"));
        g.CONTROLE_INTEGRACAO_AVALIACAO = s.text(QStringLiteral("INTEGRACAO_AVALIACAO"));
        g.CONTROLE2_INTEGRACAO_EXERCICIO = s2.text(QStringLiteral("INTEGRACAO_EXERCICIO"));
        g.CONTROLE2_AGENDAMENTOAULAPORTAL = s2.text(QStringLiteral("AgendamentoAulaPortal"));
        p.showBackOfficeItem(s.isOn(QStringLiteral("MOSTRA_RETAGUARDA")));
    };
    return c;
}

} // namespace qv::settings
