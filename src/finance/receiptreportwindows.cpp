/*
 * Three windows ask for a period, filters and an order, then turn them into a query and a report
 * laid out from its rows. The cheque and card windows derive from MemberPeriodReport and mainly
 * supply their captions and a build step; the window for other receipts sets up its own code
 * range, period and buttons. Radio positions are passed on as numbers or cast to enums, so the
 * order of the captions is part of the logic. Within a build, the query and the layout get the
 * same date choice, because the layout groups on the column the query sorted by.
 */
#include "finance/receiptreportwindows.h"

#include "core/messages.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

// ---------------------------------------------------------------- received cheques

TFRMRESUBCHEQUESRECEBIDOS::TFRMRESUBCHEQUESRECEBIDOS(db::Connection& c, QWidget* parent)
    : MemberPeriodReport(c, QStringLiteral("TFRMRESUBCHEQUESRECEBIDOS"), QStringLiteral("Relatório de Cheques Recebidos"),
        { QStringLiteral("Data do Movimento"), QStringLiteral("Data de Vencimento") }, QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento") }, parent)
{
}

// Choice 1 of the filter is the due date. The order index goes straight to RELATORIO_CHEQUES: 0 by
// member, 1 by name, 2 by the date alone, so the captions in the constructor must keep that order.
std::optional<report::Document> TFRMRESUBCHEQUESRECEBIDOS::build(const QString& matricula)
{
    const bool byDue = filtro()->index() == 1;
    db::Query q = RELATORIO_CHEQUES(db_, byDue, period()->first(), period()->last(), matricula, ordenado()->index());
    report::Report r(receivedChequesTitle(byDue));
    receivedChequesReport(r, byDue, period()->firstText(), period()->lastText());
    return reportwindow::layoutRows(r, q, true);
}

// ---------------------------------------------------------------- cards

TFRMRESUBCARTAODECREDITO::TFRMRESUBCARTAODECREDITO(db::Connection& c, QWidget* parent)
    : MemberPeriodReport(c, QStringLiteral("TFRMRESUBCARTAODECREDITO"), QStringLiteral("Relatório de Cartões Recebidos"),
        { QStringLiteral("Data do Movimento"), QStringLiteral("Data de Vencimento"),
            QStringLiteral("Data de Captura da Transação ") },
        QStringLiteral(" Ordenado por  "), { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento") },
        parent)
{
    cartao_ = new QComboBox(this);
    cartao_->setObjectName(QStringLiteral("CBCARTAO"));
    cartao_->setToolTip(QStringLiteral("Selecione Tipo de Cartão"));
    // Starts with the entry for all operators and is replaced only once the whole list has been
    // read; a failed read leaves this one entry, and a run then covers every operator.
    QStringList operators { QStringLiteral("TODOS") };
    // Told, and the window opens with "TODOS" alone.
    ui::openTables({ { QStringLiteral("Cartao"), [&] { operators = cardOperatorChoices(c); } } });
    cartao_->addItems(operators);
    ui::pickOnly(cartao_);
    // Lets eventFilter below see the Enter key before the combo box does.
    cartao_->installEventFilter(this);
    transacao_ = new ui::RadioGroup(this, QStringLiteral("RGTRANSACAO"), QStringLiteral(" Tipo  de Transação "),
        { QStringLiteral("Compensada"), QStringLiteral("A compensar"), QStringLiteral("Todas") });
    choices()->insertWidget(0, cartao_);
    choices()->addWidget(transacao_);
}

bool TFRMRESUBCARTAODECREDITO::eventFilter(QObject* watched, QEvent* event)
{
    // Enter moves on to the Video button, and returning true keeps the key from the combo box.
    // Other events go on to the base class, which has to see them for its own handling.
    if (watched == cartao_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            videoButton()->setFocus();
            return true;
        }
    }
    return MemberPeriodReport::eventFilter(watched, event);
}

std::optional<report::Document> TFRMRESUBCARTAODECREDITO::build(const QString& matricula)
{
    // The casts rely on the captions standing in the order of the enum values: movement, due,
    // capture here, and compensated, pending, all for the transaction type below. Reordering
    // either side alone would select the wrong rows without an error.
    const auto by = CardDate(filtro()->index());
    const auto which = CardTransactions(transacao_->index());
    const QString code = cartao_->currentIndex() > 0 ? cartao_->currentText().left(2) : QString();
    db::Query q = RELATORIO_CARTOES(db_, by, which, period()->first(), period()->last(), matricula, code, ordenado()->index());
    report::Report r(cardsTitle(by));
    cardsReport(r, by, which, period()->firstText(), period()->lastText());
    return reportwindow::layoutRows(r, q, true);
}

// ---------------------------------------------------------------- other receipts

TFRMREOUTROSRECEBIMENTOS::TFRMREOUTROSRECEBIMENTOS(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMREOUTROSRECEBIMENTOS"));
    setWindowTitle(QStringLiteral("Relatório de Outros Recebimentos"));
    auto* main = new QVBoxLayout(this);
    auto* codes = new QGridLayout;
    const ui::RangeEdits edits = ui::rangeEdits(this, codes,
        { QStringLiteral("EDTCODIGOINICIAL"), QStringLiteral("EDTCODIGOFINAL"), QStringLiteral("LBLDESCRICAOINICIAL"),
            QStringLiteral("LBLDESCRICAOFINAL"), QStringLiteral("Outro Receb. Inicial"), QStringLiteral("Outro Receb. Final") });
    from_ = edits.from;
    main->addLayout(codes);
    QStandardItemModel* model = nullptr;
    QTableView* grid = ui::readOnlyGrid(this, QStringLiteral("DBGGRUPO"),
        { ui::GridColumn(QStringLiteral("Código"), QStringLiteral("CODIGO")),
            ui::GridColumn(QStringLiteral("Descrição"), QStringLiteral("DESCRICAO")) },
        model);
    grid->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid->setMinimumHeight(160);
    main->addWidget(grid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared()));
    byDue_ = new QCheckBox(QStringLiteral("Por data de vencimento"), this);
    byDue_->setObjectName(QStringLiteral("CBDataVencimento"));
    bottom->addWidget(byDue_);
    ordem_ = new ui::RadioGroup(this, QStringLiteral("RGORDEM"), QStringLiteral("Ordenado por "),
        { QStringLiteral("Código"), QStringLiteral("Descrição") });
    bottom->addWidget(ordem_);
    main->addLayout(bottom);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.row());
    CodeRangeRules rules;
    rules.notFound = QStringLiteral("Código INCORRETO !");
    rules.reversed = QStringLiteral("Intervalo Inválido !");
    rules.beepOnPick = true;
    range_ = new CodeRange(edits, grid, model, rules, this);
    // Once the final code is taken, the run buttons are enabled and the cursor moves on to the
    // period, from where period_->next leads to the Video button.
    range_->finalTaken = [this] {
        for (QWidget* b : buttons_.runButtons())
            b->setEnabled(true);
        period_->firstEdit()->setFocus();
    };
    period_->setDefaults();
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    ABRE_TABELAS();
    from_->setFocus();
}

