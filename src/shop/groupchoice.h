#pragma once
#include "platform/db/connection.h"

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace qv::shop {

// The product group a report runs on: the list of groups DBGGRUPO, the chosen
// code EDTGRUPO ("99": every group) and its description. A double click on a
// group, or a character typed on the list, chooses it; nothing goes back to
// "99" but a new window.
class GroupChoice : public QObject {
    Q_OBJECT
public:
    static inline const QString kAll = QStringLiteral("99");

    GroupChoice(QWidget* parent, const QString& labelName);

    // Reads the groups. Throws db::DbError.
    void load(db::Connection& c);

    bool all() const;
    QString code() const;
    QString description() const;
    // Chooses the group on that row of the list.
    void choose(int row);

    QTableView* grid() const { return grid_; }
    QLineEdit* edit() const { return code_; }
    QLabel* label() const { return label_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* code_;
    QLabel* label_;
};

} // namespace qv::shop
