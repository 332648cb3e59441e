/*
 * Three dialogs over the locker and ledger queries: the coloured board, the holders' report opened
 * from it, and the ledger of a workstation for a day. The board and the ledger window are built
 * empty and filled by ABRE_TABELAS, whose false result means there is nothing to show. The report
 * window sends one choice of order to a printed list, to labels or to a mailing. In the ledger
 * window every change of date or workstation goes through changed(), which checks the date before
 * it reads, and the itemised grid is read only when its box is ticked.
 */
#include "classes/lockerwindows.h"
#include "classes/utf8.h"

#include "cashregister/cashdesk.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlookups.h"
#include "platform/report/labels.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settingsdata/labelsettings.h"
#include "shell/composer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

// With CustomizeWindowHint only the hints named here apply: the dialogs have a title bar but ask
// for no close button, and are left by their own exit button or Esc.
constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

} // namespace

// ---------------------------------------------------------------- the board

TFRMARMARIO::TFRMARMARIO(db::Connection& main, QWidget* parent)
    : QDialog(parent, kDialogFlags)
    , main_(main)
{
    setObjectName(s("TFRMARMARIO"));
    setWindowTitle(s("Armários On Line"));
    auto* layout = new QVBoxLayout(this);
    auto* board = new QGridLayout;
    board->setSpacing(1);
    QFont small = font();
    small.setPointSize(7);
    small.setBold(true);
    // Panels are numbered from 1 but placed and stored from 0: panel 31 starts the second row at
    // (1, 0) and panel 600 ends the board at (19, 29). panel(n) relies on this order in panels_.
    for (int n = 1; n <= kLockerPanels; ++n) {
        auto* p = new QLabel(this);
        p->setObjectName(s("Panel%1").arg(n));
        p->setFixedSize(23, 20);
        p->setAlignment(Qt::AlignCenter);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Raised);
        p->setFont(small);
        board->addWidget(p, (n - 1) / kLockersPerRow, (n - 1) % kLockersPerRow);
        panels_ << p;
    }
    layout->addLayout(board);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* report = ui::glyphButton(this, s("BBNCONSULTA"), s("Relatório"), QStyle::SP_FileDialogContentsView);
    auto* leave = ui::glyphButton(this, s("BBNSAIR"), s("Sair"), QStyle::SP_DialogCloseButton);
    foot->addWidget(report);
    foot->addWidget(leave);
    layout->addLayout(foot);
    connect(report, &QToolButton::clicked, this, &TFRMARMARIO::BBNCONSULTAClick);
    connect(leave, &QToolButton::clicked, this, &QDialog::accept);
}

// The reads are done inside openTables and the panels are painted only after both have succeeded,
// so a failure leaves the board blank rather than half filled. Row i goes to panel i + 1 by its
// place in the ID order, not by the locker's number; panels beyond the last row keep no text.
bool TFRMARMARIO::ABRE_TABELAS()
{
    QList<LockerRow> rows;
    QDate business;
    if (!ui::openTables({ { s("Armario"), [&] {
                               business = cashregister::memberCashDate(main_);
                               rows = lockerRows(main_);
                           } } }))
        return false;
    for (int i = 0; i < rows.size() && i < panels_.size(); ++i) {
        const LockerState st = lockerState(rows[i], business);
        QLabel* p = panels_[i];
        p->setText(rows[i].armario);
        // The colour by the palette: a style sheet on each of hundreds of
        // panels costs the board most of its opening.
        QPalette colours = p->palette();
        colours.setColor(QPalette::WindowText, colourOf(st.colour));
        p->setPalette(colours);
        p->setToolTip(st.hint);
    }
    return true;
}

void TFRMARMARIO::BBNCONSULTAClick()
{
    TFRMRELATORIOALUNOSARMARIO report(main_, this);
    report.exec();
}

// ---------------------------------------------------------------- the holders' report

