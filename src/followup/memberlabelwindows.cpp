/*
 * Dialogs that pick members by one criterion and print labels for them: a number range, a fee or
 * plan, a due day, publicity or observation text, a birthday, an activity or postal codes. Each
 * turns its inputs and the hub window's filters into a MemberLabelChoice, gets a query from
 * memberLabelQuery and hands the executed query to printMemberLabels. The range criteria are
 * configured query windows, the single-input ones share one dialog class that builds itself by
 * kind, and the postal code window first collects streets in a picks table through a second
 * dialog. While a print runs the dialogs switch their buttons off, and afterwards they check that
 * they still exist before touching their members. The registration at the end ties window names to
 * the code that creates them.
 */
#include "followup/memberlabelwindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/membernumbers.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "platform/progress/progress.h"
#include "platform/report/labels.h"
#include "platform/report/rows.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/widgets.h"
#include "settingsdata/labelsettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {
namespace {

constexpr Qt::WindowFlags kLabelWindowFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Default filters stand in when no hub is found for the widget, so these windows also work when
// opened on their own.
LabelFilters hubFilters(const QWidget* w)
{
    const TFRMALUNOETIQUETAS* hub = TFRMALUNOETIQUETAS::of(w);
    return hub ? hub->filters() : LabelFilters {};
}

// Decides in every window here whether the exit dates are offered; situacao equal to 1 is the case
// that brings them up.
bool inactiveChosen(const QWidget* w)
{
    return hubFilters(w).situacao == 1;
}

// The rows of the open query as the criterion's labels: on the text printer
// for family 1, else on its sheet, previewed ("V") or printed.
void printMemberLabels(const report::LabelSettings& s, MemberLabelKind kind, db::Query& query, const QString& videoKind,
    bool withNumber, QWidget* parent)
{
    // The sheet and the text printer are locals lent by pointer, so printLabels must be done with
    // both by the time it returns. The indent is captured by value.
    const std::unique_ptr<report::Report> sheet = memberLabelSheet(kind, withNumber, s.headerMm);
    report::QueryRows rows(query);
    printer::TPrintFast pf;
    const int indent = textIndent(kind);
    report::printLabels(
        { s.printer, &pf, [indent](const report::Row& r) { return report::PrintEtiq(r, indent, true); }, sheet.get() }, rows,
        videoKind, parent);
}

// Vídeo, Impressora and Retorna in a row under the window's inputs.
QHBoxLayout* printButtons(QDialog* window, QToolButton*& video, QToolButton*& print)
{
    auto* row = new QHBoxLayout;
    video = ui::glyphButton(window, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_FileDialogContentsView);
    print = ui::glyphButton(window, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* back = ui::glyphButton(window, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    // Retorna closes each window the same way and is wired here. The other two buttons go back
    // through the reference parameters, because each window connects them to its own print method.
    QObject::connect(back, &QToolButton::clicked, window, &QDialog::reject);
    row->addStretch();
    for (QToolButton* b : { video, print, back })
        row->addWidget(b);
    return row;
}

// Uses the same object name and caption as the check that rangeLabelWindow puts into its query
// windows.
QCheckBox* numberBox(QWidget* window)
{
    auto* box = new QCheckBox(QStringLiteral("Matrícula"), window);
    box->setObjectName(QStringLiteral("CbMatricula"));
    return box;
}

// Lists the numbers from 1 to last, padded to two characters, with an optional closing "99". For
// last = 31 with all set that makes 32 entries. The start text must equal a listed entry, since
// setCurrentText on a list that cannot be edited ignores text it does not find.
QComboBox* pickList(QWidget* parent, const QString& name, int last, bool all, const QString& start)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (int i = 1; i <= last; ++i)
        list->addItem(ui::padLeft(QString::number(i), 2));
    if (all)
        list->addItem(QStringLiteral("99"));
    list->setCurrentText(start);
    ui::pickOnly(list);
    return list;
}

// The query window's run over the criterion's sheet, the indicator placed
// and the exit dates shown only for inactive members.
ui::QueryWindow* rangeLabelWindow(db::Connection& c, ui::QueryConfig q, MemberLabelKind kind,
    const std::function<void(const ui::QueryWindow&, MemberLabelChoice&)>& fill)
{
    // Read once when the window is built and copied into the print callback, so changed settings
    // reach only windows opened later.
    const report::LabelSettings settings = qv::settingsdata::labelSettings(c);
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    // Prepended, so that it comes before a check the caller has already set, such as CBPLANOS.
    q.checks.prepend({ QStringLiteral("CbMatricula"), QStringLiteral("Matrícula") });
    // The exit date callback needs the window, but the window is built from the configuration that
    // holds the callback. The shared pointer breaks this circle: it is null during construction,
    // where the callback answers false, and it is filled right after. Being a QPointer, it turns
    // null again when the window is destroyed.
    auto self = std::make_shared<QPointer<ui::QueryWindow>>();
    q.exitDates = [self] { return *self && inactiveChosen(*self); };
    q.exitOrderDetail = QStringLiteral("Data final Menor que Data inicial");
    // Builds a new choice on each run, so the hub filters and edits count as they stand at that
    // moment. fill runs last and can therefore add to or override what was set before it.
    // Everything needed is captured by value because the callback outlives this function.
    q.queryFor = [kind, fill, dialect = c.dialect()](const ui::QueryWindow& w) {
        MemberLabelChoice choice;
        choice.kind = kind;
        choice.filters = hubFilters(&w);
        choice.first = w.firstEdit()->text();
        choice.last = w.lastEdit()->text();
        choice.exitFrom = w.exitFrom();
        choice.exitTo = w.exitTo();
        fill(w, choice);
        return memberLabelQuery(dialect, choice);
    };
    q.printRun = [settings, kind](ui::QueryWindow& w, db::Query& query, const QString& videoKind) {
        printMemberLabels(settings, kind, query, videoKind, w.checked(QStringLiteral("CbMatricula")), &w);
    };
    auto* w = new ui::QueryWindow(c, std::move(q));
    w->setWindowFlags(kLabelWindowFlags);
    *self = w;
    reportwindow::addLabelIndicators(w, settings.printer);
    return w;
}

// The register box of the fee and plan window: off while printing and, when
// no dates are asked, from the moment the range is complete.
class PlansBox : public QObject {
public:
    // The window is the QObject parent and deletes this object, which is why the caller keeps no
    // pointer to it.
    PlansBox(ui::QueryWindow* window, QWidget* grid, QCheckBox* box)
        : QObject(window)
        , window_(window)
        , box_(box)
    {
        grid->installEventFilter(this);
    }

protected:
    // EnabledChange arrives after the state has changed, so isEnabled() already gives the new
    // value. When the grid goes off, the box goes off too, unless a valid exit date shows that
    // dates are being asked. Only the grid carries this filter, so the cast holds. Returning false
    // lets the grid handle the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
            box_->setEnabled(static_cast<QWidget*>(watched)->isEnabled() || window_->exitFrom().isValid());
        return false;
    }

private:
    ui::QueryWindow* window_;
    QCheckBox* box_;
};

// Used both to open the fee and plan window and to switch its register, so the two places cannot
// drift apart.
const QString kFees = QStringLiteral("Mensalidades");
const QString kPlans = QStringLiteral("Planos");

} // namespace

