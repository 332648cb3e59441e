/*
 * Shows a window of radio buttons that open settings pages, and runs the chosen page as a modal
 * dialog. The button's object name ties the parts together: the constructor makes the buttons from
 * kButtons and enables those with a factory in hubPages, and a click hands the name to openPage.
 * That opens the parameter tables, builds the page and waits for it to end, then closes the tables
 * and clears the button.
 */
#include "settings/settingshub.h"

#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/widgets.h"
#include "settings/backupwindows.h"
#include "settings/pages.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace qv::settings {
namespace {

// The buttons as they stand, four to a column: the long captions share the last.
const std::pair<const char*, const char*> kButtons[] = {
    { "RGIMPRESSAO", "Impressão" },
    { "RGCONTROLE", "Controle" },
    { "RGACESSO", "Acesso" },
    { "RGLOGOS", "Logotipos" },
    { "RGRecebimentos", "Recebimentos" },
    { "RGSHOP", "Shop" },
    { "RBFILIAL", "Filial" },
    { "RBCOMISSOES", "Comissões" },
    { "RBLEITOR", "Leitor Biométrico" },
    { "RBRPS", "Arquivo RPS.TXT" },
    { "RBOSTREVANE", "Ostrevane" },
    { "RBGALAXPAY", "GalaxPay" },
};

template <PageConfig (*config)()> QDialog* settingsPage(TFRMREPARAMETRIZACAODOSISTEMA& hub)
{
    // Taking the config function as a template argument makes one plain function per page, with
    // the signature the table below needs. The caller owns the dialog.
    return new SettingsPage(hub, config());
}

// Tells a table that cannot be read; false then.
bool opened(const std::function<void()>& open, const char* detail)
{
    try {
        open();
        return true;
    } catch (const db::DbError&) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(64), QString::fromLatin1(detail));
        return false;
    }
}

void uncheck(QRadioButton* r)
{
    // Qt does not let the checked button of an auto-exclusive group be unchecked, so the
    // exclusivity is lifted for the moment.
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
}

} // namespace

QHash<QString, HubPageFactory>& hubPages()
{
    // Built at first use and returned as a reference that can be changed. An entry added after the
    // hub window is built does not enable its button, as the constructor asks just once. The
    // branch page is a factory by itself and needs no wrapper.
    static QHash<QString, HubPageFactory> pages {
        { QStringLiteral("RGIMPRESSAO"), settingsPage<printingPage> },
        { QStringLiteral("RGCONTROLE"), settingsPage<controlPage> },
        { QStringLiteral("RGACESSO"), settingsPage<accessPage> },
        { QStringLiteral("RGRecebimentos"), settingsPage<receiptsPage> },
        { QStringLiteral("RGLOGOS"), settingsPage<logoPage> },
        { QStringLiteral("RGSHOP"), settingsPage<shopPage> },
        { QStringLiteral("RBFILIAL"), branchPage },
        { QStringLiteral("RBLEITOR"), settingsPage<readerPage> },
        { QStringLiteral("RBRPS"), settingsPage<rpsPage> },
        { QStringLiteral("RBOSTREVANE"), settingsPage<marketingPage> },
        { QStringLiteral("RBCOMISSOES"), settingsPage<commissionsPage> },
    };
    return pages;
}

void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREPARAMETRIZACAODOSISTEMA"),
        [](ui::WindowContext& c) { return new TFRMREPARAMETRIZACAODOSISTEMA(c.db, &c.main); });
    registerBackupWindows(windows);
}

