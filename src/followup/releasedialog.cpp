/*
 * A base dialog lays out a column of short number edits and walks through them with Enter, and two
 * windows give the numbers a meaning: months whose calls are released, and delays in days kept in
 * ProdutividadeRec. Values are matched by position, so the order of the edits must be that of
 * releasedLists() in one and of kDelayColumns in the other. A failed confirmation closes the
 * window later; a successful one leaves it open.
 */
#include "followup/releasedialog.h"

#include "core/messages.h"
#include "followup/dayproductivity.h"
#include "followup/release.h"
#include "platform/db/posting.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::followup {

// The order of the edits given is kept in edits_, and the windows built on this one read their
// numbers by that order. No value is loaded here.
ListNumbersDialog::ListNumbersDialog(ui::WindowContext& context, const QString& windowClass, const QString& caption,
    const QString& groupName, const QString& groupTitle, const QList<Edit>& edits)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(context.db)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    auto* main = new QVBoxLayout(this);
    auto* box = new QGroupBox(groupTitle, this);
    box->setObjectName(groupName);
    auto* form = new QFormLayout(box);
    for (const Edit& e : edits) {
        auto* line = new QLineEdit(box);
        line->setObjectName(e.name);
        // Two characters at most, so 99 is the highest number that can be typed.
        line->setMaxLength(2);
        line->setFixedWidth(40);
        // Lets eventFilter() below see the keys before the edit does.
        line->installEventFilter(this);
        form->addRow(e.caption, line);
        edits_ << line;
    }
    confirm_ = new QPushButton(QStringLiteral("Confirma"), box);
    confirm_->setObjectName(QStringLiteral("BBNCONFIRMA"));
    // Without this, Enter in an edit could press the button instead of moving to the next edit.
    confirm_->setAutoDefault(false);
    form->addRow(confirm_);
    main->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* leave = new QPushButton(QStringLiteral("Sair"), this);
    leave->setObjectName(QStringLiteral("BBNSAIR"));
    leave->setAutoDefault(false);
    row->addWidget(leave);
    main->addLayout(row);
    // Resolved when clicked, so it reaches the handler of the window actually built.
    connect(confirm_, &QPushButton::clicked, this, [this] { BBNCONFIRMAClick(); });
    // Leaving by the button accepts, while closeLater() rejects after a failure.
    connect(leave, &QPushButton::clicked, this, &QDialog::accept);
}

void ListNumbersDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Needs at least one edit; both windows here give six.
    edits_.first()->setFocus();
}

// Deferred because it is called from inside a show event or the click on Confirma.
void ListNumbersDialog::closeLater()
{
    progress::later(this, [this] { reject(); });
}

