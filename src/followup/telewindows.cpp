/*
 * Builds the telephone list windows and turns what is set in their filter boxes into the
 * conditions their lists are read with. Each window puts its filters into the row that build hands
 * it, adds one or more call panels, and answers candidates() with a condition, or with nothing
 * when a filter is refused. PeriodCallWindow is driven by a PeriodCallConfig; windows needing more
 * controls derive from it, hold back its building and call buildPeriod from their own constructor.
 * The registration at the end ties each window's name to the function that creates it.
 */
#include "followup/telewindows.h"

#include "followup/callpanels.h"
#include "followup/marketingwindow.h"
#include "followup/productivitywindows.h"
#include "followup/releasedialog.h"

#include "core/clock.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::followup {
namespace {

// The period of a list: first day of the month to today, Enter on the final
// date going to "Filtrar".
ui::PeriodEdits* periodFilter(QWidget* parent, QBoxLayout* row, QPushButton* const& select)
{
    // periodGroup creates the edits and hands them back through the period pointer, so that
    // pointer can only be used after the group has been made.
    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    ui::PeriodEdits* period = nullptr;
    row->addWidget(ui::periodGroup(parent, period, rules));
    period->setDefaults();
    // The button is captured by reference to the caller's pointer and looked up when Enter is
    // pressed, so it may be created after this filter. The caller must pass a variable that lives
    // as long as the period edits, such as its select_ member.
    period->next = [&select] { return select; };
    return period;
}

// The list in the order of a date of the person's row, latest first, from the start.
void byDateAtStart(members::MemberListGrid* grid, members::MemberSearchPanel* search, const QString& column,
    const QString& caption, const QString& panel = QStringLiteral("PNLSAIDA"))
{
    // The column and the search mode must exist before they are chosen below.
    grid->addDateColumn(caption, column);
    search->addDateMode(column, caption, panel);
    grid->list().setDateColumn(column);
    grid->list().setOrder(members::MemberOrder::Date);
    // The grid has already been given its date column and order directly. Signals are held back so
    // that switching the search panel to the same mode is not reported as a user's choice.
    search->blockSignals(true);
    search->setDateMode();
    search->blockSignals(false);
}

} // namespace

// ---------------------------------------------------------------- absent

TFRMRETELECONTROLEAUSENTE::TFRMRETELECONTROLEAUSENTE(ui::WindowContext& context)
    : CallWindow(context, QStringLiteral("TFRMRETELECONTROLEAUSENTE"),
        QStringLiteral("Tele-Marketing - Controle de Alunos Ausentes"), QStringLiteral("DBGAUSENTES"))
    , opened_(Clock::today())
{
    build([this](QBoxLayout* row) {
        payers_ = new ui::RadioGroup(filterBox_, QStringLiteral("RGPAGANTES"), QStringLiteral(" Filtro por: "),
            { QStringLiteral("Todos"), QStringLiteral("Pagantes") });
        row->addWidget(payers_);
        auto* box = new QGroupBox(QStringLiteral(" a partir de dias ausentes "), filterBox_);
        auto* inner = new QVBoxLayout(box);
        inner->addWidget(new QLabel(QStringLiteral("Quantidade"), box));
        days_ = new QLineEdit(QStringLiteral("10"), box);
        days_->setObjectName(QStringLiteral("EDTDIAS"));
        days_->setMaxLength(2);
        days_->setFixedWidth(40);
        // Sends the key presses of this box through eventFilter below, which keeps non-digits out
        // and handles Enter.
        days_->installEventFilter(this);
        inner->addWidget(days_);
        row->addWidget(box);
    });
    addPanel(absencePanel(QStringLiteral("PNLAUSENTES"), absentLog(), {}, QString(), true, true));
    cancelToFirstRow_ = true;
}

std::optional<Candidates> TFRMRETELECONTROLEAUSENTE::candidates()
{
    // The box is rewritten with the number really used, so an empty box or "0" shows 1 once the
    // list is filtered.
    const int days = absentDays(days_->text());
    days_->setText(QString::number(days));
    // Days are counted back from opened_, the date taken when the window was created, so a window
    // left open past midnight keeps its cut-off. Index 1 is "Pagantes".
    return absentCandidates(opened_, days, payers_->index() == 1, feeFilter());
}

