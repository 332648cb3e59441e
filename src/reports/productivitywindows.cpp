/*
 * Provides the windows that ask for a staff member, a period and a few options and then show or
 * print the productivity reports. A shared frame builds the common controls and leaves a gap that
 * each window fills with its own options. ABRE_TABELAS has to succeed before a run, since it reads
 * the settings and fills the staff list that the run uses. A run button leads to VIDEO_IMPRESSORA,
 * which checks the input, copies it into a choice and hands runReport a callback that makes the
 * document.
 */
#include "reports/productivitywindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "reports/reportwindowkit.h"
#include "shell/stafflist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {
namespace {

ui::PeriodRules receiptRules()
{
    ui::PeriodRules r = intervalRules();
    r.firstDetail = QStringLiteral("Data Inicial");
    r.lastDetail = QStringLiteral("Data Final");
    // Enter refuses an end before the start as a bad date; the run as a bad interval.
    r.orderAtEnter = true;
    // Replaces the wording at Enter alone; the run keeps the order text that intervalRules() set.
    r.enterOrderText = MENSAGENS(12);
    return r;
}

} // namespace

// The plain rules, used as they are by the record windows and as the starting point of the receipt
// rules.
ui::PeriodRules intervalRules()
{
    ui::PeriodRules r;
    r.orderText = QStringLiteral("Intervalo Inválido !");
    r.clearRefused = true;
    return r;
}

// ---------------------------------------------------------------- the shared frame

StaffPeriodReport::StaffPeriodReport(db::Connection& c, const QString& name, const QString& caption, const QString& printHint,
    const ui::PeriodRules& rules, bool withMaster, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
    , withMaster_(withMaster)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* who = new QHBoxLayout;
    staffLabel_ = new QLabel(QStringLiteral("Usuários"), this);
    staffLabel_->setObjectName(QStringLiteral("LBLUSUOPE"));
    staff_ = new QComboBox(this);
    staff_->setObjectName(QStringLiteral("CBUSUOPE"));
    staff_->setMinimumWidth(220);
    // Lets eventFilter see Enter in the list before the combo box handles it.
    staff_->installEventFilter(this);
    who->addWidget(staffLabel_);
    who->addWidget(staff_, 1);
    left->addLayout(who);
    auto* row = new QHBoxLayout;
    row->addWidget(ui::periodGroup(this, period_, rules, QStringLiteral(" Período ")));
    // Stays empty here; the derived constructors put their check boxes and radio groups into it.
    options_ = new QHBoxLayout;
    row->addLayout(options_, 1);
    left->addLayout(row);
    left->addStretch();
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, printHint);
    main->addLayout(buttons_.column());
    // Reads buttons_ when it is called, so it gives the button as it is then. The keyboard path
    // runs from the staff list to the first date and, after the period, to this button.
    period_->next = [this] { return buttons_.video; };
    // The button's text key goes to the derived window's VIDEO_IMPRESSORA, which can run only once
    // construction is over.
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    period_->setDefaults();
}

// Decides first whose codes the window deals with, then loads the matching list. It returns false
// when the setting or the list cannot be read.
bool StaffPeriodReport::ABRE_TABELAS()
{
    const auto on = controlSetting(db_, "CONTROLEPORRECEPCIONISTA");
    if (!on)
        return false;
    receptionists_ = *on;
    staffLabel_->setText(receptionists_ ? QStringLiteral("Recepcionistas") : QStringLiteral("Usuários"));
    // Filled inside the callback and moved to the combo box after success, so a failed load leaves
    // the former entries in place.
    QStringList items;
    if (!ui::openTables({ { QStringLiteral("Usuários/Operadores"), [&] {
                               items = shell::staffItems(db_,
                                   receptionists_ ? shell::StaffKind::Receptionists : shell::StaffKind::Users, kAllStaff,
                                   withMaster_);
                           } } }))
        return false;
    staff_->clear();
    staff_->addItems(items);
    staff_->setCurrentIndex(0);
    return true;
}

