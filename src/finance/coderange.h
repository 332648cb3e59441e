#pragma once
// A range of codes chosen from a list: the initial and the final code edits
// with the descriptions beside them, and the list to pick from by double
// click. The other-receipts and the payables/receivables reports choose
// their item codes and account types this way.
#include "platform/ui/forward.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <functional>

namespace qv::finance {

struct CodeRangeRules {
    int width = 3; // codes are padded with "0" to this width
    QString notFound; // "Código INCORRETO !"
    QString notFoundDetail;
    QString reversed; // "Intervalo Inválido !"
    QString reversedDetail;
    bool typedOrderChecked = true; // a typed final code below the initial one is refused
    bool beepOnPick = false;
    bool emptyListRefused = false; // Enter on an empty edit with an empty list says notFound
};

class CodeRange : public QObject {
    Q_OBJECT
public:
    CodeRange(const ui::RangeEdits& edits, QTableView* grid, QStandardItemModel* model, CodeRangeRules rules, QObject* parent);

    // Where the focus goes once the final code stands.
    std::function<void()> finalTaken;

    void setItems(const QList<QPair<QString, QString>>& items);
    // The detail of both refusals (the chart's name).
    void setDetails(const QString& detail) { rules_.notFoundDetail = rules_.reversedDetail = detail; }
    const QList<QPair<QString, QString>>& items() const { return items_; }
    // Enter in one of the edits; a double click on a row of the list.
    void enter(bool initial);
    void pick(int row);
    // A run: empty edits take the list's first and last codes. False (told)
    // when the list is empty or the range is reversed.
    bool complete(bool refuseEmpty, const QString& emptyText, const QString& emptyDetail);
    // Both edits and labels emptied, the initial edit open.
    void reset();
    QString from() const;
    QString to() const;
    QString fromDescription() const;
    // The initial code typed or picked from the list; not when it stands for
    // the list's first (left empty, or taken by Enter on the empty edit).
    bool fromChosen() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int find(const QString& code) const;
    void takeInitial(int item, bool chosen);
    bool takeFinal(int item);
    void refuse(QLineEdit* edit, const QString& text, const QString& detail);

    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* fromText_;
    QLabel* toText_;
    QTableView* grid_;
    QStandardItemModel* model_;
    CodeRangeRules rules_;
    QList<QPair<QString, QString>> items_;
    bool fromWhole_ = false;
};

} // namespace qv::finance
