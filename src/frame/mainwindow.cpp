#include "frame/mainwindow.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/paths.h"
#include "frame/fiscalpanel.h"
#include "frame/maindatabase.h"
#include "frame/parametercopies.h"
#include "platform/db/sidedatabase.h"
#include "platform/db/timelimits.h"
#include "platform/progress/progress.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/widgets.h"
#include "printing/naofiscal.h"
#include "shell/accesslocal.h"
#include "shell/application.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProcess>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::frame {

namespace {

// How long the heartbeat's probe may take on the main connection.
constexpr int kProbeLimitMs = 10000;

// Function windows the heartbeat has to close once no nested loop runs.
bool closePending = false;
// True while the frame itself closes every window (the database lost, the
// program ending): no window's own "Sair" is asked then.
bool closingEveryWindow = false;

// A handler below a nested event loop (a message box, a modal dialog)
// resumes on its window when the loop returns: the windows close only once
// every such loop has returned, never under a waiting handler.
void closeSubWindows(QMdiArea* area)
{
    // A long run lets the windows repaint as a nested loop would.
    if (QThread::currentThread()->loopLevel() > 1 || progress::underWay()) {
        closePending = true;
        return;
    }
    closePending = false;
    const QScopedValueRollback forced(closingEveryWindow, true);
    area->closeAllSubWindows();
}

std::function<void(TFRMSAPRINCIPAL&)>& loginRunner()
{
    static std::function<void(TFRMSAPRINCIPAL&)> runner;
    return runner;
}

// The actions of the bars themselves, which every bar's table of entries leaves out.
const char* const kTopActions[] = { "MnRetaguardaP", "MnMarketing", "Pellucor1", "Sair1", "Principal1" };

// Items that only show once the parameter tables have been read.
const char* const kHiddenUntilLoaded[] = { "MNREAGENDA", "MNREAVALIACAOAGENDADA", "MnAvaliaoFeita" };

QStringList commaList(const char* text)
{
    return QString::fromLatin1(text).split(u',', Qt::SkipEmptyParts);
}

// One frame for every child window: its caption, and a close box only for a
// window that asks for one; no minimise or maximise button.
Qt::WindowFlags childFrameFlags(const QWidget* window)
{
    Qt::WindowFlags flags = Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if ((window->windowFlags() & Qt::CustomizeWindowHint) && (window->windowFlags() & Qt::WindowCloseButtonHint))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

QIcon blankIcon()
{
    QPixmap none(16, 16);
    none.fill(Qt::transparent);
    return QIcon(none);
}

// Submenus that other windows switch, by the names they know them by.
const QPair<const char*, const char*> kNamedSubmenus[] = {
    { "Movimentação", "MNMOVIMENTACAO" },
    { "Movimentação|Reemissão / Estorno", "MNESTORNO" },
    { "Relatórios|Gerenciais|Produtividade Recepcionista", "MNREProdutividade" },
    { "Controle de Estoque|Balanço|Lançamento", "MNSUBRELANCAMENTPBALANCO" },
};

// A name for a submenu that only carries entries.
QString submenuName(const QStringList& path)
{
    const QString key = path.join(u'|');
    for (const auto& [p, name] : kNamedSubmenus)
        if (key == QString::fromUtf8(p))
            return QString::fromLatin1(name);
    QString n = QStringLiteral("MN");
    for (const QString& p : path)
        for (const QChar c : p.normalized(QString::NormalizationForm_D))
            if (c.isLetterOrNumber() && c.unicode() < 128)
                n += c.toUpper();
    return n;
}

// The buttons that work only while the back office's bar shows.
void enableBackOfficeButtons(TFRMSAPRINCIPAL& main, bool on)
{
    for (const MenuEntry& e : menuEntries())
        if (e.has(MenuEntry::BackOfficeOnly))
            main.setItemEnabled(QString::fromLatin1(e.item), on);
}

} // namespace

void TFRMSAPRINCIPAL::setLoginRunner(std::function<void(TFRMSAPRINCIPAL&)> runner)
{
    loginRunner() = std::move(runner);
}

QString TFRMSAPRINCIPAL::databaseHint()
{
    return QStringLiteral("Problema no Banco de Dados ou não está Ativo !\n\rProblema na Rede ou não está Ativa !");
}

TFRMSAPRINCIPAL::TFRMSAPRINCIPAL(QWidget* parent)
    : QMainWindow(parent)
    , users_([this] { return db_; })
{
    // The one frame of the run, as the subsystems find it.
    ui::FrameServices::setCurrent(this);
    closePending = false;
    setObjectName(QStringLiteral("FRMSAPRINCIPAL"));
    setWindowTitle(QStringLiteral("Sistema Administrativo"));
    globals().resetOnCreate();

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIFrame"));
    mdi_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A window opened or brought forward keeps its own size: a maximised one
    // behind it stays as it is.
    mdi_->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    connect(mdi_, &QWidget::customContextMenuRequested, this, &TFRMSAPRINCIPAL::showContextMenu);
    setCentralWidget(mdi_);
    // With no window open the frame itself holds the keyboard: its bars
    // take no Tab, and the menu bar left by Esc gives the keys back to it.
    setFocusPolicy(Qt::StrongFocus);

    buildMenus();
    buildShortcutBar();
    buildStatusBar();

    fiscal_ = new FiscalPanel(mdi_);
    progress_ = new QLabel(mdi_->viewport());
    progress_->setObjectName(QStringLiteral("LBLATUALIZACAO"));
    progress_->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 14pt;"));
    progress_->move(16, 16);
    progress_->setVisible(false);
    // The two receipt printers every printing routine uses.
    printing::createPrintFast1(this);
    printing::createVDOPrinter1(this);

    footer_ = QStringLiteral("Quorvale - Gestão de Academias - Suporte técnico: suporte@quorvale.com.br");
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TFRMSAPRINCIPAL::Timer1Timer);
    timer_->start();

