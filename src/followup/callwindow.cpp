/*
 * Runs the telephone follow-up: a filtered list of members, and a panel that takes the answers of
 * one call. CallPanel is built from a PanelConfig and moves a Call into its edits and back;
 * CallWindow owns the list, the current call and the panels. candidates() decides what is listed
 * and panelFor() which panel opens. The first show opens the tables and reads the list, a chosen
 * row goes through MOSTRA_DADOS to the panel, and confirmClick saves it through confirmCall. The
 * window needs build() before addPanel(), and its panels before it is shown.
 */
#include "followup/callwindow.h"

#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {
namespace {

// Masked telephone edits keep their literals out of the stored value.
QString digitsOf(const QString& text)
{
    // Digits and inner spaces stay, so "(011)91234-5678" becomes "011912345678". An untouched mask
    // leaves just its punctuation, which gives an empty string.
    QString out;
    for (const QChar c : text)
        if (c.isDigit() || c == u' ')
            out += c;
    return out.trimmed();
}

QLineEdit* lineEdit(QWidget* parent, const QString& name, int width, const QString& mask = QString())
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The mask wins over the width, since it already fixes the length; a width of 0 without a mask
    // leaves Qt's own limit.
    if (!mask.isEmpty())
        e->setInputMask(mask);
    else if (width > 0)
        e->setMaxLength(width);
    return e;
}

QComboBox* pickList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    // Must follow addItems, which selects the first item of an empty box. Index -1 stands for "not
    // answered": read() stores it as an empty string, and Enter will not leave the box while it
    // lasts.
    box->setCurrentIndex(-1);
    ui::pickOnly(box);
    return box;
}

void colour(QLabel* label, const QString& colour)
{
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(colour));
}

} // namespace

// ---------------------------------------------------------------- panel

