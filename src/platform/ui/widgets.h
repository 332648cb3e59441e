#pragma once
#include <QStringList>
#include <QStyle>

class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace qv::ui {

// Letters become capitals as they are typed, as codes, names and passwords are kept.
void upperCaseAsTyped(QLineEdit* edit);

// A flat button with its glyph over its hint, named as the windows name it.
QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap glyph);

// A grid that only shows rows: they are written through Confirma, with its
// checks, never from a cell. The model is the grid's, headed by heads.
QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QStringList& heads, QStandardItemModel*& model);

// The hourglass cursor for as long as the object lives, or until released.
class WaitCursor {
public:
    explicit WaitCursor(bool on = true);
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

} // namespace qv::ui