// ---------------------------------------------------------------- ranges

ui::QueryWindow* TFRMETIQUETAPORALUNOS(db::Connection& c)
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMETIQUETAPORALUNOS");
    q.caption = QStringLiteral("ETIQUETA(S) POR ALUNO(S)");
    q.entity = QStringLiteral("AALUNOS");
    q.table = QStringLiteral("Alunos");
    q.detail = QStringLiteral("Alunos");
    q.groupTitle = QStringLiteral(" Intervalo de Alunos ");
    q.firstLabel = QStringLiteral("Matrícula Inicial ");
    q.lastLabel = QStringLiteral("Matrícula Final ");
    q.rangeColumn = QStringLiteral("MATRICULA");
    q.rangeWidth = members::kMemberNumberWidth;
    q.numericCodes = true;
    q.paged = true;
    q.notFoundMessage = 15;
    q.grid = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    // The range and the hub filters already make the whole choice, so there is nothing to add. The
    // callback must still be a real one, because calling an empty std::function throws.
    return rangeLabelWindow(c, std::move(q), MemberLabelKind::Numbers, [](const ui::QueryWindow&, MemberLabelChoice&) {});
}

ui::QueryWindow* TFRMETIQUETAPORPLANOS(db::Connection& c)
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMETIQUETAPORPLANOS");
    q.caption = QStringLiteral("ETIQUETAS POR MENSALIDADE/PLANO");
    q.entity = QStringLiteral("ETIQUETASPLANOS");
    q.table = kFees;
    q.detail = kFees;
    q.groupTitle = QStringLiteral("Intervalo de Mensalidades");
    q.nameColumn = QStringLiteral("DESCRICAO");
    // Fee and plan codes have three characters: "1" is "001".
    q.rangeWidth = 3;
    q.digitsOnly = false;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Mensalidade"), QStringLiteral("DESCRICAO") } };
    q.checks = { { QStringLiteral("CBPLANOS"), QStringLiteral("Planos") } };
    // The box is read at query time, so the choice follows whichever register is selected when the
    // run starts.
    ui::QueryWindow* w = rangeLabelWindow(c, std::move(q), MemberLabelKind::FeeOrPlan,
        [](const ui::QueryWindow& w, MemberLabelChoice& choice) { choice.plans = w.checked(QStringLiteral("CBPLANOS")); });
    // These lookups depend on the object names the query window gives its children. findChild
    // returns null for an unknown name and the results are used directly, so a renamed child has
    // to be renamed here as well. Once the grid has its new name, the old one no longer finds it.
    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGCONSULTAETIQUETASPLANOS"));
    grid->setObjectName(QStringLiteral("DBGETIQUETASPLANOS"));
    auto* plans = w->findChild<QCheckBox*>(QStringLiteral("CBPLANOS"));
    // Swaps the register inside the open window instead of opening another. Switching off brings
    // back the table and group title the window started with.
    QObject::connect(plans, &QCheckBox::toggled, w, [w](bool on) {
        if (on)
            w->switchRegister(kPlans, QStringLiteral("Plano"), QStringLiteral("Intervalo de Planos"));
        else
            w->switchRegister(kFees, QStringLiteral("Mensalidade"), QStringLiteral("Intervalo de Mensalidades"));
    });
    new PlansBox(w, grid, plans);
    // pressed is emitted before clicked, so the box is already locked when a handler of clicked
    // starts the run. PlansBox sets the box again at the next change of the grid's enabled state.
    for (const char* button : { "BBNVIDEO", "BBNIMPRIME" })
        QObject::connect(w->findChild<QToolButton*>(QString::fromLatin1(button)), &QToolButton::pressed, plans,
            [plans] { plans->setEnabled(false); });
    return w;
}

