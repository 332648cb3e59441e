#include "support/widgets.h"

#include "platform/report/render.h"
#include "platform/ui/keyboard.h"

#include "support/hang.h"
#include "support/messages.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPointingDevice>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <qpa/qwindowsysteminterface.h>
#include <set>
#include <thread>

namespace qv::test {

namespace {

QString nameOf(const QWidget* w)
{
    QString path;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_"))) {
            path = p->objectName();
            break;
        }
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + (path.isEmpty() ? QStringLiteral("?") : path);
}

QString shownCaption(const QAbstractButton* b)
{
    if (auto* t = qobject_cast<const QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return QString();
    return b->text();
}

// The width a caption needs in its button: what a tool button, check box or
// radio button asks for; for a push button its text and icon within the
// style's margins, without the minimum width the style gives any push button.
int captionWidth(const QAbstractButton* b)
{
    if (qobject_cast<const QToolButton*>(b) || qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
        return b->sizeHint().width();
    int w = QFontMetrics(b->font()).size(Qt::TextShowMnemonic, shownCaption(b)).width();
    if (!b->icon().isNull())
        w += b->iconSize().width() + 4;
    const QStyle* s = b->style();
    return w + s->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) + 2 * s->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
}

} // namespace

QStringList whatIsCut(QWidget& window)
{
    QStringList found;
    // A layout given less room than its controls need squeezes them.
    auto squeezed = [&found](const QWidget* w, const QString& name) {
        const QLayout* l = w->layout();
        if (!l)
            return;
        const QSize need = l->totalMinimumSize();
        if (need.width() > w->width() + 1 || need.height() > w->height() + 1)
            found << QStringLiteral("%1 squeezed: %2x%3 < %4x%5")
                         .arg(name)
                         .arg(w->width())
                         .arg(w->height())
                         .arg(need.width())
                         .arg(need.height());
    };
    squeezed(&window, QStringLiteral("the window"));
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(&window))
            continue;
        QWidget* parent = w->parentWidget();
        squeezed(w, nameOf(w));
        // What scrolls inside a viewport may lie beyond it.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
            area && area->viewport() == parent)
            continue;
        if (parent && !parent->rect().contains(w->geometry()))
            found << QStringLiteral("%1 outside its parent (%2 in %3x%4)")
                         .arg(nameOf(w))
                         .arg(QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()))
                         .arg(parent->width())
                         .arg(parent->height());
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && !shownCaption(b).isEmpty() && captionWidth(b) > b->width())
            found << QStringLiteral("%1 caption \"%2\" cut (%3 < %4)")
                         .arg(nameOf(w), shownCaption(b))
                         .arg(b->width())
                         .arg(captionWidth(b));
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->text().isEmpty() && !l->text().contains(u'\n')
            && l->textFormat() != Qt::RichText && !Qt::mightBeRichText(l->text())) {
            const int needed = int(std::ceil(QFontMetricsF(l->font()).horizontalAdvance(l->text().remove(u'&'))));
            if (needed > l->contentsRect().width())
                found << QStringLiteral("%1 text \"%2\" cut (%3 < %4)")
                             .arg(nameOf(w), l->text())
                             .arg(l->contentsRect().width())
                             .arg(needed);
        }
        if (auto* h = qobject_cast<QHeaderView*>(w); h && h->orientation() == Qt::Horizontal && h->model()) {
            const QFontMetricsF fm(h->font());
            for (int i = 0; i < h->count(); ++i) {
                if (h->isSectionHidden(i) || h->sectionResizeMode(i) == QHeaderView::Stretch)
                    continue;
                // The title with four pixels on either side, or what the header says it needs.
                const QString title = h->model()->headerData(i, Qt::Horizontal).toString();
                const int needed = qMax(h->sectionSizeHint(i), int(std::ceil(fm.horizontalAdvance(title))) + 8);
                if (needed > h->sectionSize(i))
                    found << QStringLiteral("%1 title \"%2\" cut (%3 < %4)")
                                 .arg(nameOf(w), title)
                                 .arg(h->sectionSize(i))
                                 .arg(needed);
            }
        }
        // Siblings drawn over each other, unless the upper one is an opaque
        // panel laid over the window on purpose.
        if (parent && !qobject_cast<QAbstractScrollArea*>(parent) && !qobject_cast<QStackedWidget*>(parent)) {
            const QObjectList stack = parent->children(); // bottom to top
            for (QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                // Each pair once.
                if (other <= w || other->isWindow() || !other->isVisibleTo(&window))
                    continue;
                const QRect both = w->geometry().intersected(other->geometry());
                QWidget* upper = stack.indexOf(other) > stack.indexOf(w) ? other : w;
                if (both.width() > 1 && both.height() > 1 && !upper->autoFillBackground())
                    found << QStringLiteral("%1 over %2").arg(nameOf(w), nameOf(other));
            }
        }
    }
    return found;
}