    refreshAvailability();
}

TFRMSAPRINCIPAL::~TFRMSAPRINCIPAL()
{
    // Child windows die with the frame; their closing must not reach a frame half gone.
    for (const QPointer<QWidget>& w : std::as_const(references_))
        if (w)
            disconnect(w, nullptr, this, nullptr);
    timer_->stop();
    // A program ended with its windows open (the test console's quit): they
    // go first, while the connections their tables stand on are still there.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        delete sub;
    releaseConnections();
    if (ui::FrameServices::current() == this)
        ui::FrameServices::setCurrent(nullptr);
}

// ---------------------------------------------------------------- building

QMenu* TFRMSAPRINCIPAL::menuFor(QMenuBar* bar, const QStringList& path, QHash<QString, QMenu*>& menus)
{
    QMenu* parent = nullptr;
    QStringList sofar;
    for (const QString& caption : path) {
        sofar << caption;
        const QString key = sofar.join(u'|');
        QMenu* m = menus.value(key);
        if (!m) {
            const QString shown = menuCaption(bar == principal_ ? MenuEntry::Bar::Principal : MenuEntry::Bar::Retaguarda, key);
            m = parent ? parent->addMenu(shown) : bar->addMenu(shown);
            m->setObjectName(submenuName(sofar));
            menus.insert(key, m);
            for (const auto& named : kNamedSubmenus) {
                if (m->objectName() == QLatin1String(named.second)) {
                    submenus_.insert(m->objectName(), m);
                    items_.insert(m->objectName(), m->menuAction());
                }
            }
        }
        parent = m;
    }
    return parent;
}

void TFRMSAPRINCIPAL::buildMenus()
{
    menuStack_ = new QStackedWidget(this);
    principal_ = new QMenuBar(menuStack_);
    principal_->setObjectName(QStringLiteral("MNPRINCIPAL"));
    retaguarda_ = new QMenuBar(menuStack_);
    retaguarda_->setObjectName(QStringLiteral("MNRETAGUARDA"));
    menuStack_->addWidget(principal_);
    menuStack_->addWidget(retaguarda_);
    menuStack_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMenuWidget(menuStack_);

    QHash<QString, QMenu*> frontMenus, backMenus;
    QHash<QString, QAction*> topActions;
    auto makeTop = [&](QMenuBar* bar, MenuEntry::Bar which, QHash<QString, QMenu*>& menus) {
        for (const TopTitle& t : topTitles(which)) {
            const QString caption = QString::fromUtf8(t.caption);
            if (!*t.action) {
                menuFor(bar, { caption }, menus);
                continue;
            }
            QAction* act = bar->addAction(menuCaption(which, caption));
            act->setObjectName(QString::fromLatin1(t.action));
            // "Sobre" is ticked while its window is open, as the entries are.
            act->setCheckable(findMenuEntry(act->objectName()) != nullptr);
            items_.insert(act->objectName(), act);
        }
    };
    makeTop(principal_, MenuEntry::Bar::Principal, frontMenus);
    makeTop(retaguarda_, MenuEntry::Bar::Retaguarda, backMenus);

    for (const MenuEntry& e : menuEntries()) {
        if (e.bar == MenuEntry::Bar::Atalho)
            continue;
        const QString item = QString::fromLatin1(e.item);
        if (items_.contains(item))
            continue;
        QMenuBar* bar = e.bar == MenuEntry::Bar::Principal ? principal_ : retaguarda_;
        auto& menus = e.bar == MenuEntry::Bar::Principal ? frontMenus : backMenus;
        QStringList path = QString::fromUtf8(e.path).split(u'|');
        const QString caption = path.takeLast();
        if (e.mode == MenuEntry::Mode::Submenu) {
            QMenu* sub = menuFor(bar, path + QStringList { caption }, menus);
            sub->setObjectName(item);
            submenus_.insert(item, sub);
            items_.insert(item, sub->menuAction());
            continue;
        }
        QMenu* parent = menuFor(bar, path, menus);
        QAction* act = parent->addAction(menuCaption(e.bar, (path + QStringList { caption }).join(u'|')));
        act->setObjectName(item);
        act->setCheckable(true);
        items_.insert(item, act);
    }
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        const QString name = it.key();
        if (submenus_.contains(name))
            continue;
        connect(it.value(), &QAction::triggered, this, [this, name] {
            if (QAction* a = items_.value(name); a && a->isCheckable())
                a->setChecked(!a->isChecked()); // the tick follows the window, not the click
            openEntry(name);
        });
    }
    for (const char* hidden : kHiddenUntilLoaded)
        if (QAction* a = items_.value(QString::fromLatin1(hidden)))
            a->setVisible(false);
    items_.value(QStringLiteral("MnRetaguardaP"))->setVisible(false);

    menuStack_->setFixedHeight(qMax(principal_->sizeHint().height(), retaguarda_->sizeHint().height()));
    // F10 reaches the bar as Alt alone does.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, &TFRMSAPRINCIPAL::focusMenuBar);

    popup1_ = new QMenu(this);
    popup1_->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* toBack = popup1_->addAction(QStringLiteral("&Retaguarda"));
    toBack->setObjectName(QStringLiteral("Retaguarda"));
    connect(toBack, &QAction::triggered, this, &TFRMSAPRINCIPAL::RetaguardaClick);
    popup2_ = new QMenu(this);
    popup2_->setObjectName(QStringLiteral("PopupMenu2"));
    QAction* toFront = popup2_->addAction(QStringLiteral("&Retorna ao Menu Principal"));
    toFront->setObjectName(QStringLiteral("Retornaaomeupricipal"));
    connect(toFront, &QAction::triggered, this, &TFRMSAPRINCIPAL::RetornaaomeupricipalClick);
}

