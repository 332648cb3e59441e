#include "followup/marketinglist.h"

#include "core/editmask.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/labels.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"
#include "settings/parameterrow.h"
#include "shell/composer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {

// ---------------------------------------------------------------- telephones

QString phoneText(const QString& stored, Phone kind)
{
    return editMaskText(stored, kind == Phone::Mobile ? QStringLiteral("!\\(999\\)99999-9999;0;_")
                                                      : QStringLiteral("!\\(999\\)9999-9999;0;_"));
}

report::Column phoneColumn(const QString& caption, const QString& field, Phone kind, double width, const QString& over)
{
    report::Column c{caption, field, width};
    c.text = [field, kind](const report::Context& x) { return phoneText(x.text(field), kind); };
    c.over = over;
    return c;
}

// ---------------------------------------------------------------- page headers

report::Band& periodListingPage(report::Report& r, const QString& prefix, const QString& firstText, const QString& lastText)
{
    report::Band& head = report::listingPage(r, prefix);
    const double x = report::textWidth(prefix, r.defaultStyle()) + 2;
    head.label(x, 14, 22, 5, firstText).name(QStringLiteral("QRLBLINICIAL"));
    head.label(x + 20, 14, 5, 5, QStringLiteral("a")).center();
    head.label(x + 25, 14, 22, 5, lastText).name(QStringLiteral("QRLBLFINAL"));
    return head;
}

report::Band& monthYearListingPage(report::Report& r, const QString& monthText, const QString& yearText)
{
    report::Band& head = report::listingPage(r, QStringLiteral("Mês :"));
    head.label(12, 14, 10, 5, monthText).name(QStringLiteral("QRLBLMES"));
    head.label(26, 14, 12, 5, QStringLiteral("Ano :"));
    head.label(38, 14, 14, 5, yearText).name(QStringLiteral("QRLBLANO"));
    return head;
}

// ---------------------------------------------------------------- labels

std::unique_ptr<report::Report> addressLabels(const QString& title, double headerMm)
{
    auto r = std::make_unique<report::Report>(title);
    report::standardLabel(report::labelSheet(*r, headerMm), false);
    return r;
}

double espacoHeader(db::Connection& c)
{
    const QVariant espaco = settings::setting(c, settings::ParameterTable::Sacvar, QStringLiteral("ESPACO")).value();
    const std::optional<double> mm = report::labelHeaderHeight(espaco);
    if (!mm) {
        exceptionlog::append(QStringLiteral("ESPACO não é um número inteiro: %1").arg(espaco.toString()));
        throw report::RunRefused{};
    }
    return *mm;
}

// ---------------------------------------------------------------- the run

