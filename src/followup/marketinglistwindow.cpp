/*
 * Runs a marketing list from its window's buttons to the preview, the printer or the e-mail
 * composer. Both the report buttons and the e-mail button end in VIDEO_IMPRESSORA, which checks
 * the inputs, asks the derived window for its MarketingRun and passes it to runMarketingList;
 * emailTag_, set only while runEmail is at work, tells the two routes apart. The window may be
 * destroyed while a run is going on, so its members are touched afterwards only through a guarded
 * pointer.
 */
#include "followup/marketinglistwindow.h"

#include "platform/ui/periodedits.h"
#include "shell/composer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::followup {

namespace {

// The selection opened and handed to use.
void readSelection(db::Connection& c, const MarketingRun& run, bool email, const std::function<void(db::Query&)>& use)
{
    // The query is local to this call, so use must finish with the rows, and with any row source
    // built on them, before it returns.
    db::Query q = run.query(email).query(c);
    use(q);
}

std::unique_ptr<report::RowSource> rowsOf(const MarketingRun& run, db::Query& q)
{
    // A run without its own rows function gets one output row per query row.
    if (run.rows)
        return run.rows(q);
    return std::make_unique<report::QueryRows>(q);
}

reportwindow::RunOutcome emailRun(db::Connection& c, QWidget* owner, const MarketingRun& run, const QList<QWidget*>& buttons)
{
    // The report run's buttons, hourglass, error log and empty notice; the
    // addresses leave it as a run that ends without a document.
    const QPointer<QWidget> window(owner);
    // Both variables live outside the lambda because the run returns no document to carry the
    // addresses out.
    std::optional<QStringList> addresses;
    bool handOver = false;
    const reportwindow::RunOutcome outcome = reportwindow::runReport(
        owner, QStringLiteral("V"), { buttons, run.emptyDetail }, [&]() -> std::optional<report::Document> {
            readSelection(c, run, true, [&](db::Query& q) {
                q.setStreaming(true);
                std::unique_ptr<report::RowSource> rows = rowsOf(run, q);
                addresses = listAddresses(*rows, run.emailColumn);
            });
            // No row at all ends the run as an empty one; rows that merely lack addresses go on to
            // the hand-over with an empty list.
            if (!addresses)
                return std::nullopt;
            // Set before the throw, as this flag is what distinguishes a successful reading from a
            // run that was refused or failed and must return its own outcome.
            handOver = true;
            throw reportwindow::RunRefused {};
        });
    if (!handOver)
        return outcome;
    // Called after runReport has returned, so the offer is not part of the run; the guarded
    // pointer gives null if the window has gone meanwhile.
    shell::offerMailing(c, *addresses, window.data());
    return reportwindow::RunOutcome::Shown;
}

} // namespace

reportwindow::RunOutcome runMarketingList(db::Connection& c, QWidget* owner, const MarketingRun& run, ListOutput output,
    const QString& kind, const QList<QWidget*>& buttons)
{
    if (output == ListOutput::Email)
        return emailRun(c, owner, run, buttons);
    return reportwindow::runReport(owner, kind, { buttons, run.emptyDetail }, [&]() -> std::optional<report::Document> {
        // The layout is made before the selection is opened, so a label setting refused by
        // espacoHeader stops the run without running the query.
        const std::unique_ptr<report::Report> layout = output == ListOutput::Labels ? run.labels() : run.list();
        std::optional<report::Document> document;
        readSelection(c, run, false, [&](db::Query& q) {
            q.setStreaming(true);
            // Leaving here keeps document unset, which reports the empty selection; without
            // emptyNotice the same empty selection is laid out as a list with no lines.
            if (!q.first() && run.emptyNotice)
                return;
            std::unique_ptr<report::RowSource> rows = rowsOf(run, q);
            document = layout->layout(*rows);
        });
        return document;
    });
}

// ---------------------------------------------------------------- the window

LabelsAndEmail addLabelsAndEmail(QWidget* owner, QBoxLayout* into)
{
    auto* foot = new QHBoxLayout;
    auto* labels = new QCheckBox(QStringLiteral("Etiquetas"), owner);
    labels->setObjectName(QStringLiteral("CBETIQUETA"));
    foot->addWidget(labels);
    foot->addStretch();
    auto* email = new QPushButton(QStringLiteral("Gerar listagem (email) em formato DOC"), owner);
    email->setObjectName(QStringLiteral("BBNEMAIL"));
    email->setToolTip(QStringLiteral("Clique para Gerar Listagem"));
    foot->addWidget(email);
    into->addLayout(foot);
    return { labels, email };
}

void runEmail(QWidget* window, QPushButton* button, bool& tag, const std::function<void()>& run)
{
    // The tag is normally a member of the window, so once the window is destroyed the reference is
    // dead too; nothing may be written to it or the button before this pointer is tested.
    const QPointer<QWidget> self(window);
    button->setEnabled(false);
    tag = true;
    run();
    if (!self)
        return;
    tag = false;
    button->setEnabled(true);
}

MarketingListWindow::MarketingListWindow(
    db::Connection& c, const QString& name, const QString& caption, const QString& printHint, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    // Derived windows fill this layout later, yet their controls still appear above the labels box
    // because its place is taken first.
    controls_ = new QVBoxLayout;
    left->addLayout(controls_);
    const LabelsAndEmail foot = addLabelsAndEmail(this, left);
    CBETIQUETA = foot.labels;
    BBNEMAIL = foot.email;
    left->addStretch();
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, printHint, QStringLiteral("Sair"));
    main->addLayout(buttons_.column());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    connect(BBNEMAIL, &QPushButton::clicked, this, &MarketingListWindow::BBNEMAILClick);
}

ui::MonthYearEdits* MarketingListWindow::addMonthYear(
    QBoxLayout* row, const QString& yearCaption, const QString& title, const QString& emptyMonthDetail)
{
    auto* box = new QGroupBox(title, this);
    auto* grid = new QGridLayout(box);
    QLineEdit* month = ui::monthEdit(box);
    QLineEdit* year = ui::yearEdit(box);
    grid->addWidget(new QLabel(QStringLiteral("Mês"), box), 0, 0);
    grid->addWidget(month, 1, 0);
    grid->addWidget(new QLabel(yearCaption, box), 0, 1);
    grid->addWidget(year, 1, 1);
    row->addWidget(box);
    auto* edits = new ui::MonthYearEdits(month, year, emptyMonthDetail, this);
    edits->refuseZeroMonth = true;
    edits->expandShortYear = true;
    // The button is looked up when the function is called, not when it is set.
    edits->next = [this]() -> QWidget* { return buttons_.video; };
    edits->setDefaults();
    return edits;
}

void MarketingListWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!checkInputs())
        return;
    // The e-mail tag is tested first, so a labels box left ticked does not turn an e-mail run into
    // labels.
    const ListOutput output = emailTag_ ? ListOutput::Email : CBETIQUETA->isChecked() ? ListOutput::Labels : ListOutput::List;
    const QPointer<MarketingListWindow> self(this);
    // marketingRun is called only after checkInputs has accepted the entries, so overrides can
    // build the query from checked values.
    runMarketingList(db_, this, marketingRun(), output, kind, buttons_.runButtons());
    if (self)
        afterRun();
}

void MarketingListWindow::BBNEMAILClick()
{
    // The box stays unticked after the run; it is not restored.
    if (emailUnticksLabels)
        CBETIQUETA->setChecked(false);
    runEmail(this, BBNEMAIL, emailTag_, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
}

} // namespace qv::followup