void TFRMSAPRINCIPAL::buildShortcutBar()
{
    shortcuts_ = new QToolBar(QStringLiteral("Atalhos"), this);
    shortcuts_->setObjectName(QStringLiteral("PNLATALHO"));
    shortcuts_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, shortcuts_);
    static const QStyle::StandardPixmap glyphs[] = { QStyle::SP_ComputerIcon, QStyle::SP_DialogSaveButton,
        QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogListView, QStyle::SP_FileDialogInfoView, QStyle::SP_BrowserReload,
        QStyle::SP_DirIcon, QStyle::SP_DriveNetIcon, QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogNewFolder,
        QStyle::SP_DirHomeIcon, QStyle::SP_DialogApplyButton, QStyle::SP_DialogYesButton, QStyle::SP_DriveCDIcon,
        QStyle::SP_FileDialogBack, QStyle::SP_MessageBoxInformation, QStyle::SP_DialogHelpButton };
    int i = 0;
    for (const MenuEntry& e : menuEntries()) {
        if (e.bar != MenuEntry::Bar::Atalho)
            continue;
        const QString name = QString::fromLatin1(e.item);
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        const QKeySequence key = shortcutKey(name);
        b->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(e.path), key.toString(QKeySequence::PortableText)));
        b->setAutoRaise(true);
        // Reached by the mouse and its key, never by a window's Tab.
        b->setFocusPolicy(Qt::NoFocus);
        // The key clicks the button, so that a disabled button's key does nothing too.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setObjectName(name + QStringLiteral("_KEY"));
        connect(shortcut, &QShortcut::activated, b, &QToolButton::click);
        b->setFixedSize(25, 25);
        b->setIcon(ui::glyph(glyphs[i++ % int(std::size(glyphs))]));
        connect(b, &QToolButton::clicked, this, [this, name] { openEntry(name); });
        buttons_.insert(name, b);
        if (e.has(MenuEntry::Invisible))
            b->setVisible(false);
        else
            shortcuts_->addWidget(b);
    }
}

void TFRMSAPRINCIPAL::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    const char* initial[] = { "Usuário: ", "Operador:", "Descricao", "Data", "Hora" };
    const int widths[] = { 180, 190, 0, 70, 60 };
    for (int i = 0; i < 5; ++i) {
        auto* l = new QLabel(QString::fromUtf8(initial[i]), bar);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (widths[i] > 0)
            l->setFixedWidth(widths[i]);
        if (i >= 3)
            l->setAlignment(Qt::AlignCenter);
        bar->addWidget(l, i == 2 ? 1 : 0);
        panels_ << l;
    }
}

// ---------------------------------------------------------------- start

std::function<void()> TFRMSAPRINCIPAL::upgradingNotice()
{
    return [this] {
        progress_->setText(QStringLiteral("Aguarde...Atualizando a Versão"));
        progress_->setVisible(true);
        QCoreApplication::processEvents();
    };
}

bool TFRMSAPRINCIPAL::FormShow()
{
    QString why;
    std::unique_ptr<db::Connection> opened = openMainDatabase(&why, upgradingNotice());
    return FormShow(std::move(opened), why);
}

bool TFRMSAPRINCIPAL::FormShow(MainDatabaseOpening& opening)
{
    QString why;
    std::unique_ptr<db::Connection> opened = opening.finish(&why, upgradingNotice());
    return FormShow(std::move(opened), why);
}