std::optional<QStringList> listAddresses(report::RowSource& rows, const QString& column)
{
    QStringList addresses;
    bool any = false;
    report::Row row;
    while (rows.next(row)) {
        any = true;
        const QString address = row.text(column).trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    if (!any)
        return std::nullopt;
    return addresses;
}

namespace {

// The selection opened and handed to use; false when the reader gave up.
bool readSelection(db::Connection& c, const MarketingRun& run, bool email, const std::function<void(db::Query&)>& use)
{
    if (run.read)
        return run.read(email, use);
    db::Query q = run.query(email).query(c);
    use(q);
    return true;
}

std::unique_ptr<report::RowSource> rowsOf(const MarketingRun& run, db::Query& q)
{
    if (run.rows)
        return run.rows(q);
    return std::make_unique<report::QueryRows>(q);
}

report::RunOutcome emailRun(db::Connection& c, QWidget* owner, const MarketingRun& run, const QList<QWidget*>& buttons)
{
    // The report run's buttons, hourglass, error log and empty notice; the
    // addresses leave it as a run that ends without a document.
    const QPointer<QWidget> window(owner);
    std::optional<QStringList> addresses;
    bool handOver = false;
    const report::RunOutcome outcome = report::runReport(owner, QStringLiteral("V"), {buttons, run.emptyDetail}, [&]() -> std::optional<report::Document> {
        const bool read = readSelection(c, run, true, [&](db::Query& q) {
            q.setStreaming(true);
            std::unique_ptr<report::RowSource> rows = rowsOf(run, q);
            addresses = listAddresses(*rows, run.emailColumn);
        });
        if (!read)
            throw report::RunRefused{};
        if (!addresses)
            return std::nullopt;
        handOver = true;
        throw report::RunRefused{};
    });
    if (!handOver)
        return outcome;
    shell::offerMailing(c, *addresses, window.data());
    return report::RunOutcome::Shown;
}

} // namespace

report::RunOutcome runMarketingList(db::Connection& c, QWidget* owner, const MarketingRun& run, ListOutput output,
                                    const QString& kind, const QList<QWidget*>& buttons)
{
    if (output == ListOutput::Email)
        return emailRun(c, owner, run, buttons);
    return report::runReport(owner, kind, {buttons, run.emptyDetail}, [&]() -> std::optional<report::Document> {
        const std::unique_ptr<report::Report> layout = output == ListOutput::Labels ? run.labels() : run.list();
        std::optional<report::Document> document;
        const bool read = readSelection(c, run, false, [&](db::Query& q) {
            q.setStreaming(true);
            if (!q.first() && run.emptyNotice)
                return;
            std::unique_ptr<report::RowSource> rows = rowsOf(run, q);
            document = layout->layout(*rows);
        });
        if (!read)
            throw report::RunRefused{};
        return document;
    });
}

// ---------------------------------------------------------------- the window

MarketingListWindow::MarketingListWindow(db::Connection& c, const QString& name, const QString& caption, const QString& printHint,
                                         QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint), db_(c)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    controls_ = new QVBoxLayout;
    left->addLayout(controls_);
    auto* foot = new QHBoxLayout;
    CBETIQUETA = new QCheckBox(QStringLiteral("Etiquetas"), this);
    CBETIQUETA->setObjectName(QStringLiteral("CBETIQUETA"));
    foot->addWidget(CBETIQUETA);
    foot->addStretch();
    BBNEMAIL = new QPushButton(QStringLiteral("Gerar listagem (email) em formato DOC"), this);
    BBNEMAIL->setObjectName(QStringLiteral("BBNEMAIL"));
    BBNEMAIL->setToolTip(QStringLiteral("Clique para Gerar Listagem"));
    foot->addWidget(BBNEMAIL);
    left->addLayout(foot);
    left->addStretch();
    main->addLayout(left, 1);
    buttons_ = report::reportButtons(this, printHint, QStringLiteral("Sair"));
    main->addLayout(buttons_.column());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    connect(BBNEMAIL, &QPushButton::clicked, this, &MarketingListWindow::BBNEMAILClick);
}

ui::MonthYearEdits* MarketingListWindow::addMonthYear(QBoxLayout* row, const QString& yearCaption, const QString& title,
                                                     const QString& emptyMonthDetail)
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
    edits->next = [this]() -> QWidget* { return buttons_.video; };
    edits->setDefaults();
    return edits;
}

void MarketingListWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!checkInputs())
        return;
    const ListOutput output = emailTag_ ? ListOutput::Email : CBETIQUETA->isChecked() ? ListOutput::Labels : ListOutput::List;
    const QPointer<MarketingListWindow> self(this);
    runMarketingList(db_, this, marketingRun(), output, kind, buttons_.runButtons());
    if (self)
        afterRun();
}

void MarketingListWindow::BBNEMAILClick()
{
    if (emailUnticksLabels)
        CBETIQUETA->setChecked(false);
    const QPointer<MarketingListWindow> self(this);
    BBNEMAIL->setEnabled(false);
    emailTag_ = true;
    VIDEO_IMPRESSORA(QStringLiteral("V"));
    if (!self)
        return;
    emailTag_ = false;
    BBNEMAIL->setEnabled(true);
}

} // namespace qv::followup