// ---------------------------------------------------------------- one input

MemberLabelWindow::MemberLabelWindow(db::Connection& c, MemberLabelKind kind, QWidget* parent)
    : QDialog(parent, kLabelWindowFlags)
    , db_(c)
    , kind_(kind)
    , settings_(settingsdata::labelSettings(c))
{
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(this);
    auto* row = new QHBoxLayout(box);
    // Each kind creates only the inputs it uses. The other pointers must stay null, because the
    // rest of the class mostly tests the pointers, not the kind, to learn what the window
    // contains.
    switch (kind) {
    case MemberLabelKind::DueDay:
        setObjectName(QStringLiteral("TFRMETIQUETAPORDIA"));
        setWindowTitle(QStringLiteral("Etiquetas por Dia(s) do Vencimento(s)"));
        box->setTitle(QStringLiteral(" Dia do Vencimento "));
        // "99" stands for every day and is preselected, so the window can print without further
        // input.
        day_ = pickList(box, QStringLiteral("COBDIA"), 31, true, QStringLiteral("99"));
        row->addWidget(new QLabel(QStringLiteral("Dia "), box));
        row->addWidget(day_);
        row->addWidget(new QLabel(QStringLiteral("Todos"), box));
        // The label just added is the last item of the row, so it is reached through the layout to
        // receive its name.
        row->itemAt(row->count() - 1)->widget()->setObjectName(QStringLiteral("LBLDESCRICAOINICIAL"));
        row->addStretch();
        layout->addWidget(box);
        break;
    case MemberLabelKind::Publicity:
    case MemberLabelKind::Observation: {
        // The two free-text criteria differ only in names, captions and the length limit: 20
        // characters for publicity, 40 for observation.
        const bool publicity = kind == MemberLabelKind::Publicity;
        setObjectName(publicity ? QStringLiteral("TFRMETIQUETAPORPUBL") : QStringLiteral("TFRMETIQUETAPOROBS"));
        setWindowTitle(publicity ? QStringLiteral("ETIQUETAS POR PUBLICIDADE") : QStringLiteral("ETIQUETA POR OBSERVAÇÃO"));
        box->setTitle(publicity ? QStringLiteral(" Publicidade ") : QStringLiteral(" Observação "));
        text_ = new QLineEdit(box);
        text_->setObjectName(publicity ? QStringLiteral("EDTPUBLICIDADE") : QStringLiteral("EDTOBS"));
        text_->setMaxLength(publicity ? 20 : 40);
        ui::upperCaseAsTyped(text_);
        row->addWidget(text_, 1);
        row->addWidget(new QLabel(QStringLiteral("Em branco para Todas"), box));
        layout->addWidget(box);
        break;
    }
    case MemberLabelKind::Birthday:
        setObjectName(QStringLiteral("TFRMETIQUETAPORANIV"));
        setWindowTitle(QStringLiteral("ETIQUETA(S) POR ANIVERSARIANTE(S)"));
        day_ = pickList(box, QStringLiteral("COBDIA"), 31, true, QStringLiteral("99"));
        month_ = pickList(box, QStringLiteral("COBMES"), 12, false, QStringLiteral("01"));
        row->addWidget(new QLabel(QStringLiteral("Dia "), box));
        row->addWidget(day_);
        row->addWidget(new QLabel(QStringLiteral("Todos os Dias de [99]"), box));
        row->addSpacing(12);
        row->addWidget(new QLabel(QStringLiteral("Mês"), box));
        row->addWidget(month_);
        row->addStretch();
        layout->addWidget(box);
        addActivityPicker(layout, QStringLiteral("Atividade"));
        // The picker has to be added first, since it creates code_. "99" means all activities and
        // needs no row in the activity list.
        code_->setText(QStringLiteral("99"));
        parents_ = new QCheckBox(QStringLiteral("Filiação"), this);
        parents_->setObjectName(QStringLiteral("CbFiliacao"));
        layout->addWidget(parents_);
        break;
    case MemberLabelKind::Activity: {
        setObjectName(QStringLiteral("TFRMETIQUETAPORATIV"));
        setWindowTitle(QStringLiteral("ETIQUETAS POR ATIVIDADE "));
        // This kind has no group box. Deleting it also deletes the row layout inside it, so row
        // must not be used in this branch.
        delete box;
        addActivityPicker(layout, QStringLiteral("Código"));
        ui::PeriodRules rules;
        // The group is always built here; showEvent decides whether it is seen, and choice() reads
        // the dates only if it is not hidden.
        datesBox_ = ui::periodGroup(this, dates_, rules);
        layout->addWidget(datesBox_);
        break;
    }
    default:
        break;
    }
    // Lets eventFilter turn Enter into a step to the next input. The activity code and grid get
    // the same filter in addActivityPicker.
    for (QComboBox* list : { day_, month_ })
        if (list)
            list->installEventFilter(this);
    if (text_)
        text_->installEventFilter(this);
    number_ = numberBox(this);
    layout->addWidget(number_);
    layout->addLayout(printButtons(this, video_, print_));
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    reportwindow::addLabelIndicators(this, settings_.printer);
    if (dates_) {
        // The dates are checked on each run even when the group is hidden, so they must start out
        // as a complete period; today to today is one.
        dates_->setDates(Clock::today(), Clock::today());
        dates_->next = [this] { return video_; };
    }
}