bool TFRMSAPRINCIPAL::FormShow(std::unique_ptr<db::Connection> opened, const QString& why)
{
    ownedDb_ = std::move(opened);
    progress_->setVisible(false);
    if (!ownedDb_) {
        globals().resetOnShow(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(),
            screen() ? screen()->geometry().width() : 1024);
        // A workstation's own folder that takes no file is no database or network fault: say what it is.
        const QString folder = saFolderProblem();
        MENSAGEM(QStringLiteral("!"), MENSAGENS(6), folder.isEmpty() ? databaseHint() : folder + QStringLiteral("\n\r") + why);
        shell::endProgram(1);
        return false;
    }
    // The portal is optional: without its data link the portal features stay off.
    if (db::sideDatabaseLinked(QStringLiteral("Mirrowick.udl"))) {
        QString portalError;
        portal_ = db::openSideDatabase(QStringLiteral("Mirrowick.udl"), QStringLiteral("portal"), &portalError);
        if (!portal_)
            exceptionlog::append(portalError);
    }
    return FormShow(ownedDb_.get());
}

bool TFRMSAPRINCIPAL::FormShow(db::Connection* connection)
{
    db_ = connection;
    globals().resetOnShow(
        QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(), screen() ? screen()->geometry().width() : 1024);
    Lint_Fecha_Janelas_Invisiveis = 0;
    if (!ABRE_CONTROLE()) {
        shell::endProgram(1); // the login tells the user
        return false;
    }
    if (globals().CONTROLE_TIPO_IMPRESSORA != 0) {
        fiscal_->setVisible(true);
        const int left = qMax(0, width() - 380);
        fiscal_->setGeometry(left, 43, 62, 30);
        fiscal_->memoryPanel()->move(left, 210);
    }
    Timer1Timer();
    return true;
}

bool TFRMSAPRINCIPAL::ABRE_CONTROLE()
{
    if (!db_) {
        globals().CONTROLE_ABERTO = false;
        return false;
    }
    const ParameterCopies p = loadParameterCopies(*db_);
    if (!p.ok)
        return false;
    for (const char* hidden : kHiddenUntilLoaded)
        if (QAction* a = items_.value(QString::fromLatin1(hidden)))
            a->setVisible(true);
    items_.value(QStringLiteral("MnRetaguardaP"))->setVisible(p.showBackOfficeItem);
    setItemEnabled(QStringLiteral("SBGALAXPAY"), p.gatewayEnabled);
    return true;
}

bool TFRMSAPRINCIPAL::ABRE_USUARIOS()
{
    if (users_.open())
        return true;
    MENSAGEM(QStringLiteral("!"), MENSAGENS(64), QStringLiteral("Usuarios"));
    return false;
}

// ---------------------------------------------------------------- items

QAction* TFRMSAPRINCIPAL::menuItem(const QString& name) const
{
    return items_.value(name);
}

QToolButton* TFRMSAPRINCIPAL::button(const QString& name) const
{
    return buttons_.value(name);
}

QMenu* TFRMSAPRINCIPAL::submenu(const QString& name) const
{
    return submenus_.value(name);
}

void TFRMSAPRINCIPAL::setProductivityCaption(bool perReceptionist)
{
    if (QMenu* m = submenu(QStringLiteral("MNREProdutividade")))
        m->setTitle(menuCaption(MenuEntry::Bar::Retaguarda,
            perReceptionist ? QStringLiteral("Relatórios|Gerenciais|Produtividade Recepcionista")
                            : QStringLiteral("Relatórios|Gerenciais|Produtividade Usuário")));
}

bool TFRMSAPRINCIPAL::isItemAvailable(const QString& name) const
{
    return available_.value(name, true);
}

void TFRMSAPRINCIPAL::setItemEnabled(const QString& name, bool enabled)
{
    const bool on = enabled && isItemAvailable(name);
    if (QAction* a = items_.value(name))
        a->setEnabled(on);
    if (QToolButton* b = buttons_.value(name))
        b->setEnabled(on);
}

void TFRMSAPRINCIPAL::setItemAvailable(const QString& name, bool available)
{
    setItemEnabled(name, available);
    if (QAction* a = items_.value(name); a && a->isCheckable())
        a->setChecked(!available);
}

void TFRMSAPRINCIPAL::refreshAvailability()
{
    const ui::FunctionWindows& w = ui::FunctionWindows::global();
    auto built = [&](const MenuEntry& e) -> bool {
        switch (e.mode) {
        case MenuEntry::Mode::Submenu:
        case MenuEntry::Mode::Special:
            return true;
        case MenuEntry::Mode::Alias: {
            const MenuEntry* target = findMenuEntry(QString::fromLatin1(e.target));
            return target && w.find(QString::fromLatin1(target->window));
        }
        default:
            return w.find(QString::fromLatin1(e.window)) != nullptr;
        }
    };
    for (const MenuEntry& e : menuEntries())
        available_.insert(QString::fromLatin1(e.item), built(e));
    for (const char* a : kTopActions)
        available_.insert(QString::fromLatin1(a), true);
    for (auto it = available_.cbegin(); it != available_.cend(); ++it)
        setItemEnabled(it.key(), true);
    enableBackOfficeButtons(*this, false);

    connect(items_.value(QStringLiteral("MnRetaguardaP")), &QAction::triggered, this, &TFRMSAPRINCIPAL::RetaguardaClick,
        Qt::UniqueConnection);
    connect(items_.value(QStringLiteral("Principal1")), &QAction::triggered, this, &TFRMSAPRINCIPAL::RetornaaomeupricipalClick,
        Qt::UniqueConnection);
    connect(items_.value(QStringLiteral("Sair1")), &QAction::triggered, this, &TFRMSAPRINCIPAL::Sair1Click, Qt::UniqueConnection);
}

