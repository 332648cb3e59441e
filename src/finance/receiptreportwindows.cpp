#include "finance/receiptreportwindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settings/parameterrow.h"
#include "shell/functionwindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

// ---------------------------------------------------------------- received cheques

TFRMRESUBCHEQUESRECEBIDOS::TFRMRESUBCHEQUESRECEBIDOS(db::Connection& c, QWidget* parent)
    : MemberPeriodReport(c, QStringLiteral("TFRMRESUBCHEQUESRECEBIDOS"), QStringLiteral("Relatório de Cheques Recebidos"),
                         {QStringLiteral("Data do Movimento"), QStringLiteral("Data de Vencimento")}, QStringLiteral(" Ordenado por "),
                         {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento")}, parent)
{
}

std::optional<report::Document> TFRMRESUBCHEQUESRECEBIDOS::build(const QString& matricula)
{
    const bool byDue = filtro()->index() == 1;
    db::Query q = RELATORIO_CHEQUES(db_, byDue, period()->first(), period()->last(), matricula, ordenado()->index());
    report::Report r(receivedChequesTitle(byDue));
    receivedChequesReport(r, byDue, period()->firstText(), period()->lastText());
    return report::layoutRows(r, q, true);
}

// ---------------------------------------------------------------- cards

TFRMRESUBCARTAODECREDITO::TFRMRESUBCARTAODECREDITO(db::Connection& c, QWidget* parent)
    : MemberPeriodReport(c, QStringLiteral("TFRMRESUBCARTAODECREDITO"), QStringLiteral("Relatório de Cartões Recebidos"),
                         {QStringLiteral("Data do Movimento"), QStringLiteral("Data de Vencimento"),
                          QStringLiteral("Data de Captura da Transação ")},
                         QStringLiteral(" Ordenado por  "), {QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento")},
                         parent)
{
    cartao_ = new QComboBox(this);
    cartao_->setObjectName(QStringLiteral("CBCARTAO"));
    cartao_->setToolTip(QStringLiteral("Selecione Tipo de Cartão"));
    QStringList operators{QStringLiteral("TODOS")};
    try {
        operators = cardOperatorChoices(c);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, QStringLiteral("Abertura de tabela !"), QStringLiteral("Cartao"));
    }
    cartao_->addItems(operators);
    ui::pickOnly(cartao_);
    cartao_->installEventFilter(this);
    transacao_ = new ui::RadioGroup(this, QStringLiteral("RGTRANSACAO"), QStringLiteral(" Tipo  de Transação "),
                                    {QStringLiteral("Compensada"), QStringLiteral("A compensar"), QStringLiteral("Todas")});
    choices()->insertWidget(0, cartao_);
    choices()->addWidget(transacao_);
}

bool TFRMRESUBCARTAODECREDITO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cartao_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            videoButton()->setFocus();
            return true;
        }
    }
    return MemberPeriodReport::eventFilter(watched, event);
}

std::optional<report::Document> TFRMRESUBCARTAODECREDITO::build(const QString& matricula)
{
    const auto by = CardDate(filtro()->index());
    const auto which = CardTransactions(transacao_->index());
    const QString code = cartao_->currentIndex() > 0 ? cartao_->currentText().left(2) : QString();
    db::Query q = RELATORIO_CARTOES(db_, by, which, period()->first(), period()->last(), matricula, code, ordenado()->index());
    report::Report r(cardsTitle(by));
    cardsReport(r, by, which, period()->firstText(), period()->lastText());
    return report::layoutRows(r, q, true);
}

// ---------------------------------------------------------------- other receipts

namespace {

QString padCode(const QString& typed) { return typed.trimmed().rightJustified(3, u'0'); }

QLineEdit* codeEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(3);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), e));
    return e;
}

} // namespace

