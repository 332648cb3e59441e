/*
 * Two dialogs work on one DayLists. The first fills it for the staff code chosen, shows what is
 * pending and done, prints it, and lends it by reference to the second, which turns a pending row
 * into a call panel and has the call written. The DayList value is the common index: it addresses
 * the run flags, the pending rows, the tab page, the grid and the panel alike. On show each window
 * reads its tables before anything else, and a failed step ends in closeLater(). Lists are
 * generated only in the first window, so writing a call changes neither the rows nor the counts
 * until the next run.
 */
#include "followup/productivitywindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "followup/callpanels.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "shell/stafflist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::followup {
namespace {

// CustomizeWindowHint drops the default title bar buttons and only the title is asked back, so the
// dialogs are left by their own buttons or by Esc.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The six rows of the window: box name, caption, label stem.
struct CountRow {
    const char* box;
    const char* caption;
    const char* label;
};
// The first five rows stand in DayList order, since showCounts() uses the same index for the row
// and the list. The sixth row serves both defaulter lists.
const CountRow kRows[]
    = { { "CBAusentes", "Ausentes", "LBLAUSENTES" }, { "CBEvasao", "Evasão", "LBLEVASAO" }, { "CBNovos", "Novos", "LBLNOVOS" },
          { "CBRetorno", "Retornos", "LBLRETORNO" }, { "CBVisitantes", "Visitantes", "LBLVISITANTES" },
          { "CBInadimplentes", "Inadimplentes (Mensal / Plano)", "LBLINADIMPLENTES" } };

// The pages: tab caption, grid, and the suffix of their panel's names.
struct Page {
    const char* tab;
    const char* grid;
    const char* names; // AUSENTE, ...: the panel's labels and buttons
};
// Indexed by DayList: the order here fixes the tab order, and the current tab's index is used
// directly to pick the grid. Moving an entry without its list would open the wrong person's call.
const Page kPages[] = { { "Ausentes", "DBGALUNOSAUSENTES", "AUSENTE" }, { "Evasão", "DBGEVASAODEALUNOS", "EVASAO" },
    { " Novos", "DBGALUNOSNOVOS", "NOVOS" }, { "Retorno", "DBGRETORNOALUNOS", "RETORNO" },
    { "Visitantes", "DBGVISITANTES", "VISITANTE" }, { "Inadimplentes - Mensal", "DBGINADIMPLENTESMENSAL", "" },
    { "Inadimplentes - Plano", "DBGINADIMPLENTESPLANO", "" } };

// The suffix is appended to four fixed stems: NOVOS gives PNLMATRICULA_OKNOVOS and
// BBNCONFIRMANOVOS, and an empty suffix leaves the bare stems.
PanelNames namesOf(const char* suffix)
{
    const QString s = QString::fromLatin1(suffix);
    return { QStringLiteral("PNLMATRICULA_OK") + s, QStringLiteral("PNLNOME_OK") + s, QStringLiteral("BBNCONFIRMA") + s,
        QStringLiteral("BBNCANCELA") + s };
}

} // namespace

// ---------------------------------------------------------------- productivity of the day

TFRMPRODUTIVIDADEREC::TFRMPRODUTIVIDADEREC(ui::WindowContext& context)
    : TFRMPRODUTIVIDADEREC(context.db)
{
}

TFRMPRODUTIVIDADEREC::TFRMPRODUTIVIDADEREC(db::Connection& c, QWidget* parent)
    : QDialog(parent, kDialogFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMPRODUTIVIDADEREC"));
    setWindowTitle(QStringLiteral("Produtividade do dia"));
    // Only widgets are made here; no table is read until the window is shown, so a read that fails
    // can still be told and close the window.
    build();
}