MemberLabelWindow::~MemberLabelWindow() = default;

namespace {

// Shared by the creation of the grid and by fitColumns. The order must match the items
// openActivities appends: code, then description.
const QList<ui::GridColumn>& activityColumns()
{
    static const QList<ui::GridColumn> columns = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), {}, 60 },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 200 } };
    return columns;
}

} // namespace

// Adds the activity grid with the code line below it, for the birthday and activity windows. It
// reads kind_ to name the label and to add the hint about 99, so kind_ must be set before the
// call.
void MemberLabelWindow::addActivityPicker(QVBoxLayout* layout, const QString& caption)
{
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGETIQPORATIVIADES"), activityColumns(), model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { gridDoubleClick(i.row()); });
    layout->addWidget(grid_, 1);
    auto* row = new QHBoxLayout;
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EDTCODIGOINICIAL"));
    // Two characters is also the width to which codes are padded before they are compared.
    code_->setMaxLength(2);
    code_->setFixedWidth(40);
    ui::upperCaseAsTyped(code_);
    code_->installEventFilter(this);
    codeName_ = new QLabel(this);
    codeName_->setObjectName(
        kind_ == MemberLabelKind::Birthday ? QStringLiteral("LBLATIVIDADE") : QStringLiteral("LBLDESCRICAOINICIAL"));
    row->addWidget(new QLabel(caption, this));
    row->addWidget(code_);
    row->addWidget(codeName_, 1);
    if (kind_ == MemberLabelKind::Birthday)
        row->addWidget(new QLabel(QStringLiteral("Todas as Atividades [99]"), this));
    layout->addLayout(row);
}