void type(QWidget& root, const char* edit, const QString& text)
{
    auto* e = root.findChild<QLineEdit*>(QString::fromLatin1(edit));
    ASSERT_NE(e, nullptr) << edit;
    e->setFocus();
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

void click(QWidget& root, const char* button)
{
    auto* b = root.findChild<QAbstractButton*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    b->click();
}

void onModal(const std::function<void()>& action, const std::function<void(QDialog&)>& work)
{
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ran = true;
        work(*d);
        if (d->isVisible())
            d->reject();
    });
    action();
    EXPECT_TRUE(ran);
}

bool whenAModalWaits(const std::function<void()>& action, const std::function<void(QDialog&)>& work)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() == QLatin1String("progressBox"))
            return;
        poll.stop();
        seen = true;
        work(*d);
        d->done(QDialog::Rejected);
        // A dialog left only through a button of its own (the bill history).
        if (d->isVisible())
            d->hide();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

void watchShownTexts(QLabel* label, QStringList* shown)
{
    struct Watch : QObject {
        QStringList* shown = nullptr;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::ShowToParent)
                shown->append(static_cast<QLabel*>(o)->text());
            return false;
        }
    };
    auto* w = new Watch;
    w->shown = shown;
    w->setParent(label);
    label->installEventFilter(w);
}

void screenshot(QWidget& window, const char* name)
{
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (folder.isEmpty())
        return;
    settle();
    window.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

void activate(QWidget& window)
{
    window.show();
    window.activateWindow();
    // A dialog counts as active while its owner is: wait for it to be the active window itself.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return QApplication::activeWindow() == &window; }))
        << window.objectName().toStdString();
}

void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClick(target, key, modifiers);
}

void keys(const QString& text)
{
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no control has the focus";
    QTest::keyClicks(target, text);
}

namespace {

Qt::Key keyOf(QChar c)
{
    return c == u'\r'  ? Qt::Key_Return
        : c == u'\t'   ? Qt::Key_Tab
        : c == u'\x1b' ? Qt::Key_Escape
                       : Qt::Key(c.toUpper().unicode());
}

QString textOf(QChar c)
{
    return c == u'\t' || c == u'\x1b' ? QString() : QString(c);
}

void sendKey(QObject* to, QEvent::Type type, Qt::Key key, const QString& text, bool repeat, unsigned long at)
{
    QKeyEvent e(type, key, Qt::NoModifier, text, repeat);
    e.setTimestamp(at);
    QApplication::sendEvent(to, &e);
}

QObject* focusTarget()
{
    if (QWindow* w = QGuiApplication::focusWindow())
        return w;
    // A window whose dialog has just gone may not be told it has the focus again.
    if (QWidget* w = QApplication::focusWidget())
        return w->window()->windowHandle();
    return QApplication::activeWindow() ? QApplication::activeWindow()->windowHandle() : nullptr;
}

} // namespace

namespace {
// The last key time given: no two keys are of one time.
std::atomic<unsigned long> lastKeyTime { 0 };

// Times a typist gave its keys up to `upTo`: the key clock goes on after them.
void keyTimesGiven(unsigned long upTo)
{
    unsigned long before = lastKeyTime.load();
    while (before < upTo && !lastKeyTime.compare_exchange_weak(before, upTo)) { }
}
} // namespace

unsigned long keyClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Never 0: a key of no time is one the program sends itself. Two keys
    // are never of one time: a release and a press of one time are the
    // platform's repeat of a key held down.
    const unsigned long now = 1000 + static_cast<unsigned long>(clock.elapsed());
    unsigned long before = lastKeyTime.load();
    unsigned long at = std::max(now, before + 1);
    while (!lastKeyTime.compare_exchange_weak(before, at))
        at = std::max(now, before + 1);
    return at;
}

