#pragma once
#include "members/memberlookups.h"

#include <QAbstractTableModel>
#include <QTableView>

namespace qv::members {

// A read-only grid of number and name over a member (or employee) table that
// never loads the whole table: it stands on a member with a few rows before
// him and fetches the rows after as it is scrolled.
class MemberListGrid : public QTableView {
    Q_OBJECT
public:
    MemberListGrid(db::Connection& c, const QString& table, const QString& nameCaption, QWidget* parent = nullptr);

    MemberList& list() { return list_; }
    // The name column's heading (a grid over members or employees).
    void setNameCaption(const QString& caption);
    // One more column after the name: a date of the member row.
    void addDateColumn(const QString& caption, const QString& column);
    // One more text column as wide as its widest text, after the name or
    // shown before it.
    void addTextColumn(const QString& caption, const QString& column, const QString& widest, bool beforeName = false);
    // The list from its first member, or around the given one; the current
    // row is that member. Throw db::DbError.
    void toFirst();
    void standOn(const QString& matricula);
    // A list read beforehand (a member may stand in it more than once): the
    // grid shows these rows, in the list's order, and reads nothing more.
    void setRows(const QList<MemberRow>& rows);
    // A list kept in a table of this connection, as setRows shows it but
    // read a page at a time: its rows have MATRICULA, NOME and an ORDEM
    // unique and ascending in the list's own order.
    void setKeptRows(const QString& table);
    // The member of the current row; empty when the list is empty.
    QString currentNumber() const;
    QString currentName() const;

signals:
    // A double click on a member.
    void chosen(const QString& matricula);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Model;
    MemberList list_;
    Model* model_;
};

} // namespace qv::members