bool StaffPeriodReport::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, as only a key press may be treated as a QKeyEvent.
    // Returning true ends the handling of Enter here; other events take the normal way.
    if (watched == staff_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        period_->firstEdit()->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Hands the close to progress::later instead of closing on the spot, because the caller,
// VIDEO_IMPRESSORA, is still running at that moment.
void StaffPeriodReport::closeLater()
{
    progress::later(this, [this] { close(); });
}

// ---------------------------------------------------------------- receipts

TFRMRESUBPRODUTIVIDADE_USU_RECEP::TFRMRESUBPRODUTIVIDADE_USU_RECEP(db::Connection& c, QWidget* parent)
    : StaffPeriodReport(c, QStringLiteral("TFRMRESUBPRODUTIVIDADE_USU_RECEP"),
        QStringLiteral("Relatório de Produtividade de Recebimento"), QStringLiteral("Impressora"), receiptRules(), false, parent)
{
    // Free typing: any text but "TODOS" filters on its first two characters.
    staff_->setEditable(true);
    // A combo box has a line edit only once it is editable, so this has to follow setEditable.
    staff_->lineEdit()->setMaxLength(40);
    auto* box = new QGroupBox(QStringLiteral(" Tipo de Recebimento "), this);
    auto* grid = new QGridLayout(box);
    todos_ = new QCheckBox(QStringLiteral("Todos"), box);
    todos_->setObjectName(QStringLiteral("CBTODOS"));
    grid->addWidget(todos_, 0, 0);
    for (const ReceiptKind& k : receiptKinds()) {
        auto* b = new QCheckBox(k.caption, box);
        b->setObjectName(k.box);
        const int n = int(kinds_.size()) + 1;
        grid->addWidget(b, n % 6, n / 6);
        kinds_ << b;
    }
    connect(todos_, &QCheckBox::clicked, this, [this](bool on) {
        for (QCheckBox* b : kinds_) {
            b->setChecked(on);
            b->setEnabled(!on);
        }
    });
    options_->addWidget(box);
    // The position of an item is the order number that RELATORIO_PRODUTIVIDADE sorts by, so the
    // items cannot be rearranged alone.
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral("Ordenado por"),
        { QStringLiteral("Recebimento"), QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0, 1);
    options_->addWidget(ordenado_);
    // A real click, so that the handler above runs and the window starts with every kind selected.
    // It needs the boxes and the connection to exist already.
    todos_->click();
    resize(840, 300);
}

// Reads the setting that only the receipts need, then does the frame's loading; if the setting is
// missing, the staff list is not loaded.
bool TFRMRESUBPRODUTIVIDADE_USU_RECEP::ABRE_TABELAS()
{
    const auto on = controlSetting(db_, "VINCULA_COMISSAO_CACADASTRO");
    if (!on)
        return false;
    byRegistrar_ = *on;
    return StaffPeriodReport::ABRE_TABELAS();
}

void TFRMRESUBPRODUTIVIDADE_USU_RECEP::VIDEO_IMPRESSORA(const QString& kind)
{
    ReceiptProductivityChoice c;
    for (int i = 0; i < kinds_.size(); ++i)
        if (kinds_.at(i)->isChecked())
            c.kinds << i;
    if (c.kinds.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nenhum Tipo de Recebimento Selecionado !"));
        return;
    }
    if (!period_->check())
        return;
    c.first = period_->first();
    c.last = period_->last();
    c.receptionists = receptionists_;
    c.byRegistrar = byRegistrar_;
    c.staff = staff_->currentText();
    c.order = ordenado_->index();
    // The window may be destroyed while the report runs; the pointer then turns null and the focus
    // is left alone. A db::DbError from the document is not caught in this window.
    const QPointer<TFRMRESUBPRODUTIVIDADE_USU_RECEP> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Produtividade de Recebimento") },
        [&] { return receiptProductivityDocument(db_, c, period_->firstText(), period_->lastText()); });
    if (self)
        buttons_.video->setFocus();
}

// ---------------------------------------------------------------- registrations, imports, locks