TFRMREPARAMETRIZACAODOSISTEMA::TFRMREPARAMETRIZACAODOSISTEMA(db::Connection& db, ui::FrameServices* main, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(db)
    , main_(main)
    , controle_(db, settingsdata::ParameterTable::Sacvar)
    , controle2_(db, settingsdata::ParameterTable::Sacvar2)
{
    setObjectName(QStringLiteral("TFRMREPARAMETRIZACAODOSISTEMA"));
    setWindowTitle(QStringLiteral("Configuração do Sistema"));
    auto* layout = new QVBoxLayout(this);
    auto* gb = new QGroupBox(this);
    gb->setObjectName(QStringLiteral("gb"));
    auto* grid = new QGridLayout(gb);
    int i = 0;
    for (const auto& [name, caption] : kButtons) {
        auto* r = new QRadioButton(QString::fromUtf8(caption), gb);
        const QString button = QString::fromLatin1(name);
        r->setObjectName(button);
        // RBGALAXPAY has no factory in the table as built above, so it stays disabled unless one
        // is added first.
        r->setEnabled(hubPages().contains(button));
        // clicked comes from the user and not from setChecked, so uncheck can clear the button
        // without opening the page again.
        connect(r, &QRadioButton::clicked, this, [this, button] { openPage(button); });
        // Fills downwards, four rows to a column: button 9, RBRPS, goes to row 1, column 2.
        grid->addWidget(r, i % 4, i / 4);
        ++i;
    }
    layout->addWidget(gb);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QToolButton* sair = ui::glyphButton(this, QStringLiteral("BBNSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    sair->setFocusPolicy(Qt::StrongFocus);
    connect(sair, &QToolButton::clicked, this, &TFRMREPARAMETRIZACAODOSISTEMA::BBNSAIRClick);
    buttons->addWidget(sair);
    layout->addLayout(buttons);
}

TFRMREPARAMETRIZACAODOSISTEMA::~TFRMREPARAMETRIZACAODOSISTEMA() = default;

bool TFRMREPARAMETRIZACAODOSISTEMA::tablesOpen() const
{
    return controle_.isOpen() && controle2_.isOpen() && filialOpen_ && grupoOpen_;
}

bool TFRMREPARAMETRIZACAODOSISTEMA::ABRE_TABELAS()
{
    // The flag is set after the probe, so a table whose probe throws stays marked as not open.
    auto probe = [this](const char* table, bool& open) {
        db::probeTable(db_, QString::fromLatin1(table));
        open = true;
    };
    // Open tables are skipped and the first failure ends the chain, so the user gets one message
    // for it and the later tables are not tried.
    return (controle_.isOpen() || opened([this] { controle_.open(); }, "Controle"))
        && (controle2_.isOpen() || opened([this] { controle2_.open(); }, "Controle2"))
        && (filialOpen_ || opened([&] { probe("Filial", filialOpen_); }, "Filial"))
        && (grupoOpen_ || opened([&] { probe("Grupo", grupoOpen_); }, "Grupo"));
}

void TFRMREPARAMETRIZACAODOSISTEMA::closeTables()
{
    controle_.close();
    controle2_.close();
    grupoOpen_ = false;
    filialOpen_ = false;
}

void TFRMREPARAMETRIZACAODOSISTEMA::openPage(const QString& button)
{
    auto* radio = findChild<QRadioButton*>(button);
    const HubPageFactory factory = hubPages().value(button);
    if (!factory)
        return;
    if (!ABRE_TABELAS()) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(0));
        close();
        return;
    }
    // However the page ends, an error included, it is freed and the next
    // page starts from the rows as stored.
    struct AfterPage {
        TFRMREPARAMETRIZACAODOSISTEMA* hub;
        QRadioButton* radio;
        ~AfterPage()
        {
            hub->closeTables();
            if (radio)
                uncheck(radio);
        }
    } after { this, radio };
    // Declared after the guard, so it is destroyed before it: the page is gone by the time
    // closeTables runs, also when exec throws.
    std::unique_ptr<QDialog> page(factory(*this));
    page_ = page.get();
    page->exec();
}

void TFRMREPARAMETRIZACAODOSISTEMA::BBNSAIRClick()
{
    close();
}

void TFRMREPARAMETRIZACAODOSISTEMA::showEvent(QShowEvent* event)
{
    setFixedSize(399, 196);
    QWidget::showEvent(event);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        if (QMdiArea* area = sub->mdiArea()) {
            sub->adjustSize();
            // Centred, but not above or left of the area: with 300 available and a width of 400
            // the half difference is -50, and qMax makes it 0.
            sub->move(qMax(0, (area->viewport()->width() - sub->width()) / 2),
                qMax(0, (area->viewport()->height() - sub->height()) / 2));
        }
}

void TFRMREPARAMETRIZACAODOSISTEMA::closeEvent(QCloseEvent* event)
{
    controle_.close();
    grupoOpen_ = false;
    // The frame services may be null; the main window's title is then left as it is.
    if (main_)
        main_->frameWidget()->setWindowTitle(QStringLiteral("Sistema de Academia - Retaguarda"));
    QWidget::closeEvent(event);
}

} // namespace qv::settings
