/*
 * Lets the user pick a range of members, preview or print their contracts, and edit the one
 * contract text they share. The range window checks its tables on first show, then repeats a
 * cycle: choose the first and last member, send the output, return to the empty state through
 * reset. The editor is a separate modal dialog that loads the text when shown and writes it back
 * on Grava. The two windows share no copy of the text: each reads it from the database when
 * needed.
 */
#include "members/contractwindow.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/contract.h"
#include "members/memberlistgrid.h"
#include "members/membernumbers.h"
#include "members/memberpick.h"
#include "platform/report/output.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

const QString kContrato = QStringLiteral("CONTRATO");

// Reads the text from the database on each call and keeps no copy, so a print made after an edit
// uses the new text.
QString contractText(db::Connection& c)
{
    return settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, kContrato).text();
}

} // namespace

TFRMALUNOCONTRATO::TFRMALUNOCONTRATO(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMALUNOCONTRATO"));
    setWindowTitle(QStringLiteral("CONTRATO(S) POR ALUNO"));
    resize(540, 380);
    auto* main = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Intervalo de Alunos "), this);
    auto* range = new QGridLayout(group);
    ends_ = addMemberRange(group, range, 240, this);
    ui::upperCaseAsTyped(ends_.first);
    ui::upperCaseAsTyped(ends_.last);
    main->addWidget(group);

    auto* bottom = new QHBoxLayout;
    grid_ = new MemberListGrid(db_, QStringLiteral("ALUNOS"), QStringLiteral("Nome de Aluno"), this);
    grid_->setObjectName(QStringLiteral("DBGCONSULTAALUNOS"));
    connect(grid_, &MemberListGrid::chosen, this, [this] { DBGCONSULTAALUNOSDblClick(); });
    bottom->addWidget(grid_, 1);
    auto* buttons = new QVBoxLayout;
    auto* muda = ui::glyphButton(
        this, QStringLiteral("BBNMUDACONTRATO"), QStringLiteral("Altera contrato"), QStyle::SP_FileDialogDetailedView);
    video_ = ui::glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_DesktopIcon);
    imprime_ = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* retorna = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : { muda, video_, imprime_, retorna })
        buttons->addWidget(b);
    buttons->addStretch();
    bottom->addLayout(buttons);
    main->addLayout(bottom, 1);
    connect(muda, &QToolButton::clicked, this, &TFRMALUNOCONTRATO::BBNMUDACONTRATOClick);
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(imprime_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(retorna, &QToolButton::clicked, this, &QDialog::reject);
    // Made last because it takes the range fields, the grid and both output buttons, which must
    // exist by then. The lookup turns a typed number into the member's name; an empty result means
    // that no such member exists.
    range_ = std::make_unique<MemberRangePick>(
        db_, ends_, grid_,
        [this](const QString& m) -> std::optional<QString> {
            const auto row = grid_->list().read(m);
            if (!row)
                return std::nullopt;
            return row->value(QStringLiteral("NOME")).toString();
        },
        video_, imprime_);
}

bool TFRMALUNOCONTRATO::ABRE_TABELAS()
{
    // Each entry pairs a table name with a trial read. The contract text read here is thrown away;
    // the read only shows that the table can be used.
    return ui::openTables({ { "Alunos", [this] { grid_->toFirst(); } }, { "Controle", [this] { contractText(db_); } } });
}

void TFRMALUNOCONTRATO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The tables are opened on the first show only, with opened_ as the memory of it. The form is
    // reset only when that opening succeeded.
    if (ui::openOnFirstShow(this, opened_, [this] { return ABRE_TABELAS(); }))
        reset();
}

// Puts the window in its starting state, on first show and after each output: only the first
// number can be typed, and both output buttons are off until a range is chosen.
void TFRMALUNOCONTRATO::reset()
{
    for (QLineEdit* e : { ends_.first, ends_.last }) {
        e->clear();
        e->setEnabled(true);
    }
    ends_.firstName->clear();
    ends_.lastName->clear();
    // Must follow the loop above, which has just enabled both fields.
    ends_.last->setEnabled(false);
    grid_->setEnabled(true);
    video_->setEnabled(false);
    imprime_->setEnabled(false);
    ends_.first->setFocus();
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        // A failed read is only logged; the fields and buttons have already been reset by then.
        exceptionlog::append(e.message());
    }
}

