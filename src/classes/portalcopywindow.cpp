/*
 * Lets the user pick a registration period, see how many members it holds and copy them to the web
 * portal. ABRE_TABELAS comes first: it reads the academy's name, which the copy needs, and tries
 * the tables on both databases. BBNSELECIONARClick counts the period and BBNCONFIRMAClick runs
 * copyMembersToPortal over the same dates, with the progress bar fed from its callback.
 */
#include "classes/portalcopywindow.h"

#include "classes/portalcopy.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace qv::classes {
namespace {

// Rounded to the nearest whole number, not cut: 41.9999 gives 42 where a plain cast would give 41,
// another client's number.
qint64 clientNumber()
{
    return qint64(std::llround(double(globals().NUMERO_CLIENTE)));
}

} // namespace

// portal may be null when there is no connection: ABRE_TABELAS then refuses to open and
// BBNCONFIRMAClick does nothing. Both connections belong to the caller and must outlive the
// window.
TFRMATUALIZARCADASTROALUNOSWEB::TFRMATUALIZARCADASTROALUNOSWEB(db::Connection& main, db::Connection* portal, QWidget* parent)
    : QDialog(parent)
    , main_(main)
    , portal_(portal)
{
    setObjectName(QStringLiteral("TFRMATUALIZARCADASTROALUNOSWEB"));
    setWindowTitle(QStringLiteral("Atualizar Cadastro de Alunos na Web"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral(" Período "), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Data Inicial"), group), 0, 0);
    QLineEdit* first = ui::periodEdit(group, QStringLiteral("EDTDATAINICIAL"));
    grid->addWidget(first, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Data Final"), group), 0, 1);
    QLineEdit* last = ui::periodEdit(group, QStringLiteral("EDTDATAFINAL"));
    grid->addWidget(last, 1, 1);
    select_ = ui::pushButton(group, "BBNSELECIONAR", QStringLiteral("Filtrar"));
    grid->addWidget(select_, 1, 2);
    layout->addWidget(group);
    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    period_ = new ui::PeriodEdits(first, last, rules, this);
    period_->next = [this] { return select_; };

    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("Alunos"), this));
    members_ = new QLabel(this);
    members_->setObjectName(QStringLiteral("LBLALUNOS"));
    counts->addWidget(members_);
    counts->addStretch();
    counts->addWidget(new QLabel(QStringLiteral("Alunos Web"), this));
    layout->addLayout(counts);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("PBPACK"));
    layout->addWidget(progress_);
    end_ = new QLabel(QStringLiteral("Fim"), this);
    end_->setObjectName(QStringLiteral("LBLFIM"));
    // Shown only after a copy has been committed, and hidden again when another attempt starts.
    end_->setVisible(false);
    layout->addWidget(end_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    confirm_ = ui::pushButton(this, "BBNCONFIRMA", QStringLiteral("Confirma"));
    leave_ = ui::pushButton(this, "BBNRETORNA", QStringLiteral("Sair"));
    buttons->addWidget(confirm_);
    buttons->addWidget(leave_);
    layout->addLayout(buttons);
    connect(select_, &QPushButton::clicked, this, &TFRMATUALIZARCADASTROALUNOSWEB::BBNSELECIONARClick);
    connect(confirm_, &QPushButton::clicked, this, &TFRMATUALIZARCADASTROALUNOSWEB::BBNCONFIRMAClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    // Last, once the edits and their rules exist; ABRE_TABELAS counts the period that stands in
    // them.
    period_->setDefaults();
}

bool TFRMATUALIZARCADASTROALUNOSWEB::ABRE_TABELAS()
{
    // Tells which table failed, then gives the general message, and returns false so that each
    // check can leave in one statement.
    auto refused = [](const QString& table) {
        MENSAGEM(kInfo, MENSAGENS(64), table);
        MENSAGEM(kInfo, MENSAGENS(0));
        return false;
    };
    try {
        academy_ = main_.scalar(QStringLiteral("SELECT ACADEMIA FROM Sacvar")).toString();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return refused(QStringLiteral("Controle"));
    }
    try {
        // A missing connection is thrown as a database error, so it is logged and told the same
        // way as a portal that does not answer.
        if (!portal_)
            throw db::DbError(QStringLiteral("Mirrowick.udl: sem conexão com o portal"));
        portal_->scalar(QStringLiteral("SELECT COUNT(*) FROM clientes"));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return refused(QStringLiteral("Controle Portal"));
    }
    // Handles its own failure, so a count that cannot be read is told but does not keep the window
    // from opening.
    BBNSELECIONARClick();
    try {
        // The number is not used; the query only shows that the portal's member table can be read.
        portal_->scalar(QStringLiteral("SELECT COUNT(*) FROM Alunos WHERE cliente = :MCliente"),
            { { QStringLiteral(":MCliente"), clientNumber() } });
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return refused(QStringLiteral("Alunos Portal"));
    }
    return true;
}

// Counts with the same condition and bounds as the copy, the end being the day after the last
// date. Members without a valid CPF are included, so the number can be higher than the rows the
// copy writes.
void TFRMATUALIZARCADASTROALUNOSWEB::BBNSELECIONARClick()
{
    if (!period_->check())
        return;
    try {
        const QVariant n = main_.scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos WHERE %1")
                                            .arg(main_.dialect().dayRange(QStringLiteral("DATA_CADASTRADO"),
                                                QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))),
            { { QStringLiteral(":MINICIAL"), period_->first() }, { QStringLiteral(":MFINAL"), period_->last().addDays(1) } });
        members_->setText(QString::number(n.toInt()));
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Alunos"));
    }
}

void TFRMATUALIZARCADASTROALUNOSWEB::BBNCONFIRMAClick()
{
    if (!portal_ || !period_->check())
        return;
    // Turns null if the window is destroyed while the message box below is open, so that reject is
    // not called on a dead object.
    QPointer<TFRMATUALIZARCADASTROALUNOSWEB> self(this);
    // Neither button works during the copy. After a success only the leave button comes back, so a
    // second copy needs a new opening of the window.
    confirm_->setEnabled(false);
    leave_->setEnabled(false);
    end_->setVisible(false);
    bool ok = false;
    {
        // The block ends the wait cursor before any message is shown.
        ui::WaitCursor hourglass;
        try {
            copyMembersToPortal(
                main_, *portal_, clientNumber(), academy_, period_->first(), period_->last(), [this](int done, int total) {
                    // The range is set before the value, which would otherwise be measured against
                    // the old maximum. With no members the callback is not called and the bar
                    // stays as it was.
                    progress_->setMaximum(total);
                    progress_->setValue(done);
                });
            ok = true;
        } catch (const db::DbError& e) {
            exceptionlog::append(QStringLiteral("Alunos Web: ") + e.message());
        }
    }
    // The detail is already in the exception log; the user gets a general message, and the window
    // closes after it.
    if (!ok) {
        MENSAGEM(kInfo, MENSAGENS(6), QStringLiteral("Problema no Banco de Dados ou Problema na Internet!"));
        if (self)
            reject();
        return;
    }
    end_->setVisible(true);
    leave_->setEnabled(true);
}

} // namespace qv::classes