CallPanel::CallPanel(const PanelConfig& config, QWidget* parent)
    : QFrame(parent)
    , config_(config)
{
    setObjectName(config.name);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    auto* main = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    number_ = new QLabel(this);
    number_->setObjectName(config.numberName);
    name_ = new QLabel(this);
    name_->setObjectName(config.nameName);
    for (QLabel* l : { number_, name_ }) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        colour(l, QStringLiteral("navy"));
    }
    head->addWidget(number_);
    head->addWidget(name_, 1);
    main->addLayout(head);
    form_ = new QFormLayout;
    main->addLayout(form_);
    const QString& s = config.suffix;
    if (config.memberFields) {
        // Assigned before addRow, which compares against history_ to keep the memo out of the
        // Enter order.
        history_ = new QPlainTextEdit(this);
        history_->setObjectName(QStringLiteral("DBMEMOHISTORICO") + s);
        history_->setFixedHeight(48);
        addRow(history_, QStringLiteral("Histórico"), QStringLiteral("HISTORICO"));
        addRow(lineEdit(this, QStringLiteral("DBEDTOBS") + s, 40), QStringLiteral("Observação"), QStringLiteral("OBSERVACAO"));
        addRow(lineEdit(this, QStringLiteral("DBEDTTELEFONE") + s, 14, QStringLiteral("(999)9999-9999;_")),
            QStringLiteral("Telefone Residêncial"), QStringLiteral("TELEFONE"));
        addRow(lineEdit(this, QStringLiteral("DBEDTCELULAR") + s, 14, QStringLiteral("(999)99999-9999;_")),
            QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"));
        addRow(lineEdit(this, QStringLiteral("DBEDTPUBLICIDADE") + s, 20), QStringLiteral("Publicidade"),
            QStringLiteral("PUBLICIDADE"));
        addRow(lineEdit(this, QStringLiteral("DBEDTMENSAGEM") + s, 40), QStringLiteral("Mensagem do Recebimento"),
            QStringLiteral("MENSAGEM"));
        addRow(lineEdit(this, QStringLiteral("DBEDTEMAIL") + s, 60), QStringLiteral("E-mail"), QStringLiteral("EMAIL"));
    }
    // Every question gets a QLineEdit; fill() and read() cast to that type without checking.
    for (const Question& q : config.questions)
        addRow(lineEdit(this, q.name, 50, q.mask), q.caption, q.column);
    if (config.returnBox) {
        // The log decides the spelling because read() stores the text as shown. Yes must stay
        // first and no second: fill() selects them by position.
        const bool upper = config.log->upperReturn;
        return_ = pickList(this, QStringLiteral("DBCBRETORNO") + s,
            { upper ? QStringLiteral("SIM") : QStringLiteral("Sim"), upper ? QStringLiteral("NÃO") : QStringLiteral("Não") });
        addRow(return_, QStringLiteral("Retorno"), QStringLiteral("RETORNO"));
    }
    date_ = lineEdit(this, QStringLiteral("DBEDTDATA") + s, 10, QStringLiteral("99/99/9999;_"));
    // The key is the column name as a refusal from checkCall gives it; confirmCall uses it to find
    // the field to focus, so its spelling matters.
    addRow(date_, QStringLiteral("Data"), QStringLiteral("Data"));
    status_ = pickList(this, QStringLiteral("DBCBSTATUS") + s, outcomes());
    addRow(status_, QStringLiteral("Situação"), QStringLiteral("STATUS"));
    // Without this block the two access labels do not exist, which showLastAccess tests for.
    if (config.lastAccess) {
        auto* box = new QGroupBox(QStringLiteral("Último Acesso"), this);
        box->setObjectName(QStringLiteral("PNLULTIMOACESSO"));
        auto* row = new QHBoxLayout(box);
        accessDate_ = new QLabel(box);
        accessDate_->setObjectName(QStringLiteral("LBLUTLMOACESSO"));
        accessKind_ = new QLabel(box);
        accessKind_->setObjectName(QStringLiteral("LBLSITUACAO"));
        row->addWidget(accessDate_);
        row->addWidget(accessKind_, 1);
        main->addWidget(box);
    }
    main->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    confirm_ = new QPushButton(QStringLiteral("Confirma"), this);
    confirm_->setObjectName(config.confirmName);
    cancel_ = new QPushButton(QStringLiteral("Cancela"), this);
    cancel_->setObjectName(config.cancelName);
    for (QPushButton* b : { confirm_, cancel_ }) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    main->addLayout(buttons);
    // Closes the Enter order, so Enter on "Situação" lands on the confirm button. The cancel
    // button is not part of the order.
    order_ << confirm_;
    // Stays hidden until MOSTRA_DADOS has filled it for a member.
    hide();
}

// The order of the calls is both the order of the rows and the order in which Enter walks them.
// The column is the key by which field() returns the widget.
void CallPanel::addRow(QWidget* box, const QString& caption, const QString& column)
{
    form_->addRow(caption, box);
    fields_.insert(column, box);
    box->installEventFilter(this);
    // Enter has to type a new line in the history, so the memo is not a stop on the way.
    if (box != history_)
        order_ << box;
}

// Gives null for a column this panel does not lay out.
QWidget* CallPanel::field(const QString& column) const
{
    return fields_.value(column);
}

void CallPanel::focusFirst()
{
    QWidget* first = config_.memberFields ? field(QStringLiteral("OBSERVACAO")) : order_.value(0);
    if (first)
        first->setFocus();
}

