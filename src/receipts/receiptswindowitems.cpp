// The receipts window's single items, evaluation calendars, lock, other
// items, lockers and agenda panel.
#include "platform/progress/progress.h"
#include "receipts/receiptswindow.h"

#include "core/messages.h"
#include "platform/db/dberror.h"
#include "receipts/deskwidgets.h"
#include "receipts/evaluationagenda.h"
#include "receipts/evaluationcalendar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace qv::receipts {
namespace {

// Names of the price settings, indexed by item number. The same number picks the item's box in
// itemDiscounts_ and its character in GSTR_HABILITA_DESCONTOS_RECEB, so a changed order here would
// charge one item at another's price.
const char* const kPrices[kReceiptItems]
    = { "VALORMATRICULA", "VALORMEDICA", "VALORFISICA", "VALORFUNCIONAL", "VALORNUTRICIONISTA" };
const QString kDiscountRefused = QStringLiteral("Valor de desconto no RECEBIMENTOS maior que a receber !");

// Columns of the two grids.
constexpr int kOtherDiscount = 4, kOtherTotal = 5;
// These numbers follow the header lists in buildItemPanels and the cell lists in showList; a
// column moved in one has to move in all three.
constexpr int kLockerDiscount = 4, kLockerSurcharge = 5, kLockerTotal = 6;

QString typedNumber(double n)
{
    return QString::number(n, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// A number typed in a grid cell; none for anything but a number of zero or more.
std::optional<double> cellNumber(const QString& text)
{
    // An emptied cell asks for a discount or surcharge of zero and is not an error.
    if (text.trimmed().isEmpty())
        return 0.0;
    // Going through Money gives percentages the same number format as amounts. Unreadable text and
    // negative numbers both end as none, which listKeyDown takes as refused.
    const std::optional<Money> m = Money::parse(text.trimmed());
    if (!m || m->isNegative())
        return std::nullopt;
    return m->toDouble();
}

// The grid starts without rows. The edit triggers set here open an editor only in cells that
// showList flags as editable.
QTableWidget* listGrid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = named(new QTableWidget(0, int(headers.size()), parent), name);
    g->setHorizontalHeaderLabels(headers);
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(20);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    g->setToolTip(QStringLiteral("Clique duplo para Marcar ou Desmarcar"));
    return g;
}

// The panel lies over the controls at the window's top left corner. Without the background fill a
// plain frame would let them show through.
QWidget* coverPanel(QWidget* parent, const char* name, const QString& title)
{
    auto* p = named(new QFrame(parent), name);
    p->setGeometry(0, 0, 604, 415);
    p->setAutoFillBackground(true);
    auto* t = new QLabel(title, p);
    t->setGeometry(10, 6, 584, 26);
    t->setAlignment(Qt::AlignCenter);
    t->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgb(0, 64, 128); color: white; font-weight: bold; font-size: 14px; }"));
    return p;
}

} // namespace

// ---------------------------------------------------------------- building

