/*
 * Lets the user pick the day, hour, evaluator and note of one evaluation and writes them into the
 * receipt in progress. The constructor loads the timetable, settles agendaMode_ and builds the
 * widgets, then FormShow sets the opening state. A click on a day rebuilds grid_ through
 * VERIFICA_DIA, a click on an hour marks it there, and BBNFECHAClick confirms the choice. The
 * grid_ and mlinha_ant members must change together, since the latter names the marked row of the
 * former. The drawing helpers for day grids are here as well.
 */
#include "receipts/evaluationcalendar.h"

#include "core/messages.h"
#include "platform/db/dberror.h"
#include "receipts/deskwidgets.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace qv::receipts {
namespace {

// Fixed so that month names come out in Portuguese whatever the machine's locale.
const QLocale kPortuguese(QLocale::Portuguese, QLocale::Brazil);

struct CalendarLook {
    const char* dialog;
    const char* caption;
    const char* colour;
};
// The functional evaluation and the re-evaluation share a dialog name and differ only in caption
// and colour.
CalendarLook lookOf(int item)
{
    switch (item) {
    case ItemMedica:
        return { "TFRMCALENDARIO_AVALIA_MEDICA", "Data da Avaliação Médica :", "rgb(0, 64, 128)" };
    case ItemFuncional:
        return { "TFRMCALENDARIO_AVALIA", "Data da Avaliação Funcional :", "rgb(0, 149, 0)" };
    case ItemReavaliacao:
        return { "TFRMCALENDARIO_AVALIA", "Data da Reavaliação Funcional :", "rgb(0, 128, 255)" };
    default:
        return { "TFRMCALENDARIO_AVALIA_NUTRI", "Data da Avaliação Nutricional :", "rgb(0, 64, 128)" };
    }
}

} // namespace

QString shortDate(const QDate& day)
{
    return day.toString(QStringLiteral("dd/MM/yyyy"));
}

void showDayGrid(QTableWidget* grid, const DayGrid& day)
{
    grid->clearContents();
    // One row more than the hours, for the headings in row 0.
    grid->setRowCount(day.rows() + 1);
    const auto put = [grid](int row, int column, const QString& text, const QColor& back) {
        auto* item = new QTableWidgetItem(text);
        // Leaving out the editable flag keeps the cells read-only.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // An invalid colour means the cell keeps the grid's normal look.
        if (back.isValid()) {
            item->setBackground(back);
            item->setForeground(Qt::white);
        }
        grid->setItem(row, column, item);
    };
    put(0, 0, QStringLiteral("Hora"), {});
    put(0, 1, day.weekday, {});
    for (int row = 1; row <= day.rows(); ++row) {
        put(row, 0, day.cell(0, row), {});
        const QString cell = day.cell(1, row);
        // DayGrid takes the column first, the table widget the row first. An hour without
        // evaluator or booking stays uncoloured.
        put(row, 1, cell, cell.isEmpty() ? QColor() : day.taken(1, row) ? QColor(255, 0, 0) : QColor(0, 128, 0));
    }
}

void dayGridLook(QTableWidget* grid, int width)
{
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    QFont small = grid->font();
    small.setPointSize(8);
    grid->setFont(small);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setColumnWidth(0, 40);
    // The evaluator column leaves room for the vertical scroll bar, as the horizontal one is
    // switched off. With a width of 160 and a bar of 16, it gets 160 - 40 - 16 - 4 = 100 pixels.
    grid->setColumnWidth(1, width - 40 - grid->verticalScrollBar()->sizeHint().width() - 4);
    grid->setWordWrap(false);
}

// The default case covers both the functional evaluation and the re-evaluation, which share one
// timetable.
EvaluationKind kindOfItem(int item)
{
    switch (item) {
    case ItemMedica:
        return EvaluationKind::Medica;
    case ItemNutricionista:
        return EvaluationKind::Nutricional;
    default:
        return EvaluationKind::Funcional;
    }
}