bool TFRMRETELECONTROLEAUSENTE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == days_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            // Enter is stricter than the filter button: an empty box gets a message and keeps the
            // focus, where candidates() would quietly use 1.
            bool ok = false;
            const int n = days_->text().trimmed().toInt(&ok);
            if (!ok) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Número de Dias!"));
                days_->clear();
                days_->setFocus();
                return true;
            }
            // Writing the number back drops leading zeros, so "07" becomes "7". "00" passes here
            // as "0" and is turned into 1 by candidates().
            days_->setText(QString::number(n));
            select_->setFocus();
            return true;
        }
        // Returning true swallows the key. Keys that type text are let through only as a single
        // digit 0 to 9; the limit of 128 is there because isDigit also accepts the digits of other
        // scripts. Keys that type nothing go on to the box.
        return ui::typesText(*key)
            && !(key->text().size() == 1 && key->text().at(0).isDigit() && key->text().at(0).unicode() < 128);
    }
    return CallWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- lists over a period

PeriodCallWindow::PeriodCallWindow(ui::WindowContext& context, PeriodCallConfig config)
    : PeriodCallWindow(context, std::move(config), true)
{
}

// A derived class passes false, since its own controls must go into the row while it is being
// built. It then has to call buildPeriod itself, or period_ is not there for candidates(). The
// base class reads its names from config before the member initialiser moves it away.
PeriodCallWindow::PeriodCallWindow(ui::WindowContext& context, PeriodCallConfig config, bool buildNow)
    : CallWindow(context, config.windowClass, config.caption, config.gridName, config.listTable)
    , config_(std::move(config))
{
    if (buildNow)
        buildPeriod();
}

void PeriodCallWindow::buildPeriod(const std::function<void(QBoxLayout*)>& before)
{
    build(
        [&](QBoxLayout* row) {
            // The extra controls are added first and so come ahead of the period in the row.
            if (before)
                before(row);
            period_ = periodFilter(filterBox_, row, select_);
        },
        config_.feeChoice);
    // A window whose config names no date column, such as that of the defaulters, gets neither the
    // date column nor the date order.
    if (!config_.dateColumn.isEmpty())
        byDateAtStart(grid_, search_, config_.dateColumn, config_.dateCaption, config_.dateButton);
    // Derived windows leave this function empty and add their panels themselves after buildPeriod.
    if (config_.panel)
        addPanel(config_.panel());
}

std::optional<Candidates> PeriodCallWindow::candidates()
{
    if (!period_->check())
        return std::nullopt;
    // The config holds the function that builds the condition, so one class serves several lists.
    // The fee filter is passed along even where the list has no use for it.
    return config_.candidates(db_.dialect(), period_->first(), period_->last(), feeFilter());
}

// ---------------------------------------------------------------- new and returning

TFRMRETELECONTROLEALUNOSNOVOS::TFRMRETELECONTROLEALUNOSNOVOS(ui::WindowContext& context)
    : PeriodCallWindow(context,
        { QStringLiteral("TFRMRETELECONTROLEALUNOSNOVOS"), QStringLiteral("Tele-Marketing - Controle de Alunos Novos / Retornos"),
            QStringLiteral("DBGNOVOS"), QStringLiteral("AlunosAtivos"), true, QStringLiteral("DATA_INCLUSAO"),
            QStringLiteral("Desde") },
        false)
{
    buildPeriod([this](QBoxLayout* row) {
        kind_ = new ui::RadioGroup(filterBox_, QStringLiteral("RGTIPOALUNOS"), QStringLiteral(" Alunos"),
            { QStringLiteral("Novos"), QStringLiteral("Retornos") });
        row->addWidget(kind_);
        // The rows on show still belong to the kind listed before, so search and grid are shut off
        // as soon as the other kind is chosen.
        connect(kind_, &ui::RadioGroup::chosen, this, [this] {
            searchBox_->setEnabled(false);
            grid_->setEnabled(false);
        });
    });
    // buildPeriod has already added "Desde", which puts "Cadastro" after it. listed() hides these
    // two columns by their positions 2 and 3, so the order of adding must not change.
    grid_->addDateColumn(QStringLiteral("Cadastro"), QStringLiteral("DATA_CADASTRADO"));
    // The button is found by its object name and kept, because listed() changes its caption with
    // the kind. A different name in the search panel would leave this pointer null.
    dateMode_ = search_->findChild<QPushButton*>(QStringLiteral("PNLSAIDA"));
    // The order of the two panels counts: panelFor takes index 0 for new members and index 1 for
    // returning ones.
    addPanel(newMembersPanel());
    addPanel(absencePanel(QStringLiteral("PNLRETORNOS"), returningLog(),
        { QStringLiteral("PNLMATRICULA_RETORNO_OK"), QStringLiteral("PNLNOME_RETORNO_OK"), QStringLiteral("BBNCONFIRMARETORNO"),
            QStringLiteral("BBNCANCELARETORNO") },
        QStringLiteral("_R"), false));
}