void TFRMRECEBIMENTOS::buildItemPanels()
{
    // The other items.
    PNLOUTROS = coverPanel(this, "PNLOUTROS", QStringLiteral("Outros Recebimentos"));
    DBGTEMPOUTROS = listGrid(PNLOUTROS, "DBGTEMPOUTROS",
        { QStringLiteral("Status"), QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Valor"),
            QStringLiteral("Desconto"), QStringLiteral("Valor Total") });
    DBGTEMPOUTROS->setGeometry(10, 38, 584, 300);
    // The widths add up to 555 of the grid's 584 pixels, which leaves room for the frame and a
    // vertical scroll bar.
    const int otherWidths[] = { 45, 55, 180, 90, 90, 95 };
    for (int c = 0; c < 6; ++c)
        DBGTEMPOUTROS->setColumnWidth(c, otherWidths[c]);
    auto* countCaption = new QLabel(QStringLiteral("Total de Outros Recebimentos Selecionados "), PNLOUTROS);
    countCaption->setGeometry(10, 344, 290, 22);
    LBLTOTALOUTROS = named(new QLabel(QStringLiteral("0"), PNLOUTROS), "LBLTOTALOUTROS");
    LBLTOTALOUTROS->setGeometry(300, 344, 30, 22);
    auto* totalCaption = new QLabel(QStringLiteral("Total"), PNLOUTROS);
    totalCaption->setGeometry(340, 344, 40, 22);
    LBLVALORTOTAL = named(new QLabel(QStringLiteral("R$0,00"), PNLOUTROS), "LBLVALORTOTAL");
    LBLVALORTOTAL->setGeometry(380, 344, 120, 22);
    BBNCONFIRMAOUTROS = named(new QPushButton(QStringLiteral("Confirma"), PNLOUTROS), "BBNCONFIRMAOUTROS");
    BBNCONFIRMAOUTROS->setGeometry(10, 375, 90, 30);
    BBNCANCELAOUTROS = named(new QPushButton(QStringLiteral("Cancela"), PNLOUTROS), "BBNCANCELAOUTROS");
    BBNCANCELAOUTROS->setGeometry(105, 375, 90, 30);
    connect(BBNCONFIRMAOUTROS, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMAOUTROSClick);
    connect(BBNCANCELAOUTROS, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCANCELAOUTROSClick);

    // The locker months.
    PNLARMARIORECEB = coverPanel(this, "PNLARMARIORECEB", QStringLiteral("Recebimento de Armário"));
    DBGARMARIO = listGrid(PNLARMARIORECEB, "DBGARMARIO",
        { QStringLiteral("Status"), QStringLiteral("Mês"), QStringLiteral("Ano"), QStringLiteral("Valor"),
            QStringLiteral("Desconto"), QStringLiteral("Acréscimo"), QStringLiteral("Valor Total") });
    DBGARMARIO->setGeometry(10, 38, 584, 300);
    const int lockerWidths[] = { 45, 45, 55, 100, 100, 100, 100 };
    for (int c = 0; c < 7; ++c)
        DBGARMARIO->setColumnWidth(c, lockerWidths[c]);
    auto* monthsCaption = new QLabel(QStringLiteral("Total de Mês Selecionados "), PNLARMARIORECEB);
    monthsCaption->setGeometry(10, 344, 180, 22);
    LBLTOTALARMARIO = named(new QLabel(QStringLiteral("R$0,00  "), PNLARMARIORECEB), "LBLTOTALARMARIO");
    LBLTOTALARMARIO->setGeometry(190, 344, 140, 22);
    BBNCONFIRMAARMARIO = named(new QPushButton(QStringLiteral("Confirma"), PNLARMARIORECEB), "BBNCONFIRMAARMARIO");
    BBNCONFIRMAARMARIO->setGeometry(10, 375, 90, 30);
    BBNCANCELAARMARIO = named(new QPushButton(QStringLiteral("Cancela"), PNLARMARIORECEB), "BBNCANCELAARMARIO");
    BBNCANCELAARMARIO->setGeometry(105, 375, 90, 30);
    connect(BBNCONFIRMAARMARIO, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMAARMARIOClick);
    connect(BBNCANCELAARMARIO, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCANCELAARMARIOClick);

    // Both grids share one change slot; listItemChanged tells them apart by the table the item
    // belongs to.
    for (QTableWidget* g : { DBGTEMPOUTROS, DBGARMARIO }) {
        g->installEventFilter(this);
        connect(g, &QTableWidget::itemChanged, this, &TFRMRECEBIMENTOS::listItemChanged);
    }
    // A double click on a discount cell opens its editor, so only the other columns mark or unmark
    // the row.
    connect(DBGTEMPOUTROS, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column != kOtherDiscount)
            DBGTEMPOUTROSDblClick();
    });
    // Two columns open an editor here, discount and surcharge, and neither may toggle the month.
    connect(DBGARMARIO, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (column != kLockerDiscount && column != kLockerSurcharge)
            DBGARMARIODblClick();
    });

    // The agenda panel: a day of the evaluation timetables, to look at only.
    PNLAGENDA = named(new QFrame(this), "PNLAGENDA");
    PNLAGENDA->setGeometry(10, 88, 584, 290);
    PNLAGENDA->setAutoFillBackground(true);
    SGAGENDA1 = named(new QTableWidget(1, 2, PNLAGENDA), "SGAGENDA1");
    SGAGENDA1->setGeometry(4, 4, 200, 282);
    dayGridLook(SGAGENDA1, 200);
    SGAGENDA1->setSelectionMode(QAbstractItemView::NoSelection);
    SGAGENDA1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    agendaCalendar_ = named(new QCalendarWidget(PNLAGENDA), "MonthCalendar1");
    agendaCalendar_->setGeometry(210, 4, 260, 190);
    agendaCalendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    agendaCalendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // A click by the user emits this signal, setSelectedDate does not, so the slot can set the
    // date itself without being called again.
    connect(agendaCalendar_, &QCalendarWidget::clicked, this, &TFRMRECEBIMENTOS::agendaDayClick);
    RGAGENDAAVALIACAO = named(new QGroupBox(QStringLiteral(" Agenda de Avaliação "), PNLAGENDA), "RGAGENDAAVALIACAO");
    RGAGENDAAVALIACAO->setGeometry(210, 198, 300, 48);
    // The position in this array is the kind number that RGAGENDAAVALIACAOClick receives and
    // VERIFICA_AGENDA turns into an EvaluationKind.
    const char* kinds[] = { "Médica", "Funcional", "Nutricional" };
    for (int k = 0; k < 3; ++k) {
        agendaKinds_[k] = new QRadioButton(QString::fromUtf8(kinds[k]), RGAGENDAAVALIACAO);
        agendaKinds_[k]->setGeometry(6 + 96 * k, 20, 94, 22);
        connect(agendaKinds_[k], &QRadioButton::clicked, this, [this, k] { RGAGENDAAVALIACAOClick(k); });
    }
    BBNRETONAAGENDA = named(new QPushButton(QStringLiteral("Retorna"), PNLAGENDA), "BBNRETONAAGENDA");
    BBNRETONAAGENDA->setGeometry(476, 250, 104, 30);
    connect(BBNRETONAAGENDA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNRETONAAGENDAClick);

    // Children made before their parent is first shown appear together with it unless they are
    // hidden explicitly.
    PNLOUTROS->hide();
    PNLARMARIORECEB->hide();
    PNLAGENDA->hide();
}

