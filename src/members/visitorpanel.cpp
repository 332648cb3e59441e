/*
 * Lets the user find a visitor and hands his number to the owner through confirmed, or emits
 * cancelled when none is taken. The search moves the grid through standOn, and a change of the
 * grid's current row brings the photo. A choice made in the search, in the grid or with Confirma
 * ends in choose. The panel is built hidden and hides itself on both ways out, so each use begins
 * with open.
 */
#include "members/visitorpanel.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "members/visitorimport.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qv::members {

VisitorImportPanel::VisitorImportPanel(db::Connection& c, QWidget* parent)
    : QFrame(parent)
    , db_(c)
{
    setObjectName(QStringLiteral("PNLIMPORTACAO_VISITANTE"));
    setFrameShape(QFrame::Panel);
    setAutoFillBackground(true);
    auto* layout = new QGridLayout(this);
    auto* title = new QLabel(QStringLiteral("Importação de Visitantes"), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #000080;"));
    search_ = new MemberSearchPanel(c, this);
    search_->setTable(kVisitors);
    // Named apart from the member window's own search.
    search_->setObjectName(QStringLiteral("PNLPROCURAVIS"));
    search_->edit()->setObjectName(QStringLiteral("EDTPROCURAVIS"));
    grid_ = new MemberListGrid(c, kVisitors, QStringLiteral("Nome"), this);
    grid_->setObjectName(QStringLiteral("DBGVISITANTES"));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image2"));
    picture_->setFixedSize(110, 130);
    picture_->setFrameShape(QFrame::Box);
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMAVIS"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(this, QStringLiteral("BBNCANCELAVIS"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(confirma_);
    buttons->addWidget(cancela_);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(search_, 1, 0, 1, 2);
    layout->addWidget(grid_, 2, 0);
    layout->addWidget(picture_, 2, 1, Qt::AlignTop);
    layout->addLayout(buttons, 3, 0, 1, 2);
    layout->setColumnStretch(0, 1);
    hide();

    // The visitor the grid stood on is looked up again after the new order is set, so the user
    // does not lose his place.
    connect(search_, &MemberSearchPanel::orderChanged, this, [this](MemberOrder order) {
        grid_->list().setOrder(order);
        if (!grid_->currentNumber().isEmpty())
            standOn(grid_->currentNumber());
    });
    connect(search_, &MemberSearchPanel::positioned, this, &VisitorImportPanel::standOn);
    // The grid moves first because chosenName() takes the name from its current row.
    connect(search_, &MemberSearchPanel::selected, this, [this](const QString& m) {
        standOn(m);
        choose(m);
    });
    connect(search_, &MemberSearchPanel::returned, this, &VisitorImportPanel::BBNCANCELAVISClick);
    connect(grid_, &MemberListGrid::chosen, this, [this](const QString& m) {
        search_->edit()->setText(m + QStringLiteral(" - ") + grid_->currentName());
        confirma_->setEnabled(true);
        choose(m);
    });
    // This is tied to the selection model the grid has now; giving the grid another model later
    // would cut the photo off from the rows. A photo that cannot be read is only logged, and the
    // visitor can still be chosen.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        try {
            LoadJpgFromTable(picture_, visitorPhoto(db_, grid_->currentNumber()));
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    });
    connect(confirma_, &QToolButton::clicked, this, &VisitorImportPanel::BBNCONFIRMAVISClick);
    connect(cancela_, &QToolButton::clicked, this, &VisitorImportPanel::BBNCANCELAVISClick);
}

bool VisitorImportPanel::open(bool numberMode)
{
    // An earlier choice is dropped before anything can fail, so an open that returns false leaves
    // no old number behind.
    chosen_.clear();
    try {
        // The order has to be set before toFirst, since it decides which visitor comes first: by
        // number or by name.
        grid_->list().setOrder(numberMode ? MemberOrder::Number : MemberOrder::Name);
        if (grid_->list().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(25), kVisitors);
            return false;
        }
        grid_->toFirst();
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, kVisitors);
    }
    confirma_->setEnabled(true);
    show();
    raise();
    // The search starts from the number the grid stands on, so the grid must be placed by now.
    search_->open(numberMode, grid_->currentNumber());
    return true;
}

QString VisitorImportPanel::chosenName() const
{
    // The name belongs to the grid's current row, so it fits chosen_ only while the grid stays on
    // that visitor.
    return grid_->currentName();
}

void VisitorImportPanel::standOn(const QString& matricula)
{
    // A failed move is logged without a message, and Confirma goes on taking whatever row the grid
    // is on.
    try {
        grid_->standOn(matricula);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void VisitorImportPanel::choose(const QString& matricula)
{
    // The number is stored and the panel hidden before the signal, so a slot already finds
    // VISITANTE_IMPORTADO() filled.
    chosen_ = matricula;
    hide();
    emit confirmed(matricula);
}

void VisitorImportPanel::BBNCONFIRMAVISClick()
{
    // Confirma goes by the grid's row and not by the text in the search edit. Without a current
    // row nothing happens and the panel stays open.
    const QString m = grid_->currentNumber();
    if (!m.isEmpty())
        choose(m);
}

void VisitorImportPanel::BBNCANCELAVISClick()
{
    // The choice is emptied before the signal, so a slot of cancelled finds no visitor.
    chosen_.clear();
    hide();
    emit cancelled();
}

} // namespace qv::members