TFRMREOUTROSRECEBIMENTOS::TFRMREOUTROSRECEBIMENTOS(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint), db_(c)
{
    setObjectName(QStringLiteral("TFRMREOUTROSRECEBIMENTOS"));
    setWindowTitle(QStringLiteral("Relatório de Outros Recebimentos"));
    auto* main = new QVBoxLayout(this);
    auto* codes = new QGridLayout;
    from_ = codeEdit(this, QStringLiteral("EDTCODIGOINICIAL"));
    to_ = codeEdit(this, QStringLiteral("EDTCODIGOFINAL"));
    fromText_ = new QLabel(this);
    fromText_->setObjectName(QStringLiteral("LBLDESCRICAOINICIAL"));
    toText_ = new QLabel(this);
    toText_->setObjectName(QStringLiteral("LBLDESCRICAOFINAL"));
    codes->addWidget(new QLabel(QStringLiteral("Outro Receb. Inicial"), this), 0, 0);
    codes->addWidget(from_, 1, 0);
    codes->addWidget(fromText_, 1, 1);
    codes->addWidget(new QLabel(QStringLiteral("Outro Receb. Final"), this), 2, 0);
    codes->addWidget(to_, 3, 0);
    codes->addWidget(toText_, 3, 1);
    main->addLayout(codes);
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGGRUPO"),
                             {ui::GridColumn(QStringLiteral("Código"), QStringLiteral("CODIGO")),
                              ui::GridColumn(QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"))},
                             model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->setMinimumHeight(160);
    grid_->installEventFilter(this);
    main->addWidget(grid_);
    auto* bottom = new QHBoxLayout;
    ui::PeriodRules rules;
    rules.firstDetail = QStringLiteral("Data Inicial");
    rules.lastDetail = QStringLiteral("Data Final");
    rules.clearRefused = true;
    bottom->addWidget(ui::periodGroup(this, period_, rules));
    byDue_ = new QCheckBox(QStringLiteral("Por data de vencimento"), this);
    byDue_->setObjectName(QStringLiteral("CBDataVencimento"));
    bottom->addWidget(byDue_);
    ordem_ = new ui::RadioGroup(this, QStringLiteral("RGORDEM"), QStringLiteral("Ordenado por "),
                                {QStringLiteral("Código"), QStringLiteral("Descrição")});
    bottom->addWidget(ordem_);
    main->addLayout(bottom);
    buttons_ = report::reportButtons(this, QStringLiteral("Imprime"));
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    for (QToolButton* b : {buttons_.video, buttons_.print, buttons_.close})
        foot->addWidget(b);
    main->addLayout(foot);
    period_->setDefaults();
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    from_->installEventFilter(this);
    to_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid())
            pickItem(i.row());
    });
    connect(buttons_.video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(buttons_.print, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(buttons_.close, &QToolButton::clicked, this, &QWidget::close);
    ABRE_TABELAS();
    from_->setFocus();
}

void TFRMREOUTROSRECEBIMENTOS::ABRE_TABELAS()
{
    QString failed = QStringLiteral("Outros");
    try {
        items_ = otherReceiptItems(db_);
        failed = QStringLiteral("Controle2");
        byDue_->setVisible(settings::setting(db_, settings::ParameterTable::Sacvar2, QStringLiteral("Parc_Outros")).isOn());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
        MENSAGEM(kInfo, QStringLiteral("Abertura de tabela !"), failed);
        MENSAGEM(kInfo, QStringLiteral("Registro já alocado"));
        if (self)
            deleteLater();
        return;
    }
    for (const auto& [code, text] : items_)
        model_->appendRow({new QStandardItem(code), new QStandardItem(text)});
    to_->setEnabled(false);
}

int TFRMREOUTROSRECEBIMENTOS::itemOf(const QString& code) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i).first == code)
            return i;
    return -1;
}

void TFRMREOUTROSRECEBIMENTOS::takeInitial(int item)
{
    from_->setText(items_.at(item).first);
    fromText_->setText(items_.at(item).second);
    from_->setEnabled(false);
    to_->setEnabled(true);
    to_->setFocus();
}

bool TFRMREOUTROSRECEBIMENTOS::takeFinal(int item)
{
    if (items_.at(item).first.toInt() < from_->text().toInt()) {
        const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
        MENSAGEM(kInfo, QStringLiteral("Intervalo Inválido !"));
        if (self) {
            to_->clear();
            to_->setEnabled(true);
            to_->setFocus();
        }
        return false;
    }
    to_->setText(items_.at(item).first);
    toText_->setText(items_.at(item).second);
    to_->setEnabled(false);
    buttons_.video->setEnabled(true);
    buttons_.print->setEnabled(true);
    period_->firstEdit()->setFocus();
    return true;
}