QWidget* TFRMSAPRINCIPAL::openWindow(const QString& windowClass) const
{
    return references_.value(windowClass);
}

void TFRMSAPRINCIPAL::bringToFront(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window ? window->parentWidget() : nullptr))
        mdi_->setActiveSubWindow(sub);
}

QString TFRMSAPRINCIPAL::panelText(int panel) const
{
    return panels_.value(panel) ? panels_[panel]->text() : QString();
}

void TFRMSAPRINCIPAL::setPanelText(int panel, const QString& text)
{
    if (QLabel* l = panels_.value(panel))
        l->setText(text);
}

bool TFRMSAPRINCIPAL::inBackOffice() const
{
    return menuStack_->currentWidget() == retaguarda_;
}

bool TFRMSAPRINCIPAL::canPick(const QString& name) const
{
    if (const QToolButton* b = buttons_.value(name))
        return b->isEnabled() && (b->isVisibleTo(this) || !shortcutKey(name).isEmpty());
    for (const QAction* a = items_.value(name); a;) {
        if (!a->isEnabled() || !a->isVisible())
            return false;
        const QAction* holder = nullptr;
        for (const QObject* o : a->associatedObjects()) {
            if (o == menuStack_->currentWidget())
                return true;
            if (const auto* menu = qobject_cast<const QMenu*>(o))
                holder = menu->menuAction();
        }
        a = holder;
    }
    return false;
}

// ---------------------------------------------------------------- entries

void TFRMSAPRINCIPAL::openEntry(const QString& item)
{
    LoginGlobals& g = globals();
    if (item == QLatin1String("MnRetaguardaP") || item == QLatin1String("Principal1") || item == QLatin1String("Sair1"))
        return; // wired to their own handlers
    if (item == QLatin1String("MnMarketing")) {
        g.CONTROLE2_MARKETING_AUTOMATICO = QStringLiteral("Não");
        startCompanion(QStringLiteral("OstrevaneEX.exe"));
        return;
    }
    if (item == QLatin1String("Pellucor1")) {
        startCompanion(QStringLiteral("PellucorEX.exe"));
        return;
    }
    const MenuEntry* e = findMenuEntry(item);
    if (!e || !isItemAvailable(item))
        return;
    // A window that is already open is brought forward, not opened (and counted) twice.
    if (QWidget* open = openWindow(QString::fromLatin1(e->window)); open && !e->has(MenuEntry::NewEachTime)) {
        open->show();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(open->parentWidget()))
            mdi_->setActiveSubWindow(sub);
        return;
    }
    switch (e->mode) {
    case MenuEntry::Mode::Special:
        SBMUDAUSUARIOClick();
        return;
    case MenuEntry::Mode::Submenu:
        return; // its entries check the right, each around its own window
    case MenuEntry::Mode::Alias: {
        setItemEnabled(item, false);
        const QString target = QString::fromLatin1(e->target);
        openEntry(target);
        // A refused entry must not leave its shortcut dead.
        if (!openWindow(QString::fromLatin1(findMenuEntry(target)->window)))
            setItemEnabled(item, true);
        return;
    }
    default:
        break;
    }
    if (e->has(MenuEntry::NeedsAvaliacao) && !isSim(g.CONTROLE_INTEGRACAO_AVALIACAO)) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(59));
        return;
    }
    if (e->has(MenuEntry::NeedsExercicio)) {
        setItemEnabled(item, false);
        if (!isSim(g.CONTROLE2_INTEGRACAO_EXERCICIO)) {
            MENSAGEM(QStringLiteral("!"), MENSAGENS(89));
            return;
        }
    }
    if (e->has(MenuEntry::NeedsPortal) && !isSim(g.CONTROLE2_AGENDAMENTOAULAPORTAL)) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(6), QStringLiteral("Configurar Treino Web"));
        return;
    }
    if (*e->right && !checkRight(QString::fromLatin1(e->right), QString::fromUtf8(e->title)))
        return;
    if (e->has(MenuEntry::StopsTimer))
        timer_->stop();
    showEntryWindow(*e);
}

bool TFRMSAPRINCIPAL::checkRight(const QString& column, const QString& title)
{
    LoginGlobals& g = globals();
    if (!ABRE_USUARIOS()) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(0));
        return false;
    }
    // A user that is no longer registered has no rights at all.
    if (!users_.locate(g.USUARIO_ATUAL)) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(4), title);
        users_.close();
        return false;
    }
    if (isNao(users_.value(column)))
        MUDA_USUARIO();
    if (!isSim(users_.value(column))) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(4), title);
        users_.close();
        return false;
    }
    users_.close();
    return true;
}

