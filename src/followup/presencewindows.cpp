/*
 * Provides the two windows that run the absent-members list and the monthly presence list. Each
 * reads its controls into a plain choice, and marketingRun() wraps that choice in functions that
 * build the query, the list and the labels for MarketingListWindow to use. The presence window
 * also folds the query's rows through FoldedPresence before they are printed. Several radio groups
 * are cast to enums or used as array indexes, so the order of their captions matters.
 */
#include "followup/presencewindows.h"

#include "core/clock.h"
#include "core/messages.h"
#include "followup/presencereports.h"
#include "followup/telecall.h"
#include "platform/db/dberror.h"
#include "platform/report/rows.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {

// ---------------------------------------------------------------- absent members

TFRMRECONTROLEAUSENTE::TFRMRECONTROLEAUSENTE(db::Connection& c, QWidget* parent)
    : MarketingListWindow(c, QStringLiteral("TFRMRECONTROLEAUSENTE"), QStringLiteral("Marketing - Controle de Ausente"),
        QStringLiteral("Imprime"), parent)
{
    emailUnticksLabels = false;
    auto* row = new QHBoxLayout;
    // choice() casts the index to AbsentOrder, so these captions must keep that enum's order.
    RGORDENADO = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por: "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Dias Ascendente"),
            QStringLiteral("Dias Descendente") });
    row->addWidget(RGORDENADO);
    auto* right = new QVBoxLayout;
    RGPAGANTES = new ui::RadioGroup(this, QStringLiteral("RGPAGANTES"), QStringLiteral(" Filtro por: "),
        { QStringLiteral("Pagantes"), QStringLiteral("Todos") });
    right->addWidget(RGPAGANTES);
    auto* box = new QGroupBox(QStringLiteral("a partir de dias ausentes "), this);
    auto* boxRow = new QHBoxLayout(box);
    boxRow->addWidget(new QLabel(QStringLiteral("Quantidade"), box));
    EDTDIAS = new QLineEdit(box);
    EDTDIAS->setObjectName(QStringLiteral("EDTDIAS"));
    EDTDIAS->setMaxLength(2);
    EDTDIAS->setMaximumWidth(40);
    EDTDIAS->installEventFilter(this);
    boxRow->addWidget(EDTDIAS);
    boxRow->addStretch();
    right->addWidget(box);
    row->addLayout(right);
    controls()->addLayout(row);
}

void TFRMRECONTROLEAUSENTE::showEvent(QShowEvent* event)
{
    MarketingListWindow::showEvent(event);
    EDTDIAS->setFocus();
}

// Runs on Enter in the day edit. A blank edit changes nothing; a number is written back plainly,
// 07 becoming 7, then the run buttons are enabled and the focus moves to buttons_.video. True
// means a number was accepted.
bool TFRMRECONTROLEAUSENTE::EDTDIASEnter()
{
    const QString typed = EDTDIAS->text().trimmed();
    if (typed.isEmpty())
        return false;
    bool ok = false;
    const int n = typed.toInt(&ok);
    // The key filter sees key presses only, so pasted text that is not a number ends up here.
    if (!ok) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Número de Dias!"));
        EDTDIAS->clear();
        EDTDIAS->setFocus();
        return false;
    }
    EDTDIAS->setText(QString::number(n));
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
    buttons_.video->setFocus();
    return true;
}

AbsentChoice TFRMRECONTROLEAUSENTE::choice() const
{
    AbsentChoice c;
    c.days = absentDays(EDTDIAS->text());
    c.order = AbsentOrder(qBound(0, RGORDENADO->index(), 3));
    c.payersOnly = RGPAGANTES->index() != 1;
    // Read once per choice, so the query's limit and the days printed count from the same date
    // even if midnight passes between them.
    c.today = Clock::today();
    return c;
}

// Blank, not a number or 0 runs as one day, and the edit says so.
bool TFRMRECONTROLEAUSENTE::checkInputs()
{
    // The number used goes back into the edit because marketingRun() prints the edit's text as the
    // minimum, while choice() reads the days from it.
    EDTDIAS->setText(QString::number(absentDays(EDTDIAS->text())));
    return true;
}