RecordProductivityReport::RecordProductivityReport(db::Connection& c, const QString& name, const QString& caption,
    const QString& radioName, const QString& radioTitle, const QStringList& items, const QList<RecordVariant>& variants,
    QWidget* parent)
    : StaffPeriodReport(c, name, caption, QStringLiteral("Imprime"), intervalRules(), true, parent)
    , variants_(variants)
{
    // The list allows no free typing here, unlike the one for receipts.
    ui::pickOnly(staff_);
    variant_ = new ui::RadioGroup(this, radioName, radioTitle, items, 0, 1);
    options_->addWidget(variant_);
    resize(560, 240);
}

void RecordProductivityReport::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // The radio index picks from variants_, so the captions and the variants given to the
    // constructor must match in number and order. With no item chosen, an index of -1 is raised to
    // 0, the first variant.
    const RecordChoice c { period_->first(), period_->last(), variants_.at(qMax(0, variant_->index())), receptionists_,
        staff_->currentText() };
    bool failed = false;
    const QPointer<RecordProductivityReport> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
        // A database error is logged and noted in failed, then turned into RunRefused to end the
        // run. The message waits until runReport has returned.
        try {
            return recordDocument(db_, c, period_->firstText(), period_->lastText());
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            failed = true;
            throw reportwindow::RunRefused {};
        }
    });
    // Checked before any member is touched, as the window may be gone by now.
    if (!self)
        return;
    if (failed) {
        // The window can also disappear while the message is open, hence the second check before
        // closeLater.
        MENSAGEM(kInfo, MENSAGENS(65), recordFailureDetail(c.variant));
        if (self)
            closeLater();
        return;
    }
    buttons_.video->setFocus();
}

// Captions and variants pair up by position: "Retorno de Alunos", the third item, runs
// ReturningMembers.
TFRMREPRODUTIVIDADECADASTRO::TFRMREPRODUTIVIDADECADASTRO(db::Connection& c, QWidget* parent)
    : RecordProductivityReport(c, QStringLiteral("TFRMREPRODUTIVIDADECADASTRO"),
        QStringLiteral("Produtividade - Cadastro de Visitantes / Alunos"), QStringLiteral("RGTIPOCADASTRO"),
        QStringLiteral("Tipo Cadastro"),
        { QStringLiteral("Visitantes"), QStringLiteral("Alunos Novos"), QStringLiteral("Retorno de Alunos") },
        { RecordVariant::Visitors, RecordVariant::NewMembers, RecordVariant::ReturningMembers }, parent)
{
}

TFRMREPRODIMPORTACAO::TFRMREPRODIMPORTACAO(db::Connection& c, QWidget* parent)
    : RecordProductivityReport(c, QStringLiteral("TFRMREPRODIMPORTACAO"),
        QStringLiteral("Produtividade - Importação de Visitantes"), QStringLiteral("RGTIPO"), QStringLiteral("Tipo"),
        { QStringLiteral("Importação"), QStringLiteral("Cadastro") },
        { RecordVariant::Imported, RecordVariant::ImportRegistered }, parent)
{
}

TFRMREPRODTRACDESC::TFRMREPRODTRACDESC(db::Connection& c, QWidget* parent)
    : RecordProductivityReport(c, QStringLiteral("TFRMREPRODTRACDESC"),
        QStringLiteral("Produtividade - Trancamento / Destrancamento"), QStringLiteral("RGTIPOOPCAO"), QStringLiteral("Opção"),
        { QStringLiteral("Trancamento"), QStringLiteral("Destrancamento") }, { RecordVariant::Locks, RecordVariant::Unlocks },
        parent)
{
}

// Each window is registered under the same text that its constructor sets as object name.
void registerProductivityWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMRESUBPRODUTIVIDADE_USU_RECEP"), reportwindow::opened<TFRMRESUBPRODUTIVIDADE_USU_RECEP>());
    windows.add(QStringLiteral("TFRMREPRODUTIVIDADECADASTRO"), reportwindow::opened<TFRMREPRODUTIVIDADECADASTRO>());
    windows.add(QStringLiteral("TFRMREPRODIMPORTACAO"), reportwindow::opened<TFRMREPRODIMPORTACAO>());
    windows.add(QStringLiteral("TFRMREPRODTRACDESC"), reportwindow::opened<TFRMREPRODTRACDESC>());
}

} // namespace qv::reports
