/*
 * Asks for a class by code or by description and shows the classes found in a preview. Two
 * coloured labels act as the mode switch, byDescription_ holds the choice, and Enter in the edit
 * starts the search. A search closes the box whatever its outcome. SBTURMASClick() is the way in
 * and does not open the box while the table is empty.
 */
#include "members/classsearchbox.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/classlist.h"
#include "members/memberlookups.h"
#include "platform/report/output.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

void paintMode(QLabel* panel, bool chosen)
{
    panel->setStyleSheet(QStringLiteral("background-color: %1; color: white; padding: 2px;")
                             .arg(chosen ? QStringLiteral("green") : QStringLiteral("red")));
}

} // namespace

ClassSearchBox::ClassSearchBox(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , c_(c)
{
    setObjectName(QStringLiteral("PNLTURMAS"));
    setWindowTitle(QStringLiteral("Pesquisa de Turmas"));
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    code_ = new QLabel(QStringLiteral("Código"), this);
    code_->setObjectName(QStringLiteral("PNLCODIGO"));
    description_ = new QLabel(QStringLiteral("Descrição"), this);
    description_->setObjectName(QStringLiteral("PNLDESCRICAO"));
    // A QLabel has no clicked signal, so the presses are caught in eventFilter().
    for (QLabel* l : { code_, description_ }) {
        l->setAlignment(Qt::AlignCenter);
        l->installEventFilter(this);
        modes->addWidget(l);
    }
    layout->addLayout(modes);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EDTPROCURA"));
    ui::upperCaseAsTyped(edit_);
    edit_->installEventFilter(this);
    layout->addWidget(edit_);
    auto* close = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    // Starts in code mode, which also gives the labels their first colours.
    PNLCODIGOClick();
}

void ClassSearchBox::PNLCODIGOClick()
{
    byDescription_ = false;
    paintMode(code_, true);
    paintMode(description_, false);
    edit_->clear();
    edit_->setFocus();
}

void ClassSearchBox::PNLDESCRICAOClick()
{
    byDescription_ = true;
    paintMode(code_, false);
    paintMode(description_, true);
    edit_->clear();
    edit_->setFocus();
}

bool ClassSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && (watched == code_ || watched == description_)) {
        watched == code_ ? PNLCODIGOClick() : PNLDESCRICAOClick();
        return true;
    }
    // Taken here so that Enter runs the search and does not go on to the edit or the dialog.
    if (watched == edit_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        search();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ClassSearchBox::search()
{
    QList<MemberRow> rows;
    {
        // The inner block ends the wait cursor before the message or preview below; the catch
        // shows its message inside the block and so has to release it by hand.
        ui::WaitCursor hourglass;
        try {
            rows = findClasses(c_, edit_->text(), byDescription_);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            hourglass.release();
            MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Turma"));
            accept();
            return;
        }
    }
    if (rows.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(25), QStringLiteral("Turmas"));
    } else {
        report::ListRows source = classListRows(rows);
        // The report is a temporary that lives until this call has returned.
        report::previewOrPrint(*TFRMIMPCONSULTATURMAS(), source, QStringLiteral("V"), this);
    }
    accept();
}

void SBTURMASClick(db::Connection& c, QWidget* parent)
{
    // An empty table is told at once, without a box. A db::DbError is not caught here and goes on
    // to the caller.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Turma")).toInt() == 0) {
        MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("TURMA"));
        return;
    }
    ClassSearchBox box(c, parent);
    box.exec();
}

} // namespace qv::members