bool TFRMRETELECONTROLEALUNOSNOVOS::returning() const
{
    return kind_->index() == 1;
}

std::optional<Candidates> TFRMRETELECONTROLEALUNOSNOVOS::candidates()
{
    if (!period_->check())
        return std::nullopt;
    // The kind is fixed at the moment of listing. panelFor and listed() go by this copy and not by
    // the radio group, which may since have been switched while the old rows are still there.
    listedReturning_ = returning();
    return newCandidates(db_.dialect(), listedReturning_, period_->first(), period_->last(), feeFilter());
}

CallPanel* TFRMRETELECONTROLEALUNOSNOVOS::panelFor()
{
    return panels_.value(listedReturning_ ? 1 : 0);
}

void TFRMRETELECONTROLEALUNOSNOVOS::listed()
{
    // The visible column, the button's caption, the grid's date and the search panel's date all
    // have to follow the kind together. Otherwise the search would look in one date while the list
    // is ordered by the other.
    const QString column = listedReturning_ ? QStringLiteral("DATA_CADASTRADO") : QStringLiteral("DATA_INCLUSAO");
    grid_->setColumnHidden(2, listedReturning_);
    grid_->setColumnHidden(3, !listedReturning_);
    dateMode_->setText(listedReturning_ ? QStringLiteral("Cadastro") : QStringLiteral("Desde"));
    grid_->list().setDateColumn(column);
    search_->setDateColumn(column);
}

// ---------------------------------------------------------------- defaulters

TFRMRETELECONTROLEINADIMPLENTES::TFRMRETELECONTROLEINADIMPLENTES(ui::WindowContext& context)
    : PeriodCallWindow(context,
        { QStringLiteral("TFRMRETELECONTROLEINADIMPLENTES"), QStringLiteral("Tele-Marketing - Controle de Alunos Inadimplentes"),
            QStringLiteral("DBGINADIMPLENTES"), QStringLiteral("ALUNOS"), false },
        false)
{
    buildPeriod([this](QBoxLayout*) {
        // On the row of its own that the other lists give their fee choice, over the period.
        addCodeChoice(QStringLiteral("RGMENSALPLANOATIVIDADE"),
            { QStringLiteral("Mensalidade"), QStringLiteral("Plano"), QStringLiteral("Atividade") },
            QStringLiteral("LBLMENSALPLANOATIVIDDES"), QStringLiteral("CBMENSALPLANOATIVIDADES"), basis_, basisLabel_, code_);
        // Connected only after addCodeChoice has filled in basis_, basisLabel_ and code_, which
        // the handler uses.
        connect(basis_, &ui::RadioGroup::chosen, this, [this] { RGMENSALPLANOATIVIDADEClick(); });
    });
    addPanel(absencePanel(QStringLiteral("PNLINADIMPLENTES"), defaulterLog()));
    // Run once by hand so that the label and the codes fit the starting choice before anyone
    // clicks.
    RGMENSALPLANOATIVIDADEClick();
}

void TFRMRETELECONTROLEINADIMPLENTES::RGMENSALPLANOATIVIDADEClick()
{
    const int kind = basis_->index();
    basisLabel_->setText(kind == 0 ? QStringLiteral("Mensalidade")
            : kind == 1            ? QStringLiteral("Plano")
                                   : QStringLiteral("Atividades"));
    // The entry for all codes is shorter for activities, but both forms begin with "XX", which
    // defaulterCandidates reads as no restriction.
    fillCodes(code_, kind == 2 ? QStringLiteral("XX - Todas") : QStringLiteral("XXX - Todas"),
        kind == 0       ? QStringLiteral("Mensalidades")
            : kind == 1 ? QStringLiteral("Planos")
                        : QStringLiteral("ATIVIDADES"));
}

