/*
 * Offers a choice of member queries with a shared set of options, and runs the chosen one. The
 * index of the chosen entry drives everything: it decides which option groups are enabled and, on
 * confirmation, which window class name is looked up in the global window registry. The options
 * are written to the shared memberQueryOptions() before that window is created. The last entry has
 * no window and produces a report directly from the current options. The windows must therefore be
 * registered before the user confirms a choice.
 */
#include "memberstatus/querydispatcher.h"

#include "memberstatus/birthdaywindow.h"
#include "memberstatus/criterionwindows.h"
#include "memberstatus/memberquerywindows.h"
#include "memberstatus/valuewindows.h"

#include "cashregister/cashdesk.h"
#include "core/exceptionlog.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {

namespace {

// Positions in kEntries, counted from 0. Inserting or moving an entry means changing these numbers
// and entryWindows() as well.
constexpr int kGoodStanding = 12;
constexpr int kDueDay = 3;
constexpr int kPlans = 2;

const QStringList kEntries = {
    QStringLiteral("Atividade(s) por Aluno(s)"),
    QStringLiteral("Aluno por Atividade / Bolsista / Trancado / Repasse / Gympass"),
    QStringLiteral("Mensalidade / Plano por Aluno"),
    QStringLiteral("Dia do Vencimento "),
    QStringLiteral("Publicidade / Profissão"),
    QStringLiteral("Aniversariante com carta"),
    QStringLiteral("Observação / Desconto"),
    QStringLiteral("Email"),
    QStringLiteral("Idade"),
    QStringLiteral("Mensagem do Recebimento"),
    QStringLiteral("Titular e Dependente"),
    QStringLiteral("Convênio"),
    QStringLiteral("Adimplente"),
};

} // namespace

// Runs parallel to the entry captions: the name at position n is opened for caption n. There is
// one name fewer than captions, because the last entry, 12, is handled by goodStanding().
const QStringList& TFRMCONSULTAALUNOS::entryWindows()
{
    static const QStringList windows = {
        QStringLiteral("TFRMCONSULTAPORATIVIDADES"),
        QStringLiteral("TFRMCONSULTAPORALUNOS"),
        QStringLiteral("TFRMCONSULTAPORPLANOS"),
        QStringLiteral("TFRMCONSULTAPORDIA"),
        QStringLiteral("TFRMCONSULTAPORPUBL"),
        QStringLiteral("TFRMCONSULTAPORANIV"),
        QStringLiteral("TFRMCONSULTAPOROBS"),
        QStringLiteral("TFRMCONSULTAPOREMAIL"),
        QStringLiteral("TFRMCONSULTAPORIDADE"),
        QStringLiteral("TFRMCONSULTAPORMENSAGEM"),
        QStringLiteral("TFRMCONSULTAPORTITULAR"),
        QStringLiteral("TFRMCONSULTAPORCONVENIO"),
    };
    return windows;
}