// Fills activities_ and the grid model in step, so a grid row number is also an index into the
// list; anything that reorders one must reorder the other. A database error is logged and gives
// false, while an empty table still counts as success.
bool MemberLabelWindow::openActivities()
{
    activities_.clear();
    model_->removeRows(0, model_->rowCount());
    try {
        db::Query q(db_, QStringLiteral("SELECT CODIGO, DESCRICAO FROM Atividades ORDER BY CODIGO"));
        q.exec();
        while (q.next()) {
            activities_.append({ q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")) });
            model_->appendRow({ new QStandardItem(activities_.last()[0]), new QStandardItem(activities_.last()[1]) });
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    ui::fitColumns(grid_, activityColumns());
    // The first row becomes current so that Enter in an empty code field has an activity to take.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    return true;
}

void MemberLabelWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (opened_)
        return;
    // Set before anything can fail, so the activities are loaded and the focus placed on the first
    // show only. Showing the window again leaves the inputs as they were.
    opened_ = true;
    if (grid_ && !openActivities()) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Atividades"));
        // The rejection is passed to progress::later because the dialog is still in the middle of
        // being shown here.
        progress::later(this, [this] { reject(); });
        return;
    }
    if (dates_)
        datesBox_->setVisible(inactiveChosen(this));
    if (kind_ == MemberLabelKind::Activity) {
        // Nothing to print before an activity is chosen.
        video_->setEnabled(false);
        print_->setEnabled(false);
        code_->setFocus();
    } else if (day_) {
        day_->setFocus();
    } else if (text_) {
        text_->setFocus();
    }
}

// Compares codes exactly, so callers pad to two characters first. nullopt means an unknown code,
// which keeps it apart from an activity whose description is empty.
std::optional<QString> MemberLabelWindow::activityName(const QString& code) const
{
    for (const QStringList& a : activities_)
        if (a[0] == code)
            return a[1];
    return std::nullopt;
}

// Fixes the choice: code and grid are locked so that the code and the name beside it stay together
// until the window unlocks them after a run. The buttons are enabled before the focus moves, since
// a disabled widget cannot take it.
void MemberLabelWindow::takeActivity(const QString& code, const QString& name)
{
    code_->setText(code);
    codeName_->setText(name);
    code_->setEnabled(false);
    grid_->setEnabled(false);
    video_->setEnabled(true);
    print_->setEnabled(true);
    // Without a visible period there is nothing more to enter and the focus goes straight to the
    // preview. datesBox_ is null in the birthday window, hence the first test.
    if (datesBox_ && !datesBox_->isHidden())
        dates_->firstEdit()->setFocus();
    else
        video_->setFocus();
}

void MemberLabelWindow::EDTCODIGOINICIALEnter()
{
    const QString typed = code_->text().trimmed();
    if (typed.isEmpty()) {
        // An empty code takes the grid's current row, or the first one if none is current. The
        // size test covers an empty activity table, where nothing is taken.
        const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : 0;
        if (row < activities_.size())
            takeActivity(activities_[row][0], activities_[row][1]);
        return;
    }
    const QString code = ui::padLeft(typed, 2);
    // Has to come before the lookup, because 99 is a marker here and not a listed activity. In the
    // activity window the same input is looked up like any other code.
    if (kind_ == MemberLabelKind::Birthday && code == u"99") {
        takeActivity(code, QString());
        return;
    }
    if (const std::optional<QString> name = activityName(code)) {
        takeActivity(code, *name);
        return;
    }
    // An unknown code is cleared and the field stays enabled for another try; the buttons are left
    // as they were.
    MENSAGEM(kInfo, MENSAGENS(8));
    code_->clear();
    code_->setFocus();
}

// Also reached by Enter in the grid. The beep sounds whether or not the row is taken. A disabled
// code field means an activity is already fixed, and that choice is kept.
void MemberLabelWindow::gridDoubleClick(int row)
{
    QApplication::beep();
    if (!code_->isEnabled() || row < 0 || row >= activities_.size())
        return;
    takeActivity(activities_[row][0], activities_[row][1]);
}

// Undoes the locking of takeActivity and puts the grid back on its first row. It leaves the
// buttons alone, as VIDEO_IMPRESSORA has set them by then.
void MemberLabelWindow::resetActivity()
{
    code_->clear();
    code_->setEnabled(true);
    codeName_->clear();
    grid_->setEnabled(true);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    code_->setFocus();
}

// Reads only the inputs this kind has; the other fields keep their defaults. It changes nothing in
// the window.
MemberLabelChoice MemberLabelWindow::choice() const
{
    MemberLabelChoice c;
    c.kind = kind_;
    c.filters = hubFilters(this);
    // The "99" entry simply becomes the number 99, so the query has to treat that day as all days.
    if (day_)
        c.day = day_->currentText().toInt();
    if (month_)
        c.month = month_->currentText().toInt();
    if (text_)
        c.first = text_->text().trimmed();
    // Shares the field first with the free text. No kind creates both inputs, so neither
    // overwrites the other.
    if (code_)
        c.first = ui::padLeft(code_->text().trimmed(), 2);
    if (parents_)
        c.parents = parents_->isChecked();
    // A hidden group still holds today's dates, so they are left out here; otherwise they would
    // narrow the labels of members who are not inactive.
    if (dates_ && !datesBox_->isHidden()) {
        c.exitFrom = dates_->first();
        c.exitTo = dates_->last();
    }
    return c;
}

void MemberLabelWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    // The dates are checked even while hidden.
    if (dates_ && !dates_->check())
        return;
    // The birthday window has its buttons on from the start, so a typed code can get here without
    // passing through EDTCODIGOINICIALEnter. An empty or unknown code brings a message, goes back
    // to 99 and prints nothing; 99 itself passes without a lookup.
    if (kind_ == MemberLabelKind::Birthday) {
        const QString code = code_->text().trimmed();
        if (code.isEmpty() || (ui::padLeft(code, 2) != u"99" && !activityName(ui::padLeft(code, 2)))) {
            MENSAGEM(kInfo, MENSAGENS(11));
            code_->setText(QStringLiteral("99"));
            code_->setEnabled(true);
            code_->setFocus();
            return;
        }
        // Writes the padded code back, so the field shows the same code that choice() is about to
        // send.
        code_->setText(ui::padLeft(code, 2));
    }
    // Off for the length of the run, so that a second click cannot start another run inside the
    // first.
    video_->setEnabled(false);
    print_->setEnabled(false);
    // Events may be handled while the labels are shown or printed, and the window can be destroyed
    // meanwhile. The pointer then turns null, and the code after the run leaves without touching a
    // member.
    const QPointer<MemberLabelWindow> self(this);
    try {
        ui::WaitCursor wait;
        db::Query q = memberLabelQuery(db_.dialect(), choice()).query(db_);
        q.exec();
        // The wait cursor covers only the query and is given back before the preview opens. The
        // query itself stays open, because the labels are read from it.
        wait.release();
        printMemberLabels(settings_, kind_, q, kind, number_->isChecked(), this);
    } catch (const db::DbError& e) {
        // A database error is only logged. The code below still runs, so the window becomes usable
        // again.
        exceptionlog::append(e.message());
    }
    if (!self)
        return;
    const bool printed = kind != u"V";
    // After printing in the activity window both buttons stay off until takeActivity enables them
    // for the next activity. In the other cases, a preview of an activity included, they come back
    // on.
    video_->setEnabled(!(kind_ == MemberLabelKind::Activity && printed));
    print_->setEnabled(video_->isEnabled());
    // Prepares the next run. Publicity clears its text while observation keeps it, and birthday
    // unlocks the code and grid that takeActivity may have locked. The default case is the due day
    // window, which has day_.
    switch (kind_) {
    case MemberLabelKind::Publicity:
        text_->clear();
        text_->setFocus();
        break;
    case MemberLabelKind::Observation:
        text_->setFocus();
        break;
    case MemberLabelKind::Birthday:
        code_->setEnabled(true);
        grid_->setEnabled(true);
        day_->setFocus();
        break;
    case MemberLabelKind::Activity:
        resetActivity();
        break;
    default:
        day_->setFocus();
        break;
    }
}

// Moves through the window by Enter. In the birthday window the path is day, month, preview; in
// the due day window, which has no month, it goes from day to preview. An Enter handled here
// returns true, so neither the input nor the dialog acts on it again.
bool MemberLabelWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Placed ahead of the key test because the code field passes on all its events, not just key
    // presses.
    if (watched == code_)
        ui::selectOnEntry(*code_, *event);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_) {
        if (ui::isEnter(*key) && grid_->currentIndex().isValid()) {
            gridDoubleClick(grid_->currentIndex().row());
            return true;
        }
        // Insert and Delete are swallowed in the read-only grid; other keys, such as the arrows,
        // go on to it.
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    }
    if (!ui::isEnter(*key))
        return QDialog::eventFilter(watched, event);
    if (watched == code_)
        EDTCODIGOINICIALEnter();
    else if (watched == day_ && month_)
        month_->setFocus();
    else if (watched == day_ || watched == month_ || watched == text_)
        video_->setFocus();
    else
        return QDialog::eventFilter(watched, event);
    return true;
}