namespace {
// Keys typed ahead still to come from their typists.
std::atomic<int> typistsOut { 0 };
// The times of the keys the typists are still to give: as the platform
// queues what is typed, one typed earlier comes first, however the
// typists' threads are woken (a stall wakes them all at once).
std::mutex typistsMutex;
std::condition_variable typistsTurn;
std::multiset<unsigned long> typistsDue;
} // namespace

bool typedAheadArrived()
{
    return typistsOut.load() == 0;
}

namespace {
// As the platform queues a key: when it is pressed, with that time, for the
// program to take whenever it gets to it. Typed at `when` (a time to come)
// from a typist of its own, or now when `late` is false.
unsigned long typeAheadFrom(QWidget& window, const QString& text, unsigned long when, bool late)
{
    const QPointer<QWindow> to(window.windowHandle());
    const auto typed = [to, text, when, late] {
        unsigned long at = when;
        if (late)
            keyTimesGiven(when + 2 * static_cast<unsigned long>(text.size()));
        for (const QChar c : text)
            for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
                auto* e = new QKeyEvent(type, keyOf(c), Qt::NoModifier, textOf(c));
                // The time it was typed, however late the typist is to tell it.
                e->setTimestamp(late ? at++ : keyClock());
                if (to)
                    QCoreApplication::postEvent(to, e);
                else
                    delete e;
            }
    };
    if (!late) {
        const unsigned long first = keyClock() + 1;
        typed();
        return first;
    }
    // Typed while the program is busy: posted from a typist of its own.
    ++typistsOut;
    {
        const std::lock_guard lock(typistsMutex);
        typistsDue.insert(when);
    }
    std::thread([typed, when] {
        while (keyClock() < when)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::unique_lock lock(typistsMutex);
        typistsTurn.wait(lock, [when] { return *typistsDue.begin() == when; });
        typed();
        typistsDue.erase(typistsDue.find(when));
        lock.unlock();
        typistsTurn.notify_all();
        --typistsOut;
    }).detach();
    return when;
}
} // namespace

unsigned long typedAhead(QWidget& window, const QString& text, int ms)
{
    return typeAheadFrom(window, text, keyClock() + static_cast<unsigned long>(std::max(ms, 0)), ms > 0);
}

unsigned long typedAheadAt(QWidget& window, const QString& text, unsigned long at)
{
    return typeAheadFrom(window, text, at, true);
}

namespace {
// Types each key now, to `control` or else to whatever has the focus as it
// comes: pressed now and let go a moment after, however long the program
// takes over the press, as a person's key is. Returns the first press's time.
unsigned long typeKeysNow(QObject* control, const QString& text)
{
    unsigned long first = 0;
    for (const QChar c : text) {
        const unsigned long at = keyClock();
        keyTimesGiven(at + 1);
        if (first == 0)
            first = at;
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease }) {
            QObject* to = control ? control : focusTarget();
            if (!to) {
                ADD_FAILURE() << "no window has the focus";
                return first;
            }
            sendKey(to, type, keyOf(c), textOf(c), false, type == QEvent::KeyPress ? at : at + 1);
        }
    }
    return first;
}
} // namespace

unsigned long typeNow(const QString& text)
{
    return typeKeysNow(nullptr, text);
}

unsigned long typeInto(QWidget* control, const QString& text)
{
    return typeKeysNow(control, text);
}

