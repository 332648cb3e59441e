#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::shop {

// "Mapa Contagem de Estoque": the count sheet of one group or of all.
class TFRMRELISTAGEM : public QWidget {
    Q_OBJECT
public:
    explicit TFRMRELISTAGEM(db::Connection& c, QWidget* parent = nullptr);
    // Reads the groups; false (told) when they cannot be read.
    bool FormShow();
    // "V" previews, any other letter prints.
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& db_;
    ui::CodeChoice* group_;
    reportwindow::ReportButtons buttons_;
};

void registerCountMapWindow(ui::FunctionWindows& windows);

} // namespace qv::shop