// ---------------------------------------------------------------- postal codes

namespace {

// Used by the street grid and the chosen grid alike, so fillStreets and fillChosen both append
// type, name, postal code and district in this order.
const QList<ui::GridColumn>& streetColumns()
{
    static const QList<ui::GridColumn> c = { { QStringLiteral("Tipo"), QStringLiteral("TIPO_LOG"), QString(), {}, 45 },
        { QStringLiteral("Endereço"), QStringLiteral("NOME_LOG") }, { QStringLiteral("CEP"), QStringLiteral("CEP_LOG") },
        { QStringLiteral("Bairro"), QStringLiteral("BAIRRO") } };
    return c;
}

const QString kPostalDetail = QStringLiteral("CEP, Bairro ou Rua");

} // namespace

TFRMETIQUETAPORCEP::TFRMETIQUETAPORCEP(db::Connection& c, QWidget* parent)
    : QDialog(parent, kLabelWindowFlags)
    , db_(c)
    , picks_(std::make_unique<PostalCodePicks>(c))
    , settings_(settingsdata::labelSettings(c))
{
    setObjectName(QStringLiteral("TFRMETIQUETAPORCEP"));
    setWindowTitle(QStringLiteral("POR CEP"));
    setModal(true);
    // Only a message: the window opens all the same. The chooser tests ready() again and closes
    // itself if the picks cannot be used.
    if (!picks_->ready())
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("TempCEP"));
    auto* layout = new QVBoxLayout(this);
    datesBox_ = ui::periodGroup(this, dates_, ui::PeriodRules {}, QStringLiteral(" CEP "));
    layout->addWidget(datesBox_);
    auto* panel = new QHBoxLayout;
    auto* select
        = ui::glyphButton(this, QStringLiteral("SBSELECIONAR"), QStringLiteral("Selecionar CEP"), QStyle::SP_FileDialogListView);
    connect(select, &QToolButton::clicked, this, &TFRMETIQUETAPORCEP::SBSELECIONARClick);
    number_ = numberBox(this);
    panel->addWidget(select);
    panel->addWidget(number_);
    panel->addStretch();
    layout->addLayout(panel);
    layout->addLayout(printButtons(this, video_, print_));
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    reportwindow::addLabelIndicators(this, settings_.printer);
    dates_->setDates(Clock::today(), Clock::today());
    dates_->next = [this] { return video_; };
}

TFRMETIQUETAPORCEP::~TFRMETIQUETAPORCEP() = default;

// Runs on each show, so the period group follows the hub's current filters. The size is adjusted
// last because hiding the group changes the space needed.
void TFRMETIQUETAPORCEP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const bool dates = inactiveChosen(this);
    datesBox_->setVisible(dates);
    if (dates)
        dates_->firstEdit()->setFocus();
    else
        video_->setFocus();
    adjustSize();
}

// The inner block destroys the chooser before the focus moves on. The result of exec() is not
// used: what the user chose is seen from the picks and from tag_.
void TFRMETIQUETAPORCEP::SBSELECIONARClick()
{
    {
        TFRMETIQCEP chooser(db_, *this, this);
        chooser.exec();
    }
    video_->setFocus();
}

void TFRMETIQUETAPORCEP::VIDEO_IMPRESSORA(const QString& kind)
{
    // tag_ stays 0 until the chooser is left through Retorna with at least one pick. Until then a
    // print request opens the chooser and ends, so the user presses the button again once the
    // streets are chosen.
    if (tag_ == 0) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Não há CEP escolhido "));
        SBSELECIONARClick();
        return;
    }
    if (!dates_->check())
        return;
    MemberLabelChoice choice;
    choice.kind = MemberLabelKind::PostalCode;
    choice.filters = hubFilters(this);
    // The picks go into the query as the table that holds them, not as a list of codes.
    choice.picks = picks_->table();
    if (!datesBox_->isHidden()) {
        choice.exitFrom = dates_->first();
        choice.exitTo = dates_->last();
    }
    // The same guard as in MemberLabelWindow: buttons off during the run, and no member touched
    // afterwards if the window is gone.
    video_->setEnabled(false);
    print_->setEnabled(false);
    const QPointer<TFRMETIQUETAPORCEP> self(this);
    try {
        ui::WaitCursor wait;
        db::Query q = memberLabelQuery(db_.dialect(), choice).query(db_);
        q.exec();
        wait.release();
        printMemberLabels(settings_, MemberLabelKind::PostalCode, q, kind, number_->isChecked(), this);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!self)
        return;
    // The picks and tag_ are left as they are, so the same postal codes can be printed again at
    // once.
    video_->setEnabled(true);
    print_->setEnabled(true);
}