EvaluationCalendar::EvaluationCalendar(
    db::Connection& db, ReceiptInProgress& r, int item, const QString& qualAvaliacao, const QDate& businessDay, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(db)
    , r_(r)
    , item_(item)
    , kind_(kindOfItem(item))
    , businessDay_(businessDay)
{
    const CalendarLook look = lookOf(item);
    setObjectName(QString::fromLatin1(look.dialog));
    setWindowTitle(QStringLiteral("Calendário"));
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog { background-color: rgb(215, 237, 251); }"));
    try {
        timetable_ = timetable(db_, kind_);
    } catch (const db::DbError&) {
        // On a failed read timetable_ stays empty, which turns agendaMode_ off below and leaves a
        // plain calendar.
        MENSAGEM(kInfo, MENSAGENS(64), timetableTable(kind_));
    }
    const QString qual = qualAvaliacao.trimmed();
    // r.TIPO_AVALIACAO must be set before the dialog is created, because the mode is settled here
    // once and decides the layout.
    agendaMode_ = (qual == r_.TIPO_AVALIACAO || qual == QLatin1String("Todas")) && !timetable_.isEmpty();

    SGAGENDA = named(new QTableWidget(1, 2, this), "SGAGENDA");
    SGAGENDA->setGeometry(7, 7, 160, 377);
    dayGridLook(SGAGENDA, 160);
    SGAGENDA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(SGAGENDA, &QTableWidget::cellClicked, this, &EvaluationCalendar::SGAGENDAClick);

    PnlAgenda = named(new QWidget(this), "PnlAgenda");
    // Outside agenda mode the panel lies over the hour grid, which was created first and so is
    // stacked below; the filled background keeps the grid from showing through.
    PnlAgenda->setAutoFillBackground(true);
    PnlAgenda->setGeometry(agendaMode_ ? 174 : 7, 7, 275, 377);
    const QString white = QStringLiteral("QLabel { background-color: %1; color: white; font-weight: bold; }")
                              .arg(QString::fromLatin1(look.colour));
    PNLDATA1 = named(new QLabel(QString::fromUtf8(look.caption), PnlAgenda), "PNLDATA1");
    PNLDATA1->setGeometry(0, 0, 275, 22);
    PNLDATA1->setAlignment(Qt::AlignCenter);
    PNLDATA1->setStyleSheet(white);
    MonthCalendar1 = named(new QCalendarWidget(PnlAgenda), "MonthCalendar1");
    MonthCalendar1->setGeometry(0, 24, 275, 190);
    MonthCalendar1->setLocale(kPortuguese);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &EvaluationCalendar::MonthCalendar1Click);
    PNLDATA = named(new QLabel(PnlAgenda), "PNLDATA");
    PNLDATA->setGeometry(0, 216, 275, 22);
    PNLDATA->setAlignment(Qt::AlignCenter);
    PNLDATA->setStyleSheet(white);
    Label1 = named(new QLabel(QStringLiteral("Avaliador :"), PnlAgenda), "Label1");
    Label1->setGeometry(0, 242, 275, 18);
    CBFUNCIONARIOS = named(new QComboBox(PnlAgenda), "CBFUNCIONARIOS");
    CBFUNCIONARIOS->setGeometry(0, 260, 275, 24);
    auto* label2 = named(new QLabel(QStringLiteral("Observação :"), PnlAgenda), "Label2");
    label2->setGeometry(0, 288, 275, 18);
    EDTOBS = named(new QLineEdit(PnlAgenda), "EDTOBS");
    EDTOBS->setGeometry(0, 306, 275, 24);
    EDTOBS->setMaxLength(30);
    BBNFECHA = named(new QPushButton(QStringLiteral("Retorna"), PnlAgenda), "BBNFECHA");
    BBNFECHA->setToolTip(QStringLiteral("Retorna"));
    BBNFECHA->setGeometry(0, 340, 275, 32);
    connect(BBNFECHA, &QPushButton::clicked, this, &EvaluationCalendar::BBNFECHAClick);
    Label1->setVisible(agendaMode_);
    CBFUNCIONARIOS->setVisible(agendaMode_);
    setFixedSize(agendaMode_ ? 457 : 289, 391);
    // Must come last, since it fills widgets created above.
    FormShow();
}