// ---------------------------------------------------------------- enrolment and evaluations

void TFRMRECEBIMENTOS::setConfirmByOptions()
{
    // OPCOES_MARCADAS counts the ticked options, so Confirma stays usable as long as one of them
    // is left.
    BBNCONFIRMA->setEnabled(desk_->receipt().OPCOES_MARCADAS > 0);
}

// Charges the enrolment at the price in the settings, or takes it back. The sums live in the desk,
// and showItemValues draws them after either change.
void TFRMRECEBIMENTOS::CBMATRICULAClick(bool checked)
{
    if (checked) {
        desk_->chargeEnrolment(sacvar_.setting(QString::fromLatin1(kPrices[ItemMatricula])).money());
        // A "0" at the item's position hides its discount box. With "01", item 0 has none and item
        // 1 has one; an item past the end of the text gets an empty piece, which is not "0", so
        // its box shows.
        itemDiscounts_[ItemMatricula]->setVisible(GSTR_HABILITA_DESCONTOS_RECEB.mid(ItemMatricula, 1) != QLatin1String("0"));
        BBNCONFIRMA->setEnabled(true);
    } else {
        // The desk gives the option back first, because the test below reads the count that is
        // left.
        desk_->unchargeItem(ItemMatricula);
        if (desk_->receipt().OPCOES_MARCADAS == 0)
            BBNCONFIRMA->setEnabled(false);
        itemDiscounts_[ItemMatricula]->hide();
    }
    showItemValues();
}