bool TFRMALUNOCONTRATO::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == ends_.first || watched == ends_.last) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key that the helper handles is swallowed here, and the helper runs the Enter step of
        // the field that received it. Other keys go on to the edit as usual.
        if (ui::codeEditKey(*key, [&] { watched == ends_.first ? EDTCODIGOINICIALEnter() : EDTCODIGOFINALEnter(); }))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFRMALUNOCONTRATO::EDTCODIGOINICIALEnter()
{
    range_->firstEnter();
}

void TFRMALUNOCONTRATO::EDTCODIGOFINALEnter()
{
    range_->lastEnter();
}

void TFRMALUNOCONTRATO::DBGCONSULTAALUNOSDblClick()
{
    QApplication::beep();
    const QString number = grid_->currentNumber();
    // The number is empty when the grid stands on no member; the double click then picks nothing.
    if (!number.isEmpty())
        range_->pick(number, grid_->currentName());
}

// Runs the query over the chosen range and hands its rows to the layout. Both the normal path and
// a database error end in reset, so the user begins each output with a new range.
void TFRMALUNOCONTRATO::VIDEO_IMPRESSORA(const QString& kind)
{
    // Both buttons go off before the work starts, so the same range cannot be sent twice; reset
    // leaves them off as well.
    imprime_->setEnabled(false);
    video_->setEnabled(false);
    try {
        ui::WaitCursor hourglass;
        auto members = contractMembers(db_, ends_.first->text(), ends_.last->text());
        members->setStreaming(true);
        const auto layout = TFRMIMPCONTRATO(globals().NOME_ACADEMIA, contractText(db_));
        // The rows refer to the query, so members has to live until the output is done.
        report::QueryRows rows(*members);
        // The wait cursor ends before the preview or print step, which would otherwise run under
        // the hourglass.
        hourglass.release();
        report::previewOrPrint(*layout, rows, kind, this);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Alunos"));
    }
    reset();
}

void TFRMALUNOCONTRATO::BBNMUDACONTRATOClick()
{
    // The editor is modal and lives on the stack. Nothing is refreshed after it closes, since
    // VIDEO_IMPRESSORA reads the text anew.
    TFRMMUDACONTRATO editor(db_, this);
    editor.exec();
}

TFRMMUDACONTRATO::TFRMMUDACONTRATO(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMMUDACONTRATO"));
    setWindowTitle(QStringLiteral("ALTERA CONTRATO"));
    resize(640, 460);
    auto* main = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("DBCONTRATO"));
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    main->addWidget(memo_, 1);
    auto* buttons = new QHBoxLayout;
    auto* grava = ui::glyphButton(this, QStringLiteral("BBNGRAVA"), QStringLiteral("Grava"), QStyle::SP_DialogSaveButton);
    auto* cancela = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Retorna"), QStyle::SP_DialogCancelButton);
    buttons->addStretch();
    buttons->addWidget(grava);
    buttons->addWidget(cancela);
    main->addLayout(buttons);
    connect(grava, &QToolButton::clicked, this, &TFRMMUDACONTRATO::BBNGRAVAClick);
    connect(cancela, &QToolButton::clicked, this, &QDialog::reject);
}

bool TFRMMUDACONTRATO::ABRE_TABELAS()
{
    // Loading the memo doubles as the check that the table opens, so the text is read just once
    // here.
    return ui::openTables({ { "Controle", [this] { memo_->setPlainText(contractText(db_)); } } });
}

void TFRMMUDACONTRATO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (ui::openOnFirstShow(this, opened_, [this] { return ABRE_TABELAS(); }))
        memo_->setFocus();
}

// Hands over the whole memo as plain text, under the same key that contractText reads. Leaving by
// Retorna goes through reject and writes nothing.
void TFRMMUDACONTRATO::BBNGRAVAClick()
{
    // A failed write keeps the text for another try.
    if (saveControlText(db_, kContrato, memo_->toPlainText()))
        accept();
}

} // namespace qv::members
