#include "followup/marketinglist.h"

#include "core/editmask.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/labels.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"
#include "shell/composer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {

// ---------------------------------------------------------------- telephones

QString phoneText(const QString& stored, Phone kind)
{
    return editMaskText(
        stored, kind == Phone::Mobile ? QStringLiteral("!\\(999\\)99999-9999;0;_") : QStringLiteral("!\\(999\\)9999-9999;0;_"));
}

report::Column phoneColumn(const QString& caption, const QString& field, Phone kind, double width, const QString& over)
{
    report::Column c { caption, field, width };
    c.text = [field, kind](const report::Context& x) { return phoneText(x.text(field), kind); };
    c.over = over;
    return c;
}

QList<report::Column> contactColumns(double nameWidth, double radioWidth, double emailWidth)
{
    return { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 20 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), nameWidth },
        phoneColumn(QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 24),
        phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 24),
        phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 26),
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), radioWidth },
        { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), emailWidth } };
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
    const QVariant espaco = settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, QStringLiteral("ESPACO")).value();
    const std::optional<double> mm = report::labelHeaderHeight(espaco);
    if (!mm) {
        exceptionlog::append(QStringLiteral("ESPACO não é um número inteiro: %1").arg(espaco.toString()));
        throw reportwindow::RunRefused {};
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

// The selection opened and handed to use.
void readSelection(db::Connection& c, const MarketingRun& run, bool email, const std::function<void(db::Query&)>& use)
{
    db::Query q = run.query(email).query(c);
    use(q);
}

std::unique_ptr<report::RowSource> rowsOf(const MarketingRun& run, db::Query& q)
{
    if (run.rows)
        return run.rows(q);
    return std::make_unique<report::QueryRows>(q);
}

reportwindow::RunOutcome emailRun(db::Connection& c, QWidget* owner, const MarketingRun& run, const QList<QWidget*>& buttons)
{
    // The report run's buttons, hourglass, error log and empty notice; the
    // addresses leave it as a run that ends without a document.
    const QPointer<QWidget> window(owner);
    std::optional<QStringList> addresses;
    bool handOver = false;
    const reportwindow::RunOutcome outcome = reportwindow::runReport(
        owner, QStringLiteral("V"), { buttons, run.emptyDetail }, [&]() -> std::optional<report::Document> {
            readSelection(c, run, true, [&](db::Query& q) {
                q.setStreaming(true);
                std::unique_ptr<report::RowSource> rows = rowsOf(run, q);
                addresses = listAddresses(*rows, run.emailColumn);
            });
            if (!addresses)
                return std::nullopt;
            handOver = true;
            throw reportwindow::RunRefused {};
        });
    if (!handOver)
        return outcome;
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
        const std::unique_ptr<report::Report> layout = output == ListOutput::Labels ? run.labels() : run.list();
        std::optional<report::Document> document;
        readSelection(c, run, false, [&](db::Query& q) {
            q.setStreaming(true);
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
    runEmail(this, BBNEMAIL, emailTag_, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
}

} // namespace qv::followup