void TFRMREOUTROSRECEBIMENTOS::ABRE_TABELAS()
{
    // Opening the tables can report a failure to the user, and the window might be gone by the
    // time that returns; the guarded pointer then reads null and no member is touched.
    const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
    const bool opened = ui::openTables(
        { { QStringLiteral("Outros"), [this] { range_->setItems(otherReceiptItems(db_)); } },
            { QStringLiteral("Controle2"),
                [this] {
                    // The due date choice is offered only where the Parc_Outros setting is on;
                    // VIDEO_IMPRESSORA checks the visibility again.
                    byDue_->setVisible(
                        settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar2, QStringLiteral("Parc_Outros")).isOn());
                } } },
        true);
    // This runs inside the constructor, so the window can't be deleted on the spot: the caller is
    // still to receive the pointer. deleteLater leaves the deletion to the event loop.
    if (!opened && self)
        deleteLater();
}

// Checks the codes first and then the period, and stops at the first that fails, with the entries
// left as they are. Only after a run are the codes cleared for the next one.
void TFRMREOUTROSRECEBIMENTOS::VIDEO_IMPRESSORA(const QString& kind)
{
    // Empty code edits cover every code, also once Enter took them; only a
    // code chosen restricts its description.
    const bool chosen = range_->fromChosen();
    if (!range_->complete(true, QStringLiteral("Intervalo Inválido !"), QString()))
        return;
    if (!period_->check())
        return;
    // A box hidden by the setting counts as not ticked, whatever its state, so the report then
    // goes by the receipt date.
    const bool due = byDue_->isVisible() && byDue_->isChecked();
    const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
    // The function captures by reference, which holds only while this method is still running:
    // due, chosen and kind live on its stack.
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), QStringLiteral("Outros Recebimentos") }, [&]() -> std::optional<report::Document> {
            // With a code chosen its description goes along, and the query applies it only if both
            // ends of the range are equal. Without one, nullopt lists every description.
            db::Query q = RELATORIO_OUTROS_RECEBIMENTOS(db_, due, period_->first(), period_->last(), range_->from(), range_->to(),
                chosen ? std::optional(range_->fromDescription()) : std::nullopt, ordem_->index() == 1);
            report::Report r(QStringLiteral("Relatório de Outros Recebimentos"));
            TFRMREIMPOUTROSRECEBIMENTOS(r, due, period_->firstText(), period_->lastText());
            return reportwindow::layoutRows(r, q);
        });
    // The window may have been closed while the report was up; past this point its members are
    // used again.
    if (!self)
        return;
    range_->reset();
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
    from_->setFocus();
}

// Each window is made on demand with the connection of the calling context and no parent. The
// names are the keys the windows are registered under and must stay as they are for whoever opens
// them by name.
void registerReceiptReportWindows(ui::FunctionWindows& windows)
{
    windows.add(
        QStringLiteral("TFRMRESUBCHEQUESRECEBIDOS"), [](ui::WindowContext& c) { return new TFRMRESUBCHEQUESRECEBIDOS(c.db); });
    windows.add(
        QStringLiteral("TFRMRESUBCARTAODECREDITO"), [](ui::WindowContext& c) { return new TFRMRESUBCARTAODECREDITO(c.db); });
    windows.add(
        QStringLiteral("TFRMREOUTROSRECEBIMENTOS"), [](ui::WindowContext& c) { return new TFRMREOUTROSRECEBIMENTOS(c.db); });
}

} // namespace qv::finance