// Puts a call into the widgets; read() is its counterpart and takes the same columns back.
void CallPanel::fill(const Call& call, const QString& name)
{
    number_->setText(call.matricula);
    name_->setText(name);
    if (history_)
        history_->setPlainText(call.contact.value(QStringLiteral("HISTORICO")).toString());
    // A contact column without a row gives null and is skipped. HISTORICO is not a QLineEdit, so
    // it fails the cast too and is handled above.
    for (const QString& col : config_.log->contact)
        if (auto* e = qobject_cast<QLineEdit*>(field(col)))
            e->setText(call.contact.value(col).toString());
    for (const Question& q : config_.questions)
        static_cast<QLineEdit*>(field(q.column))->setText(call.answers.value(q.column).toString());
    if (return_) {
        const QString r = call.answers.value(QStringLiteral("RETORNO")).toString();
        // Empty selects nothing, "SIM" or "Sim" selects index 0, and any other text counts as no
        // and selects index 1.
        return_->setCurrentIndex(r.isEmpty() ? -1 : r.compare(QStringLiteral("Sim"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    }
    date_->setText(call.date);
    // A status that is not among the outcomes gives -1, so the box shows as unanswered.
    status_->setCurrentIndex(outcomes().indexOf(call.status));
}

// Overwrites the call's contact, answers, date and status with what is on screen. The member
// number is not read back, and contact columns without an edit keep the value they had.
void CallPanel::read(Call& call) const
{
    if (history_)
        call.contact.insert(QStringLiteral("HISTORICO"), history_->toPlainText());
    for (const QString& col : config_.log->contact)
        if (auto* e = qobject_cast<QLineEdit*>(field(col))) {
            // The prefix covers both TELEFONE and TELEFONE_CELULAR, whose masks add brackets and a
            // dash that must not be stored.
            const bool phone = col.startsWith(QStringLiteral("TELEFONE"));
            call.contact.insert(col, phone ? digitsOf(e->text()) : e->text());
        }
    for (const Question& q : config_.questions) {
        const QString typed = static_cast<QLineEdit*>(field(q.column))->text();
        // A question with a mask is reduced in the same way; any other answer is kept as typed.
        call.answers.insert(q.column, q.mask.isEmpty() ? typed : digitsOf(typed));
    }
    if (return_)
        call.answers.insert(QStringLiteral("RETORNO"), return_->currentIndex() < 0 ? QString() : return_->currentText());
    call.date = date_->text();
    call.status = status_->currentIndex() < 0 ? QString() : status_->currentText();
}

void CallPanel::showLastAccess(const std::optional<LastAccess>& access)
{
    // Panels configured without lastAccess have no labels to write to.
    if (!accessDate_)
        return;
    if (!access) {
        accessDate_->setText(QStringLiteral("Sem Acesso"));
        return;
    }
    // An access was found but carries no status. Only a null one counts here; an empty, non-null
    // status goes on to accessShown.
    if (access->status.isNull()) {
        accessDate_->clear();
        accessKind_->setText(QStringLiteral("Sem Acesso"));
        colour(accessKind_, QStringLiteral("red"));
        return;
    }
    accessDate_->setText(formatDate(access->date));
    const AccessShown shown = accessShown(access->status);
    accessKind_->setText(shown.text);
    colour(accessKind_, shown.colour);
}

// Does nothing for a widget outside the order or for its last one, the confirm button.
void CallPanel::next(QWidget* from)
{
    const qsizetype at = order_.indexOf(from);
    if (at >= 0 && at + 1 < order_.size())
        order_.at(at + 1)->setFocus();
}

bool CallPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // With returnToggle, a double click on either the return or the status list flips the return
    // answer: "Sim" moves to the second choice, and an unanswered box moves to the first. The
    // event is consumed, so the list does not handle it as well.
    if (event->type() == QEvent::MouseButtonDblClick && config_.returnToggle && return_ && (w == return_ || w == status_)) {
        QApplication::beep();
        return_->setCurrentIndex(return_->currentText() == QStringLiteral("Sim") ? 1 : 0);
        return true;
    }
    // From here on w is not null, so the comparisons below cannot match a return_ or history_ that
    // this panel left null.
    if (event->type() != QEvent::KeyPress || !w)
        return QFrame::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only keys that type text are judged; arrows, Tab and Enter pass through.
    if (w == date_ && ui::typesText(*key) && !ui::dateKeyAllowed(*key))
        return true;
    if (!ui::isEnter(*key))
        return QFrame::eventFilter(watched, event);
    // Enter may not leave either list unanswered. Both are combo boxes, which is what makes the
    // cast valid.
    if ((w == return_ || w == status_) && static_cast<QComboBox*>(w)->currentIndex() < 0) {
        MENSAGEM(kInfo, MENSAGENS(12), w == return_ ? QStringLiteral("Retorno") : QStringLiteral("Situação"));
        return true;
    }
    // False hands the key on to the memo, which inserts the line break.
    if (w == history_)
        return false;
    next(w);
    return true;
}

// ---------------------------------------------------------------- window

CallWindow::CallWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& gridName,
    const QString& listTable)
    : QWidget(nullptr, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(context.db)
    , listTable_(listTable)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    // Created ahead of the layout; build() later places it below the search box.
    grid_ = new members::MemberListGrid(db_, listTable, QStringLiteral("Nome"), this);
    grid_->setObjectName(gridName);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
}

// Lays out the receptionist row, filter, search box and grid, and connects them. `filters` adds
// the list's own controls, and feeChoice tells whether the fee or plan choice is visible.
void CallWindow::build(const std::function<void(QBoxLayout*)>& filters, bool feeChoice)
{
    auto* main = new QVBoxLayout(this);
    // Holds the whole list side, so that MOSTRA_DADOS and backToList can swap it against a panel
    // with one call.
    listArea_ = new QWidget(this);
    auto* list = new QVBoxLayout(listArea_);
    list->setContentsMargins(0, 0, 0, 0);

    auto* top = receptionist_.build(this, QStringLiteral("LBLRECEPCIONISTA"));
    leave_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    top->addWidget(leave_);
    connect(leave_, &QToolButton::clicked, this, [this] { closeLater(); });
    list->addLayout(top);

    filterBox_ = new QGroupBox(QStringLiteral(" Filtro "), listArea_);
    filterBox_->setObjectName(QStringLiteral("GBFILTRO"));
    // The fee or plan choice over the list's own filters and "Filtrar".
    auto* filterRows = new QVBoxLayout(filterBox_);
    auto* feeRow = new QHBoxLayout;
    auto* filterRow = new QHBoxLayout;
    filterRows->addLayout(feeRow);
    filterRows->addLayout(filterRow);
    // Set before addCodeChoice, which adds to choiceRow_ and parents its widgets to filterBox_.
    choiceRow_ = feeRow;
    // Built even when it will be hidden, because feeFilter() and RGMENSALPLANOClick() use these
    // widgets without testing them.
    QBoxLayout* feeColumn = addCodeChoice(QStringLiteral("RGMENSALPLANO"),
        { QStringLiteral("Todos"), QStringLiteral("Mensalidade"), QStringLiteral("Planos") }, QStringLiteral("LBLMENSALPLANO"),
        QStringLiteral("CBMENSALPLANO"), feeKind_, feeLabel_, fee_);
    feeLabel_->setText(QStringLiteral("Todos"));
    for (QWidget* w : { static_cast<QWidget*>(feeKind_), static_cast<QWidget*>(feeLabel_), static_cast<QWidget*>(fee_) })
        w->setVisible(feeChoice);
    // Hidden, it leaves the row to a choice of the list's own.
    if (!feeChoice)
        choiceRow_->setStretchFactor(feeColumn, 0);
    // Called at this point so that the list's own controls stand before the stretch and the
    // "Filtrar" button, and so that choiceRow_ is ready for a further addCodeChoice.
    filters(filterRow);
    select_ = new QPushButton(QStringLiteral("Filtrar"), filterBox_);
    select_->setObjectName(QStringLiteral("BBNSELECIONAR"));
    select_->setAutoDefault(false);
    filterRow->addStretch();
    filterRow->addWidget(select_, 0, Qt::AlignBottom);
    list->addWidget(filterBox_);
    connect(feeKind_, &ui::RadioGroup::chosen, this, [this] { RGMENSALPLANOClick(); });
    connect(select_, &QPushButton::clicked, this, [this] { BBNSELECIONARClick(); });

    searchBox_ = new QGroupBox(QStringLiteral("Aluno(a)"), listArea_);
    searchBox_->setObjectName(QStringLiteral("GBPESQUISA"));
    auto* searchRow = new QHBoxLayout(searchBox_);
    search_ = new members::MemberSearchPanel(db_, searchBox_);
    search_->setTable(listTable_);
    search_->hideReturn();
    search_->setUnknownNumberRefusal(20, true);
    search_->show();
    search_->edit()->installEventFilter(this);
    searchRow->addWidget(search_);
    list->addWidget(searchBox_);
    list->addWidget(grid_, 1);
    main->addWidget(listArea_);

    // A failed move within the list is only logged here and in the next two handlers, whereas a
    // failed read of the list closes the window.
    connect(search_, &members::MemberSearchPanel::orderChanged, this, [this](members::MemberOrder order) {
        grid_->list().setOrder(order);
        try {
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    });
    // Moves the grid to the member without opening a call; the `selected` signal below does open
    // one.
    connect(search_, &members::MemberSearchPanel::positioned, this, [this](const QString& m) {
        try {
            grid_->standOn(m);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    });
    connect(search_, &members::MemberSearchPanel::selected, this, [this](const QString& m) {
        search_->show();
        try {
            // The grid must stand on the member first, as MOSTRA_DADOS takes the number from its
            // current row. Hence also the return after an error: going on could open the call of
            // another member.
            grid_->standOn(m);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            return;
        }
        MOSTRA_DADOS();
    });
    connect(grid_, &members::MemberListGrid::chosen, this, [this](const QString& m) {
        QLineEdit* edit = search_->edit();
        // Blocked so that writing the text does not start a search that moves the grid off the row
        // just chosen.
        edit->blockSignals(true);
        edit->setText(search_->numberMode() ? m : grid_->currentName());
        edit->blockSignals(false);
        MOSTRA_DADOS();
    });
    // Comes last because the three widgets must exist.
    receptionist_.lock({ searchBox_, filterBox_, grid_ });
    resize(536, 582);
}

// Creates a radio group with a label and a code list beside it, and returns them through the
// reference parameters. The column is returned as well, so that the caller can change its stretch.
// The code list starts empty; fillCodes() fills it.
QBoxLayout* CallWindow::addCodeChoice(const QString& name, const QStringList& kinds, const QString& labelName,
    const QString& boxName, ui::RadioGroup*& kind, QLabel*& label, QComboBox*& codes)
{
    kind = new ui::RadioGroup(filterBox_, name, QString(), kinds, 0, int(kinds.size()));
    choiceRow_->addWidget(kind);
    auto* column = new QVBoxLayout;
    label = new QLabel(filterBox_);
    label->setObjectName(labelName);
    codes = new QComboBox(filterBox_);
    codes->setObjectName(boxName);
    codes->setMinimumWidth(180);
    ui::pickOnly(codes);
    codes->installEventFilter(this);
    column->addWidget(label);
    column->addWidget(codes);
    choiceRow_->addLayout(column, 1);
    return column;
}

CallPanel* CallWindow::addPanel(const PanelConfig& config)
{
    auto* panel = new CallPanel(config, this);
    // layout() is null until build() has run.
    layout()->addWidget(panel);
    // The panels share these handlers, which work on current_ and not on the panel that sent the
    // click.
    connect(panel->confirm(), &QPushButton::clicked, this, [this] { confirmClick(); });
    connect(panel->cancel(), &QPushButton::clicked, this, [this] { cancelClick(); });
    panels_ << panel;
    return panel;
}

// closing_ is set at once, while the close itself is handed to progress::later instead of being
// done inside the caller's handler.
void CallWindow::closeLater()
{
    closing_ = true;
    progress::later(this, [this] { close(); });
}

// The tables are opened on showing, not in the constructor, because the panels added in between
// decide which log tables are needed.
void CallWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    firstShow_([this] {
        if (!ABRE_TABELAS()) {
            MENSAGEM(kInfo, MENSAGENS(0));
            closeLater();
            return;
        }
        receptionist_.open(db_);
        if (receptionist_.on)
            receptionist_.edit->setFocus();
        else
            search_->edit()->setFocus();
    });
}

// False when a table fails to open, when candidates() gives no list or when reading it fails;
// showEvent treats these alike and closes.
bool CallWindow::ABRE_TABELAS()
{
    QList<QPair<QString, QString>> tables;
    for (CallPanel* p : panels_)
        if (!tables.contains(qMakePair(p->config().log->table, p->config().log->table)))
            tables << qMakePair(p->config().log->table, p->config().log->table);
    tables << qMakePair(QStringLiteral("Operadores"), QStringLiteral("Operadores"))
           << qMakePair(QStringLiteral("Sacvar2"), QStringLiteral("Controle2"))
           << qMakePair(QStringLiteral("Mensalidades"), QStringLiteral("Mensalidades"))
           << qMakePair(QStringLiteral("Planos"), QStringLiteral("Planos"));
    if (!ui::openTables(db_, tables))
        return false;
    const auto c = candidates();
    return c && readList(*c);
}

// Applies a set of candidates to the grid and the search. False means that the read failed, upon
// which both callers close the window.
bool CallWindow::readList(const Candidates& c)
{
    keptList_ = c.kept;
    grid_->list().setCondition(c.condition, c.params);
    // The search gets the same condition as the grid, so that it looks among the members listed.
    search_->setCondition(c.condition, c.params);
    listed();
    try {
        // The first source present wins: rows kept under a name, then rows passed in directly,
        // then the condition itself.
        if (!c.keptIn.isEmpty())
            grid_->setKeptRows(c.keptIn);
        else if (c.rows)
            grid_->setRows(*c.rows);
        else
            grid_->toFirst();
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, QStringLiteral("Alunos"));
    }
    return true;
}

FeeFilter CallWindow::feeFilter() const
{
    FeeFilter f;
    f.kind = static_cast<FeeFilter::Kind>(feeKind_->index());
    // Entries read "code - description", so codes must be three characters long: "001 - Mensal"
    // gives "001" and "XXX - Todas" gives "XXX". A cleared box gives an empty code.
    f.code = fee_->currentText().left(3);
    return f;
}

// The table name goes into the SQL text as it is and must be a fixed name from the code. If the
// read fails, the box keeps the entry for all and whatever rows were already added.
void CallWindow::fillCodes(QComboBox* box, const QString& all, const QString& table)
{
    box->clear();
    box->addItem(all);
    try {
        db::Query q(db_, QStringLiteral("SELECT CODIGO, DESCRICAO FROM %1 ORDER BY CODIGO").arg(table));
        q.exec();
        while (q.next())
            box->addItem(q.text(QStringLiteral("CODIGO")) + QStringLiteral(" - ") + q.text(QStringLiteral("DESCRICAO")));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    box->setCurrentIndex(0);
    // The list shown no longer answers the filter until it is run again.
    searchBox_->setEnabled(false);
    grid_->setEnabled(false);
}

void CallWindow::RGMENSALPLANOClick()
{
    const int kind = feeKind_->index();
    feeLabel_->setText(kind == 0 ? QStringLiteral("Todos") : kind == 1 ? QStringLiteral("Mensalidade") : QStringLiteral("Plano"));
    if (kind != 0)
        fillCodes(fee_, QStringLiteral("XXX - Todas"), kind == 1 ? QStringLiteral("Mensalidades") : QStringLiteral("Planos"));
    else {
        fee_->clear();
        // As in fillCodes, the list no longer matches the filter; backToList enables both again
        // once "Filtrar" has run.
        searchBox_->setEnabled(false);
        grid_->setEnabled(false);
    }
}

void CallWindow::BBNSELECIONARClick()
{
    // A filter refused was told and keeps the list as it was.
    const auto c = candidates();
    if (!c)
        return;
    // Disabled while the list is read. backToList enables it again, and after a failure it stays
    // disabled because the window is closing.
    select_->setEnabled(false);
    if (!readList(*c)) {
        closeLater();
        return;
    }
    backToList();
}

// The common way back after a filter run, a cancelled call or a saved one.
void CallWindow::backToList()
{
    for (CallPanel* p : panels_)
        p->hide();
    // With no current panel, confirmClick and ALUNOSUTIMOACESSO return at once.
    current_ = nullptr;
    listArea_->show();
    // The caption and edit come back only if the receptionist is asked for; the name label comes
    // back regardless.
    receptionist_.caption->setVisible(receptionist_.on);
    receptionist_.edit->setVisible(receptionist_.on);
    receptionist_.nameLabel->show();
    ATIVA_BOTOES();
    select_->setEnabled(true);
    search_->edit()->clear();
    search_->edit()->setFocus();
}

void CallWindow::ATIVA_BOTOES()
{
    for (QWidget* w : { static_cast<QWidget*>(searchBox_), static_cast<QWidget*>(filterBox_), static_cast<QWidget*>(grid_) })
        w->setEnabled(true);
    grid_->viewport()->update();
}

void CallWindow::DESATIVA_BOTOES()
{
    for (QWidget* w : { static_cast<QWidget*>(searchBox_), static_cast<QWidget*>(filterBox_), static_cast<QWidget*>(grid_) })
        w->setEnabled(false);
}

// Opens the call of the grid's current member. An empty list is told to the user and changes
// nothing.
void CallWindow::MOSTRA_DADOS()
{
    const QString matricula = grid_->currentNumber();
    if (matricula.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(25));
        return;
    }
    CallPanel* panel = panelFor();
    try {
        call_ = openCall(db_, *panel->config().log, matricula, receptionist_.code);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, panel->config().log->table);
        closeLater();
        return;
    }
    // Set only after openCall has succeeded, and needed by ALUNOSUTIMOACESSO below along with
    // call_.
    current_ = panel;
    panel->fill(call_, grid_->currentName());
    ALUNOSUTIMOACESSO();
    listArea_->hide();
    receptionist_.caption->hide();
    receptionist_.nameLabel->hide();
    panel->show();
    // Focus comes after show(), since a hidden widget does not receive it.
    panel->focusFirst();
}

