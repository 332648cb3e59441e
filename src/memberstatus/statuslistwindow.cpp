/*
 * Leads the user through the entries of the status list and runs it: the first number, the last
 * number, the year, then screen or printer. Numbers are typed or chosen in the grid, both ways go
 * through pick_, and rangeChosen opens the year once the range stands. Which fields are enabled is
 * the record of how far the user has come, so changes to setEnabled change the flow.
 * VIDEO_IMPRESSORA checks the entries, runs the query with its layout, and ends in restart for the
 * next range.
 */
#include "memberstatus/statuslistwindow.h"

#include "memberstatus/statuslist.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "platform/ui/entry.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {

// The window flags ask for a title bar without a close button; the user leaves by the Retorna
// button or Escape.
TFRMCONSULTAALUNOSONLINE::TFRMCONSULTAALUNOSONLINE(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMCONSULTAALUNOSONLINE"));
    setWindowTitle(QStringLiteral("Consulta de Situação de Alunos (ON LINE)"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral(" Intervalo de Alunos "), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* rangeGrid = new QGridLayout(box);
    range_ = std::make_unique<members::MemberRangeFields>(members::addMemberRange(box, rangeGrid, 220, this));
    for (QLineEdit* e : { range_->first, range_->last })
        ui::upperCaseAsTyped(e);
    top->addWidget(box, 1);
    auto* yearBox = new QGroupBox(QStringLiteral(" Ano "), this);
    auto* yearLayout = new QHBoxLayout(yearBox);
    year_ = new QLineEdit(yearBox);
    year_->setObjectName(QStringLiteral("EDTANO"));
    year_->setMaxLength(4);
    year_->setFixedWidth(60);
    year_->installEventFilter(this);
    yearLayout->addWidget(year_);
    top->addWidget(yearBox);
    main->addLayout(top);

    auto* options = new QHBoxLayout;
    // The order of the captions matters: choice() casts the index straight to
    // StatusListChoice::Situation.
    situation_ = new ui::RadioGroup(this, QStringLiteral("RGSITUACAO"), QStringLiteral(" Situação "),
        { QStringLiteral("Ativo(s)"), QStringLiteral("Inativo(s)"), QStringLiteral("Todos") }, 2);
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 1);
    // The index picks a letter from "MFT" in choice(), so captions and letters must keep the same
    // order.
    sex_ = new ui::RadioGroup(this, QStringLiteral("RGSEXO"), QStringLiteral(" Sexo "),
        { QStringLiteral("Masculino"), QStringLiteral("Feminino"), QStringLiteral("Todos") }, 2);
    options->addWidget(situation_);
    options->addWidget(order_);
    options->addWidget(sex_);
    main->addLayout(options);

    auto* bottom = new QHBoxLayout;
    grid_ = new members::MemberListGrid(db_, QStringLiteral("ALUNOS"), QStringLiteral("Nome de Aluno"), this);
    grid_->setObjectName(QStringLiteral("DBGCONSULTAAALUNOS"));
    bottom->addWidget(grid_, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Impressora"), QStringLiteral("Retorna"));
    buttons_.close->setObjectName(QStringLiteral("BBNRETORNA"));
    bottom->addLayout(buttons_.column());
    main->addLayout(bottom, 1);

    // Comes after range_, grid_ and buttons_ are filled, since it is handed all three. The
    // callback gives the name for a number, or nothing when the list has no such member.
    pick_ = std::make_unique<members::MemberRangePick>(
        db_, *range_, grid_,
        [this](const QString& m) -> std::optional<QString> {
            const auto row = grid_->list().read(m);
            if (!row)
                return std::nullopt;
            return row->value(QStringLiteral("NOME")).toString();
        },
        buttons_.video, buttons_.print);
    connect(grid_, &members::MemberListGrid::chosen, this, [this] {
        QApplication::beep();
        const QString number = grid_->currentNumber();
        // Without a current row there is no number to pick.
        if (number.isEmpty())
            return;
        pick_->pick(number, grid_->currentName());
        // Can follow every pick, because it does nothing until both ends are settled.
        rangeChosen();
    });
    connect(buttons_.video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(buttons_.print, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(buttons_.close, &QToolButton::clicked, this, &QDialog::reject);
    resize(620, 460);
}

// Defined here because the types held by unique_ptr must be complete where they are destroyed.
TFRMCONSULTAALUNOSONLINE::~TFRMCONSULTAALUNOSONLINE() = default;

void TFRMCONSULTAALUNOSONLINE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get this event more than once; only the first one sets the fields up, so later
    // ones don't wipe what was entered.
    if (opened_)
        return;
    opened_ = true;
    grid_->list().setOrder(members::MemberOrder::Number);
    // A failed read is only logged; the dialog opens all the same.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    year_->setText(QString::number(Clock::today().year()));
    // The first number is the starting point; the rest waits until the entries before it are made.
    for (QWidget* w : { static_cast<QWidget*>(buttons_.print), static_cast<QWidget*>(buttons_.video),
             static_cast<QWidget*>(range_->last), static_cast<QWidget*>(year_) })
        w->setEnabled(false);
    range_->first->setFocus();
}

// Once both ends stand, the year is next.
void TFRMCONSULTAALUNOSONLINE::rangeChosen()
{
    // A disabled field with text is a settled one. The last number also starts out disabled, but
    // empty, so its text has to be tested as well.
    if (range_->first->isEnabled() || range_->last->isEnabled() || range_->last->text().isEmpty())
        return;
    year_->setEnabled(true);
    year_->setFocus();
}

// Returning true keeps the key from the field; anything not handled here goes on to QDialog.
bool TFRMCONSULTAALUNOSONLINE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == range_->first || watched == range_->last) {
        return ui::codeEditKey(*key, [&] {
            if (watched == range_->first) {
                pick_->firstEnter();
            } else {
                pick_->lastEnter();
                // Runs after lastEnter, because it judges the range by the state that step leaves
                // the fields in.
                rangeChosen();
            }
        });
    }
    if (watched == year_) {
        if (ui::isEnter(*key)) {
            // An empty year and "0000" both read as 0 and bring the message. Enter is consumed
            // either way, so it doesn't travel on to the dialog.
            if (year_->text().toInt() != 0)
                buttons_.video->setFocus();
            else {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Ano"));
                year_->setFocus();
            }
            return true;
        }
        // Drops typed characters that are not digits and lets digits and editing keys through.
        // typesText has to come first, as at(0) needs a key that carries text.
        return ui::typesText(*key) && !key->text().at(0).isDigit();
    }
    return QDialog::eventFilter(watched, event);
}

// Takes a snapshot of the fields without checking them; VIDEO_IMPRESSORA does that beforehand.
StatusListChoice TFRMCONSULTAALUNOSONLINE::choice() const
{
    StatusListChoice c;
    c.first = range_->first->text();
    c.last = range_->last->text();
    c.situation = StatusListChoice::Situation(situation_->index());
    c.byName = order_->index() == 1;
    c.sex = QStringLiteral("MFT").at(sex_->index());
    c.year = year_->text().left(4);
    return c;
}

void TFRMCONSULTAALUNOSONLINE::VIDEO_IMPRESSORA(const QString& kind)
{
    // Checked in this order, and the first entry that fails ends the run with its name in the
    // message.
    const struct {
        QLineEdit* edit;
        const char* detail;
    } checks[] = { { range_->first, "Matrícula Inicial" }, { range_->last, "Matrícula Final " }, { year_, "Ano" } };
    for (const auto& check : checks) {
        // Blank, zero and non-numeric text all read as 0. A ten-digit number such as 9999999999
        // doesn't fit an int, where toInt would also give 0 and refuse it, hence toLongLong.
        if (check.edit->text().trimmed().toLongLong() == 0) {
            MENSAGEM(kInfo, MENSAGENS(12), QString::fromUtf8(check.detail));
            // The field may be disabled by now, and a disabled widget can't take the focus.
            check.edit->setEnabled(true);
            check.edit->setFocus();
            return;
        }
    }
    // Taken once, so that the query and the layout work from the same choice.
    const StatusListChoice c = choice();
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
        db::Query q = CONSULTAALUNOSONLINE(db_.dialect(), c).query(db_);
        // The list prints also when nobody is in it, with its count of nought.
        return reportwindow::layoutRows(*statusListLayout(c), q, true);
    });
    // Reached only when the checks passed; after a failed check the entries stay for correction.
    restart();
}

// Clears the range and goes back to the first number. The year's text and the three option groups
// stay, so another range for the same year needs only its two numbers.
void TFRMCONSULTAALUNOSONLINE::restart()
{
    for (QLineEdit* e : { range_->first, range_->last })
        e->clear();
    range_->firstName->clear();
    range_->lastName->clear();
    range_->first->setEnabled(true);
    range_->last->setEnabled(false);
    year_->setEnabled(false);
    grid_->setEnabled(true);
    buttons_.video->setEnabled(true);
    buttons_.print->setEnabled(true);
    range_->first->setFocus();
    // As at the opening, a failed read is logged and the dialog stays usable.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

} // namespace qv::memberstatus