// A tick looks for a booking, charges the item, opens the calendar and then counts the option, in
// that order. If a booking is found and the cashier does not want to change it, the tick is undone
// before anything is charged.
void TFRMRECEBIMENTOS::evaluationClick(int item, bool checked)
{
    const EvaluationKind kind = kindOfItem(item);
    const QString qual = sacvar_.text(QStringLiteral("QUAL_AVALIACAO"));
    const bool booked = scheduled(qual, kind);
    // The box is found by its object name, so these strings must match the names given when the
    // boxes were built.
    QCheckBox* box = findChild<QCheckBox*>(item == ItemMedica ? QStringLiteral("CBMEDICA")
            : item == ItemReavaliacao                         ? QStringLiteral("CBREAVALIACAO")
            : item == ItemFuncional                           ? QStringLiteral("CBFUNCIONAL")
                                                              : QStringLiteral("CBNUTRICIONISTA"));
    desk_->startEvaluation(item, booked);

    // The untick, with or without giving the option back.
    const auto untick = [&](bool countOption) {
        itemDiscounts_[item]->hide();
        desk_->untickEvaluation(item, countOption);
        if (countOption && desk_->receipt().OPCOES_MARCADAS == 0)
            BBNCONFIRMA->setEnabled(false);
        showItemValues();
    };
    // A tick that went its whole way was counted by countEvaluation, so its untick gives the
    // option back.
    if (!checked)
        return untick(true);

    if (booked && desk_->lookForBooking(item, kindName(kind))) {
        std::optional<FutureBooking> future;
        try {
            future = futureBooking(db_, kind, desk_->receipt().MATRICULA_ATUAL, desk_->businessDay());
        } catch (const db::DbError&) {
            // A failed lookup is told and then goes on as if there were no booking: future stays
            // empty, and the evaluation is charged and the calendar opened.
            MENSAGEM(kInfo, MENSAGENS(64), bookingTable(kind));
        }
        if (future) {
            desk_->keepBooking(item, future->matricula, future->data);
            RESPOSTA = QString::number(MENSAGEM(QStringLiteral("?"),
                QStringLiteral("Data : ") + shortDate(future->data) + QStringLiteral("        Hora : ") + future->hora,
                QStringLiteral("Deseja alterar DATA ou HORA da Avaliação ?")));
            // The question is about changing the date or hour. On any answer but yes there is
            // neither a charge nor a calendar.
            if (RESPOSTA.toInt() != IDYES) {
                {
                    // The box is cleared by code here; with its signals blocked, no slot takes
                    // this for an untick by the cashier.
                    const QSignalBlocker quiet(box);
                    box->setChecked(false);
                }
                // countEvaluation has not run for this tick. Giving an option back now would take
                // away one that belongs to another item.
                untick(false);
                // Whatever else is ticked can still be confirmed.
                setConfirmByOptions();
                return;
            }
        }
    }
    desk_->chargeEvaluation(item, sacvar_.setting(QString::fromLatin1(kPrices[item])).money());
    itemDiscounts_[item]->setVisible(GSTR_HABILITA_DESCONTOS_RECEB.mid(item, 1) != QLatin1String("0"));
    BBNCONFIRMA->setEnabled(true);
    // The calendar is modal and gets the receipt in progress to work on. The result of exec is not
    // read, so closing it in whatever way leads on to the count below.
    desk_->bookEvaluation([&](ReceiptInProgress& r) {
        EvaluationCalendar calendar(db_, r, item, qual, desk_->businessDay(), this);
        calendar.exec();
    });
    desk_->countEvaluation(item);
    showItemValues();
}

// ---------------------------------------------------------------- lock

void TFRMRECEBIMENTOS::PNLTRANCAMENTOClick()
{
    // A lock needs exactly one marked month and a finished waiting period. Its fee then goes to
    // the desk, and BBNCONFIRMAPMClick carries on as for a normal confirmation of months.
    const ReceiptInProgress& r = desk_->receipt();
    if (r.MESES_MARCADOS == 0)
        return void(MENSAGEM(kInfo, kIncorreto, QStringLiteral("Nenhum mês Marcado")));
    if (r.MESES_MARCADOS > 1)
        return void(MENSAGEM(kInfo, kIncorreto, QStringLiteral("Trancamento somente 1 mês")));
    const int wait = sacvar2_.setting(QStringLiteral("PRAZOTRANCAMENTO")).integer();
    // With no member loaded the date is invalid, and the waiting period is not tested.
    const QDate released = desk_->member() ? desk_->member()->liberadoTrancamento : QDate();
    // Counted in business days of the desk, not by the clock: released on 1 March with a wait of
    // 30, the lock is refused through 30 March and accepted from 31 March. A wait of zero turns
    // the rule off.
    if (wait > 0 && released.isValid() && desk_->businessDay() < released.addDays(wait))
        return void(MENSAGEM(kInfo, kIncorreto,
            QStringLiteral("Trancamento só poderá ser realizado após a data ") + shortDate(released.addDays(wait))));
    const bool feeMode = desk_->mode() == ReceiptDesk::Mode::Fee;
    // The base is the monthly fee in Fee mode and the plan's price otherwise. chargeLock gets the
    // same flag, so the charge follows the mode the base was taken from.
    const Money fee = lockFee(feeMode ? r.VALOR_MENSALIDADE : r.VALOR_PLANO, sacvar_.isOn(QStringLiteral("TIPOTRANCAMENTO")),
        sacvar_.setting(QStringLiteral("PERCENTUALTRANCAMENTO")).number(),
        sacvar_.setting(QStringLiteral("VALORTRANCAMENTO")).money());
    desk_->chargeLock(feeMode, fee);
    BBNCONFIRMAPMClick();
}