void TFRMSAPRINCIPAL::setControlled(const MenuEntry& e, bool open)
{
    const QString own = QString::fromLatin1(e.item);
    const QString controlled = *e.target && e.mode != MenuEntry::Mode::Alias ? QString::fromLatin1(e.target) : own;
    if (!e.has(MenuEntry::KeepEnabled) && (open || !e.has(MenuEntry::ItemByWindow))) {
        setItemEnabled(controlled, !open);
        if (QAction* a = items_.value(controlled); a && a->isCheckable())
            a->setChecked(open);
    }
    for (const QString& b : commaList(e.alsoDisables))
        setItemEnabled(b, !open);
}

void TFRMSAPRINCIPAL::showEntryWindow(const MenuEntry& e)
{
    LoginGlobals& g = globals();
    const QString windowClass = QString::fromLatin1(e.window);
    const ui::WindowFactory* factory = ui::FunctionWindows::global().find(windowClass);
    if (!factory || !db_)
        return;
    ui::WaitCursor hourglass(e.has(MenuEntry::Hourglass));
    if (e.counted)
        ++g.JANELAS_ABERTAS;
    setControlled(e, true);

    QPointer<QWidget> window = references_.value(windowClass);
    const bool created = !window || e.has(MenuEntry::NewEachTime);
    if (created) {
        ui::WindowContext ctx { *this, *db_ };
        try {
            window = (*factory)(ctx);
        } catch (const std::exception& error) {
            // A window that cannot read its tables must not leave its entry dead and counted.
            exceptionlog::append(QString::fromUtf8(error.what()));
            window = nullptr;
        }
        if (!window) {
            closeContract(e);
            return;
        }
        references_.insert(windowClass, window);
    }

    if (e.mode == MenuEntry::Mode::Modal) {
        hourglass.release();
        if (auto* dialog = qobject_cast<QDialog*>(window.data())) {
            // Its close box and Esc close it as its "Sair" would.
            dialog->installEventFilter(this);
            dialog->exec();
        }
        closeContract(e);
        if (window)
            delete window.data();
        giveBackWindowMemory();
        return;
    }
    if (created) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The size the window gave itself, or the one its controls need when
        // that is more; the frame would otherwise shrink a window of fixed
        // places to its title bar, or cut the controls of a laid-out one.
        QSize size = window->testAttribute(Qt::WA_Resized) ? window->size() : window->sizeHint();
        if (window->layout())
            size = size.expandedTo(window->minimumSizeHint());
        QMdiSubWindow* sub = mdi_->addSubWindow(window, childFrameFlags(window));
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // No toolkit icon in the title bar of a window with a close box.
        sub->setWindowIcon(blankIcon());
        // Nor does a window without a layout come back smaller than its
        // controls when another one was maximised and closed.
        if (!window->layout())
            window->setMinimumSize(size);
        sub->resize(size.grownBy(sub->contentsMargins()));
        // Ctrl+F4 closes any child window, as its close box or its "Sair"
        // would; the system menu's own key (a platform's choice) gives way.
        for (QAction* a : sub->systemMenu() ? sub->systemMenu()->actions() : QList<QAction*>()) {
            QList<QKeySequence> keys = a->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                a->setShortcuts(keys);
        }
        // The close box and Ctrl+F4 close the window as its "Sair" would.
        sub->installEventFilter(this);
        auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), sub);
        closeKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(closeKey, &QShortcut::activated, sub, &QMdiSubWindow::close);
        const MenuEntry* entry = &e;
        QPointer<QMdiSubWindow> frame(sub);
        connect(window, &QObject::destroyed, this, [this, entry, frame] {
            if (frame) // a window that closed itself leaves its frame behind
                frame->deleteLater();
            closeContract(*entry);
            giveBackWindowMemory();
        });
    }
    window->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // Every child window opens whole, centred in the frame, or
        // maximised when it is larger than the frame.
        if (created) {
            const QSize area = mdi_->viewport()->size();
            if (sub->width() > area.width() || sub->height() > area.height())
                sub->showMaximized();
            else
                sub->move((area.width() - sub->width()) / 2, (area.height() - sub->height()) / 2);
        }
        mdi_->setActiveSubWindow(sub);
    }
}

bool TFRMSAPRINCIPAL::eventFilter(QObject* watched, QEvent* event)
{
    if (closingEveryWindow)
        return QMainWindow::eventFilter(watched, event);
    // The user's close: a child window's close box, a modal window's close
    // box in the window manager's frame or its Esc.
    QWidget* window = nullptr;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(watched)) {
        if (event->type() == QEvent::Close && !ui::closedByItsWindow(sub))
            window = sub->widget();
    } else if (auto* dialog = qobject_cast<QDialog*>(watched)) {
        const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
            && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier;
        if ((event->type() == QEvent::Close && event->spontaneous()) || escape)
            window = dialog;
    }
    // The window's own "Sair" decides, asking what it asks; while it is off
    // (a change under way) the window stays as it is.
    QAbstractButton* sair = window ? ui::exitButton(window) : nullptr;
    if (!sair)
        return QMainWindow::eventFilter(watched, event);
    event->ignore();
    if (sair->isEnabled() && sair->isVisibleTo(window))
        progress::later(sair, [sair] { sair->click(); });
    return true;
}