// Works directly on the picks of the label window, held by reference, so that window must outlive
// the chooser. SBSELECIONARClick ensures this by running the chooser as a local object.
TFRMETIQCEP::TFRMETIQCEP(db::Connection& c, TFRMETIQUETAPORCEP& labels, QWidget* parent)
    : QDialog(parent, kLabelWindowFlags)
    , db_(c)
    , labels_(labels)
{
    setObjectName(QStringLiteral("TFRMETIQCEP"));
    setWindowTitle(QStringLiteral("Procura CEP"));
    resize(720, 520);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EdtCep"));
    ui::upperCaseAsTyped(edit_);
    edit_->installEventFilter(this);
    search_ = ui::glyphButton(
        this, QStringLiteral("BbnProcura"), QStringLiteral("Procura de CEP"), QStyle::SP_FileDialogContentsView);
    connect(search_, &QToolButton::clicked, this, &TFRMETIQCEP::BbnProcuraClick);
    top->addWidget(new QLabel(QStringLiteral("CEP / Bairro / Rua"), this));
    top->addWidget(edit_, 1);
    top->addWidget(search_);
    auto* order = new QGroupBox(QStringLiteral(" Ordenado por "), this);
    auto* orderRow = new QHBoxLayout(order);
    // The index into this table is cast to StreetSearch, so its order has to match the
    // enumeration. The first entry starts checked, in line with the PostalCode mode set in
    // showEvent.
    const std::pair<const char*, const char*> modes[]
        = { { "RBCEP", "CEP" }, { "RadioButton3", "Bairro" }, { "RadioButton1", "Rua" } };
    for (int i = 0; i < 3; ++i) {
        auto* rb = new QRadioButton(QString::fromUtf8(modes[i].second), order);
        rb->setObjectName(QString::fromLatin1(modes[i].first));
        rb->setChecked(i == 0);
        orderRow->addWidget(rb);
        // clicked fires only on user action, so the setChecked above does not start a search while
        // the dialog is being built.
        connect(rb, &QRadioButton::clicked, this, [this, i] { chooseMode(StreetSearch(i)); });
    }
    top->addWidget(order);
    layout->addLayout(top);
    streets_ = ui::readOnlyGrid(this, QStringLiteral("DbgCep"), streetColumns(), streetModel_);
    streets_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    streets_->installEventFilter(this);
    connect(streets_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { pick(i.row()); });
    layout->addWidget(streets_, 2);
    layout->addWidget(new QLabel(QStringLiteral("Escolhidos"), this));
    chosen_ = ui::readOnlyGrid(this, QStringLiteral("DbgTempCep"), streetColumns(), chosenModel_);
    chosen_->installEventFilter(this);
    connect(chosen_, &QTableView::doubleClicked, this, [this] {
        if (streets_->currentIndex().isValid())
            pick(streets_->currentIndex().row());
    });
    layout->addWidget(chosen_, 1);
    auto* buttons = new QHBoxLayout;
    auto* zero = ui::glyphButton(this, QStringLiteral("BbnZerar"), QStringLiteral("Zera CEP escolhidos"), QStyle::SP_TrashIcon);
    auto* back = ui::glyphButton(this, QStringLiteral("Bbncancela"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    connect(zero, &QToolButton::clicked, this, &TFRMETIQCEP::BbnZerarClick);
    connect(back, &QToolButton::clicked, this, &TFRMETIQCEP::BbncancelaClick);
    buttons->addStretch();
    buttons->addWidget(zero);
    buttons->addWidget(back);
    layout->addLayout(buttons);
}

// Keeps found_ and the grid rows in step, because pick() uses the row number as an index. Both are
// emptied before the query, so a failure leaves no old streets behind. Database errors go to the
// callers: showEvent closes the dialog over them, the others log and carry on.
bool TFRMETIQCEP::fillStreets(const QString& text)
{
    found_.clear();
    streetModel_->removeRows(0, streetModel_->rowCount());
    db::Query q = streetQuery(db_.dialect(), mode_, text).query(db_);
    q.exec();
    while (q.next()) {
        found_.append({ q.text(QStringLiteral("TIPO_LOG")), q.text(QStringLiteral("NOME_LOG")), q.text(QStringLiteral("CEP_LOG")),
            q.text(QStringLiteral("BAIRRO")) });
        const Street& s = found_.last();
        streetModel_->appendRow(
            { new QStandardItem(s.tipo), new QStandardItem(s.nome), new QStandardItem(s.cep), new QStandardItem(s.bairro) });
    }
    ui::fitColumns(streets_, streetColumns());
    if (streetModel_->rowCount() > 0)
        streets_->setCurrentIndex(streetModel_->index(0, 0));
    return !found_.isEmpty();
}

// The first column of a pick is its id and goes into chosenIds_, where deletePick finds it by row;
// columns 1 to 4 fill the grid. Unlike fillStreets it handles database errors itself and reports
// them as false.
bool TFRMETIQCEP::fillChosen()
{
    chosenIds_.clear();
    chosenModel_->removeRows(0, chosenModel_->rowCount());
    try {
        for (const QList<QVariant>& r : labels_.picks().rows()) {
            chosenIds_ << r[0].toLongLong();
            chosenModel_->appendRow({ new QStandardItem(r[1].toString()), new QStandardItem(r[2].toString()),
                new QStandardItem(r[3].toString()), new QStandardItem(r[4].toString()) });
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    ui::fitColumns(chosen_, streetColumns());
    return true;
}

void TFRMETIQCEP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        fillStreets(QString());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("CEP"));
        progress::later(this, [this] { reject(); });
        return;
    }
    bool opened = labels_.picks().ready();
    // With tag 0 no choice has been confirmed yet, so rows left in the picks are dropped. With tag
    // 1 the earlier picks stay, and reopening the chooser continues from them.
    if (opened && labels_.tag() == 0) {
        try {
            labels_.picks().clear();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            opened = false;
        }
    }
    // A picks table that is not ready, cannot be cleared or cannot be read ends the same way: one
    // message, then the dialog closes.
    if (!opened || !fillChosen()) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("TempCEP"));
        progress::later(this, [this] { reject(); });
        return;
    }
    mode_ = StreetSearch::PostalCode;
    edit_->setFocus();
}