std::optional<Candidates> TFRMRETELECONTROLEINADIMPLENTES::candidates()
{
    if (!period_->check())
        return std::nullopt;
    const QDate first = period_->first(), last = period_->last();
    // Only the month numbers are compared: the years may differ.
    if (first.month() != last.month()) {
        // The final date is cleared and focused for retyping, and nothing is listed. A period from
        // 10 March to 5 April ends here.
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("O periodo tem que ser no mesmo mês"));
        period_->lastEdit()->clear();
        period_->lastEdit()->setFocus();
        return std::nullopt;
    }
    const int kind = basis_->index();
    const DefaulterBasis basis = kind == 0 ? DefaulterBasis::Fee : kind == 1 ? DefaulterBasis::Plan : DefaulterBasis::Activity;
    try {
        // The first three characters of the chosen entry are taken as its code: "XXX - Todas"
        // gives "XXX" and "XX - Todas" gives "XX " with a blank, which the callee allows for.
        return defaulterCandidates(db_, first, last, basis, code_->currentText().left(3));
    } catch (const db::DbError& e) {
        // A failed read is reported here and the window is set to close. The caller sees the same
        // empty answer as for a refused filter.
        ui::tableFailed(e, QStringLiteral("Alunos"));
        closeLater();
        return std::nullopt;
    }
}

bool TFRMRETELECONTROLEINADIMPLENTES::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The panel opens by a double click on the list only.
        if (watched == search_->edit() && ui::isEnter(*key))
            return true;
        // Enter on the code box moves on to the first date, or asks for a choice when the box is
        // empty. The key is consumed either way, so CallWindow does not see it.
        if (watched == code_ && ui::isEnter(*key)) {
            if (code_->currentText().isEmpty())
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Memsalidade / Plano / Atividades"));
            else
                period_->firstEdit()->setFocus();
            return true;
        }
    }
    return CallWindow::eventFilter(watched, event);
}

void registerCallWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREGESTORPROCESSOS"), [](ui::WindowContext& c) { return new TFRMREGESTORPROCESSOS(c); });
    windows.add(
        QStringLiteral("TFRMRECONFIGPRODUTIVIDADE"), [](ui::WindowContext& c) { return new TFRMRECONFIGPRODUTIVIDADE(c); });
    windows.add(QStringLiteral("TFRMRETELECONTROLEINADIMPLENTES"),
        [](ui::WindowContext& c) { return new TFRMRETELECONTROLEINADIMPLENTES(c); });
    // The dropouts and the visitors need no class of their own: a config with names, date column,
    // panel and condition function is enough. dropoutCandidates already has the expected signature
    // and is passed as it is.
    windows.add(QStringLiteral("TFRMRETELECONTROLEEVASAO"), [](ui::WindowContext& c) {
        return new PeriodCallWindow(c,
            { QStringLiteral("TFRMRETELECONTROLEEVASAO"), QStringLiteral("Tele-Marketing - Controle de Evasão de Alunos"),
                QStringLiteral("DBGEVASAO"), QStringLiteral("ALUNOS"), true, QStringLiteral("SAIDA"), QStringLiteral("Saída"),
                QStringLiteral("PNLSAIDA"), [] { return absencePanel(QStringLiteral("PNLEVASAO"), dropoutLog()); },
                dropoutCandidates });
    });
    windows.add(QStringLiteral("TFRMRETELEVISITANTES"), [](ui::WindowContext& c) {
        return new PeriodCallWindow(c,
            { QStringLiteral("TFRMRETELEVISITANTES"), QStringLiteral("Tele-Marketing - Visitantes"),
                QStringLiteral("DBGVISITANTES"), QStringLiteral("Visitantes"), false, QStringLiteral("DATA_CADASTRADO"),
                QStringLiteral("Cadastrado"), QStringLiteral("PNLCADASTRADO"), [] { return visitorPanel(); },
                [](const db::Dialect& d, const QDate& first, const QDate& last, const FeeFilter&) {
                    // Visitors have no fee or plan to filter by, so this wrapper only drops the
                    // filter argument to fit the config's function type.
                    return visitorCandidates(d, first, last);
                } });
    });
    windows.add(
        QStringLiteral("TFRMRETELECONTROLEAUSENTE"), [](ui::WindowContext& c) { return new TFRMRETELECONTROLEAUSENTE(c); });
    windows.add(QStringLiteral("TFRMRETELECONTROLEALUNOSNOVOS"),
        [](ui::WindowContext& c) { return new TFRMRETELECONTROLEALUNOSNOVOS(c); });
    // The productivity and marketing windows are registered through their own functions, so this
    // one call makes them available as well.
    registerProductivityWindows(windows);
    registerMarketingWindow(windows);
}

} // namespace qv::followup
