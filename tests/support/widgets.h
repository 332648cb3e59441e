#pragma once
#include <QString>
#include <QStringList>

class QLabel;

class QWidget;

namespace qv::test {

// Keys typed into the edit of that object name (ASCII only, as QTest types
// them), then Enter.
void type(QWidget& root, const char* edit, const QString& text);
// A click on the button of that object name.
void click(QWidget& root, const char* button);
// Every text the label is shown with, from now on, appended to shown.
void watchShownTexts(QLabel* label, QStringList* shown);

} // namespace qv::test