void TFRMETIQCEP::BbnProcuraClick()
{
    const QString text = edit_->text();
    // The trimmed text serves only for the blank test; the search gets the text as typed.
    if (text.trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), kPostalDetail);
        edit_->setFocus();
        return;
    }
    search_->setEnabled(false);
    bool found = false;
    try {
        ui::WaitCursor wait;
        found = fillStreets(text);
        // When nothing matches, the list is loaded again without a search text, so the user still
        // has streets to choose from. found stays false, which brings the message below. A
        // database error ends there too.
        if (!found)
            fillStreets(QString());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    search_->setEnabled(true);
    if (!found) {
        MENSAGEM(kInfo, MENSAGENS(12), kPostalDetail);
        edit_->clear();
        edit_->setFocus();
    }
}

// The mode is stored first because fillStreets reads it. Changing the order drops the current
// search: the list is reloaded and the text cleared.
void TFRMETIQCEP::chooseMode(StreetSearch mode)
{
    mode_ = mode;
    try {
        fillStreets(QString());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    edit_->clear();
    edit_->setFocus();
}

void TFRMETIQCEP::pick(int row)
{
    if (row < 0 || row >= found_.size())
        return;
    try {
        labels_.picks().add(found_.at(row));
    } catch (const db::DbError& e) {
        db::writeFailed(e, QStringLiteral("TempCEP"));
    }
    // The list is read back even after a failed write, so it shows what is stored and not what was
    // attempted.
    fillChosen();
    chosen_->scrollToBottom();
    edit_->setFocus();
}

void TFRMETIQCEP::deletePick()
{
    const int row = chosen_->currentIndex().isValid() ? chosen_->currentIndex().row() : -1;
    if (row < 0 || row >= chosenIds_.size())
        return;
    // The question lets events run, and the dialog may be gone when it is answered. The pointer is
    // tested after the answer, as || evaluates from left to right, and before any member is used.
    const QPointer<TFRMETIQCEP> self(this);
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja apagar CEP?")) != IDYES || !self)
        return;
    try {
        labels_.picks().remove(chosenIds_.at(row));
    } catch (const db::DbError& e) {
        db::writeFailed(e, QStringLiteral("TempCEP"));
    }
    fillChosen();
}

void TFRMETIQCEP::BbnZerarClick()
{
    try {
        labels_.picks().clear();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Read back from the table instead of just emptying the grid, so picks that could not be
    // cleared remain visible.
    fillChosen();
}

void TFRMETIQCEP::BbncancelaClick()
{
    // Confirms the choice to the label window, which refuses to print while its tag is 0. Leaving
    // with nothing chosen does not change the tag.
    if (!chosenIds_.isEmpty())
        labels_.setTag(1);
    accept();
}

// Enter searches from the text field and picks from the street grid. In the chosen grid a plain
// Delete asks to remove the row, while Ctrl+Delete is swallowed without effect. Insert and Delete
// never reach either grid.
bool TFRMETIQCEP::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edit_ && ui::isEnter(*key)) {
        BbnProcuraClick();
        return true;
    }
    if (watched == streets_) {
        if (ui::isEnter(*key) && streets_->currentIndex().isValid()) {
            pick(streets_->currentIndex().row());
            return true;
        }
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    }
    if (watched == chosen_) {
        if (key->key() == Qt::Key_Delete && !(key->modifiers() & Qt::ControlModifier))
            deletePick();
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    }
    return QDialog::eventFilter(watched, event);
}

void registerMemberLabelWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMETIQUETAPORALUNOS"), [](ui::WindowContext& c) { return TFRMETIQUETAPORALUNOS(c.db); });
    windows.add(QStringLiteral("TFRMETIQUETAPORPLANOS"), [](ui::WindowContext& c) { return TFRMETIQUETAPORPLANOS(c.db); });
    // These names equal the object names the MemberLabelWindow constructor sets for the same
    // kinds, so a change has to be made in both places.
    const std::pair<const char*, MemberLabelKind> single[] = { { "TFRMETIQUETAPORDIA", MemberLabelKind::DueDay },
        { "TFRMETIQUETAPORPUBL", MemberLabelKind::Publicity }, { "TFRMETIQUETAPORANIV", MemberLabelKind::Birthday },
        { "TFRMETIQUETAPOROBS", MemberLabelKind::Observation }, { "TFRMETIQUETAPORATIV", MemberLabelKind::Activity } };
    // The kind is copied into each callback, which runs long after the loop and its table are
    // gone.
    for (const auto& [name, kind] : single)
        windows.add(QString::fromLatin1(name), [kind = kind](ui::WindowContext& c) { return new MemberLabelWindow(c.db, kind); });
    windows.add(QStringLiteral("TFRMETIQUETAPORCEP"), [](ui::WindowContext& c) { return new TFRMETIQUETAPORCEP(c.db); });
}

} // namespace qv::followup