MarketingRun TFRMRECONTROLEAUSENTE::marketingRun()
{
    const AbsentChoice c = choice();
    MarketingRun run;
    // c is captured by value, so later changes in the window do not reach this run. The e-mail
    // flag comes with each call and is set on a copy, which lets one run serve both the list and
    // the e-mail selection.
    run.query = [c, dialect = db_.dialect()](bool email) {
        AbsentChoice e = c;
        e.email = email;
        return ALUNOS_AUSENTES(dialect, e);
    };
    run.list = [c, text = EDTDIAS->text()] { return absentListLayout(c.payersOnly, text, c.today); };
    // Captures the window itself, which must therefore still exist when the labels are laid out;
    // espacoHeader() is asked only then.
    run.labels = [this] { return absentLabelsLayout(espacoHeader(db_)); };
    // The day limit is the selection's, so list, count, labels and e-mail agree.
    run.emptyNotice = true;
    return run;
}

void TFRMRECONTROLEAUSENTE::afterRun()
{
    EDTDIAS->setFocus();
}

bool TFRMRECONTROLEAUSENTE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EDTDIAS && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            EDTDIASEnter();
            return true;
        }
        // Digits of other scripts pass isDigit() but not toInt(), hence the limit to ASCII. Keys
        // that type nothing go on to the base class.
        if (ui::typesText(*key) && !(key->text().size() == 1 && key->text().at(0).isDigit() && key->text().at(0).unicode() < 128))
            return true;
    }
    return MarketingListWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- presence

namespace {

// The query's (member, day) rows folded into one line per member (and code).
class FoldedPresence final : public report::RowSource {
public:
    FoldedPresence(db::Query& q, bool byCode)
        : days_(q)
        , lines_(days_, byCode)
    {
    }
    bool next(report::Row& row) override { return lines_.next(row); }

private:
    // Declared before lines_, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    report::QueryRows days_;
    PresenceLines lines_;
};

// Activities, fees and plans: RGTIPO's order.
const char* const kTables[] = { "ATIVIDADES", "MENSALIDADES", "PLANOS" };
const char* const kTableNames[] = { "Atividades", "Mensalidades", "Planos" };
// The same index picks the table, its name, its grid and its model. DBGMODALIDADES is the grid of
// MENSALIDADES.
const char* const kGrids[] = { "DBGATIVIDADES", "DBGMODALIDADES", "DBGPLANOS" };

} // namespace