void typeAt(QObject* to, const QString& text, unsigned long at)
{
    ASSERT_NE(to, nullptr);
    ASSERT_LE(at, keyClock()) << "a key of a time to come";
    keyTimesGiven(at + 2 * static_cast<unsigned long>(text.size()));
    for (const QChar c : text)
        for (const QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
            sendKey(to, type, keyOf(c), textOf(c), false, at++);
}

void platformKey(QObject* at, QEvent::Type type, Qt::Key key, unsigned long time)
{
    QWindow* w = qobject_cast<QWindow*>(at);
    if (auto* widget = qobject_cast<QWidget*>(at))
        w = widget->window()->windowHandle();
    ASSERT_NE(w, nullptr);
    keyTimesGiven(time);
    const QString text = key == Qt::Key_Return        ? QStringLiteral("\r")
        : key == Qt::Key_Escape || key == Qt::Key_Tab ? QString()
                                                      : QString(QChar(key)).toLower();
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(w, time, type, key, Qt::NoModifier, text);
}

void typeNowAt(const QString& text, unsigned long at, QWidget* window)
{
    while (keyClock() < at)
        QTest::qWait(1);
    typeAt(window ? static_cast<QObject*>(window->windowHandle()) : focusTarget(), text, at);
}

unsigned long lateKeyTime(int ms)
{
    const unsigned long late = static_cast<unsigned long>(std::max(ms, 0));
    waitForKeyTime(
        lastKeyTime.load() + static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1 + late);
    return keyClock() - late;
}

void waitForKeyTime(unsigned long at)
{
    while (keyClock() < at)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

unsigned long boxShownAt()
{
    QWidget* box = QApplication::activeModalWidget();
    EXPECT_NE(box, nullptr) << "no box on the screen";
    const unsigned long at = ui::boxShownAt(box);
    EXPECT_NE(at, 0ul) << "no box, or no key has told its time yet";
    return at;
}

unsigned long boxOnScreenAt()
{
    const QPointer<QWidget> box = QApplication::activeModalWidget();
    EXPECT_NE(box, nullptr) << "no box on the screen";
    (void)QTest::qWaitFor([&box] { return !box || ui::boxPaintedAt(box) != 0; }, kHangMs);
    const unsigned long at = box ? ui::boxPaintedAt(box) : 0;
    EXPECT_NE(at, 0ul) << "the box was never painted, or no key has told its time yet";
    return at;
}

void holdKey(Qt::Key key, int ms, bool firstUnmarked)
{
    const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Space ? QStringLiteral(" ") : QString();
    QElapsedTimer held;
    held.start();
    sendKey(focusTarget(), QEvent::KeyPress, key, text, false, keyClock());
    QTest::qWait(250);
    bool first = true;
    while (held.elapsed() < ms) {
        // The platform's repeat: a release and a press of one time, marked so.
        const bool marked = !(first && firstUnmarked);
        first = false;
        const unsigned long at = keyClock();
        sendKey(focusTarget(), QEvent::KeyRelease, key, text, marked, at);
        sendKey(focusTarget(), QEvent::KeyPress, key, text, marked, at);
        QTest::qWait(30);
    }
    sendKey(focusTarget(), QEvent::KeyRelease, key, text, false, keyClock());
}

HandsAtTheBox::HandsAtTheBox(std::function<void(QMessageBox& box, QObject* keys)> hands)
    : poll_(new QTimer)
{
    poll_->setInterval(5);
    QObject::connect(poll_, &QTimer::timeout, [this, hands = std::move(hands)] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll_->stop();
        done_ = true;
        hands(*box, box->focusWidget() ? static_cast<QObject*>(box->focusWidget()) : box);
    });
    poll_->start();
}

HandsAtTheBox::~HandsAtTheBox()
{
    delete poll_;
}

void letTimersOf(int ms)
{
    bool fired = false;
    QTimer sentinel;
    sentinel.setSingleShot(true);
    sentinel.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sentinel, &QTimer::timeout, [&fired] { fired = true; });
    sentinel.start(ms);
    EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired; }, ms + kHangMs));
    settle();
}

void tabTo(const char* name)
{
    for (int i = 0; i < 40 && focused() != QLatin1String(name); ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QString::fromLatin1(name));
}

void enter(const QString& text)
{
    keys(text);
    press(Qt::Key_Return);
}

QString focused()
{
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    return QString();
}

void walkByEnter(std::initializer_list<EnterStep> steps)
{
    int n = 0;
    for (const EnterStep& s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n << " (" << s.keys << ")");
        messages().clear();
        const QString typed = QString::fromUtf8(s.keys);
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget()); e && !typed.isEmpty())
            e->selectAll();
        keys(typed);
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), QString::fromUtf8(s.focus));
        QStringList told;
        for (const MessageRequest& m : messages().shown())
            told << (m.detail.isEmpty() ? m.text : m.detail);
        EXPECT_EQ(told.join(u'|'), QString::fromUtf8(s.told));
    }
}

void savePdf(const report::Document& document, const char* name)
{
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        (void)report::writePdf(document, QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

void closeAsTheWindowManager(QWindow* window)
{
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::AsynchronousDelivery>(window);
}

void pinchAsATouchpad(QWidget& widget)
{
    const QPointF at(10, 10);
    QWindowSystemInterface::handleGestureEvent(widget.window()->windowHandle(), 1, QPointingDevice::primaryPointingDevice(),
        Qt::ZoomNativeGesture, widget.mapTo(widget.window(), at), widget.mapToGlobal(at));
}

} // namespace qv::test
