#include "cashregister/pendingreport.h"

#include "core/messages.h"
#include "platform/report/listing.h"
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
namespace {

const QColor kRule(0x00, 0x00, 0x80);
const QString kAmountMask = QStringLiteral("R$###,###,##0.00");

} // namespace

QString pendingReportSql(const db::Dialect& d, const PendingFilter& f)
{
    // A member is listed once even when several debt rows share the debt's
    // date, and also when none does.
    QString sql
        = QStringLiteral("SELECT A.MATRICULA, A.NOME, A.PENDENCIA, A.DATA_PENDENCIA, B.DESCRICAO, B.RECEPCIONISTA, B.USUARIO "
                         "FROM ALUNOS A LEFT JOIN PENDENCIA B ON B.ID = "
                         "(SELECT MAX(C.ID) FROM PENDENCIA C WHERE C.MATRICULA = A.MATRICULA AND C.DATA = A.DATA_PENDENCIA) "
                         "WHERE (%1)")
              .arg(d.rare(QStringLiteral("A.PENDENCIA > 0")));
    if (f.sex == PendingFilter::Sex::Male)
        sql += QStringLiteral(" AND (A.SEXO = 'M')");
    else if (f.sex == PendingFilter::Sex::Female)
        sql += QStringLiteral(" AND (A.SEXO = 'F')");
    if (f.status == PendingFilter::Status::Active)
        sql += QStringLiteral(" AND (A.SAIDA IS NULL)");
    else if (f.status == PendingFilter::Status::Inactive)
        sql += QStringLiteral(" AND (A.SAIDA IS NOT NULL)");
    sql += f.byName ? QStringLiteral(" ORDER BY A.NOME, A.MATRICULA") : QStringLiteral(" ORDER BY A.MATRICULA");
    return sql;
}

std::unique_ptr<report::Report> TFRMREIMPPENDENCIARECEBIMENTOS()
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Pendência de Recebimentos"));
    r->landscape().margins(10);
    report::listingPage(*r, QString());
    report::Band& detail = report::listingColumns(*r,
        { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 22, Qt::AlignLeft },
            { QStringLiteral("Nome"), QStringLiteral("NOME"), 80, Qt::AlignLeft },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 70, Qt::AlignLeft },
            { QStringLiteral("Valor"), QStringLiteral("PENDENCIA"), 35, Qt::AlignRight, kAmountMask },
            { QStringLiteral("Data"), QStringLiteral("DATA_PENDENCIA"), 25, Qt::AlignHCenter, {}, true } });
    // Receptionist and user side by side under one head.
    const double x = 22 + 80 + 70 + 35 + 25 + 4 * 2 + 2;
    report::Band& heads = r->columnHeader(7);
    heads.label(x, 1, 20, 5, QStringLiteral("Op./Us.")).bold();
    heads.line(0, 0.2, r->width(), 0.2).pen(0.2, kRule);
    detail.field(x, 0, 8, 5, QStringLiteral("RECEPCIONISTA"));
    detail.field(x + 9, 0, 8, 5, QStringLiteral("USUARIO"));

    report::Band& summary = r->summary(8);
    summary.line(0, 0.5, r->width(), 0.5).pen(0.2, kRule);
    summary.label(0, 2, 45, 5, QStringLiteral("Total de Pendência : ")).bold();
    summary.count(45, 2, 20, 5).mask(QStringLiteral("######0")).bold();
    summary.sum(22 + 80 + 70 + 3 * 2, 2, 35, 5, QStringLiteral("PENDENCIA"))
        .mask(QStringLiteral("R$ ###,###,##0.00"))
        .right()
        .bold();
    return r;
}

// ---------------------------------------------------------------- window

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

void TFRMREPENDENCIARECEBIMENTOS::VIDEO_IMPRESSORA(const QString& kind)
{
    ui::WaitCursor wait;
    try {
        db::Query q(db_, pendingReportSql(db_.dialect(), filter()));
        report::QueryRows rows(q);
        const auto r = TFRMREIMPPENDENCIARECEBIMENTOS();
        wait.release();
        report::previewOrPrint(*r, rows, kind, this);
    } catch (const db::DbError& e) {
        wait.release();
        ui::tableFailed(e, QStringLiteral("Pendencia"));
    }
}

} // namespace qv::cashregister