void CallWindow::ALUNOSUTIMOACESSO()
{
    if (!current_ || !current_->config().lastAccess)
        return;
    try {
        current_->showLastAccess(lastAccess(db_, call_.matricula));
    } catch (const db::DbError& e) {
        // The last access is extra information, so failing to read it does not stop the call.
        exceptionlog::append(e.message());
    }
}

// Reads the panel into `call`, checks it and saves it. A refused call keeps the values just read,
// names the missing item and puts the cursor in its field, whose column must therefore be laid out
// in this panel.
Confirmed confirmCall(db::Connection& c, CallPanel* panel, Call& call)
{
    panel->read(call);
    const CallLog& log = *panel->config().log;
    if (const auto refusal = checkCall(log, call)) {
        // The panel can be destroyed while the message box is open.
        QPointer<CallPanel> alive(panel);
        MENSAGEM(kInfo, MENSAGENS(12), refusal->detail);
        if (alive && alive->isVisible())
            alive->field(refusal->column)->setFocus();
        return Confirmed::Refused;
    }
    // Any result other than Committed counts as failed.
    return saveCall(c, log, call) == db::PostingResult::Committed ? Confirmed::Saved : Confirmed::Failed;
}

void CallWindow::confirmClick()
{
    const ui::HeldKeys held(this);
    if (!current_)
        return;
    QPointer<CallWindow> self(this);
    const Confirmed done = confirmCall(db_, current_, call_);
    // After a refusal the panel stays open with its answers, ready to be corrected.
    if (!self || done == Confirmed::Refused)
        return;
    if (done == Confirmed::Failed) {
        closeLater();
        return;
    }
    // Only this outcome runs the filter again and rereads the list; after the others the rows stay
    // as they were read.
    if (call_.status == kContactMade)
        BBNSELECIONARClick();
    else
        backToList();
}

void CallWindow::cancelClick()
{
    // Nothing of the call was written: the panel's answers are simply dropped.
    backToList();
    if (!cancelToFirstRow_)
        return;
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

// Handles keys for the receptionist edit, the search edit and the fee list; other events go on to
// QWidget.
bool CallWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The lambda moves on to the search only if the receptionist is found.
        if (watched == receptionist_.edit)
            return receptionist_.key(*key, [this] {
                if (receptionist_.find(db_))
                    search_->edit()->setFocus();
            });
        // Applies when searching by name: with no current row there is nobody to open, so Enter is
        // answered with a message and consumed.
        if (watched == search_->edit() && ui::isEnter(*key) && !search_->numberMode() && !search_->dateMode()
            && grid_->currentNumber().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(25));
            return true;
        }
        if (watched == fee_ && ui::isEnter(*key)) {
            if (fee_->currentText().isEmpty())
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Memsalidade / Plano"));
            else
                fee_->nextInFocusChain()->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::followup
