/*
 * Runs the month closing from a small window: it picks the month, takes the opening cash the first
 * time, stores the month's figures, prints them and asks whether to close the month. Each run goes
 * through the order check, the opening row when one is needed, the figures read or computed, the
 * report and the closing question, and a refusal or failed write ends it there. Whether the
 * balance edit is enabled is the state shared by all steps: enabled means SaldoMes has no row yet
 * and the cash must be typed.
 */
#include "finance/monthclosingwindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "platform/report/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

namespace {
// Shown for every amount checkBalance turns down, so also for a blank, unreadable or negative one.
const QString kBalanceDetail = QStringLiteral("Saldo Anterior não pode ser ZERO (0)");
}

TFRMREFECHAMENTOMES::TFRMREFECHAMENTOMES(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMREFECHAMENTOMES"));
    setWindowTitle(QStringLiteral("Fechamento de Mês"));
    auto* main = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Fechamento "), this);
    auto* grid = new QGridLayout(box);
    mes_ = ui::monthEdit(box);
    ano_ = ui::yearEdit(box);
    valor_ = ui::rightAlignedEdit(box, QStringLiteral("EDTVALOR"));
    // The widest amount of the grouped format below: twelve digits, three separators, the decimal
    // mark and two decimals make 18.
    valor_->setMaxLength(18);
    grid->addWidget(new QLabel(QStringLiteral("Mês "), box), 0, 0);
    grid->addWidget(mes_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ano"), box), 0, 1);
    grid->addWidget(ano_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Saldo Anterior R$ "), box), 0, 2);
    grid->addWidget(valor_, 1, 2);
    main->addWidget(box);
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.row());
    month_ = new ui::MonthYearEdits(mes_, ano_, QStringLiteral("Mês"), this);
    // Decided when the focus moves, not here, because the balance edit is enabled and disabled
    // during the window's life.
    month_->next = [this]() -> QWidget* { return valor_->isEnabled() ? static_cast<QWidget*>(valor_) : buttons_.video; };
    valor_->installEventFilter(this);
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    // Disabled before the tables are read; ABRE_TABELAS enables it only when SaldoMes is empty.
    valor_->setEnabled(false);
    ABRE_TABELAS();
}

void TFRMREFECHAMENTOMES::ABRE_TABELAS()
{
    // These defaults remain when SaldoMes is empty, when no month is closed yet and when the read
    // fails.
    month_->setDefaults();
    try {
        if (saldoMesEmpty(db_)) {
            valor_->setEnabled(true);
            return;
        }
        // The month after the last closed one, with its opening cash.
        db::Query q(db_,
            QStringLiteral("SELECT ANOMES, DINHEIRO FROM SaldoMes WHERE FECHAMENTO = 1 ORDER BY ANOMES DESC")
                + db_.dialect().limit(1));
        // ANOMES is year then month, so descending text order puts the latest closed month first.
        if (q.first()) {
            const QString anomes = q.text(QStringLiteral("ANOMES"));
            // Counting from day 1 carries the year over: "202312" gives 1 December 2023, then 1
            // January 2024, shown as "01" and "2024".
            const QDate next = QDate(anomes.left(4).toInt(), anomes.mid(4, 2).toInt(), 1).addMonths(1);
            // For display only: the edit is disabled here, and writeMonthRow carries the cash on
            // from the stored month before.
            valor_->setText(q.money(QStringLiteral("DINHEIRO")).format(QStringLiteral("###,###,###,##0.00")));
            mes_->setText(next.toString(QStringLiteral("MM")));
            ano_->setText(next.toString(QStringLiteral("yyyy")));
        }
        opened_ = true;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, QStringLiteral("Registro já alocado"), QStringLiteral("SaldoMes"));
        MENSAGEM(kInfo, QStringLiteral("Registro já alocado"));
    }
}

void TFRMREFECHAMENTOMES::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (valor_->isEnabled())
        mes_->setFocus();
    else
        buttons_.video->setFocus();
}

bool TFRMREFECHAMENTOMES::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == valor_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter moves on only with a valid balance; the key is consumed either way, so the
            // edit never handles it.
            if (checkBalance())
                buttons_.video->setFocus();
            return true;
        }
        // A full stop stays as typed: "10.000,00" groups thousands.
        return ui::moneyKey(*valor_, *key);
    }
    return QWidget::eventFilter(watched, event);
}

std::optional<Money> TFRMREFECHAMENTOMES::checkBalance()
{
    const QString text = valor_->text().trimmed();
    std::optional<Money> v;
    // A lone comma is refused before parsing. Zero and negative amounts leave v empty, as does
    // text that doesn't parse.
    if (text != QLatin1String(","))
        if (const std::optional<Decimal> d = parseTypedAmount(text); d && d->mantissa > 0)
            v = Money::fromDecimalChecked(*d);
    if (!v || v->isZero()) {
        // The window may be destroyed while the message is open, so its edits are touched only if
        // it still exists.
        const QPointer<TFRMREFECHAMENTOMES> self(this);
        MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"), kBalanceDetail);
        if (self) {
            valor_->clear();
            valor_->setFocus();
        }
        return std::nullopt;
    }
    valor_->setText(v->format(QStringLiteral("0.00")));
    return v;
}

