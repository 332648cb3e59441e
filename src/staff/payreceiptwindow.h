#pragma once
#include "platform/db/connection.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QList>
#include <QVariantHash>
#include <functional>
#include <memory>

namespace qv::staff {

// "Recibo de Pagamento": one employee's pay receipt of a month, or the net
// pay of every employee paid in it ("Todos"). It reads through a connection
// of its own, so it sees saved months only.
class TFRMRECIBOFUNCIONARIO : public QDialog {
    Q_OBJECT
public:
    TFRMRECIBOFUNCIONARIO(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMRECIBOFUNCIONARIO() override;

    bool TESTA_CAMPOS();
    // "V" previews, any other kind prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    // Enter on a field, by object name.
    void enter(const QString& field);
    void pickEmployee(int row);

    // Retorna: the pay window takes its caption back.
    std::function<void()> onReturn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void todosToggled(bool on);
    void refuse(QLineEdit* field, const QString& detail);

    std::unique_ptr<db::Connection> db_;
    QList<QVariantHash> rows_; // number and name, in table order
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_;
    QLineEdit* number_;
    QLineEdit* month_;
    QLineEdit* year_;
    QLabel* name_;
    QCheckBox* todos_;
};

} // namespace qv::staff
