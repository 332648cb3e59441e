#include "frame/testconsole.h"

#include "core/globals.h"
#include "core/messages.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "platform/progress/progress.h"
#include "shell/application.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QToolButton>
#include <QWindow>
#include <cstdio>
#include <iostream>
#include <qpa/qwindowsysteminterface.h>
#include <string>
#include <thread>

namespace qv::frame {
namespace {

void say(const QString& line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | ")).replace(u'\r', u' ');
    return text;
}

// Tells each box, then shows it as it would have been shown.
class TellingPresenter : public MessagePresenter {
public:
    int present(const MessageRequest& r) override
    {
        say(QStringLiteral("box: ") + oneLine(r.boxText));
        return inner ? inner->present(r) : IDOK;
    }
    void beep() override
    {
        say(QStringLiteral("beep"));
        if (inner)
            inner->beep();
    }
    std::unique_ptr<MessagePresenter> inner;
};

// The window a person's keys and clicks reach: a modal one, else the
// function window in front; none without the main window.
QWidget* front(TFRMSAPRINCIPAL* shown)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (!shown)
        return nullptr;
    TFRMSAPRINCIPAL& main = *shown;
    QMdiArea* area = main.frame();
    QMdiSubWindow* sub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    if (!sub && !area->subWindowList().isEmpty())
        sub = area->subWindowList().constLast();
    if (sub && sub->widget())
        return sub->widget();
    return &main;
}

// Sent at once, so that the next line finds the focus where this key left it.
void press(QPointer<QWidget> target, int key, const QString& text)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &down);
    if (!target)
        return;
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &up);
}

void pick(TFRMSAPRINCIPAL& main, const QString& name)
{
    if (QAction* a = main.menuItem(name))
        a->trigger();
    else if (QToolButton* b = main.button(name))
        b->click();
}

// The first paint of a window that was not there before: a dialog of its
// own or a child window of the frame. Told once that paint is over, which a
// dialog's own event loop does as well as the program's.
class FirstPaint : public QObject {
public:
    FirstPaint(TFRMSAPRINCIPAL& main)
        : main_(main)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            before_.insert(w);
        for (QMdiSubWindow* sub : main.frame()->subWindowList())
            before_.insert(sub);
        clock_.start();
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || told_ || !watched->isWidgetType())
            return false;
        QWidget* w = static_cast<QWidget*>(watched);
        QWidget* opened = w->window() == &main_ ? nullptr : w->window();
        for (QWidget* p = w; !opened && p; p = p->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(p))
                opened = before_.contains(sub) ? nullptr : (sub->widget() ? sub->widget() : sub);
        if (!opened || before_.contains(opened))
            return false;
        told_ = true;
        const QString name
            = opened->objectName().isEmpty() ? QString::fromLatin1(opened->metaObject()->className()) : opened->objectName();
        progress::later(this, [this, name] {
            say(QStringLiteral("painted: %1 %2").arg(name).arg(clock_.nsecsElapsed() / 1e6, 0, 'f', 1));
            qApp->removeEventFilter(this);
            deleteLater();
        });
        return false;
    }

private:
    TFRMSAPRINCIPAL& main_;
    QSet<QObject*> before_;
    QElapsedTimer clock_;
    bool told_ = false;
};

// Keys by the names the console takes them with ("key Escape").
int keyNamed(const QString& name)
{
    static const QHash<QString, int> keys { { QStringLiteral("Escape"), Qt::Key_Escape }, { QStringLiteral("Tab"), Qt::Key_Tab },
        { QStringLiteral("Space"), Qt::Key_Space }, { QStringLiteral("Return"), Qt::Key_Return },
        { QStringLiteral("F4"), Qt::Key_F4 }, { QStringLiteral("Down"), Qt::Key_Down }, { QStringLiteral("Up"), Qt::Key_Up } };
    return keys.value(name, 0);
}