// ---------------------------------------------------------------- other items and lockers

void TFRMRECEBIMENTOS::writeFailed(const QString& table)
{
    // close() returns to its caller, so the slots that call this leave at once instead of going on
    // with a list that failed.
    MENSAGEM(kInfo, MENSAGENS(65), table);
    close();
}

void TFRMRECEBIMENTOS::showReceptionistLabels()
{
    // Opening a list panel hides both labels. They come back only where control by receptionist is
    // on.
    if (sacvar2_.isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA"))) {
        LBLRECEPCIONISTA->show();
        LBLNOME->show();
    }
}

// Rebuilds the whole grid from the scratch list, so it shows what was stored and not what was
// typed. The row and column say where the cursor goes afterwards.
void TFRMRECEBIMENTOS::showList(ScratchList& list, QTableWidget* grid, int row, int column)
{
    const bool other = &list == &otherItems_;
    // Filling cells would emit itemChanged and pass for typing. fillingList_ is a second guard,
    // which listItemChanged tests.
    const QSignalBlocker quiet(grid);
    fillingList_ = true;
    grid->setRowCount(0);
    QList<ScratchRow> rows;
    try {
        // If the read fails, rows stays empty and the grid is shown without lines.
        rows = list.rows();
    } catch (const db::DbError&) {
    }
    grid->setRowCount(int(rows.size()));
    const QString money = QStringLiteral("#,##0.00");
    for (int i = 0; i < rows.size(); ++i) {
        const ScratchRow& s = rows.at(i);
        // The editable columns use typedNumber because listKeyDown reads their text back through
        // cellNumber; the other amounts are for display and get the money format.
        const QStringList cells = other ? QStringList { s.status, s.codigo, s.descricao, s.valor.format(money),
            typedNumber(s.desconto), s.valorPago.format(money) }
                                        : QStringList { s.status, s.mes, s.ano, s.valor.format(money), typedNumber(s.desconto),
                                              typedNumber(s.acrescimo), s.valorPago.format(money) };
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            const bool editable = other ? c == kOtherDiscount : (c == kLockerDiscount || c == kLockerSurcharge);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
            // The key identifies the row in the scratch list, whatever its position on screen. The
            // slots read it from column 0.
            item->setData(Qt::UserRole, s.key);
            // In both grids the columns from 3 on hold numbers.
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(i, c, item);
        }
    }
    fillingList_ = false;
    // The wanted row is held within the list: with 3 rows, row 5 becomes row 2. An empty grid gets
    // no current cell.
    if (grid->rowCount() > 0)
        grid->setCurrentCell(qBound(0, row, grid->rowCount() - 1), column);
}

void TFRMRECEBIMENTOS::showListTotals(ScratchList::Kind kind, const ScratchTotals& totals)
{
    // In the desk's list calls (setListTotal, tickList, untickList, confirmList) true means the
    // other items and false the lockers.
    desk_->setListTotal(kind == ScratchList::Kind::OtherItems, totals.sum);
    if (kind == ScratchList::Kind::OtherItems) {
        LBLTOTALOUTROS->setText(QString::number(totals.count));
        LBLVALORTOTAL->setText(totals.sum.format(QStringLiteral("R$###,###,##0.00")));
    } else {
        LBLTOTALARMARIO->setText(totals.sum.format(QStringLiteral("R$###,###,##0.00")) + QStringLiteral("  "));
    }
}

