/*
 * Lets the user choose sex, status and order for the pending debts listing, then previews or
 * prints it. Each choice is a radio group whose button ids are the positions of its captions, and
 * filter() casts those ids straight to the enums of PendingFilter. A click on an output button
 * reads the groups at that moment, builds the query from them and hands its rows to the report.
 */
#include "cashregister/pendingreportwindow.h"

#include "core/messages.h"
#include "platform/report/output.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::cashregister {

// The window flags name a title bar and a minimise button but no close button, so Sair is the
// visible way out.
TFRMREPENDENCIARECEBIMENTOS::TFRMREPENDENCIARECEBIMENTOS(ui::WindowContext& context)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint)
    , db_(context.db)
{
    setObjectName(QStringLiteral("TFRMREPENDENCIARECEBIMENTOS"));
    setWindowTitle(QStringLiteral("Relatório de Pendência de Recebimentos"));
    auto* layout = new QHBoxLayout(this);
    auto* groups = new QVBoxLayout;
    groups->addWidget(radioGroup("RGSEXO", QStringLiteral(" Sexo "),
        { QStringLiteral("Masculino"), QStringLiteral("Feminino"), QStringLiteral("Todos") }, 2, sex_));
    groups->addWidget(radioGroup("RGSITUACAO", QStringLiteral(" Situação  "),
        { QStringLiteral("Ativo(s)"), QStringLiteral("Inativo(s)"), QStringLiteral("Todos") }, 2, status_));
    groups->addWidget(radioGroup(
        "RGORDENADO", QStringLiteral(" Ordenado por "), { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0, order_));
    layout->addLayout(groups);
    auto* buttons = new QVBoxLayout;
    auto* video = ui::glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_DesktopIcon);
    auto* print = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* leave = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : { video, print, leave })
        buttons->addWidget(b);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(leave, &QToolButton::clicked, this, &QDialog::reject);
}

// Sets the caller's member through the `group` reference, so filter() may run only after the
// constructor has built all three groups. The ids follow the order of `items`, which for sex and
// status must match the enum: Feminino is 1, as is Sex::Female. One button starts checked, so
// checkedId() does not return -1.
QGroupBox* TFRMREPENDENCIARECEBIMENTOS::radioGroup(
    const char* name, const QString& title, const QStringList& items, int chosen, QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, this);
    box->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(box);
    group = new QButtonGroup(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        column->addWidget(b);
        b->setChecked(i == chosen);
    }
    return box;
}

PendingFilter TFRMREPENDENCIARECEBIMENTOS::filter() const
{
    PendingFilter f;
    f.sex = PendingFilter::Sex(sex_->checkedId());
    f.status = PendingFilter::Status(status_->checkedId());
    f.byName = order_->checkedId() == 1;
    return f;
}

// The query and its rows are locals that stay alive until the preview or print call returns.
void TFRMREPENDENCIARECEBIMENTOS::VIDEO_IMPRESSORA(const QString& kind)
{
    ui::WaitCursor wait;
    try {
        db::Query q(db_, pendingReportSql(db_.dialect(), filter()));
        report::QueryRows rows(q);
        const auto r = TFRMREIMPPENDENCIARECEBIMENTOS();
        // The wait cursor ends before the preview or print starts, and in the handler before the
        // error is shown, so the user does not face either with a busy pointer.
        wait.release();
        report::previewOrPrint(*r, rows, kind, this);
    } catch (const db::DbError& e) {
        wait.release();
        ui::tableFailed(e, QStringLiteral("Pendencia"));
    }
}

} // namespace qv::cashregister
