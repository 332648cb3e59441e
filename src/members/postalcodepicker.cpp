/*
 * Searches a street directory by name and hands the address picked to a callback. Showing the
 * dialog opens the table first, and a failure there closes it again. Enter in the field or the
 * search button runs the query, whose rows are kept in rows_ and drawn in the grid in the same
 * order. A double click uses its row number to find the record in rows_, asks for confirmation and
 * calls the writer, so grid and list must stay in step.
 */
#include "members/postalcodepicker.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

const QList<ui::GridColumn>& columns()
{
    // The second text of each entry is the field name that fill looks up in a row. The constructor
    // and fill share this list, which keeps headings and cells in the same order.
    static const QList<ui::GridColumn> c = {
        { QStringLiteral("Endereço"), QStringLiteral("NOME_LOG") },
        { QStringLiteral("CEP"), QStringLiteral("CEP_LOG") },
        { QStringLiteral("Bairro"), QStringLiteral("BAIRRO") },
        { QStringLiteral("Cidade"), QStringLiteral("CIDADE") },
    };
    return c;
}

} // namespace

TFRMALUNOSCEP::TFRMALUNOSCEP(db::Connection& c, Writer write, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , c_(c)
    , write_(std::move(write))
{
    setObjectName(QStringLiteral("TFRMALUNOSCEP"));
    setWindowTitle(QStringLiteral("Procura CEP"));
    resize(620, 360);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EdtCep"));
    // Lets eventFilter see the field's keys before the field does, so that Enter can start the
    // search.
    edit_->installEventFilter(this);
    ui::upperCaseAsTyped(edit_);
    auto* search = ui::glyphButton(
        this, QStringLiteral("BBNPROCURA"), QStringLiteral("Procura de CEP"), QStyle::SP_FileDialogContentsView);
    auto* leave = ui::glyphButton(this, QStringLiteral("BBNSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    top->addWidget(new QLabel(QStringLiteral("Endereço"), this));
    top->addWidget(edit_, 1);
    top->addWidget(search);
    top->addWidget(leave);
    main->addLayout(top);
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DbgCep"), columns(), model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    main->addWidget(grid_, 1);
    connect(search, &QToolButton::clicked, this, &TFRMALUNOSCEP::BbnProcuraClick);
    connect(leave, &QToolButton::clicked, this, &QDialog::reject);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { DbgCepDblClick(i.row()); });
}

bool TFRMALUNOSCEP::ABRE_TABELAS()
{
    return ui::openTables(c_, { { QStringLiteral("Rj"), QStringLiteral("CEP") } });
}

void TFRMALUNOSCEP::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ABRE_TABELAS()) {
        // The dialog is still being shown at this point, so closing it is left to progress::later
        // instead of calling reject() from inside the event.
        progress::later(this, [this] { reject(); });
        return;
    }
    edit_->setFocus();
}

bool TFRMALUNOSCEP::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        BbnProcuraClick();
        // Returning true swallows the key, so neither the field nor the dialog acts on the same
        // Enter.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFRMALUNOSCEP::fill(const QList<MemberRow>& rows)
{
    // rows_ and the model are replaced together, row for row. Sorting or filtering the grid alone
    // would make a double click pick a different address from the one shown.
    rows_ = rows;
    model_->removeRows(0, model_->rowCount());
    for (const MemberRow& r : rows_)
        model_->appendRow(ui::gridRow(columns(), [&r](const QString& column) { return r.value(column); }));
    ui::fitColumns(grid_, columns());
}

void TFRMALUNOSCEP::BbnProcuraClick()
{
    if (edit_->text().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Rua!"));
        edit_->setFocus();
        return;
    }
    QList<MemberRow> found;
    {
        // The inner block ends the wait cursor before the "not found" message below; the error
        // path has to release it by hand because its message opens inside the block. That path
        // returns without fill, so the earlier results stay on screen.
        ui::WaitCursor hourglass;
        try {
            found = findStreets(c_, edit_->text());
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            hourglass.release();
            MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("CEP"));
            return;
        }
    }
    if (found.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Rua não encontrada!"));
        edit_->setFocus();
    }
    // Also reached with an empty result: after the message the old rows are cleared, so none from
    // the previous search can be picked.
    fill(found);
}

void TFRMALUNOSCEP::DbgCepDblClick(int row)
{
    // Keeps a row number outside rows_, such as the -1 of an invalid index, from being used.
    if (row < 0 || row >= rows_.size())
        return;
    const MemberRow& r = rows_.at(row);
    const PostalAddress a = postalAddressOf(r);
    const QString question = QStringLiteral("Confirma CEP escolhido?\n\r\n\r") + r.value(QStringLiteral("NOME_LOG")).toString()
        + QStringLiteral("\n\r") + a.cep;
    if (MENSAGEM(QStringLiteral("?"), question) != IDYES)
        return;
    const QString origin = globals().ORIGEM_CEP;
    // The write_ test matters because calling an empty std::function throws. The dialog is
    // accepted whether or not the writer ran, so an accepted result does not prove that an address
    // was written.
    if ((origin == QLatin1String("1") || origin == QLatin1String("2") || origin == QLatin1String("3")) && write_)
        write_(a);
    accept();
}

} // namespace qv::members