TFRMREREPRESENCAALUNO::TFRMREREPRESENCAALUNO(db::Connection& c, QWidget* parent)
    : MarketingListWindow(c, QStringLiteral("TFRMREREPRESENCAALUNO"), QStringLiteral("Marketing - Presença de Aluno"),
        QStringLiteral("Imprime"), parent)
{
    emailUnticksLabels = false;
    auto* row = new QHBoxLayout;
    monthYear_ = addMonthYear(row, QStringLiteral("Ano"), QStringLiteral(" Vigência "), QStringLiteral("Mês"));
    monthYear_->expandShortYear = false;
    auto* payers = new QVBoxLayout;
    RGPAGANTES = new ui::RadioGroup(this, QStringLiteral("RGPAGANTES"), QStringLiteral(" Filtro por: "),
        { QStringLiteral("Pagantes"), QStringLiteral("Todos") });
    payers->addWidget(RGPAGANTES);
    CBBolsistas = new QCheckBox(QStringLiteral("Bolsistas"), this);
    CBBolsistas->setObjectName(QStringLiteral("CBBolsistas"));
    payers->addWidget(CBBolsistas);
    row->addLayout(payers);
    auto* order = new QVBoxLayout;
    RGORDENADO = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por: "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") });
    order->addWidget(RGORDENADO);
    CBDETALHADO = new QCheckBox(QStringLiteral("Detalhado"), this);
    CBDETALHADO->setObjectName(QStringLiteral("CBDETALHADO"));
    order->addWidget(CBDETALHADO);
    row->addLayout(order);
    controls()->addLayout(row);

    auto* detailed = new QGroupBox(QStringLiteral(" Detalhado "), this);
    detailed->setObjectName(QStringLiteral("RGDETALHADO"));
    auto* inside = new QVBoxLayout(detailed);
    RGTIPO = new ui::RadioGroup(detailed, QStringLiteral("RGTIPO"), QStringLiteral(" Tipo "),
        { QStringLiteral("Atividade"), QStringLiteral("Mensalidade"), QStringLiteral("Plano") }, 1, 3);
    inside->addWidget(RGTIPO);
    auto* chosen = new QHBoxLayout;
    Label2 = new QLabel(detailed);
    Label2->setObjectName(QStringLiteral("Label2"));
    chosen->addWidget(Label2);
    EDTMODALIDADE = new QLineEdit(detailed);
    EDTMODALIDADE->setObjectName(QStringLiteral("EDTMODALIDADE"));
    // Not for typing: the text comes from RGTIPOClick() or gridDblClick().
    EDTMODALIDADE->setEnabled(false);
    EDTMODALIDADE->setMaximumWidth(50);
    chosen->addWidget(EDTMODALIDADE);
    Label5 = new QLabel(detailed);
    Label5->setObjectName(QStringLiteral("Label5"));
    chosen->addWidget(Label5, 1);
    inside->addLayout(chosen);
    for (int i = 0; i < 3; ++i) {
        grids_[i] = ui::readOnlyGrid(detailed, QString::fromLatin1(kGrids[i]),
            { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
                { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 260 } },
            models_[i]);
        grids_[i]->setToolTip(QStringLiteral("Clique duplo para selecionar"));
        grids_[i]->setMinimumHeight(120);
        connect(grids_[i], &QTableView::doubleClicked, this, [this](const QModelIndex& index) { gridDblClick(index.row()); });
        inside->addWidget(grids_[i]);
    }
    controls()->addWidget(detailed, 1);

    connect(RGTIPO, &ui::RadioGroup::chosen, this, [this] { RGTIPOClick(); });
    connect(CBBolsistas, &QCheckBox::toggled, this, [this](bool on) { RGPAGANTES->setIndex(on ? 1 : 0); });
    connect(RGPAGANTES, &ui::RadioGroup::chosen, this, [this](int index) {
        if (index == 0)
            CBBolsistas->setChecked(false);
    });
    // Detail and labels exclude each other: ticking one clears the other, and clearing does
    // nothing further.
    connect(CBDETALHADO, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CBETIQUETA->setChecked(false);
    });
    connect(CBETIQUETA, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CBDETALHADO->setChecked(false);
    });
    // Comes last because it needs the grids, labels and edit made above. It hides the grids not
    // chosen and fills in the starting code.
    RGTIPOClick();
}

// Fills the three models, fees first, then activities and plans, and stops with false at the first
// table that fails to open. Rows are appended without clearing the models, so call it once per
// window.
bool TFRMREREPRESENCAALUNO::ABRE_TABELAS()
{
    for (int i : { 1, 0, 2 }) {
        if (!ui::openTables(
                { { QString::fromLatin1(kTableNames[i]),
                    [this, i] {
                        db::Query q(db_,
                            QStringLiteral("SELECT CODIGO, DESCRICAO FROM %1 ORDER BY CODIGO").arg(QLatin1String(kTables[i])));
                        q.exec();
                        while (q.next())
                            models_[i]->appendRow({ new QStandardItem(q.text(QStringLiteral("CODIGO"))),
                                new QStandardItem(q.text(QStringLiteral("DESCRICAO"))) });
                    } } },
                true))
            return false;
        if (models_[i]->rowCount() > 0)
            grids_[i]->setCurrentIndex(models_[i]->index(0, 0));
    }
    return true;
}

