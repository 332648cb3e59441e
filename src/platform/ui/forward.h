#pragma once
// The Qt widgets and the form kit's pieces that window headers name only by
// pointer or reference: declared here once, so a header includes this in place
// of its own list and the heavy Qt headers stay in the .cpp files.

class QAbstractButton;
class QAction;
class QBoxLayout;
class QButtonGroup;
class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDialog;
class QEvent;
class QFormLayout;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QObject;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTableWidgetItem;
class QTextEdit;
class QTimer;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace qv::ui {
class CodeChoice;
class CompetenceEdit;
class FrameServices;
class FunctionWindows;
class HourEdits;
class MonthYearEdits;
class PeriodEdits;
class QueryWindow;
class RadioGroup;
class PagedRows;
struct LoginHooks;
struct PeriodRules;
struct RangeEdits;
struct WindowContext;
} // namespace qv::ui