void TFRMREOUTROSRECEBIMENTOS::enterCode(bool initial)
{
    QLineEdit* edit = initial ? from_ : to_;
    if (edit->text().trimmed().isEmpty()) {
        if (items_.isEmpty())
            return;
        if (initial)
            takeInitial(0);
        else
            takeFinal(int(items_.size()) - 1);
        return;
    }
    const QString code = padCode(edit->text());
    edit->setText(code);
    if (!initial && code.toInt() < from_->text().toInt()) {
        const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
        MENSAGEM(kInfo, QStringLiteral("Intervalo Inválido !"));
        if (self) {
            to_->clear();
            to_->setFocus();
        }
        return;
    }
    const int item = itemOf(code);
    if (item < 0) {
        const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
        MENSAGEM(kInfo, QStringLiteral("Código INCORRETO !"));
        if (self) {
            edit->clear();
            edit->setFocus();
        }
        return;
    }
    if (initial)
        takeInitial(item);
    else
        takeFinal(item);
}

void TFRMREOUTROSRECEBIMENTOS::pickItem(int row)
{
    if (row < 0 || row >= items_.size())
        return;
    QApplication::beep();
    if (from_->isEnabled())
        takeInitial(row);
    else
        takeFinal(row);
}

bool TFRMREOUTROSRECEBIMENTOS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == from_ || watched == to_)) {
            enterCode(watched == from_);
            return true;
        }
        if (watched == grid_ && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFRMREOUTROSRECEBIMENTOS::reset()
{
    grid_->setCurrentIndex(model_->index(0, 0));
    from_->clear();
    to_->clear();
    fromText_->clear();
    toText_->clear();
    from_->setEnabled(true);
    to_->setEnabled(true);
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
    grid_->setEnabled(true);
    from_->setFocus();
}

void TFRMREOUTROSRECEBIMENTOS::VIDEO_IMPRESSORA(const QString& kind)
{
    const QPointer<TFRMREOUTROSRECEBIMENTOS> self(this);
    if (from_->text().trimmed().isEmpty()) {
        if (items_.isEmpty()) {
            MENSAGEM(kInfo, QStringLiteral("Intervalo Inválido !"));
            if (self) {
                to_->setEnabled(true);
                to_->setFocus();
            }
            return;
        }
        from_->setText(items_.first().first);
        fromText_->setText(items_.first().second);
        to_->setText(items_.last().first);
        toText_->setText(items_.last().second);
        from_->setEnabled(false);
        to_->setEnabled(false);
    }
    if (to_->text().trimmed().isEmpty() || from_->text().toInt() > to_->text().toInt()) {
        MENSAGEM(kInfo, QStringLiteral("Intervalo Inválido !"));
        if (self) {
            to_->setEnabled(true);
            to_->setFocus();
        }
        return;
    }
    if (!period_->check())
        return;
    const bool due = byDue_->isVisible() && byDue_->isChecked();
    report::runReport(this, kind, {buttons_.runButtons(), QStringLiteral("Outros Recebimentos")}, [&]() -> std::optional<report::Document> {
        db::Query q = RELATORIO_OUTROS_RECEBIMENTOS(db_, due, period_->first(), period_->last(), from_->text(), to_->text(),
                                                    fromText_->text(), ordem_->index() == 1);
        report::Report r(QStringLiteral("Relatório de Outros Recebimentos"));
        otherReceiptsReport(r, due, period_->firstText(), period_->lastText());
        return report::layoutRows(r, q);
    });
    if (self)
        reset();
}

void registerReceiptReportWindows(shell::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMRESUBCHEQUESRECEBIDOS"), [](shell::WindowContext& c) { return new TFRMRESUBCHEQUESRECEBIDOS(c.db); });
    windows.add(QStringLiteral("TFRMRESUBCARTAODECREDITO"), [](shell::WindowContext& c) { return new TFRMRESUBCARTAODECREDITO(c.db); });
    windows.add(QStringLiteral("TFRMREOUTROSRECEBIMENTOS"), [](shell::WindowContext& c) { return new TFRMREOUTROSRECEBIMENTOS(c.db); });
}

} // namespace qv::finance
