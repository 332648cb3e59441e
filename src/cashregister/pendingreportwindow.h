#pragma once
#include "cashregister/pendingreport.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::cashregister {

// "Relatório de Pendência de Recebimentos": the selection window.
class TFRMREPENDENCIARECEBIMENTOS : public QDialog {
    Q_OBJECT
public:
    explicit TFRMREPENDENCIARECEBIMENTOS(ui::WindowContext& context);
    // Kind "V" previews, any other prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    PendingFilter filter() const;

private:
    QGroupBox* radioGroup(const char* name, const QString& title, const QStringList& items, int chosen, QButtonGroup*& group);

    db::Connection& db_;
    QButtonGroup* sex_;
    QButtonGroup* status_;
    QButtonGroup* order_;
};

} // namespace qv::cashregister
