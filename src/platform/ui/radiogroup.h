#pragma once
#include "platform/ui/forward.h"

#include <QGroupBox>
#include <QStringList>

namespace qv::ui {

// A radio group of a report window (RGFILTRO, RGORDENADO, RGSEXO): a framed
// title over its items, one chosen, laid in columns; its items may change
// while the window stands (an order list that depends on the kind).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(
        QWidget* parent, const QString& name, const QString& title, const QStringList& items, int chosen = 0, int columns = 1);

    int index() const;
    void setIndex(int index);
    QString text() const;
    const QStringList& items() const { return items_; }
    void setItems(const QStringList& items, int chosen = 0);
    void addItem(const QString& item);
    QRadioButton* button(int index) const;

protected:
    // Tab into the group lands on the chosen item, as the arrows then move the choice.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // The user (or setIndex) chose another item.
    void chosen(int index);

private:
    void place();

    QStringList items_;
    int columns_;
    QGridLayout* grid_;
    QButtonGroup* group_;
};

} // namespace qv::ui