TFRMRELATORIOALUNOSARMARIO::TFRMRELATORIOALUNOSARMARIO(db::Connection& main, QWidget* parent)
    : QDialog(parent, kDialogFlags)
    , main_(main)
{
    setObjectName(s("TFRMRELATORIOALUNOSARMARIO"));
    setWindowTitle(s("Relatório de  Alunos por Armário"));
    auto* layout = new QVBoxLayout(this);
    // The captions must stay in the order of LockerOrder, because VIDEO_IMPRESSORA casts the
    // chosen index straight to that enum.
    order_ = new ui::RadioGroup(this, s("RGORDENADO"), s(" Ordenado por "), { s("Matrícula"), s("Nome"), s("Armário") });
    layout->addWidget(order_);
    labels_ = new QCheckBox(s("Etiquetas"), this);
    labels_->setObjectName(s("CBETIQUETA"));
    layout->addWidget(labels_);
    email_ = ui::glyphButton(this, s("BBNEMAIL"), s("Gerar listagem (email) em formato DOC"), QStyle::SP_FileDialogDetailedView);
    email_->setToolTip(s("Clique para Gerar Listagem"));
    email_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(email_);
    buttons_ = reportwindow::reportButtons(this, s("Imprime"), s("Sair"));
    layout->addLayout(buttons_.row());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    connect(email_, &QToolButton::clicked, this, &TFRMRELATORIOALUNOSARMARIO::BBNEMAILClick);
}

void TFRMRELATORIOALUNOSARMARIO::BBNEMAILClick()
{
    labels_->setChecked(false);
    email_->setEnabled(false);
    // The call below can open a message or the mailing window, and this dialog may be destroyed
    // before it returns; the guarded pointer keeps the button from being touched then.
    const QPointer<TFRMRELATORIOALUNOSARMARIO> self(this);
    VIDEO_IMPRESSORA(s("V"), true);
    if (self)
        email_->setEnabled(true);
}

// E-mail mode comes first and ignores both kind and the labels box. Otherwise the box decides
// between list and labels, and the configured label printer decides whether labels are sent as
// text or laid out as a sheet for runReport.
void TFRMRELATORIOALUNOSARMARIO::VIDEO_IMPRESSORA(const QString& kind, bool emailMode)
{
    const auto order = static_cast<LockerOrder>(order_->index());
    if (emailMode) {
        QStringList addresses;
        try {
            // The addresses are collected inside the try, as a streamed query can still fail while
            // its rows are read. The query is gone before the mailing window opens.
            db::Query q = RELATORIO_ALUNOS(main_, order, true);
            addresses = ui::plainAddresses(q);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return;
        }
        if (addresses.isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(25), s("Alunos"));
            return;
        }
        shell::offerMailing(main_, addresses, this);
        return;
    }
    const bool asLabels = labels_->isChecked();
    const report::LabelSettings labels = asLabels ? settingsdata::labelSettings(main_) : report::LabelSettings {};
    if (asLabels && labels.printer.textPrinter()) {
        printTextLabels(order, labels.printer);
        return;
    }
    // The function captures locals by reference, so it may only be called before runReport
    // returns. It runs its own query on each call.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), s("Alunos") }, [&]() -> std::optional<report::Document> {
        db::Query q = RELATORIO_ALUNOS(main_, order, false);
        if (!asLabels)
            return reportwindow::layoutRows(*TFRMIMPRELATORIOALUNOSARMARIO(), q);
        report::Report sheet(s("Etiquetas"));
        report::standardLabel(report::labelSheet(sheet, labels.headerMm), false);
        return reportwindow::layoutRows(sheet, q);
    });
}