void TFRMSAPRINCIPAL::closeContract(const MenuEntry& e)
{
    setControlled(e, false);
    if (e.counted && !VOLTA_USUARIO())
        MENSAGEM(QStringLiteral("!"), MENSAGENS(0), QStringLiteral("Usuarios"));
    users_.close();
    const QString windowClass = QString::fromLatin1(e.window);
    if (!references_.value(windowClass) || !e.has(MenuEntry::NewEachTime))
        references_.remove(windowClass);
}

// A list window's rows, and what its reading took, are freed with it; the
// allocator would keep them, and the start's reservation for the first
// lists, for good. Later, when the window's children and frame are gone too.
void TFRMSAPRINCIPAL::giveBackWindowMemory()
{
    progress::later(this, [this] {
        if (db_)
            db::giveBackMemory(*db_);
    });
}

void TFRMSAPRINCIPAL::openPostLoginWindow(const QString& item)
{
    const MenuEntry* e = findMenuEntry(item);
    if (e && isItemAvailable(item))
        showEntryWindow(*e);
}

// ---------------------------------------------------------------- users

bool TFRMSAPRINCIPAL::VOLTA_USUARIO()
{
    LoginGlobals& g = globals();
    bool result = true;
    if (!g.USUARIO_ATUAL.isEmpty() && !g.USUARIO_ANTERIOR.isEmpty()) {
        g.USUARIO_ATUAL = g.USUARIO_ANTERIOR.str();
        g.NOME_USUARIO_ATUAL = g.NOME_USUARIO_ANTERIOR.str();
    }
    const int before = g.JANELAS_ABERTAS;
    --g.JANELAS_ABERTAS;
    if (timer_->isActive() && before == 1 && !users_.isOpen()) {
        try {
            if (!users_.open())
                return false;
            if (users_.locate(g.USUARIO_ATUAL))
                setPanelText(0, QStringLiteral("Usuário: ") + users_.name());
            users_.close();
        } catch (const db::DbError&) {
            users_.close();
            result = false;
        }
    }
    return result;
}

void TFRMSAPRINCIPAL::MUDA_USUARIO()
{
    LoginGlobals& g = globals();
    g.USUARIO_ANTERIOR = g.USUARIO_ATUAL.str();
    g.NOME_USUARIO_ANTERIOR = g.NOME_USUARIO_ATUAL;
    if (!users_.isOpen())
        users_.open();
    {
        shell::TPDLGACESSOLOCAL dialog(
            users_, [this](const QString& t) { setPanelText(0, t); }, this);
        dialog.exec();
    }
    if (users_.isOpen() && users_.isPositioned()) {
        g.NOME_USUARIO_ATUAL = users_.name();
    } else {
        users_.close();
        g.USUARIO_ATUAL = g.USUARIO_ANTERIOR.str();
        g.NOME_USUARIO_ATUAL = g.NOME_USUARIO_ANTERIOR.str();
    }
}

void TFRMSAPRINCIPAL::runLogin()
{
    if (loginRunner())
        loginRunner()(*this);
}

void TFRMSAPRINCIPAL::SBMUDAUSUARIOClick()
{
    if (!loginRunner())
        return;
    setItemEnabled(QStringLiteral("SBMUDAUSUARIO"), false);
    globals().TROCA_USUARIO = true;
    loginRunner()(*this);
    takeKeyboard();
}

void TFRMSAPRINCIPAL::takeKeyboard()
{
    if (shell::programEnding() || !isVisible() || QApplication::activeModalWidget())
        return;
    // The X focus went back to the screen's root with the box: asked for
    // again, as a window manager would give it.
    activateWindow();
}

// ---------------------------------------------------------------- menus

void TFRMSAPRINCIPAL::RetaguardaClick()
{
    menuStack_->setCurrentWidget(retaguarda_);
    setWindowTitle(QStringLiteral("Sistema Administrativo - Retaguarda"));
    globals().JANELAS_RETAGUARDA = qint16(mdi_->subWindowList().size());
    enableBackOfficeButtons(*this, true);
}

void TFRMSAPRINCIPAL::RetornaaomeupricipalClick()
{
    if (mdi_->subWindowList().size() > globals().JANELAS_RETAGUARDA) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(3));
        return;
    }
    menuStack_->setCurrentWidget(principal_);
    setWindowTitle(QStringLiteral("Sistema Administrativo"));
    enableBackOfficeButtons(*this, false);
}

