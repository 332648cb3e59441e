/*
 * Lets a user type a SELECT, or begin one from a table picked in a grid, and previews its rows as
 * a columnar report. The first showing fills the table grid, and each change of its current row
 * refills the column grid through the main connection. The report button checks the text and runs
 * it on a second connection, opened for the first accepted statement and kept for later ones.
 * Database errors caught here go to the exception log, not to the screen.
 */
#include "reports/dynamicreportwindow.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/output.h"
#include "platform/ui/widgets.h"
#include "reports/dynamicreport.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::reports {

namespace {
const QList<ui::GridColumn> kTableColumns { { QStringLiteral("Tabela"), QStringLiteral("name") } };
// The second text of each pair is the key under which showColumns() stores the value, so the two
// must stay the same.
const QList<ui::GridColumn> kFieldColumns { { QStringLiteral("Campo"), QStringLiteral("column_name") },
    { QStringLiteral("Tipo"), QStringLiteral("data_type") } };
} // namespace

TFRMRELATORIODINAMICO::TFRMRELATORIODINAMICO(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRELATORIODINAMICO"));
    setWindowTitle(QStringLiteral("Relatório Dinâmico"));
    auto* main = new QVBoxLayout(this);
    main->addWidget(new QLabel(QStringLiteral("Comandos em SQL Server para gerar Relatório"), this));
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->installEventFilter(this);
    memo_->setTabChangesFocus(true);
    main->addWidget(memo_, 1);
    auto* grids = new QHBoxLayout;
    tables_ = ui::readOnlyGrid(this, QStringLiteral("DBGTABELAS"), kTableColumns, tablesModel_);
    columns_ = ui::readOnlyGrid(this, QStringLiteral("DBGCAMPOS"), kFieldColumns, columnsModel_);
    grids->addWidget(tables_, 1);
    grids->addWidget(columns_, 2);
    main->addLayout(grids, 1);
    auto* buttons = new QHBoxLayout;
    auto* gera = new QPushButton(QStringLiteral("Gera Relatório"), this);
    gera->setObjectName(QStringLiteral("BBNRELATORIO"));
    auto* sair = new QPushButton(QStringLiteral("Sair"), this);
    sair->setObjectName(QStringLiteral("BBNSAIR"));
    buttons->addStretch();
    buttons->addWidget(gera);
    buttons->addWidget(sair);
    main->addLayout(buttons);
    resize(720, 520);

    connect(gera, &QPushButton::clicked, this, &TFRMRELATORIODINAMICO::BBNRELATORIOClick);
    connect(sair, &QPushButton::clicked, this, &QDialog::reject);
    // The signal belongs to the selection model the grid has now. Giving the grid another model
    // would replace that selection model and leave this connection on the old one.
    connect(tables_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showColumns(); });
    for (QTableView* g : { tables_, columns_ })
        connect(g, &QTableView::doubleClicked, this, [this] { gridDoubleClick(); });
}

TFRMRELATORIODINAMICO::~TFRMRELATORIODINAMICO() = default;

void TFRMRELATORIODINAMICO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event again when a hidden window returns. Filling a second time would double
    // the tables and clear a statement being typed.
    if (opened_)
        return;
    opened_ = true;
    try {
        for (const QString& t : QRYTABELAS(db_))
            tablesModel_->appendRow(ui::gridRow(kTableColumns, [&t](const QString&) { return QVariant(t); }));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    ui::fitColumns(tables_, kTableColumns);
    // Making the first row current emits currentRowChanged, so this also fills the column grid
    // through showColumns().
    if (tablesModel_->rowCount() > 0)
        tables_->setCurrentIndex(tablesModel_->index(0, 0));
    memo_->clear();
    memo_->setFocus();
}

// Empty when no row is current; both callers then leave without reading or writing anything.
QString TFRMRELATORIODINAMICO::chosenTable() const
{
    const QModelIndex i = tables_->currentIndex();
    return i.isValid() ? tablesModel_->item(i.row(), 0)->text() : QString();
}

void TFRMRELATORIODINAMICO::showColumns()
{
    // removeRows() keeps the header captions, which clear() would drop as well.
    columnsModel_->removeRows(0, columnsModel_->rowCount());
    const QString table = chosenTable();
    if (table.isEmpty())
        return;
    try {
        // QRYCAMPOS returns the whole list before the first row is added, so a failed read leaves
        // the grid empty rather than half filled.
        for (const auto& [name, type] : QRYCAMPOS(db_, table)) {
            const QHash<QString, QVariant> row { { QStringLiteral("column_name"), name }, { QStringLiteral("data_type"), type } };
            columnsModel_->appendRow(ui::gridRow(kFieldColumns, [&row](const QString& c) { return row.value(c); }));
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    ui::fitColumns(columns_, kFieldColumns);
}

void TFRMRELATORIODINAMICO::gridDoubleClick()
{
    const QString table = chosenTable();
    if (table.isEmpty())
        return;
    // Replaces whatever was typed, and setPlainText() also resets the undo history. The text does
    // not pass through eventFilter(), so it stays in small letters.
    memo_->setPlainText(QStringLiteral("select * from ") + table);
}

void TFRMRELATORIODINAMICO::BBNRELATORIOClick()
{
    const QString text = memo_->toPlainText();
    // Keeps the statement in the memo so that it can be corrected; only the paths that reach the
    // end of the method clear it.
    const auto refuse = [this](const QString& message) {
        MENSAGEM(kInfo, message);
        memo_->setFocus();
    };
    if (!isReadingStatement(text, db_.engine()))
        return refuse(QStringLiteral("Comando Inválido"));
    // The outcome starts as Invalid, so an error while the connection opens takes the same path as
    // a statement the database rejects.
    DynamicRun run;
    {
        // The inner block ends the wait cursor before a message or the preview opens.
        ui::WaitCursor wait;
        try {
            // When opening throws, reading_ stays null and the next click tries again.
            if (!reading_)
                reading_ = openReportConnection(db_.dataLink());
            run = runDynamic(*reading_, text);
        } catch (const db::DbError& e) {
            run.error = e.message();
        }
    }
    // Shown as "Comando Inválido" whatever it was; what the database said goes to the log.
    if (!run.error.isEmpty())
        exceptionlog::append(run.error);
    switch (run.outcome) {
    case DynamicRun::Outcome::Invalid:
        return refuse(QStringLiteral("Comando Inválido"));
    case DynamicRun::Outcome::TooWide:
        return refuse(QStringLiteral("Campos Supera o Tamanho da Página"));
    case DynamicRun::Outcome::Empty:
        MENSAGEM(kInfo, QStringLiteral("Sem dados"));
        break;
    case DynamicRun::Outcome::Report: {
        // The window may be destroyed while the preview is open. The pointer then reads null, and
        // memo_ must not be touched.
        const QPointer<TFRMRELATORIODINAMICO> self(this);
        report::output().preview(*run.document, this);
        if (!self)
            return;
        break;
    }
    }
    memo_->clear();
    memo_->setFocus();
}

bool TFRMRELATORIODINAMICO::eventFilter(QObject* watched, QEvent* event)
{
    // Letters are typed as capitals.
    if (watched == memo_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString t = key->text();
        // Only text that changes when capitalised is handled here: "a" is inserted as "A" and the
        // event stops, or the memo would type "a" too. Digits, Enter and Backspace go on to the
        // memo, and Ctrl or Alt combinations stay shortcuts.
        if (!t.isEmpty() && t != t.toUpper() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            memo_->insertPlainText(t.toUpper());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::reports
