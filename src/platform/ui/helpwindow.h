#pragma once
#include <QDialog>
#include <QStringList>

namespace qv::ui {

// A help window: a caption and fixed text, nothing else.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines,
        QWidget* parent = nullptr);
};

} // namespace qv::ui
