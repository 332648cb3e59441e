#include "support/widgets.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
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

} // namespace qv::test
