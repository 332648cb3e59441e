#pragma once
#include "platform/db/dberror.h"
#include "platform/report/reportwindow.h"
#include "platform/ui/scratchtable.h"
#include "platform/ui/functionwindows.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QGridLayout;
class QVBoxLayout;

namespace qv::db {
class Connection;
class TableDef;
} // namespace qv::db
namespace qv::ui {
class PeriodEdits;
struct PeriodRules;
} // namespace qv::ui
namespace qv::members {
class MemberListGrid;
class MemberRangePick;
struct MemberRangeFields;
} // namespace qv::members

// What every report window of this folder shares as it is made and opened.

namespace qv::reports {

// A modeless child of the main window, with a title and no close box of its own.
inline constexpr Qt::WindowFlags kChildFlags = Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The factory of a window that reads its tables as it opens (ABRE_TABELAS,
// FormShow): none when it cannot, the window having told why.
template <class W, auto open = &W::ABRE_TABELAS> ui::WindowFactory opened()
{
    return [](ui::WindowContext& c) -> QWidget* {
        auto* w = new W(c.db);
        if (!(w->*open)()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// The frame of a report window: its name and caption, its choices in a column
// at the left, for the window to fill, and the run buttons at the right, Vídeo
// running "V" and the print button "I".
struct ReportFrame {
    QVBoxLayout* choices;
    report::ReportButtons buttons;
    // The period under the choices: Enter on its final date goes to Vídeo, and
    // it starts at its defaults. Closes the column.
    void addPeriod(QWidget* window, ui::PeriodEdits*& period, const ui::PeriodRules& rules);
};
ReportFrame reportFrame(QWidget* window, const QString& name, const QString& caption, const QString& printHint,
    const std::function<void(const QString& kind)>& run);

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
        const QString& gridName, const QString& nameCaption, const report::ReportButtons& buttons);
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
    report::ReportButtons buttons_;
};

} // namespace qv::reports