// A tick opens the panel with a newly loaded list, and its Confirma or Cancela settles the option
// later. An untick gives the option back and unmarks the rows.
void TFRMRECEBIMENTOS::CBOUTROSClick(bool checked)
{
    if (checked) {
        desk_->tickList(true);
        LBLRECEPCIONISTA->hide();
        LBLNOME->hide();
        PNLOUTROS->show();
        PNLOUTROS->raise();
        // Empty totals put the desk and the labels at zero before the load, so no earlier sum
        // stays beside the new list.
        showListTotals(ScratchList::Kind::OtherItems, {});
        try {
            otherItems_.loadOtherItems();
        } catch (const db::DbError&) {
            return writeFailed(otherItemsTable());
        }
        showList(otherItems_, DBGTEMPOUTROS, 0, 0);
        DBGTEMPOUTROS->setFocus();
        return;
    }
    desk_->untickList(true);
    if (desk_->receipt().OPCOES_MARCADAS == 0)
        BBNCONFIRMA->setEnabled(false);
    try {
        // A failure to unmark is passed over without a message; the next tick loads the list
        // again.
        otherItems_.unmarkAll();
    } catch (const db::DbError&) {
    }
    showItemValues();
}

void TFRMRECEBIMENTOS::CBARMARIOClick(bool checked)
{
    if (checked) {
        desk_->tickList(false);
        LBLRECEPCIONISTA->hide();
        LBLNOME->hide();
        PNLARMARIORECEB->show();
        PNLARMARIORECEB->raise();
        showListTotals(ScratchList::Kind::Lockers, {});
        try {
            // The locker is an empty text when no member is loaded. The price is the one in the
            // settings at the moment of the tick.
            lockers_.loadLockerMonths(desk_->member() ? desk_->member()->armario : QString(), desk_->receipt().MATRICULA_ATUAL,
                desk_->businessDay(), sacvar2_.setting(QStringLiteral("VALORARMARIO")).money());
        } catch (const db::DbError&) {
            return writeFailed(lockersTable());
        }
        showList(lockers_, DBGARMARIO, 0, 0);
        DBGARMARIO->setFocus();
        return;
    }
    desk_->untickList(false);
    if (desk_->receipt().OPCOES_MARCADAS == 0)
        BBNCONFIRMA->setEnabled(false);
    try {
        lockers_.unmarkAll();
    } catch (const db::DbError&) {
    }
    showItemValues();
}

// Marks or unmarks the current row. toggle gives the new totals, or none when one more mark would
// pass the kOtherItemsPrinted limit; in that case the labels and the grid stay as they were.
void TFRMRECEBIMENTOS::DBGTEMPOUTROSDblClick()
{
    const int row = DBGTEMPOUTROS->currentRow();
    if (row < 0)
        return;
    const QString key = DBGTEMPOUTROS->item(row, 0)->data(Qt::UserRole).toString();
    std::optional<ScratchTotals> t;
    try {
        t = otherItems_.toggle(key, kOtherItemsPrinted);
    } catch (const db::DbError&) {
        return writeFailed(otherItemsTable());
    }
    if (!t) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Máximo de %1 itens por recebimento !").arg(kOtherItemsPrinted));
        return;
    }
    showListTotals(ScratchList::Kind::OtherItems, *t);
    // showList empties the grid first, which loses the cursor, so the present row and column are
    // handed over to put it back.
    showList(otherItems_, DBGTEMPOUTROS, row, DBGTEMPOUTROS->currentColumn());
}

// Works like the slot for the other items, except that no limit on marked months is passed to
// toggle.
void TFRMRECEBIMENTOS::DBGARMARIODblClick()
{
    const int row = DBGARMARIO->currentRow();
    if (row < 0)
        return;
    const QString key = DBGARMARIO->item(row, 0)->data(Qt::UserRole).toString();
    try {
        showListTotals(ScratchList::Kind::Lockers, *lockers_.toggle(key));
    } catch (const db::DbError&) {
        return writeFailed(lockersTable());
    }
    showList(lockers_, DBGARMARIO, row, DBGARMARIO->currentColumn());
}