void TFRMPRODUTIVIDADEREC::build()
{
    auto* main = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Pendências no dia"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Realizado no dia"), this), 0, 2);
    // Grid row 0 holds the two headings, hence i + 1 below. The boxes start ticked and choose only
    // what is printed; generating and counting ignore them.
    for (int i = 0; i < 6; ++i) {
        boxes_[i] = new QCheckBox(QString::fromUtf8(kRows[i].caption), this);
        boxes_[i]->setObjectName(QString::fromLatin1(kRows[i].box));
        boxes_[i]->setChecked(true);
        pendingLabels_[i] = new QLabel(QStringLiteral("0"), this);
        // The pending and the done label share a stem: LBLNOVOS_P and LBLNOVOS_R.
        pendingLabels_[i]->setObjectName(QString::fromLatin1(kRows[i].label) + QStringLiteral("_P"));
        doneLabels_[i] = new QLabel(QStringLiteral("0"), this);
        doneLabels_[i]->setObjectName(QString::fromLatin1(kRows[i].label) + QStringLiteral("_R"));
        grid->addWidget(boxes_[i], i + 1, 0);
        for (QLabel* l : { pendingLabels_[i], doneLabels_[i] })
            l->setAlignment(Qt::AlignCenter);
        grid->addWidget(pendingLabels_[i], i + 1, 1);
        grid->addWidget(doneLabels_[i], i + 1, 2);
    }
    main->addLayout(grid);
    auto* who = new QHBoxLayout;
    staffLabel_ = new QLabel(QStringLiteral("Usuário"), this);
    staffLabel_->setObjectName(QStringLiteral("LBLUSUARIO_RECEPCIONISTA"));
    staff_ = new QComboBox(this);
    staff_->setObjectName(QStringLiteral("CBUSUARIOS_OPERADORES"));
    staff_->setToolTip(QStringLiteral("Seleciona Operador"));
    staff_->setMinimumWidth(220);
    ui::pickOnly(staff_);
    who->addWidget(staffLabel_);
    who->addWidget(staff_, 1);
    main->addLayout(who);
    auto* buttons = new QHBoxLayout;
    select_ = ui::pushButton(this, "BBNSELECIONAR", QStringLiteral("Gerar dados"));
    tele_ = ui::pushButton(this, "BBNTLEMARKETING", QStringLiteral("Tele-Marketing"));
    video_ = ui::pushButton(this, "BBNVIDEO", QStringLiteral("Vídeo"));
    print_ = ui::pushButton(this, "BBNIMPRIME", QStringLiteral("Impressora"));
    auto* leave = ui::pushButton(this, "BBNSAIR", QStringLiteral("Sair"));
    for (QPushButton* b : { select_, tele_, video_, print_, leave })
        buttons->addWidget(b);
    main->addLayout(buttons);
    connect(select_, &QPushButton::clicked, this, [this] { BBNSELECIONARClick(); });
    connect(tele_, &QPushButton::clicked, this, [this] { BBNTLEMARKETINGClick(); });
    connect(video_, &QPushButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QPushButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
}

// The reject is handed to progress::later instead of being made in place, because the callers are
// still inside the show event or a button's handler.
void TFRMPRODUTIVIDADEREC::closeLater()
{
    progress::later(this, [this] { reject(); });
}

void TFRMPRODUTIVIDADEREC::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The order matters: when ABRE_TABELAS() fails, FormShow() is not tried at all, and either
    // failure closes the window.
    firstShow_([this] {
        if (!ABRE_TABELAS() || !FormShow())
            closeLater();
    });
}