TFRMCONSULTAALUNOS::TFRMCONSULTAALUNOS(ui::WindowContext& context, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , context_(context)
{
    setObjectName(QStringLiteral("TFRMCONSULTAALUNOS"));
    setWindowTitle(QStringLiteral("Consulta a Alunos"));
    auto* main = new QHBoxLayout(this);
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Consulta por "), kEntries, 0);
    main->addWidget(filtro_, 1);
    auto* options = new QGridLayout;
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 1);
    situacao_ = new ui::RadioGroup(this, QStringLiteral("RGSITUACAO"), QStringLiteral(" Situação  "),
        { QStringLiteral("Ativo(s)"), QStringLiteral("Inativo(s)"), QStringLiteral("Todos") }, 2);
    sexo_ = new ui::RadioGroup(this, QStringLiteral("RGSEXO"), QStringLiteral(" Sexo "),
        { QStringLiteral("Masculino"), QStringLiteral("Feminino"), QStringLiteral("Todos") }, 2);
    vencimento_ = new ui::RadioGroup(this, QStringLiteral("RGVENCIMENTO"), QStringLiteral(" Vencimento "),
        { QStringLiteral("Mensal"), QStringLiteral("Plano"), QStringLiteral("Todos") }, 2);
    dataCadastro_ = new ui::RadioGroup(this, QStringLiteral("RGDATACADASTRO"), QStringLiteral(" Data de Cadastro "),
        { QStringLiteral("Sim"), QStringLiteral("Não") }, 1);
    tipoAlunos_ = new ui::RadioGroup(this, QStringLiteral("RGTIPOALUNOS"), QStringLiteral(" Tipo"),
        { QStringLiteral("Novos"), QStringLiteral("Retornos"), QStringLiteral("Todos") }, 2);
    options->addWidget(ordenado_, 0, 0);
    options->addWidget(situacao_, 0, 1);
    options->addWidget(sexo_, 1, 0);
    options->addWidget(vencimento_, 1, 1);
    options->addWidget(dataCadastro_, 2, 0);
    options->addWidget(tipoAlunos_, 2, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(options);
    auto* buttons = new QHBoxLayout;
    auto* confirma
        = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    auto* cancela = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    confirma_ = confirma;
    buttons->addStretch();
    buttons->addWidget(confirma);
    buttons->addWidget(cancela);
    right->addStretch();
    right->addLayout(buttons);
    main->addLayout(right);

    connect(filtro_, &ui::RadioGroup::chosen, this, &TFRMCONSULTAALUNOS::applyRules);
    // The situation also feeds applyRules, since the registration group depends on it as well as
    // on the entry.
    connect(situacao_, &ui::RadioGroup::chosen, this, &TFRMCONSULTAALUNOS::applyRules);
    connect(dataCadastro_, &ui::RadioGroup::chosen, this, &TFRMCONSULTAALUNOS::registeredChanged);
    connect(confirma, &QToolButton::clicked, this, &TFRMCONSULTAALUNOS::BBNCONFIRMAClick);
    connect(cancela, &QToolButton::clicked, this, &TFRMCONSULTAALUNOS::BBNCANCELAClick);
    // Run once by hand so that the enabled states are right before the user's first choice. Both
    // use the group pointers, so they must come after all the groups are created.
    applyRules();
    registeredChanged();
}

// Passes on bare button positions, so the order of the captions in each group is part of the
// meaning of these fields. Groups are read whether enabled or not: a due kind chosen earlier is
// still handed over when another entry is selected.
MemberQueryOptions TFRMCONSULTAALUNOS::options() const
{
    MemberQueryOptions o;
    o.order = ordenado_->index();
    o.situation = situacao_->index();
    o.sex = sexo_->index();
    o.dueKind = vencimento_->index();
    o.registered = dataCadastro_->index();
    o.memberKind = tipoAlunos_->index();
    return o;
}

void TFRMCONSULTAALUNOS::applyRules()
{
    const int entry = filtro_->index();
    vencimento_->setEnabled(entry == kDueDay);
    // Registration applies only to the fee and plan query, and not when inactive members are
    // selected. Only the enabled state changes here; the choice itself is left alone.
    dataCadastro_->setEnabled(entry == kPlans && situacao_->index() != MemberQueryOptions::Inativos);
    situacao_->setEnabled(entry != kGoodStanding);
}

void TFRMCONSULTAALUNOS::registeredChanged()
{
    tipoAlunos_->setEnabled(dataCadastro_->index() == 0);
    tipoAlunos_->setIndex(2);
}

void TFRMCONSULTAALUNOS::BBNCONFIRMAClick()
{
    const int entry = filtro_->index();
    if (entry == kGoodStanding) {
        goodStanding();
        return;
    }
    // Covers no selection as well as an entry without a name in the list, since at() requires a
    // valid position.
    if (entry < 0 || entry >= entryWindows().size())
        return;
    const ui::WindowFactory* factory = ui::FunctionWindows::global().find(entryWindows().at(entry));
    if (!factory)
        return;
    // Must come before the factory call, so that a window reading the shared options while it is
    // being built finds the current choice.
    memberQueryOptions() = options();
    const QPointer<TFRMCONSULTAALUNOS> self(this);
    QWidget* w = (*factory)(context_);
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        // The flags are passed along because setParent with the parent alone resets them;
        // Qt::Dialog keeps the widget a window of its own instead of embedding it in this one.
        dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
        dialog->exec();
    }
    // The widget belongs to this method, and exec() returns only after the dialog has closed.
    delete w;
    if (self)
        filtro_->setFocus();
}

// Uses its own copy of the options and leaves the shared ones untouched. The lambda captures that
// copy by reference, so it may only be called while runReport is running. The cash date is fetched
// inside it, when the document is built.
void TFRMCONSULTAALUNOS::goodStanding()
{
    const MemberQueryOptions o = options();
    reportwindow::runReport(this, QStringLiteral("V"), { { confirma_ }, QString() },
        [&] { return goodStandingDocument(context_.db, o, cashregister::memberCashDate(context_.db)); });
}

void TFRMCONSULTAALUNOS::BBNCANCELAClick()
{
    // The member window's caption goes back from "CONSULTA DE ALUNOS".
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == QLatin1String("TFRMALUNOS"))
            w->setWindowTitle(QStringLiteral("Alunos"));
    reject();
}

// The dispatcher looks its windows up in FunctionWindows::global(), so they have to be registered
// there. For a name that is not registered, confirming does nothing and shows no message.
void registerQueryWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMCONSULTAALUNOS"), [](ui::WindowContext& c) { return new TFRMCONSULTAALUNOS(c); });
    registerMemberQueryWindows(windows);
    registerCriterionWindows(windows);
    registerValueWindows(windows);
    registerBirthdayWindow(windows);
}

} // namespace qv::memberstatus
