#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"
#include "platform/ui/widgets.h"

#include <QObject>
#include <QString>

namespace qv::ui {

// What a report runs on, picked from a list of codes and descriptions: the
// list, the chosen code in a disabled edit (a code of its own stands for
// "all") and the chosen description in a label. A double click on a row
// chooses it (and, where asked, any character typed on the list); Insert and
// Delete do nothing. Nothing goes back to "all" but reset().
struct CodeChoiceConfig {
    QString grid; // DBGGRUPO
    QString edit; // EDTGRUPO
    QString label; // Label3
    QString allCode; // "99"
    QString allText; // " ( 99 ) = Todos "
    QList<GridColumn> columns; // code first, description second
    bool typingChooses = false;
};

class CodeChoice : public QObject {
    Q_OBJECT
public:
    CodeChoice(QWidget* parent, CodeChoiceConfig config);

    // The rows of the query, its first two columns by the columns' names.
    // Throws db::DbError.
    void fill(db::Query& query);
    // Back to every code, with another text for "all" when given.
    void reset(const QString& allText = QString());
    // The title of the description column.
    void setDescriptionTitle(const QString& title);

    bool all() const;
    QString code() const;
    QString description() const;
    void choose(int row);

    QTableView* grid() const { return grid_; }
    QLineEdit* edit() const { return code_; }
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CodeChoiceConfig config_;
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* code_;
    QLabel* label_;
};

} // namespace qv::ui