bool TFRMPRODUTIVIDADEREC::ABRE_TABELAS()
{
    return ui::openTables(db_,
        { { QStringLiteral("ProdutividadeRec"), QStringLiteral("ProdutividadeRec") },
            { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
            { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
            { QStringLiteral("Usuarios"), QStringLiteral("Usuarios") } });
}

bool TFRMPRODUTIVIDADEREC::FormShow()
{
    // Starting from an empty DayLists keeps rows and flags of an earlier run out of this one. It
    // has to come before the staff kind is read, which is stored in the same object.
    lists_ = DayLists();
    QStringList items;
    // The list is told by the table it reads, which the staff kind decides.
    if (!ui::openTables({ { QStringLiteral("Usuarios"),
            [this] { lists_.receptionists = shell::staffKind(db_) == shell::StaffKind::Receptionists; } } }))
        return false;
    if (!ui::openTables({ { lists_.receptionists ? QStringLiteral("Operadores") : QStringLiteral("Usuarios"), [&] {
                               // The items are gathered in a local first, so a failed read leaves
                               // the combo as it was.
                               items = shell::staffItems(db_,
                                   lists_.receptionists ? shell::StaffKind::Receptionists : shell::StaffKind::Users,
                                   QStringLiteral("XX - Todos"));
                           } } }))
        return false;
    staffLabel_->setText(lists_.receptionists ? QStringLiteral("Recepcionista") : QStringLiteral("Usuário"));
    // Cleared first, or a second FormShow() would add the staff twice.
    staff_->clear();
    staff_->addItems(items);
    staff_->setCurrentIndex(0);
    lists_.code = staff_->currentText().left(2);
    return Gera_Dados();
}

// The code is taken over only here and in FormShow(). Choosing another name in the combo changes
// nothing until this button is pressed, so the report and the call window keep working on the
// lists last generated.
void TFRMPRODUTIVIDADEREC::BBNSELECIONARClick()
{
    lists_.code = staff_->currentText().left(2);
    if (!Gera_Dados())
        closeLater();
}

// Fills lists_ for lists_.code, which the caller must have set. False means the failure has
// already been told and the caller only has to close the window.
bool TFRMPRODUTIVIDADEREC::Gera_Dados()
{
    std::optional<DayListsFailure> failed;
    {
        // The block ends the wait cursor before the message box below can appear.
        ui::WaitCursor wait;
        // The namespace is spelled out because the member of the same name hides the free
        // function.
        failed = followup::Gera_Dados(db_, lists_, Clock::today());
    }
    // Done before the failure is told, so the lists that did run show their counts behind the
    // message.
    showCounts();
    if (failed) {
        MENSAGEM(kInfo, failed->text, failed->detail);
        return false;
    }
    return true;
}

void TFRMPRODUTIVIDADEREC::showCounts()
{
    // A list that did not run keeps the text its labels already had, which is "0" after build().
    for (int i = 0; i < 5; ++i) {
        if (!lists_.run[i])
            continue;
        pendingLabels_[i]->setText(QString::number(lists_.pendingCount(DayList(i))));
        doneLabels_[i]->setText(QString::number(lists_.done[i]));
    }
    // The two defaulter lists count on one row.
    if (lists_.run[DefaultersFee]) {
        // With 3 fee and 2 plan rows pending the row shows 5. The fee list's run flag decides for
        // both.
        pendingLabels_[5]->setText(QString::number(lists_.pendingCount(DefaultersFee) + lists_.pendingCount(DefaultersPlan)));
        doneLabels_[5]->setText(QString::number(lists_.done[DefaultersFee] + lists_.done[DefaultersPlan]));
    }
}

void TFRMPRODUTIVIDADEREC::VIDEO_IMPRESSORA(const QString& kind)
{
    // One flag per list but only six boxes: qMin sends lists 5 and 6 to box 5, so the last box
    // switches both defaulter lists together.
    std::array<bool, kDayLists> ticked {};
    for (int i = 0; i < kDayLists; ++i)
        ticked[i] = boxes_[qMin(i, 5)]->isChecked();
    reportwindow::runReport(this, kind, { { video_, print_ }, QStringLiteral("Total de Pendência no dia zerados!") },
        [&]() -> std::optional<report::Document> {
            // Tested before the boxes count: with nothing pending the result is nullopt even if
            // every box is cleared, and RunRefused is left for ticks that yield no part.
            if (!lists_.anyPending())
                return std::nullopt;
            std::optional<report::Document> document = dayListsDocument(lists_, ticked);
            // Every box cleared: no part, nothing printed and nothing told.
            if (!document)
                throw reportwindow::RunRefused();
            return document;
        });
}

void TFRMPRODUTIVIDADEREC::BBNTLEMARKETINGClick()
{
    // The call window keeps a reference to lists_, not a copy. exec() holds this function until it
    // closes, and being modal it keeps the user from generating new lists under the open grids.
    TFRMTELEPRODUTIVIDADE calls(db_, lists_, this);
    calls.exec();
}

// ---------------------------------------------------------------- the call window

TFRMTELEPRODUTIVIDADE::TFRMTELEPRODUTIVIDADE(db::Connection& c, const DayLists& lists, QWidget* parent)
    : QDialog(parent, kDialogFlags)
    , db_(c)
    , lists_(lists)
{
    setObjectName(QStringLiteral("TFRMTELEPRODUTIVIDADE"));
    setWindowTitle(QStringLiteral("Tele-Marketing"));
    auto* main = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("TNTELEMARKETING"));
    // One pass makes page, grid and model for each list. The rows are added in the order of
    // lists.pending and nothing sorts them, so a view row is also the index of its PendingRow;
    // MOSTRA_DADOS() depends on that.
    for (int i = 0; i < kDayLists; ++i) {
        auto* view = new QTableView(pages_);
        view->setObjectName(QString::fromLatin1(kPages[i].grid));
        view->setToolTip(QStringLiteral("Clique duplo para selecionar"));
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        // The view is the model's parent, so both go together.
        auto* model = new QStandardItemModel(0, 2, view);
        model->setHorizontalHeaderLabels({ QStringLiteral("Matrícula"), QStringLiteral("Nome") });
        for (const PendingRow& r : lists.pending[i]) {
            auto* number = new QStandardItem(r.matricula);
            number->setTextAlignment(Qt::AlignCenter);
            model->appendRow({ number, new QStandardItem(r.nome) });
        }
        view->setModel(model);
        view->setColumnWidth(0, 100);
        // A current row from the start lets a call be opened without a click first. On an empty
        // page the current index stays invalid and its row is -1.
        if (model->rowCount() > 0)
            view->setCurrentIndex(model->index(0, 0));
        view->installEventFilter(this);
        // Copied into the lambda, since the loop variable is gone by the time of the double click.
        const auto list = DayList(i);
        connect(view, &QTableView::doubleClicked, this,
            [this, list] { list >= DefaultersFee ? MOSTRA_DADOS_INADIMPLENTES() : MOSTRA_DADOS(list); });
        pages_->addTab(view, QString::fromUtf8(kPages[i].tab));
        grids_[i] = view;
    }
    main->addWidget(pages_, 1);
    panels_[Absent] = new CallPanel(
        absencePanel(QStringLiteral("PNLAUSENTES"), absentLog(), namesOf("AUSENTE"), QStringLiteral("AUSENTE")), this);
    panels_[Dropouts] = new CallPanel(
        absencePanel(QStringLiteral("PNLEVASAO"), dropoutLog(), namesOf("EVASAO"), QStringLiteral("EVASAO")), this);
    panels_[New] = new CallPanel(newMembersPanel(namesOf("NOVOS"), QStringLiteral("NOVOS")), this);
    panels_[Returning] = new CallPanel(
        absencePanel(QStringLiteral("PNLRETORNOS"), returningLog(), namesOf("RETORNO"), QStringLiteral("_R"), false), this);
    panels_[Visitors] = new CallPanel(visitorPanel(namesOf("VISITANTE")), this);
    panels_[DefaultersFee] = new CallPanel(absencePanel(QStringLiteral("PNLINADIMPLENTES"), defaulterLog(), namesOf("")), this);
    // Both defaulter pages share one panel. The loop below therefore stops before DefaultersPlan;
    // going on would connect the same buttons twice and run confirmClick() twice for one click.
    panels_[DefaultersPlan] = panels_[DefaultersFee];
    for (int i = 0; i < DefaultersPlan; ++i) {
        main->addWidget(panels_[i], 1);
        connect(panels_[i]->confirm(), &QPushButton::clicked, this, [this] { confirmClick(); });
        connect(panels_[i]->cancel(), &QPushButton::clicked, this, [this] { cancelClick(); });
    }
    auto* foot = gate_.build(this, QStringLiteral("LBLRECEPCIONISTA"));
    auto* back = ui::pushButton(this, "BBNRETORNA", QStringLiteral("Retorna"));
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(back);
    main->addLayout(foot);
    // Comes after the pages are built, since the gate is handed the widget itself.
    gate_.lock({ pages_ });
    resize(538, 597);
}

// Only a receptionist the gate accepted: without the gate the code chosen
// for the day is a user's, and the log's receptionist column names operators.
QString TFRMTELEPRODUTIVIDADE::receptionist() const
{
    return gate_.on ? gate_.code : QString();
}

void TFRMTELEPRODUTIVIDADE::closeLater()
{
    progress::later(this, [this] { reject(); });
}

void TFRMTELEPRODUTIVIDADE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    firstShow_([this] {
        if (!FormShow())
            closeLater();
    });
}