void EvaluationCalendar::FormShow()
{
    mlinha_ant = 0;
    QStringList evaluators;
    try {
        evaluators = evaluatorLines(db_);
    } catch (const db::DbError&) {
    }
    // Each line starts with the name, so this replaces the number order of evaluatorLines with an
    // alphabetical one.
    evaluators.sort();
    CBFUNCIONARIOS->addItems(evaluators);
    SGAGENDA->setRowCount(int(timetable_.size()) + 1);
    grid_ = DayGrid();
    showDayGrid(SGAGENDA, grid_);
    EvaluationState e = r_.evaluation(item_);
    // Only an evaluation just ticked and still without a date is set to the business day;
    // otherwise the grid shows only its headings until a day is clicked.
    if (e.tag != kTagTicked || !e.data.isEmpty())
        return;
    MonthCalendar1->setSelectedDate(businessDay_);
    e.data = shortDate(businessDay_);
    r_.DATA_AGENDA = e.data;
    e.tag = openedTag(item_);
    // Setting the selected date does not emit clicked, so the day's text and grid are updated by
    // hand.
    showDayInWords(businessDay_);
    VERIFICA_DIA();
}

void EvaluationCalendar::showDayInWords(const QDate& day)
{
    PNLDATA->setText(kPortuguese.toString(day, QStringLiteral("dd 'de' MMMM 'de' yyyy")));
}

void EvaluationCalendar::VERIFICA_DIA()
{
    QList<Booking> bookings;
    const QDate day = MonthCalendar1->selectedDate();
    try {
        bookings = bookingsOn(db_, kind_, day);
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(64), bookingTable(kind_));
    }
    // The qualifier is needed because the member of the same name hides the free function. The old
    // grid_ goes in to supply the hours kept on a Sunday. If the bookings could not be read, the
    // day is built without them.
    grid_ = receipts::VERIFICA_DIA(day, timetable_, bookings, grid_);
    showDayGrid(SGAGENDA, grid_);
}

void EvaluationCalendar::MonthCalendar1Click(const QDate& day)
{
    // The hour belonged to the day shown before, so in agenda mode a new one must be chosen before
    // the dialog can be confirmed.
    r_.evaluation(item_).hora.clear();
    MonthCalendar1->setSelectedDate(day);
    showDayInWords(day);
    if (day < businessDay_) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Data de agendamento MENOR do que data ATUAL !"));
        MonthCalendar1->setSelectedDate(businessDay_);
    }
    // Read back from the calendar rather than from day, because a past day has just been replaced
    // by the business day.
    r_.DATA_AGENDA = shortDate(MonthCalendar1->selectedDate());
    // The rebuild below removes the chosen mark, so no row counts as marked any more.
    mlinha_ant = 0;
    VERIFICA_DIA();
}

void EvaluationCalendar::SGAGENDAClick(int row, int column)
{
    // With row 2 marked, a click on free row 5 first rebuilds the day, which drops the old mark
    // and reads the bookings again. The second call passes 0, as only its choose answer is wanted,
    // and tests the rebuilt grid: an hour booked meanwhile is refused.
    if (chooseHour(grid_, column, row, mlinha_ant).rebuild)
        VERIFICA_DIA();
    if (!chooseHour(grid_, column, row, 0).choose)
        return;
    grid_.cells[row - 1] = kChosenHour;
    // Grid row 5 is entry 4 of the lists. Only the first five characters are kept, so "08:30:00"
    // becomes "08:30".
    r_.evaluation(item_).hora = grid_.hours.at(row - 1).left(5);
    mlinha_ant = row;
    showDayGrid(SGAGENDA, grid_);
}

void EvaluationCalendar::BBNFECHAClick()
{
    EvaluationState e = r_.evaluation(item_);
    if (agendaMode_ && e.hora.isEmpty()) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Aluno não foi agendado!"));
        return;
    }
    // Taken before the tag changes below; without the opened tag nothing is stored and the dialog
    // just closes.
    const bool opened = e.tag == openedTag(item_);
    // A booking moved to another day or hour is not charged again.
    if (opened && !e.matriculaAgendado.isEmpty() && r_.TIPO_AVALIACAO == kindName(kind_))
        e.value = Money();
    if (opened) {
        e.avaliador.clear();
        e.obs.clear();
        if (agendaMode_)
            e.avaliador = CBFUNCIONARIOS->currentText().right(10);
        e.obs = EDTOBS->text();
        e.data = shortDate(MonthCalendar1->selectedDate());
        r_.DATA_AGENDA = e.data;
        e.tag = confirmedTag(item_);
    }
    done(QDialog::Accepted);
}

} // namespace qv::receipts