void run(TFRMSAPRINCIPAL* main, const QString& line)
{
    const QString command = line.section(u' ', 0, 0);
    const QString argument = line.section(u' ', 1);
    QWidget* window = front(main);
    if (!window)
        return;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    if (command == QLatin1String("menu")) {
        if (!main)
            return;
        pick(*main, argument);
    } else if (command == QLatin1String("pickable")) {
        if (main)
            say(QStringLiteral("pickable: %1 %2")
                    .arg(argument, main->canPick(argument) ? QStringLiteral("yes") : QStringLiteral("no")));
    } else if (command == QLatin1String("timed")) {
        if (!main)
            return;
        new FirstPaint(*main);
        pick(*main, argument);
    } else if (command == QLatin1String("type")) {
        QPointer<QWidget> into(target);
        for (const QChar c : argument)
            if (into)
                press(into, c.isLetter() ? int(c.toUpper().unicode()) : int(c.unicode()), QString(c));
    } else if (command == QLatin1String("enter")) {
        press(target, Qt::Key_Return, QStringLiteral("\r"));
    } else if (command == QLatin1String("key")) {
        if (const int key = keyNamed(argument))
            press(target, key, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        else
            say(QStringLiteral("no key: ") + argument);
    } else if (command == QLatin1String("listed")) {
        // Once the file dialog in front knows every file of its folder as
        // it lists it: its icon and its kind.
        auto* dialog = qobject_cast<QFileDialog*>(window);
        auto* model = dialog ? dialog->findChild<QFileSystemModel*>() : nullptr;
        if (!model) {
            say(QStringLiteral("no file dialog"));
            return;
        }
        // The files its filter leaves out are learnt as well: shown, greyed.
        model->setNameFilterDisables(true);
        const QDir folder = dialog->directory();
        QElapsedTimer waited;
        waited.start();
        int known = 0;
        const QStringList files = folder.entryList(QDir::Files | QDir::Hidden);
        while (waited.elapsed() < 10000) {
            known = 0;
            for (const QString& name : files) {
                const QModelIndex file = model->index(folder.filePath(name));
                model->data(file, Qt::DecorationRole);
                known += model->type(file).isEmpty() ? 0 : 1;
            }
            if (known == files.size())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        say(QStringLiteral("listed: %1 of %2 in %3").arg(known).arg(files.size()).arg(folder.absolutePath()));
    } else if (command == QLatin1String("close")) {
        // As the window manager asks it, at the main window's title bar,
        // through the platform: Qt drops it while a modal window blocks it.
        if (main && main->windowHandle()) {
            QWindowSystemInterface::handleCloseEvent(main->windowHandle());
            QWindowSystemInterface::flushWindowSystemEvents();
        }
    } else if (command == QLatin1String("click")) {
        // By its name, or by its caption where it has none (Qt's own boxes).
        QAbstractButton* button = window->findChild<QAbstractButton*>(argument);
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (!button && b->isVisible() && b->text().remove(u'&') == argument)
                button = b;
        if (button)
            button->click();
        else
            say(QStringLiteral("no button: ") + argument);
    } else if (command == QLatin1String("focus")) {
        // As a person's click into it.
        if (auto* control = window->findChild<QWidget*>(argument); control && control->isVisible() && control->isEnabled())
            control->setFocus(Qt::MouseFocusReason);
        else
            say(QStringLiteral("no control: ") + argument);
    } else if (command == QLatin1String("windows")) {
        if (!main)
            return;
        QStringList names;
        for (QMdiSubWindow* sub : main->frame()->subWindowList())
            if (sub->widget() && sub->isVisible())
                names << sub->widget()->objectName();
        say(QStringLiteral("windows: ") + names.join(u','));
    } else if (command == QLatin1String("quit")) {
        awaitFileCheck();
        shell::endProgram(0);
    } else if (command == QLatin1String("user")) {
        say(QStringLiteral("user: ") + globals().USUARIO_ATUAL.str());
    } else if (command == QLatin1String("text")) {
        QString shown;
        if (auto* label = window->findChild<QLabel*>(argument); label && label->isVisible())
            shown = label->text();
        else if (auto* edit = window->findChild<QLineEdit*>(argument); edit && edit->isVisible())
            shown = edit->text();
        say(QStringLiteral("text: ") + oneLine(shown));
    } else if (command == QLatin1String("front")) {
        say(QStringLiteral("front: ")
            + (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName()));
    } else if (command == QLatin1String("popup")) {
        const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        say(QStringLiteral("popup: ") + (menu ? menu->title().remove(u'&') : QStringLiteral("none")));
    }
}

// Whether a line acts while work holds the desk: the window manager's close,
// which comes whatever the program does, and a click, key or answer at a
// box of the work (its Cancela, a question it asks), as a person's may, or a
// question of what is shown. Anything else waits for the work's end, as the
// person's other actions do.
bool actsNow(const QString& line)
{
    static const QStringList atTheBox { QStringLiteral("click"), QStringLiteral("enter"), QStringLiteral("type"),
        QStringLiteral("key"), QStringLiteral("front"), QStringLiteral("windows"), QStringLiteral("user"),
        QStringLiteral("text") };
    const QString command = line.section(u' ', 0, 0);
    if (command == QLatin1String("close"))
        return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && (modal->property("qvBox").toBool() || modal->inherits("QMessageBox")) && atTheBox.contains(command);
}

// The lines come in order and are acted on in order.
struct Lines {
    QStringList pending;
    QPointer<TFRMSAPRINCIPAL> frame;
    bool withMain = false;
    bool yielded = false; // the next line waits for what this one posted
};

Lines& lines()
{
    static Lines l;
    return l;
}

void actOnLines()
{
    Lines& l = lines();
    while (!l.pending.isEmpty()) {
        if (progress::underWay() && !actsNow(l.pending.first())) {
            progress::later(qApp, actOnLines);
            return;
        }
        const QString line = l.pending.takeFirst();
        if (l.frame || !l.withMain)
            run(l.frame.data(), line);
        // A person's next action meets the screen as this one left it: what
        // it posted (a window's close) runs before the next line does.
        if (!l.pending.isEmpty() && !progress::underWay()) {
            l.yielded = true;
            progress::later(qApp, [] {
                lines().yielded = false;
                actOnLines();
            });
            return;
        }
    }
}

} // namespace

bool testConsoleWanted()
{
    return !qEnvironmentVariableIsEmpty("QUORVALE_TEST_CONSOLE");
}

void tellShown(const QString& window)
{
    if (testConsoleWanted())
        say(QStringLiteral("shown: ") + window);
}

void startTestConsole(TFRMSAPRINCIPAL* main)
{
    if (!testConsoleWanted())
        return;
    auto telling = std::make_unique<TellingPresenter>();
    TellingPresenter* presenter = telling.get();
    presenter->inner = installMessagePresenter(std::move(telling));
    lines().withMain = main;
    lines().frame = main;
    // Lines are read on a thread of their own and acted on in the window
    // thread, in order, in whatever event loop is running then (a message
    // box's included), as a person's keys are.
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line).trimmed();
            QMetaObject::invokeMethod(
                qApp,
                [text] {
                    lines().pending.append(text);
                    if (!lines().yielded || progress::underWay())
                        actOnLines();
                },
                Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace qv::frame
