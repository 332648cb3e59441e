/*
 * Provides two windows that take a period and hand a function building the report to runReport().
 * The booked window reads the main database alone. The done window first needs ABRE_TABELAS() to
 * open the evaluation program's database and fill the evaluator list; without that connection its
 * report does nothing. It holds the connection until it closes, and closes itself when that
 * database fails during a run, while a failure of the main database is passed on to runReport().
 */
#include "reports/evaluationwindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/sidedatabase.h"
#include "platform/progress/progress.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "reports/evaluations.h"
#include "reports/productivitywindows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace qv::reports {

// ---------------------------------------------------------------- booked

TFRMREAVALIACAOAGENDADA::TFRMREAVALIACAOAGENDADA(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    reportwindow::ReportFrame f = reportwindow::reportFrame(this, QStringLiteral("TFRMREAVALIACAOAGENDADA"),
        QStringLiteral("Avaliação Agendada"), QStringLiteral("Imprime"), [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    buttons_ = f.buttons;
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral("Tipo"),
        { QStringLiteral("Avaliação Médica"), QStringLiteral("Avaliação Funcional"), QStringLiteral("Avaliação Nutricional") }, 0,
        1);
    f.choices->addWidget(filtro_);
    // period_ has no value before this call, which sets it; VIDEO_IMPRESSORA() depends on it.
    f.addPeriod(this, period_, intervalRules());
    resize(420, 260);
}

void TFRMREAVALIACAOAGENDADA::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // The index is used directly as the enum's value, so the radio's items must stay in
    // EvaluationKind's order. A negative index counts as the first kind.
    const auto evaluation = EvaluationKind(qMax(0, filtro_->index()));
    // The window may be destroyed while the report runs; the pointer is tested before buttons_ is
    // used again.
    const QPointer<TFRMREAVALIACAOAGENDADA> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
        return bookedDocument(db_, evaluation, period_->first(), period_->last(), period_->firstText(), period_->lastText());
    });
    if (self)
        buttons_.video->setFocus();
}

// ---------------------------------------------------------------- done

TFRMREAVALIACAOFEITA::TFRMREAVALIACAOFEITA(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    reportwindow::ReportFrame f = reportwindow::reportFrame(this, QStringLiteral("TFRMREAVALIACAOFEITA"),
        QStringLiteral("Avaliações Feitas"), QStringLiteral("Imprime"), [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    buttons_ = f.buttons;
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Avaliador"), this));
    evaluators_ = new QComboBox(this);
    evaluators_->setObjectName(QStringLiteral("CBFUNCIONARIOS"));
    evaluators_->setMinimumWidth(240);
    ui::pickOnly(evaluators_);
    evaluators_->installEventFilter(this);
    who->addWidget(evaluators_, 1);
    f.choices->addLayout(who);
    f.addPeriod(this, period_, intervalRules());
    resize(420, 220);
}

TFRMREAVALIACAOFEITA::~TFRMREAVALIACAOFEITA() = default;

// Touches no member, so it needs nothing from the window's state. The cause goes to the log, and
// the user gets a fixed message without it.
void TFRMREAVALIACAOFEITA::unreachable(const QString& why)
{
    exceptionlog::append(why);
    MENSAGEM(kInfo, MENSAGENS(87));
}

bool TFRMREAVALIACAOFEITA::ABRE_TABELAS()
{
    QString why;
    evaluations_ = db::openSideDatabase(kEvaluationLink, QStringLiteral("ADOConnectionBrastavel"), &why);
    if (!evaluations_) {
        unreachable(why);
        return false;
    }
    try {
        // Emptied first, so that a second call does not list the evaluators twice.
        evaluators_->clear();
        evaluators_->addItems(evaluatorItems(*evaluations_));
    } catch (const db::DbError& e) {
        // Drops the connection when the list cannot be read. A null evaluations_ is what
        // VIDEO_IMPRESSORA() tests, so no report can run with a half-filled list.
        evaluations_.reset();
        unreachable(e.message());
        return false;
    }
    evaluators_->setCurrentIndex(0);
    return true;
}

void TFRMREAVALIACAOFEITA::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check() || !evaluations_)
        return;
    const QString evaluator = evaluators_->currentText();
    // Made anew for each run, so names changed since the last report are read again and failed()
    // starts as false.
    EvaluatedMemberNames names(db_);
    // Carries the evaluation database's error out of the lambda, to be told once runReport() has
    // returned.
    std::optional<QString> failure;
    const QPointer<TFRMREAVALIACAOFEITA> self(this);
    // The lambda borrows locals of this method by reference, so it must not be kept and called
    // after the method returns.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
        try {
            db::Query QRYAVALIACAOFEITA
                = RELATORIO_AVALIACAO(period_->first(), period_->last(), evaluator, evaluations_->dialect()).query(*evaluations_);
            return doneDocument(QRYAVALIACAOFEITA, names, period_->firstText(), period_->lastText());
        } catch (const db::DbError& e) {
            // A failing main database is the exception log's, not this message's.
            if (names.failed())
                throw;
            // Reached only when the evaluation database failed, since a failed name look-up was
            // rethrown above. RunRefused then ends the run without a document.
            failure = e.message();
            throw reportwindow::RunRefused {};
        }
    });
    if (!self)
        return;
    if (failure) {
        unreachable(*failure);
        // Tested again because the window may go away while the message is open. The close is
        // handed to progress::later() instead of being called inside this handler.
        if (self)
            progress::later(this, [this] { close(); });
        return;
    }
    buttons_.video->setFocus();
}

bool TFRMREAVALIACAOFEITA::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list moves on to the first date; returning true keeps the key from the combo
    // box.
    if (watched == evaluators_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        period_->firstEdit()->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFRMREAVALIACAOFEITA::closeEvent(QCloseEvent* event)
{
    // Releases the connection on closing, even if the window object lives on; a later
    // VIDEO_IMPRESSORA() call then returns at its first test.
    evaluations_.reset();
    QWidget::closeEvent(event);
}

void registerEvaluationWindows(ui::FunctionWindows& windows)
{
    windows.add(
        QStringLiteral("TFRMREAVALIACAOAGENDADA"), [](ui::WindowContext& c) { return new TFRMREAVALIACAOAGENDADA(c.db); });
    windows.add(QStringLiteral("TFRMREAVALIACAOFEITA"), reportwindow::opened<TFRMREAVALIACAOFEITA>());
}

} // namespace qv::reports