void TFRMREFECHAMENTOMES::VIDEO_IMPRESSORA(const QString& kind)
{
    const ui::HeldKeys held(this);
    const QPointer<TFRMREFECHAMENTOMES> self(this);
    // Taken before check(), since monthSequenceRefusal wants the month as typed, without padding.
    const QString typedMonth = mes_->text();
    if (!month_->check())
        return;
    const int year = month_->year(), month = month_->month();
    const QString anomes = monthKey(year, month);
    QString refusal;
    try {
        refusal = monthSequenceRefusal(db_, typedMonth, year, month);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, QStringLiteral("Registro já alocado"), QStringLiteral("SaldoMes"));
        return;
    }
    if (!refusal.isEmpty()) {
        MENSAGEM(kInfo, refusal);
        if (self)
            mes_->setFocus();
        return;
    }
    // First closing: the typed cash becomes the closed row of the month before, so 01/2024 writes
    // "202312". It must be there before the figures are computed, because they start from the
    // previous month's cash.
    if (valor_->isEnabled()) {
        const std::optional<Money> balance = checkBalance();
        if (!balance)
            return;
        if (writeOpeningRow(db_, previousMonthKey(year, month), *balance) != db::PostingResult::Committed) {
            // Told, nothing kept: the month and the balance stay as typed.
            held.wentThrough(false);
            if (self)
                valor_->setFocus();
            return;
        }
        // The opening row now exists, so a second run must not ask for the balance or write it
        // again.
        valor_->setEnabled(false);
    }
    bool written = true;
    {
        // The block ends the wait cursor before the report and the closing question; the run
        // buttons are off meanwhile so that no second run starts.
        ui::WaitCursor wait;
        for (QWidget* b : buttons_.runButtons())
            b->setEnabled(false);
        try {
            const std::optional<MonthFigures> stored = storedMonth(db_, anomes);
            // A closed month is reprinted from its row and never recomputed; an open one is
            // computed afresh on each run.
            if (stored && stored->FECHAMENTO) {
                figures_ = *stored;
            } else {
                figures_ = RELATORIO_MENSAL(db_, year, month);
                // Passed by reference: if another desk has closed the row, figures_ comes back
                // with the stored figures and FECHAMENTO set, and the closing question is skipped.
                written = writeMonthRow(db_, anomes, figures_) == db::PostingResult::Committed;
            }
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            MENSAGEM(kInfo, QStringLiteral("Registro já alocado"), QStringLiteral("Formarecebe"));
            written = false;
        }
        for (QWidget* b : buttons_.runButtons())
            b->setEnabled(true);
    }
    if (!written) {
        held.wentThrough(false);
        if (self)
            mes_->setFocus();
        return;
    }
    const QString mes = mes_->text(), ano = ano_->text();
    // As the row holds them: the report rounds its first block to cents.
    const MonthFigures computed = figures_;
    // The report rounds this local copy, so figures_ is changed only after the window is known to
    // exist.
    MonthFigures printed = figures_;
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), QStringLiteral("SaldoMes") }, [&]() -> std::optional<report::Document> {
            report::Report r(QStringLiteral("Relatório de Fechamento Mensal"));
            TFRMREIMPFECHAMENTOMES(r, printed, mes, ano);
            // The page is drawn wholly from the figures, so the layout gets an empty row list.
            report::ListRows none({}, {});
            return r.layout(none);
        });
    if (!self)
        return;
    figures_ = printed;
    if (!figures_.FECHAMENTO && MENSAGEM(QStringLiteral("?"), QStringLiteral("Confirma Fechamento do Mês ?")) == IDYES) {
        // Compared with the unrounded figures: an asset stored as 10.004 prints as 10.00, and the
        // printed value would no longer match the row.
        switch (closeMonthRow(db_, anomes, computed)) {
        case db::PostingResult::Committed:
            figures_.FECHAMENTO = true;
            break;
        case db::PostingResult::Refused:
        case db::PostingResult::Failed:
            // Told, not closed: the next run prints the figures as they stand.
            held.wentThrough(false);
            break;
        }
    }
}

void registerMonthClosingWindow(ui::FunctionWindows& windows)
{
    // The function window is found under this name, and each opening builds a new one on the
    // caller's connection.
    windows.add(QStringLiteral("TFRMREFECHAMENTOMES"), [](ui::WindowContext& c) { return new TFRMREFECHAMENTOMES(c.db); });
}

} // namespace qv::finance