void TFRMRELATORIOALUNOSARMARIO::printTextLabels(LockerOrder order, const report::LabelPrinter& printer)
{
    // Guards the buttons as well as the dialog: they are re-enabled at the end only if the window
    // still exists. They stay disabled meanwhile so that a second print cannot start over this
    // one.
    const QPointer<TFRMRELATORIOALUNOSARMARIO> self(this);
    const QList<QWidget*> buttons = buttons_.runButtons();
    for (QWidget* b : buttons)
        b->setEnabled(false);
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        db::Query q = RELATORIO_ALUNOS(main_, order, false);
        // The first row is fetched under the wait cursor, which is taken off before the message or
        // the printing.
        const bool found = q.next();
        QApplication::restoreOverrideCursor();
        if (!found) {
            MENSAGEM(kInfo, MENSAGENS(25), s("Alunos"));
        } else {
            report::QueryRows rows(q);
            printer::TPrintFast pf;
            report::Etiquetas_1colunas(
                pf, printer, true, rows, [](const report::Row& r) { return report::PrintEtiq(r, 0, false); });
        }
    } catch (const db::DbError& e) {
        // The error may come from the query, with the wait cursor still on, or from the printing,
        // after it was taken off; hence the test.
        if (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        exceptionlog::append(e.message());
    }
    if (self)
        for (QWidget* b : buttons)
            b->setEnabled(true);
}

// ---------------------------------------------------------------- the day's movement

namespace {

// Both the grids and fill take their columns from here, which keeps cells under the right
// headings. The itemised list is the plain one with the means of payment inserted at index 2,
// between description and value.
const QList<ui::GridColumn>& ledgerColumns(bool itemised)
{
    static const QList<ui::GridColumn> plain { { s("Nº Seq."), s("NumeroSequencial"), {}, {}, 60 },
        { s("Descrição"), s("OPERACAO"), {}, {}, 200 }, { s("Valor"), s("VALOR"), s("#,##0.00"), {}, 80 },
        { s("Hora"), s("HORA"), s("hh:mm"), {}, 50 }, { s("Op."), s("OPERADOR"), {}, {}, 30 },
        { s("Us."), s("USUARIO"), {}, {}, 30 }, { s("PDR"), s("PDR"), {}, {}, 36 },
        { s("Matrícula"), s("MATRICULA"), {}, {}, 90 } };
    static const QList<ui::GridColumn> detailed = [] {
        QList<ui::GridColumn> c = plain;
        c.insert(2, ui::GridColumn(s("Recebimento"), s("TIPORECEBIMENTO"), {}, {}, 95));
        return c;
    }();
    return itemised ? detailed : plain;
}

} // namespace

TFRMMOVIMENTODODIA::TFRMMOVIMENTODODIA(db::Connection& main, QWidget* parent)
    : QDialog(parent, kDialogFlags)
    , main_(main)
{
    setObjectName(s("TFRMMOVIMENTODODIA"));
    setWindowTitle(s("Movimento do Dia"));
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(s("Data "), this));
    date_ = ui::periodEdit(this, s("EDTDATA"));
    date_->installEventFilter(this);
    top->addWidget(date_);
    top->addWidget(new QLabel(s("PDR"), this));
    pdr_ = new QComboBox(this);
    pdr_->setObjectName(s("DBCBPDR"));
    for (int i = 1; i <= 10; ++i)
        pdr_->addItem(QString::number(i));
    pdr_->installEventFilter(this);
    top->addWidget(pdr_);
    itemised_ = new QCheckBox(s("Descriminado"), this);
    itemised_->setObjectName(s("CBDESCRIMINADO"));
    top->addWidget(itemised_);
    top->addStretch(1);
    layout->addLayout(top);
    auto* stack = new QStackedLayout;
    ledger_ = ui::readOnlyGrid(this, s("DBGLX"), ledgerColumns(false), ledgerModel_);
    itemisedGrid_ = ui::readOnlyGrid(this, s("DBGLXDESCRIMINADO"), ledgerColumns(true), itemisedModel_);
    // The order of adding matters: index 0 is the plain ledger and index 1 the itemised one, as
    // the toggle handler expects.
    stack->addWidget(ledger_);
    stack->addWidget(itemisedGrid_);
    layout->addLayout(stack, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* leave = ui::glyphButton(this, s("BBNSAIR"), s("Sair"), QStyle::SP_DialogCloseButton);
    foot->addWidget(leave);
    layout->addLayout(foot);
    // toggled also fires when changed() clears the box, which brings the plain grid back;
    // CBDESCRIMINADOClick then returns without a read.
    connect(itemised_, &QCheckBox::toggled, this, [this, stack](bool on) {
        stack->setCurrentIndex(on ? 1 : 0);
        CBDESCRIMINADOClick();
    });
    // activated is sent for the user's choice only, so setting the index in ABRE_TABELAS does not
    // start an extra read.
    connect(pdr_, &QComboBox::activated, this, [this] { changed(); });
    connect(leave, &QToolButton::clicked, this, &QDialog::accept);
}

