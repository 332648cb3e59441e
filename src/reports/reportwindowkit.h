#pragma once
#include "members/forward.h"
#include "platform/db/forward.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"
#include "platform/ui/scratchtable.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// What the report windows of this folder share beyond the frame of a report
// window (platform/reportwindow/reportwindow.h): the members range, the Sacvar2
// settings they open with.

namespace qv::reports {

// A "Sim" setting of Sacvar2 read as a window opens; none when the table
// cannot be read, after "Abertura de tabela !" "Controle2".
std::optional<bool> controlSetting(db::Connection& c, const char* column);

using ui::WindowScratchTable;

// The range of members of a report window: the first and last numbers with
// the names beside them, laid into rangeGrid of box; the members' list
// (gridName, its name column captioned nameCaption), made here for the window
// to place; and the pick that fills the range by Enter or a double click and
// then offers the window's Vídeo and print buttons.
class MemberRangeGrid : public QObject {
public:
    MemberRangeGrid(QWidget* window, db::Connection& c, QWidget* box, QGridLayout* rangeGrid, int nameWidth,
        const QString& gridName, const QString& nameCaption, const reportwindow::ReportButtons& buttons);
    ~MemberRangeGrid() override;

    members::MemberRangeFields* range() const { return range_.get(); }
    members::MemberListGrid* grid() const { return grid_; }
    members::MemberRangePick* pick() const { return pick_.get(); }
    // The name of a member of the list's own rows; none for another number.
    std::optional<QString> nameOf(const QString& matricula);
    // Edits, list and run buttons open again; with clear the ends and their
    // names are emptied and the list goes back to its first row.
    void reopen(bool clear);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<members::MemberRangeFields> range_;
    members::MemberListGrid* grid_;
    std::unique_ptr<members::MemberRangePick> pick_;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::reports