bool TFRMTELEPRODUTIVIDADE::FormShow()
{
    QList<QPair<QString, QString>> tables { { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
        { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") } };
    // The logs name their own tables, so the list of tables follows them without being repeated
    // here.
    for (const CallLog* log : { &absentLog(), &dropoutLog(), &newLog(), &returningLog(), &defaulterLog() })
        tables.append({ log->table, log->table });
    // The gate is opened only once the tables have been, and its failure is told under Controle2.
    if (!ui::openTables(db_, tables, true) || !ui::openTables({ { QStringLiteral("Controle2"), [this] { gate_.open(db_); } } }))
        return false;
    if (gate_.on) {
        // A single person's lists bring their code along; lists for everybody name no one, so the
        // operator has to type a code in the gate.
        if (lists_.code != kEverybody) {
            // The code chosen for the day is accepted as if typed.
            gate_.edit->setText(lists_.code);
            gate_.find(db_);
        } else {
            gate_.edit->setFocus();
        }
    }
    // The grid gets the focus when there is no gate or the gate already holds a code. Otherwise
    // the focus is left where it is.
    if (!gate_.on || !gate_.code.isEmpty())
        grids_[pages_->currentIndex()]->setFocus();
    return true;
}

void TFRMTELEPRODUTIVIDADE::MOSTRA_DADOS_INADIMPLENTES()
{
    // Used by both defaulter grids: the tab shown tells which list the row belongs to, as the
    // panel is the same for both.
    MOSTRA_DADOS(pages_->currentIndex() == DefaultersFee ? DefaultersFee : DefaultersPlan);
}

// Turns the current row into an open call: the row gives the person, openCall() the record, and
// the panel takes the place of the tabs. Nothing on screen changes until the call has been opened.
void TFRMTELEPRODUTIVIDADE::MOSTRA_DADOS(DayList page)
{
    const int row = grids_[page]->currentIndex().row();
    // An empty list (or one not generated) opens no call.
    if (row < 0 || row >= lists_.pending[page].size())
        return;
    const PendingRow& person = lists_.pending[page][row];
    CallPanel* panel = panels_[page];
    try {
        // Assigned before current_ is set: when this throws, no panel becomes current and the list
        // stays in view.
        call_ = openCall(db_, dayListLog(page), person.matricula, receptionist());
    } catch (const db::DbError& e) {
        // Told under the table of the person, as visitors are not kept with the members.
        ui::tableFailed(e, page == Visitors ? QStringLiteral("Visitantes") : QStringLiteral("Alunos"));
        return;
    }
    current_ = panel;
    panel->fill(call_, person.nome);
    // The last access is only extra information: a failed read is logged and the call goes on
    // without it.
    if (panel->config().lastAccess) {
        try {
            panel->showLastAccess(lastAccess(db_, person.matricula));
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    // The tabs and the panels share one layout, so hiding the tabs gives the panel their room. The
    // gate's labels go with them; backToList() undoes all this.
    pages_->hide();
    gate_.caption->hide();
    gate_.nameLabel->hide();
    panel->show();
    panel->focusFirst();
}

void TFRMTELEPRODUTIVIDADE::confirmClick()
{
    const ui::HeldKeys held(this);
    if (!current_)
        return;
    // Tells whether the dialog is still there once confirmCall() returns; no member may be touched
    // if it is not.
    const QPointer<TFRMTELEPRODUTIVIDADE> self(this);
    const Confirmed done = confirmCall(db_, current_, call_);
    // A refused call leaves the panel open with what was typed, so that it can be corrected and
    // confirmed again.
    if (!self || done == Confirmed::Refused)
        return;
    if (done == Confirmed::Failed) {
        closeLater();
        return;
    }
    // The lists stay as generated, the person called included.
    backToList();
}

void TFRMTELEPRODUTIVIDADE::cancelClick()
{
    // Nothing is written. call_ keeps its old content until the next openCall() replaces it.
    backToList();
}

void TFRMTELEPRODUTIVIDADE::backToList()
{
    // Every panel is hidden rather than just the current one; the shared defaulter panel comes up
    // twice, which does no harm.
    for (CallPanel* p : panels_)
        p->hide();
    // With no current panel confirmClick() returns at once.
    current_ = nullptr;
    // The caption belongs to the gate and comes back only if there is one.
    gate_.caption->setVisible(gate_.on);
    gate_.nameLabel->show();
    pages_->show();
    // The grid's current row was not touched, so the user goes on from the person just called.
    grids_[pages_->currentIndex()]->setFocus();
}

bool TFRMTELEPRODUTIVIDADE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == gate_.edit)
            return gate_.key(*key, [this] {
                // Only a code that is found moves the focus on to the list.
                if (gate_.find(db_))
                    grids_[pages_->currentIndex()]->setFocus();
            });
        // The grids take no Insert or Delete.
        if (qobject_cast<QTableView*>(watched) && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void registerProductivityWindows(ui::FunctionWindows& windows)
{
    // Only the day's window can be opened by name; the call window needs lists already generated
    // and is opened from there.
    windows.add(QStringLiteral("TFRMPRODUTIVIDADEREC"), [](ui::WindowContext& c) { return new TFRMPRODUTIVIDADEREC(c); });
}

} // namespace qv::followup