bool ListNumbersDialog::eventFilter(QObject* watched, QEvent* event)
{
    auto* line = qobject_cast<QLineEdit*>(watched);
    if (line && edits_.contains(line) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return ui::codeEditKey(*key, [&] {
            // An edit left blank is filled only where the window set emptyEnter_; where it did
            // not, blank stays blank and keeps its own meaning.
            if (line->text().trimmed().isEmpty() && !emptyEnter_.isEmpty())
                line->setText(emptyEnter_);
            // The next edit gets the focus, and after the last one the button: of six edits, index
            // 5 leads to Confirma.
            const qsizetype at = edits_.indexOf(line);
            (at + 1 < edits_.size() ? static_cast<QWidget*>(edits_.at(at + 1)) : static_cast<QWidget*>(confirm_))->setFocus();
        });
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- release

namespace {

// Taken from releasedLists() itself, so the edit at a position always belongs to the list
// releaseCalls() finds there.
QList<ListNumbersDialog::Edit> releaseEdits()
{
    QList<ListNumbersDialog::Edit> out;
    for (const ReleasedList& list : releasedLists())
        out.append({ list.edit, list.caption });
    return out;
}

} // namespace

TFRMREGESTORPROCESSOS::TFRMREGESTORPROCESSOS(ui::WindowContext& context)
    : ListNumbersDialog(context, QStringLiteral("TFRMREGESTORPROCESSOS"), QStringLiteral("Gestor de Marketing - Processos"),
        QStringLiteral("GBLIBERACAO"), QStringLiteral(" Prazo de meses para Liberação de Contato Realizado "), releaseEdits())
{
    // Every edit starts at 0 and goes back to 0 when left blank with Enter, so confirming
    // untouched releases nothing.
    emptyEnter_ = QStringLiteral("0");
    for (QLineEdit* e : edits_)
        e->setText(QStringLiteral("0"));
}

void TFRMREGESTORPROCESSOS::BBNCONFIRMAClick()
{
    QStringList typed;
    for (QLineEdit* e : edits_) {
        // Enter may never have been pressed in a blank edit, so the 0 is filled in here too and
        // the user sees what is used.
        if (e->text().trimmed().isEmpty())
            e->setText(QStringLiteral("0"));
        typed << e->text();
    }
    // releaseCalls() shows a message after each list, and the dialog may be gone when it returns.
    QPointer<TFRMREGESTORPROCESSOS> self(this);
    const bool done = releaseCalls(db_, releaseMonths(typed));
    if (self && !done)
        closeLater();
}

// ---------------------------------------------------------------- delays

TFRMRECONFIGPRODUTIVIDADE::TFRMRECONFIGPRODUTIVIDADE(ui::WindowContext& context)
    : ListNumbersDialog(context, QStringLiteral("TFRMRECONFIGPRODUTIVIDADE"), QStringLiteral("Configuração de Produtividade"),
        QStringLiteral("GBCONTATOREALIZADO"), QStringLiteral(" Prazo em dias para fazer Contato"),
        { { QStringLiteral("DBEDTAUSENTES"), QStringLiteral("Alunos Ausentes") },
            { QStringLiteral("DBEDTEVASAO"), QStringLiteral("Evasão de Alunos ") },
            { QStringLiteral("DBEDTNOVOS"), QStringLiteral("Alunos Novos") },
            { QStringLiteral("DBEDTRETORNOS"), QStringLiteral("Retorno de Alunos") },
            { QStringLiteral("DBEDTVISITANTES"), QStringLiteral("Visitantes") },
            { QStringLiteral("DBEDTINADIMPLENTES"), QStringLiteral("Inadimplentes") } })
{
}

// The delays are read again each time the window is shown, replacing whatever was typed and not
// confirmed.
void TFRMRECONFIGPRODUTIVIDADE::showEvent(QShowEvent* event)
{
    ListNumbersDialog::showEvent(event);
    if (!ABRE_TABELAS())
        closeLater();
}

// A delay that is not stored gives an empty edit, which is different from a stored 0.
bool TFRMRECONFIGPRODUTIVIDADE::ABRE_TABELAS()
{
    return ui::openTables({ { QStringLiteral("ProdutividadeRec"), [this] {
                                 const StoredDelays stored = readStoredDelays(db_);
                                 for (int i = 0; i < edits_.size(); ++i)
                                     edits_.at(i)->setText(stored[i] ? QString::number(*stored[i]) : QString());
                             } } });
}

// Writes all six delays together in one posting, whether or not they were changed.
void TFRMRECONFIGPRODUTIVIDADE::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    db::Values values;
    for (int i = 0; i < edits_.size(); ++i) {
        // Blanks typed are dropped; an emptied edit is no delay at all.
        QString t = edits_.at(i)->text();
        t.remove(u' ');
        // "1 5" is written as 15, "0" as 0 and an empty edit as NULL, which ABRE_TABELAS() shows
        // as empty again.
        values << qMakePair(QString::fromLatin1(kDelayColumns[i]), t.isEmpty() ? QVariant() : QVariant(t.toInt()));
    }
    QPointer<TFRMRECONFIGPRODUTIVIDADE> self(this);
    const db::PostingResult r = db::post(db_, [&](db::Posting& p) {
        p.step(QStringLiteral("ProdutividadeRec"), [&] {
            // The table is used as a single row, the one with the lowest ID. MIN over an empty
            // table is NULL, and then the row is inserted; otherwise it is updated. An update that
            // touches no row means it vanished in between, and the throw keeps that from passing
            // as a saved change.
            const QVariant id = db_.scalar(QStringLiteral("SELECT MIN(ID) FROM ProdutividadeRec"));
            if (id.isNull())
                db::insertRow(db_, QStringLiteral("ProdutividadeRec"), values);
            else if (db::updateRows(db_, QStringLiteral("ProdutividadeRec"), values, QStringLiteral("ID = :ID"),
                         { { QStringLiteral(":ID"), id } })
                == 0)
                throw db::DbError(QStringLiteral("ProdutividadeRec: the row is gone"));
        });
        return true;
    });
    // Anything but a commit closes the window, provided it still exists after the posting.
    if (self && r != db::PostingResult::Committed)
        closeLater();
}

} // namespace qv::followup