void TFRMSAPRINCIPAL::focusMenuBar()
{
    // The bar takes the keyboard the way it does for a lone Alt, pressed and
    // released. A key event of Alt itself tells the modifiers as they were
    // before it: none.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(this);
    QKeyEvent press(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    press.ignore();
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

void TFRMSAPRINCIPAL::showContextMenu(const QPoint& pos)
{
    if (inBackOffice())
        popup2_->popup(mdi_->mapToGlobal(pos));
    else if (backOfficePopup_)
        popup1_->popup(mdi_->mapToGlobal(pos));
}

void TFRMSAPRINCIPAL::Sair1Click()
{
    if (exitConfirmed())
        close();
}

bool TFRMSAPRINCIPAL::exitConfirmed()
{
    if (globals().JANELAS_ABERTAS < 1) {
        Lint_Fecha_Janelas_Invisiveis = 2;
    } else if (Lint_Fecha_Janelas_Invisiveis == 0) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(1));
        Lint_Fecha_Janelas_Invisiveis = 1;
    } else if (Lint_Fecha_Janelas_Invisiveis == 1) {
        if (MENSAGEM(QStringLiteral("?"), MENSAGENS(2)) == IDYES)
            Lint_Fecha_Janelas_Invisiveis = 2;
    }
    return Lint_Fecha_Janelas_Invisiveis == 2;
}

void TFRMSAPRINCIPAL::releaseConnections()
{
    timer_->stop();
    db_ = nullptr;
    portal_.reset();
    ownedDb_.reset();
}

void TFRMSAPRINCIPAL::closeEvent(QCloseEvent* event)
{
    // Alt+F4 or the title bar's button ask what Sair asks: a window left open
    // (a member being changed) is not lost unasked. A program already ending
    // (the login refused) goes without a question.
    if (!shell::programEnding() && !exitConfirmed()) {
        event->ignore();
        return;
    }
    hide();
    timer_->stop();
    {
        const QScopedValueRollback forced(closingEveryWindow, true);
        mdi_->closeAllSubWindows();
    }
    releaseConnections();
    event->accept();
    shell::endProgram(0);
}

void TFRMSAPRINCIPAL::startCompanion(const QString& fileName)
{
    QString path = programFolder() + fileName;
#ifndef Q_OS_WIN
    // Elsewhere the companions may come without the Windows extension.
    if (!QFileInfo::exists(path) && QFileInfo::exists(programFolder() + QFileInfo(fileName).completeBaseName()))
        path = programFolder() + QFileInfo(fileName).completeBaseName();
#endif
    if (!QFileInfo::exists(path) || !QProcess::startDetached(path, {}))
        MENSAGEM(QStringLiteral("!"), MENSAGENS(57), QStringLiteral("Programa inexistente !!!"));
}

// ---------------------------------------------------------------- heartbeat

void TFRMSAPRINCIPAL::Timer1Timer()
{
    if (!timer_->isActive())
        return;
    if (closePending)
        closeSubWindows(mdi_);
    QLabel* footer = panels_[2];
    const int panelWidth = qMax(0, width() - 500);
    if (footer_.size() > panelWidth)
        footer_ = footer_.mid(9) + footer_.left(9);
    footer->setText(footer_);
    const QDateTime now = Clock::now();
    setPanelText(3, formatDate(now.date()));
    setPanelText(4, now.time().toString(QStringLiteral("hh:mm:ss")));
    // A long run (a report, a label run) may stand in the middle of a
    // streaming read on the main connection, which a statement of ours would
    // end; its own statements tell of a lost database.
    if (!db_ || progress::underWay())
        return;
    QString failure;
    // A server that has stopped answering would hold the desk for ever on
    // the table below; the probe gives up at its deadline.
    if (!db_->ping(kHeartbeatDeadlineMs)) {
        failure
            = QStringLiteral("o banco de dados não respondeu em %1 ms: ").arg(kHeartbeatDeadlineMs) + db_->dataLink().describe();
    } else {
        try {
            // A stalled session of the main connection is found within seconds, not at the statement limit.
            db::ShorterLimit soon(*db_, kProbeLimitMs);
            db::Query probe(*db_, QStringLiteral("SELECT ID FROM Eventos") + db_->dialect().limit(1));
            probe.exec();
        } catch (const db::DbError& e) {
            failure = e.message();
        }
    }
    if (failure.isEmpty())
        return;
    exceptionlog::append(failure);
    timer_->stop();
    closeSubWindows(mdi_);
    MENSAGEM(QStringLiteral("!"), MENSAGENS(6), databaseHint());
    ReSetBanco();
    QCoreApplication::processEvents();
}

void TFRMSAPRINCIPAL::ReSetBanco()
{
    if (!db_)
        return;
    // No way out but a connection that works: the desk cannot take money without it.
    for (;;) {
        QString why;
        // A server or path that takes no connection would hold the desk for
        // the opening's whole time-out: it is waited for in a box whose
        // Cancela gives this try up.
        bool taken = db_->engine() != db::Engine::PostgreSQL;
        if (!taken)
            progress::waitFor(QStringLiteral("Conectando ao banco de dados"), db::connectTimeoutMs(),
                [&](const std::atomic<bool>& stop) { taken = db::serverTakesConnections(db_->dataLink(), stop, &why); });
        if (taken && db_->reconnect(&why)) {
            timer_->start();
            return;
        }
        exceptionlog::append(
            QStringLiteral("não foi possível reconectar ") + db_->dataLink().describe() + QStringLiteral(": ") + why);
        MENSAGEM(QStringLiteral("!"), MENSAGENS(6), databaseHint());
    }
}

} // namespace qv::frame