bool TFRMMOVIMENTODODIA::ABRE_TABELAS()
{
    if (!ui::openTables({ { s("Caixa"),
                              [&] {
                                  const auto current = cashregister::currentRegister(main_, globals().NUMERO_PDR);
                                  // The opening date of the current register, or today when there
                                  // is none; it is both the first date shown and the earliest
                                  // allowed to a user without the right to earlier days.
                                  opening_ = formatDate(current ? current->dataAbertura : Clock::today());
                              } },
            { s("Usuarios"), [&] {
                 earlierAllowed_
                     = members::currentUserRights(main_, { s("LX_ANTERIORES") }).value(s("LX_ANTERIORES")) != s("Não");
             } } }))
        return false;
    date_->setText(opening_);
    // A workstation number outside the list's 1 to 10 selects the first entry: 12 would show PDR
    // 1.
    const int at = pdr_->findText(QString::number(globals().NUMERO_PDR));
    pdr_->setCurrentIndex(at < 0 ? 0 : at);
    changed();
    date_->setFocus();
    return true;
}

bool TFRMMOVIMENTODODIA::changed()
{
    const QDate day = parseDate(date_->text());
    if (!day.isValid()) {
        // Recorded before the message: the message box takes the focus from the date, and
        // eventFilter would otherwise see an unapplied text and call changed() again, with a
        // second message.
        applied_ = date_->text();
        MENSAGEM(kInfo, MENSAGENS(12), s("Data "));
        date_->setFocus();
        date_->selectAll();
        return false;
    }
    date_->setText(formatDate(day));
    if (!earlierAllowed_ && day < parseDate(opening_)) {
        date_->setText(opening_);
        applied_ = opening_;
        MENSAGEM(kInfo, MENSAGENS(21), s("Data anterior ao do Caixa "));
        date_->setFocus();
        return false;
    }
    applied_ = date_->text();
    // The itemised grid still holds the former day or workstation; clearing the box hides it, and
    // the next tick reads it afresh.
    itemised_->setChecked(false);
    try {
        db::Query q = dayLedger(main_, pdr_->currentText().toInt(), day);
        fill(ledgerModel_, q, false);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // True means that the date was accepted, even if the read failed and was logged; the Enter
    // handling uses it to move the focus.
    return true;
}

void TFRMMOVIMENTODODIA::CBDESCRIMINADOClick()
{
    if (!itemised_->isChecked())
        return;
    try {
        db::Query q = dayLedgerItemised(main_, pdr_->currentText().toInt(), parseDate(date_->text()));
        fill(itemisedModel_, q, true);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void TFRMMOVIMENTODODIA::fill(QStandardItemModel* model, db::Query& q, bool itemised)
{
    // Only the rows go; clearing the whole model would drop its headings too.
    model->removeRows(0, model->rowCount());
    const QList<ui::GridColumn>& columns = ledgerColumns(itemised);
    while (q.next())
        model->appendRow(ui::gridRow(columns, [&q](const QString& column) { return q.value(column); }));
}

// Enter moves between date and workstation once changed() accepts the date, and is consumed either
// way so that the dialog does not act on it. Other keys in the date are swallowed unless
// dateKeyAllowed accepts them.
bool TFRMMOVIMENTODODIA::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == date_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            if (changed())
                pdr_->setFocus();
            return true;
        }
        return !ui::dateKeyAllowed(*key);
    }
    // Only a text not yet applied is checked on leaving, so moving on with Enter does not read the
    // ledger twice. The event itself still goes on to the field.
    if (watched == date_ && event->type() == QEvent::FocusOut && date_->text() != applied_)
        changed();
    if (watched == pdr_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        if (changed())
            date_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::classes
