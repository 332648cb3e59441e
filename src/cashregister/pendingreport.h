#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

// "Relatório de Pendência de Recebimentos": every member who still owes, one
// line each with the amount, its date and the debt row it came from.

namespace qv::cashregister {

struct PendingFilter {
    enum class Sex { Male, Female, All } sex = Sex::All;
    enum class Status { Active, Inactive, All } status = Status::All;
    bool byName = false;
};

// The report's query: one row per debtor, the description, receptionist and
// user of the newest debt row of the member's debt date (none when there is none).
QString pendingReportSql(const db::Dialect& d, const PendingFilter& filter);
std::unique_ptr<report::Report> TFRMREIMPPENDENCIARECEBIMENTOS();

// The selection window.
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
