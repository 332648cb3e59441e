#include "support/widgets.h"

#include "platform/report/render.h"

#include "support/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace qv::test {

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

void savePdf(const report::Document& document, const char* name)
{
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        report::writePdf(document, QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
}

} // namespace qv::test