void TFRMREREPRESENCAALUNO::showEvent(QShowEvent* event)
{
    MarketingListWindow::showEvent(event);
    firstShow_([this] {
        monthYear_->setDefaults();
        // Found by object name, which the edit must keep: findChild() gives null for an unknown
        // name. afterRun() finds it the same way.
        findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setFocus();
    });
}

// Changing the type drops a code picked before and goes back to every one, since a code of one
// table means nothing in another.
void TFRMREREPRESENCAALUNO::RGTIPOClick()
{
    const int i = qBound(0, RGTIPO->index(), 2);
    for (int g = 0; g < 3; ++g)
        grids_[g]->setVisible(g == i);
    static const char* const kCaptions[] = { "Atividade", "Mensalidade", "Plano" };
    Label2->setText(QString::fromLatin1(kCaptions[i]));
    Label5->setText(i == 2 ? QStringLiteral("Todos") : QStringLiteral("Todas"));
    // Fee stands for plans here too, as both use 999.
    EDTMODALIDADE->setText(allCode(i == 0 ? PresenceBy::Activity : PresenceBy::Fee));
}

void TFRMREREPRESENCAALUNO::gridDblClick(int row)
{
    QStandardItemModel* model = models_[qBound(0, RGTIPO->index(), 2)];
    if (row < 0 || row >= model->rowCount())
        return;
    EDTMODALIDADE->setText(model->item(row, 0)->text());
    Label5->setText(model->item(row, 1)->text());
}

PresenceBy TFRMREREPRESENCAALUNO::by() const
{
    if (!CBDETALHADO->isChecked())
        return PresenceBy::None;
    // RGTIPO counts from 0 and PresenceBy keeps 0 for None: index 2, Plano, gives 3,
    // PresenceBy::Plan.
    return PresenceBy(qBound(0, RGTIPO->index(), 2) + 1);
}

PresenceChoice TFRMREREPRESENCAALUNO::choice() const
{
    PresenceChoice c;
    c.month = monthYear_->month();
    c.year = monthYear_->year();
    c.payersOnly = RGPAGANTES->index() == 0;
    c.scholarship = CBBolsistas->isChecked();
    c.byName = RGORDENADO->index() == 1;
    c.by = by();
    // Filled in even without Detalhado; the query and the layout then ignore it.
    c.code = EDTMODALIDADE->text();
    return c;
}

// A month of 0 cannot form the month examined: refused with the others.
bool TFRMREREPRESENCAALUNO::checkInputs()
{
    return monthYear_->check();
}

MarketingRun TFRMREREPRESENCAALUNO::marketingRun()
{
    const PresenceChoice c = choice();
    MarketingRun run;
    run.query = [c, dialect = db_.dialect()](bool email) {
        PresenceChoice e = c;
        e.email = email;
        return PRESENCA_ALUNOS(dialect, e);
    };
    // byCode must match the query. Without it, if the last member of one code were also the first
    // of the next, both would fall into one line.
    run.rows = [byCode = c.by != PresenceBy::None](db::Query& q) { return std::make_unique<FoldedPresence>(q, byCode); };
    // The heading shows month and year as typed at this moment, not as they stand when the report
    // is built.
    run.list = [c, month = monthYear_->monthText(), year = monthYear_->yearText()] { return presenceGridLayout(c, month, year); };
    run.labels = [this] { return presenceLabelsLayout(espacoHeader(db_)); };
    run.emptyNotice = true;
    return run;
}

void TFRMREREPRESENCAALUNO::afterRun()
{
    findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setFocus();
}

// ---------------------------------------------------------------- registration

void registerPresenceLists(ui::FunctionWindows& windows)
{
    // The window is built only when the factory runs, on that context's connection and without a
    // parent.
    windows.add(QStringLiteral("TFRMRECONTROLEAUSENTE"),
        [](ui::WindowContext& c) -> QWidget* { return new TFRMRECONTROLEAUSENTE(c.db); });
    windows.add(QStringLiteral("TFRMREREPRESENCAALUNO"), reportwindow::opened<TFRMREREPRESENCAALUNO>());
}

} // namespace qv::followup