// Applies the current cell's text to the list as a discount or surcharge, then redraws totals and
// grid. Outside the editable columns it does nothing.
void TFRMRECEBIMENTOS::listKeyDown(ScratchList& list, QTableWidget* grid)
{
    const bool other = &list == &otherItems_;
    const int row = grid->currentRow();
    const int column = grid->currentColumn();
    const bool discount = column == (other ? kOtherDiscount : kLockerDiscount);
    const bool surcharge = !other && column == kLockerSurcharge;
    if (row < 0 || (!discount && !surcharge))
        return;
    const QString key = grid->item(row, 0)->data(Qt::UserRole).toString();
    const std::optional<double> typed = cellNumber(grid->item(row, column)->text());
    const bool percent = percentTyped();
    // Text that is no valid number is refused from the start; for a valid discount, list.discount
    // can still set the flag.
    bool refused = !typed;
    try {
        ScratchTotals t;
        // -1 stands for text that is no valid number. It cannot be confused with a typed value,
        // since cellNumber returns nothing below zero.
        if (discount)
            t = list.discount(key, typed.value_or(-1), percent, &refused);
        else if (typed)
            t = list.surcharge(key, *typed, percent);
        else
            t = list.discount(key, -1, percent, &refused);
        showListTotals(other ? ScratchList::Kind::OtherItems : ScratchList::Kind::Lockers, t);
    } catch (const db::DbError&) {
        return writeFailed(list.table());
    }
    gBooDescontoErro = refused;
    // An accepted value moves the cursor to the total column, a refused one leaves it on the typed
    // cell. The message comes after the redraw, so the stored value already shows behind it.
    showList(list, grid, row, refused ? column : (other ? kOtherTotal : kLockerTotal));
    if (refused)
        MENSAGEM(kInfo, kIncorreto, kDiscountRefused);
}

void TFRMRECEBIMENTOS::DBGTEMPOUTROSKeyDown()
{
    listKeyDown(otherItems_, DBGTEMPOUTROS);
}
void TFRMRECEBIMENTOS::DBGARMARIOKeyDown()
{
    listKeyDown(lockers_, DBGARMARIO);
}

void TFRMRECEBIMENTOS::listItemChanged(QTableWidgetItem* item)
{
    if (fillingList_)
        return;
    // showList deletes the grid's items, which must not happen while one of them is still
    // reporting its change. The work is therefore put off, and row and column are copied because
    // the item may be gone by then.
    QTableWidget* grid = item->tableWidget();
    // The cell just typed is the one the key applies.
    progress::later(this, [this, grid, row = item->row(), column = item->column()] {
        // The cursor may have moved on when the editor closed, and listKeyDown works on the
        // current cell.
        grid->setCurrentCell(row, column);
        (grid == DBGTEMPOUTROS) ? DBGTEMPOUTROSKeyDown() : DBGARMARIOKeyDown();
    });
}

void TFRMRECEBIMENTOS::BBNCONFIRMAOUTROSClick()
{
    const ReceiptInProgress& r = desk_->receipt();
    QList<ScratchRow> received;
    try {
        // Items this member already received on this business day lose their mark here, and the
        // rows come back so that their amounts can be taken off.
        received = otherItems_.unmarkReceivedOn(r.MATRICULA_ATUAL, desk_->businessDay());
    } catch (const db::DbError&) {
        return writeFailed(otherItemsTable());
    }
    for (const ScratchRow& s : received) {
        MENSAGEM(kInfo, QStringLiteral("Já recebida nesta data !"), s.descricao);
        // Each pass starts from the total the one before left: 100,00 with rows of 30,00 and 20,00
        // goes to 70,00, then to 50,00.
        desk_->setListTotal(true, r.TOTAL_OUTROS - s.valorPago);
    }
    // This test comes after the loop because the rows taken off may have left nothing to receive.
    if (r.TOTAL_OUTROS.isZero())
        CBOUTROS->setChecked(false);
    showReceptionistLabels();
    PNLOUTROS->hide();
    desk_->confirmList(true);
    setConfirmByOptions();
    showItemValues();
}

void TFRMRECEBIMENTOS::BBNCANCELAOUTROSClick()
{
    showReceptionistLabels();
    try {
        // Loading the list again replaces the one the cashier marked; if that fails, the window
        // closes with the total untouched.
        otherItems_.loadOtherItems();
    } catch (const db::DbError&) {
        return writeFailed(otherItemsTable());
    }
    desk_->setListTotal(true, Money());
    CBOUTROS->setChecked(false);
    PNLOUTROS->hide();
    LBLVALORTOTAL->setText(QStringLiteral("R$0,00"));
}

void TFRMRECEBIMENTOS::BBNCONFIRMAARMARIOClick()
{
    // A total of zero clears the tick before confirmList settles the option.
    if (desk_->receipt().TOTAL_ARMARIO.isZero())
        CBARMARIO->setChecked(false);
    showReceptionistLabels();
    PNLARMARIORECEB->hide();
    desk_->confirmList(false);
    setConfirmByOptions();
    showItemValues();
}

void TFRMRECEBIMENTOS::BBNCANCELAARMARIOClick()
{
    showReceptionistLabels();
    // Only the sum is dropped here; the months are loaded again at the next tick.
    desk_->setListTotal(false, Money());
    CBARMARIO->setChecked(false);
    PNLARMARIORECEB->hide();
    LBLTOTALARMARIO->setText(QStringLiteral("R$0,00  "));
}

// ---------------------------------------------------------------- agenda panel

void TFRMRECEBIMENTOS::VERIFICA_AGENDA()
{
    // If no button is checked, the first kind, Médica, is shown.
    int chosen = 0;
    for (int k = 0; k < 3; ++k)
        if (agendaKinds_[k]->isChecked())
            chosen = k;
    const EvaluationKind shown = chosen == 1 ? EvaluationKind::Funcional
        : chosen == 2                        ? EvaluationKind::Nutricional
                                             : EvaluationKind::Medica;
    const QDate day = agendaCalendar_->selectedDate();
    try {
        // The last grid goes in and the new one comes out. If either query fails, agendaGrid_ is
        // not assigned and the screen keeps the day drawn before.
        agendaGrid_ = VERIFICA_DIA(day, timetable(db_, shown), bookingsOn(db_, shown, day), agendaGrid_);
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(64), timetableTable(shown));
        return;
    }
    showDayGrid(SGAGENDA1, agendaGrid_);
}

void TFRMRECEBIMENTOS::BBNAGENDAClick()
{
    if (sacvar_.text(QStringLiteral("QUAL_AVALIACAO")).trimmed() == QLatin1String("Nenhuma"))
        return void(MENSAGEM(kInfo, QStringLiteral("Nenhuma Avaliação Selecionada !")));
    // The same button closes the panel when it is already open.
    if (PNLAGENDA->isVisible())
        return BBNRETONAAGENDAClick();
    PNLAGENDA->show();
    PNLAGENDA->raise();
    // The member number cannot be changed while the panel is open; BBNRETONAAGENDAClick enables
    // the field again.
    EDTMATRICULA->setEnabled(false);
    desk_->agendaOpened();
    // setChecked does not emit clicked, so the slot is called directly to draw the first day.
    agendaKinds_[0]->setChecked(true);
    RGAGENDAAVALIACAOClick(0);
}

void TFRMRECEBIMENTOS::BBNRETONAAGENDAClick()
{
    PNLAGENDA->hide();
    EDTMATRICULA->setEnabled(true);
}

void TFRMRECEBIMENTOS::agendaDayClick(const QDate& day)
{
    // A change of day keeps agendaGrid_ as the starting point for VERIFICA_DIA, unlike a change of
    // kind, which clears it.
    desk_->agendaOpened();
    agendaCalendar_->setSelectedDate(day);
    desk_->setAgendaDay(day);
    VERIFICA_AGENDA();
}

void TFRMRECEBIMENTOS::RGAGENDAAVALIACAOClick(int kind)
{
    agendaKinds_[kind]->setChecked(true);
    agendaCalendar_->setSelectedDate(desk_->businessDay());
    desk_->setAgendaDay(desk_->businessDay());
    // An empty grid keeps the rows of the kind shown before out of the new one.
    agendaGrid_ = DayGrid();
    VERIFICA_AGENDA();
}

} // namespace qv::receipts
