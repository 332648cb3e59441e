#include "staff/paywindow.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/photostore.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settings/holidays.h"
#include "settings/parameterrow.h"
#include "staff/employees.h"
#include "staff/employeesearch.h"
#include "staff/payhours.h"
#include "staff/payreceiptwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::staff {
namespace {

const QString kPayBrowse = QStringLiteral("Pagamento de Funcionários");
const QString kEmployeesTable = QStringLiteral("Funcionarios");
const QStringList kTopBar{QStringLiteral("SBPROCURA"), QStringLiteral("SBINCLUIR"), QStringLiteral("SBEXCLUIR"),
                          QStringLiteral("SBRECIBO"),  QStringLiteral("SBSAIR"),    QStringLiteral("SBFERIADOS")};
const QStringList kDayFields{QStringLiteral("EDTDIA"), QStringLiteral("EDTENTRADA"), QStringLiteral("EDTSAIDA")};
const QStringList kLineFields{QStringLiteral("EDTDATA"), QStringLiteral("EDTDESCRICAO"), QStringLiteral("EDTCD"), QStringLiteral("EDTVALOR")};
constexpr int kValueLength = 13;

QList<ui::GridColumn> employeeColumns()
{
    return {{QStringLiteral("Matrícula"), QStringLiteral("MATRICULA")},
            {QStringLiteral("Nome"), QStringLiteral("NOME")},
            {QStringLiteral("Cargo"), QStringLiteral("CARGO")},
            {QStringLiteral("Salário"), QStringLiteral("SALARIO"), QStringLiteral("#,##0.00"), {}, 90}};
}

QString holidayBox(int slot) { return QStringLiteral("Edit%1").arg(slot + 1); }

void incorrect(const QString& detail) { MENSAGEM(kInfo, MENSAGENS(12), detail); }

QTableWidget* lineGrid(QWidget* parent, const QString& name, const QStringList& heads, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, int(heads.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(heads);
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

QStringList lineOf(const QTableWidget* grid, int line)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(line, c) ? grid->item(line, c)->text() : QString());
    return cells;
}

} // namespace

TFRMREPAGFUNCIONARIO::TFRMREPAGFUNCIONARIO(db::Connection& c, QWidget* parent) : QWidget(parent), db_(c)
{
    setObjectName(QStringLiteral("TFRMREPAGFUNCIONARIO"));
    build();
}

void TFRMREPAGFUNCIONARIO::build()
{
    auto* main = new QVBoxLayout(this);
    using T = Tool<TFRMREPAGFUNCIONARIO>;
    main->addLayout(toolBar(this,
                            {
                                T{"SBPROCURA", "Procura Funcionário", QStyle::SP_FileDialogContentsView, &TFRMREPAGFUNCIONARIO::SBPROCURAClick},
                                T{"SBINCLUIR", "Atualização Pagamentos ", QStyle::SP_FileDialogDetailedView, &TFRMREPAGFUNCIONARIO::SBINCLUIRClick},
                                T{"SBEXCLUIR", "Excluir Pagamento", QStyle::SP_TrashIcon, &TFRMREPAGFUNCIONARIO::SBEXCLUIRClick},
                                T{"SBRECIBO", "Recibo de Pagamento", QStyle::SP_FileDialogInfoView, &TFRMREPAGFUNCIONARIO::SBRECIBOClick},
                                T{"SBFERIADOS", "Feriados Anuais", QStyle::SP_FileDialogListView, &TFRMREPAGFUNCIONARIO::SBFERIADOSClick},
                                T{"SBAJUDAFUNC", "Ajuda", QStyle::SP_DialogHelpButton, nullptr},
                                T{"SBSAIR", "Sair", QStyle::SP_DialogCloseButton, &TFRMREPAGFUNCIONARIO::closeWindow},
                                T{"BBNCONFIRMA", "Confirma", QStyle::SP_DialogApplyButton, &TFRMREPAGFUNCIONARIO::BBNCONFIRMAClick},
                                T{"BBNCANCELA", "Cancela", QStyle::SP_DialogCancelButton, &TFRMREPAGFUNCIONARIO::BBNCANCELAClick},
                            },
                            buttons_, ToolCaption::Whole));

    // The search panel over the employee list.
    searchPanel_ = new EmployeeSearchPanel(this, QStringLiteral("Cancela"));
    searchPanel_->restrictKeys();
    QLineEdit* search = searchPanel_->edit();
    search->installEventFilter(this);
    edits_.insert(search->objectName(), search);
    connect(searchPanel_, &EmployeeSearchPanel::chosen, this, [this, search] {
        reload();
        setCurrentRow(0);
        search->setFocus();
    });
    connect(searchPanel_, &EmployeeSearchPanel::returned, this, &TFRMREPAGFUNCIONARIO::ATIVA_BOTOES);
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString typed = text.trimmed();
        if (typed.isEmpty())
            return;
        const bool byNumber = searchPanel_->numberMode();
        QString number = typed;
        if (byNumber && typed.size() < 10 && !typed.startsWith(u'9'))
            number = paddedNumber(typed);
        for (int i = 0; i < rows_.size(); ++i) {
            const QVariantHash& r = rows_.at(i);
            if (byNumber ? r.value(QStringLiteral("MATRICULA")).toString() == number
                         : r.value(QStringLiteral("NOME")).toString().startsWith(typed, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                return;
            }
        }
        if (byNumber)
            MATRICULA_FUNCIONARIO() = number; // a number no one has: Enter refuses it
    });
    main->addWidget(searchPanel_);

    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGFUNCIONARIO"), employeeColumns(), model_);
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        searchPanel_->hide();
        ATIVA_BOTOES();
        MOSTRA_FOTO();
    });
    left->addWidget(grid_);

    // The month and the two pages.
    monthBox_ = new QFrame(this);
    auto* mb = new QHBoxLayout(monthBox_);
    mb->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, caption, length] : {std::tuple{"EDTMES", "Mês", 2}, std::tuple{"EDTANO", "Ano", 4}}) {
        auto* e = new QLineEdit(monthBox_);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        e->setFixedWidth(length * 14 + 12);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->installEventFilter(this);
        edits_.insert(e->objectName(), e);
        mb->addWidget(new QLabel(QString::fromUtf8(caption), monthBox_));
        mb->addWidget(e);
    }
    mb->addStretch();
    connect(edits_.value(QStringLiteral("EDTMES")), &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.toInt() > 12) {
            incorrect(QStringLiteral("Entre 1 a 12 meses"));
            edits_.value(QStringLiteral("EDTMES"))->clear();
        }
    });
    left->addWidget(monthBox_);
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName(QStringLiteral("TNPAGFUNCIONARIO"));
    notebook_->addTab(buildHours(), QStringLiteral("Horista"));
    notebook_->addTab(buildCreditsDebits(), QStringLiteral("Créditos/Débitos"));
    connect(notebook_, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (monthly()) {
            if (index == 0)
                incorrect(QStringLiteral("Funcionário Mensalista"));
            QMetaObject::invokeMethod(this, [this] {
                notebook_->setCurrentIndex(1);
                edits_.value(QStringLiteral("EDTDATA"))->setFocus();
            }, Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(this, [this] {
            edits_.value(notebook_->currentIndex() == 0 ? QStringLiteral("EDTDIA") : QStringLiteral("EDTDATA"))->setFocus();
        }, Qt::QueuedConnection);
    });
    left->addWidget(notebook_, 1);

    // The employee the month belongs to.
    auto* right = new QVBoxLayout;
    body->addLayout(right);
    for (const auto& [name, width] : {std::pair{"DBEDTMATRICULA", 110}, std::pair{"DBEDTNOME", 260}}) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::shownOnly(e);
        e->setFixedWidth(width);
        edits_.insert(e->objectName(), e);
        right->addWidget(e);
    }
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setFixedSize(130, 180);
    image_->setFrameShape(QFrame::Box);
    noPhoto_ = new QLabel(QStringLiteral("Sem Foto"), this);
    noPhoto_->setObjectName(QStringLiteral("Image2"));
    noPhoto_->setFixedSize(130, 180);
    noPhoto_->setFrameShape(QFrame::Box);
    noPhoto_->setAlignment(Qt::AlignCenter);
    right->addWidget(image_);
    right->addWidget(noPhoto_);
    tipo_ = new QLabel(this);
    tipo_->setObjectName(QStringLiteral("LBLTIPO"));
    tipo_->setAlignment(Qt::AlignCenter);
    tipo_->setStyleSheet(QStringLiteral("font-weight: bold; color: navy"));
    right->addWidget(tipo_);
    right->addStretch();

    holidayPanel_ = buildHolidays();
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MOSTRA_FOTO(); });
    resize(980, 560);
    browse();
}

QWidget* TFRMREPAGFUNCIONARIO::buildHours()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* fields = new QHBoxLayout;
    const char* captions[] = {"Dia", "Entrada", "Saída"};
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(page);
        e->setObjectName(kDayFields[i]);
        e->setMaxLength(i == 0 ? 2 : 5);
        e->setFixedWidth(60);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(i == 0 ? QStringLiteral("[0-9]*") : QStringLiteral("[0-9:.]*")), e));
        e->installEventFilter(this);
        edits_.insert(e->objectName(), e);
        fields->addWidget(new QLabel(QString::fromUtf8(captions[i]), page));
        fields->addWidget(e);
    }
    auto* hours = ui::glyphButton(page, QStringLiteral("BBNHORAS"), QStringLiteral("Gera Horas Fixas"), QStyle::SP_BrowserReload);
    hours->setText(QStringLiteral("Gera Horas Fixas"));
    hours->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(hours, &QToolButton::clicked, this, &TFRMREPAGFUNCIONARIO::BBNHORASClick);
    buttons_.insert(hours->objectName(), hours);
    fields->addWidget(hours);
    fields->addStretch();
    l->addLayout(fields);
    days_ = lineGrid(page, QStringLiteral("SGDIA"), {QStringLiteral("Dia"), QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Hora(s)")},
                     {50, 60, 60, 60});
    days_->installEventFilter(this);
    connect(days_, &QTableWidget::cellDoubleClicked, this, [this](int row) { pickDay(row); });
    auto* row = new QHBoxLayout;
    row->addWidget(days_);
    auto* totals = new QVBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Total de Horas"), page));
    total_ = new QLabel(QStringLiteral("00:00"), page);
    total_->setObjectName(QStringLiteral("LBLTHORA"));
    total_->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: navy"));
    totals->addWidget(total_);
    totals->addStretch();
    row->addLayout(totals);
    row->addStretch();
    l->addLayout(row);
    return page;
}

QWidget* TFRMREPAGFUNCIONARIO::buildCreditsDebits()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* fields = new QHBoxLayout;
    const char* captions[] = {"Data", "Descrição", "C/D", "Valor"};
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = i == 3 ? ui::rightAlignedEdit(page, kLineFields[i]) : new QLineEdit(page);
        e->setObjectName(kLineFields[i]);
        e->installEventFilter(this);
        edits_.insert(e->objectName(), e);
        fields->addWidget(new QLabel(QString::fromUtf8(captions[i]), page));
        fields->addWidget(e, i == 1 ? 1 : 0);
    }
    QLineEdit* data = edits_.value(QStringLiteral("EDTDATA"));
    data->setInputMask(QStringLiteral("99/99/9999;_"));
    data->setFixedWidth(90);
    edits_.value(QStringLiteral("EDTDESCRICAO"))->setMaxLength(40);
    QLineEdit* type = edits_.value(QStringLiteral("EDTCD"));
    type->setMaxLength(1);
    type->setFixedWidth(30);
    type->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[CDcd ]?")), type));
    ui::upperCaseAsTyped(type);
    QLineEdit* value = edits_.value(QStringLiteral("EDTVALOR"));
    value->setFixedWidth(110);
    connect(value, &QLineEdit::textEdited, this, [this, value](const QString& t) {
        if (t.size() > kValueLength) {
            incorrect(QStringLiteral("Valor"));
            value->clear();
        }
    });
    l->addLayout(fields);
    lines_ = lineGrid(page, QStringLiteral("SGCD"), {QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("C/D"), QStringLiteral("Valor")},
                      {85, 260, 30, 90});
    lines_->setToolTip(QStringLiteral("DELETE para excluir linha"));
    lines_->installEventFilter(this);
    connect(lines_, &QTableWidget::cellDoubleClicked, this, [this](int row) { pickCreditDebit(row); });
    l->addWidget(lines_);
    return page;
}

QFrame* TFRMREPAGFUNCIONARIO::buildHolidays()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PNLFERIADOS"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(panel);
    auto* group = new QGroupBox(QStringLiteral(" Cadastro de Feriados Anuais "), panel);
    auto* g = new QGridLayout(group);
    for (int n = 0; n < settings::kHolidaySlots; ++n) {
        auto* e = new QLineEdit(group);
        e->setObjectName(holidayBox(n));
        e->setMaxLength(settings::kHolidayWidth);
        e->setFixedWidth(60);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/ ]*")), e));
        e->installEventFilter(this);
        edits_.insert(e->objectName(), e);
        g->addWidget(e, n / 7, n % 7);
    }
    l->addWidget(group);
    auto* back = ui::glyphButton(panel, QStringLiteral("BBNFERIADOS"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    back->setText(QStringLiteral("Retorna"));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    back->setFocusPolicy(Qt::StrongFocus);
    connect(back, &QToolButton::clicked, this, &TFRMREPAGFUNCIONARIO::BBNFERIADOSClick);
    buttons_.insert(back->objectName(), back);
    l->addWidget(back, 0, Qt::AlignRight);
    panel->hide();
    return panel;
}

void TFRMREPAGFUNCIONARIO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_)
        return;
    if (!ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(0));
        QMetaObject::invokeMethod(this, &TFRMREPAGFUNCIONARIO::closeWindow, Qt::QueuedConnection);
        return;
    }
    const QStringList holidays = settings::holidaysOf(storedHolidays_);
    for (int n = 0; n < settings::kHolidaySlots; ++n)
        edits_.value(holidayBox(n))->setText(holidays.value(n));
    MOSTRA_FOTO();
}

bool TFRMREPAGFUNCIONARIO::ABRE_TABELAS()
{
    if (opened_)
        return true;
    try {
        reload();
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, kEmployeesTable);
    }
    try {
        storedHolidays_ = settings::setting(db_, settings::ParameterTable::Sacvar, QStringLiteral("FERIADOS")).text();
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, QStringLiteral("Controle"));
    }
    opened_ = true;
    return true;
}

void TFRMREPAGFUNCIONARIO::reload()
{
    // The academy's staff: a few hundred rows at most.
    const bool byName = searchPanel_->isVisible() && !searchPanel_->numberMode();
    db::Query q(db_, QStringLiteral("SELECT MATRICULA, NOME, CARGO, SALARIO FROM Funcionarios ORDER BY ")
                         + (byName ? db_.dialect().nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA") : QStringLiteral("MATRICULA")));
    q.exec();
    const QString standOn = currentNumber();
    rows_.clear();
    model_->removeRows(0, model_->rowCount());
    const QList<ui::GridColumn> columns = employeeColumns();
    int at = 0;
    while (q.next()) {
        QVariantHash row;
        for (const QString& c : {QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("CARGO")})
            row.insert(c, q.text(c));
        row.insert(QStringLiteral("SALARIO"), q.value(QStringLiteral("SALARIO")));
        if (row.value(QStringLiteral("MATRICULA")).toString() == standOn)
            at = int(rows_.size());
        rows_ << row;
        model_->appendRow(ui::gridRow(columns, [&row](const QString& c) { return row.value(c); }));
    }
    ui::fitColumns(grid_, columns);
    setCurrentRow(at);
}

void TFRMREPAGFUNCIONARIO::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    grid_->setCurrentIndex(model_->index(row, 0));
    MATRICULA_FUNCIONARIO() = currentNumber();
}

QString TFRMREPAGFUNCIONARIO::currentNumber() const
{
    const int row = grid_->currentIndex().row();
    return row < 0 || row >= rows_.size() ? QString() : rows_.at(row).value(QStringLiteral("MATRICULA")).toString();
}

QVariantHash TFRMREPAGFUNCIONARIO::employee() const
{
    try {
        if (const auto row = readEmployee(db_, currentNumber()))
            return *row;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    return {};
}

void TFRMREPAGFUNCIONARIO::MOSTRA_FOTO()
{
    const QVariantHash row = employee();
    edits_.value(QStringLiteral("DBEDTMATRICULA"))->setText(row.value(QStringLiteral("MATRICULA")).toString());
    edits_.value(QStringLiteral("DBEDTNOME"))->setText(row.value(QStringLiteral("NOME")).toString());
    tipo_->setText(row.isEmpty() ? QString()
                   : row.value(QStringLiteral("TIPO")).toString() == QLatin1String("M") ? QStringLiteral("MENSAL")
                                                                                        : QStringLiteral("HORISTA"));
    QByteArray stored;
    try {
        if (!row.isEmpty())
            stored = employeePhoto(db_, currentNumber());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    const bool shown = !stored.isEmpty() && members::LoadJpgFromTable(image_, stored);
    image_->setVisible(shown);
    noPhoto_->setVisible(!shown);
}

bool TFRMREPAGFUNCIONARIO::monthly() const { return tipo_->text() == QLatin1String("MENSAL"); }

void TFRMREPAGFUNCIONARIO::ATIVA_BOTOES()
{
    for (const QString& name : kTopBar)
        buttons_.value(name)->setEnabled(true);
}

void TFRMREPAGFUNCIONARIO::DESATIVA_BOTOES()
{
    for (const QString& name : kTopBar)
        buttons_.value(name)->setEnabled(false);
}

void TFRMREPAGFUNCIONARIO::ZERA_HORAS_CD()
{
    days_->setRowCount(0);
    lines_->setRowCount(0);
}

void TFRMREPAGFUNCIONARIO::TOTAL_HORAS()
{
    QStringList hours;
    for (int i = 0; i < days_->rowCount(); ++i)
        hours << lineOf(days_, i).at(3);
    total_->setText(totalHours(hours));
}

void TFRMREPAGFUNCIONARIO::setMode(Mode mode)
{
    mode_ = mode;
    setWindowTitle(mode == Mode::Update   ? QStringLiteral("ATUALIZAÇÃO DE PAGAMENTOS DE FUNCIONÁRIOS")
                   : mode == Mode::Delete ? QStringLiteral("EXCLUSÃO DE PAGAMENTOS DE FUNCIONÁRIOS")
                                          : kPayBrowse);
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(windowTitle());
}

void TFRMREPAGFUNCIONARIO::browse()
{
    ZERA_HORAS_CD();
    total_->setText(QStringLiteral("00:00"));
    buttons_.value(QStringLiteral("BBNCONFIRMA"))->setEnabled(false);
    buttons_.value(QStringLiteral("BBNCANCELA"))->setEnabled(false);
    searchPanel_->hide();
    monthBox_->hide();
    notebook_->hide();
    for (const char* name : {"EDTMES", "EDTANO"})
        edits_.value(QString::fromLatin1(name))->setEnabled(true);
    grid_->show();
    ATIVA_BOTOES();
    picked_ = -1;
    setMode(Mode::Browse);
    MOSTRA_FOTO();
}

void TFRMREPAGFUNCIONARIO::SBINCLUIRClick() { openMonth(true); }

void TFRMREPAGFUNCIONARIO::SBEXCLUIRClick() { openMonth(false); }

void TFRMREPAGFUNCIONARIO::openMonth(bool update)
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), kEmployeesTable);
        return;
    }
    grid_->hide();
    searchPanel_->hide();
    monthBox_->show();
    notebook_->setVisible(update);
    notebook_->setEnabled(false);
    const QDate today = payDay(db_);
    edits_.value(QStringLiteral("EDTMES"))->setText(today.toString(QStringLiteral("MM")));
    edits_.value(QStringLiteral("EDTANO"))->setText(today.toString(QStringLiteral("yyyy")));
    buttons_.value(QStringLiteral("BBNCONFIRMA"))->setEnabled(false);
    buttons_.value(QStringLiteral("BBNCANCELA"))->setEnabled(true);
    DESATIVA_BOTOES();
    setMode(update ? Mode::Update : Mode::Delete);
    edits_.value(QStringLiteral("EDTMES"))->setFocus();
}

bool TFRMREPAGFUNCIONARIO::enter(const QString& field)
{
    QLineEdit* e = edits_.value(field);
    const auto refuse = [&](const QString& detail, QLineEdit* box = nullptr) {
        box = box ? box : e;
        incorrect(detail);
        box->clear();
        box->setFocus();
        return false;
    };
    const auto focus = [this](const QString& next) {
        edits_.value(next)->setFocus();
        return true;
    };
    const int year = key_.ano.toInt();
    const int month = key_.mes.toInt();

    if (field == QLatin1String("EDTMES")) {
        if (e->text().isEmpty()) {
            incorrect(QStringLiteral("Mês"));
            return false;
        }
        e->setText(ui::padLeft(e->text(), 2));
        if (e->text().toInt() == 0)
            return refuse(QStringLiteral("Entre 1 a 12 meses"));
        return focus(QStringLiteral("EDTANO"));
    }
    if (field == QLatin1String("EDTANO")) {
        if (e->text().isEmpty())
            return refuse(QStringLiteral("Ano"));
        buttons_.value(QStringLiteral("BBNCONFIRMA"))->setEnabled(true);
        e->setText(ui::padLeft(e->text(), 4));
        edits_.value(QStringLiteral("EDTMES"))->setEnabled(false);
        e->setEnabled(false);
        picked_ = -1;
        notebook_->setEnabled(true);
        for (const QString& f : kDayFields + kLineFields)
            edits_.value(f)->clear();
        ZERA_HORAS_CD();
        total_->setText(QStringLiteral("00:00"));
        MOSTRA_FOTO();
        key_ = {currentNumber(), e->text(), edits_.value(QStringLiteral("EDTMES"))->text()};
        loadMonth();
        buttons_.value(QStringLiteral("BBNHORAS"))->setEnabled(days_->rowCount() == 0 && !monthly());
        if (mode_ == Mode::Delete) {
            notebook_->setEnabled(false);
            return true;
        }
        notebook_->setCurrentIndex(monthly() ? 1 : 0);
        return focus(monthly() ? QStringLiteral("EDTDATA") : QStringLiteral("EDTDIA"));
    }
    if (field == QLatin1String("EDTDIA")) {
        e->setText(ui::padLeft(e->text(), 2));
        if (!QDate(year, month, e->text().toInt()).isValid())
            return refuse(QStringLiteral("Dia"));
        return focus(QStringLiteral("EDTENTRADA"));
    }
    if (field == QLatin1String("EDTENTRADA")) {
        const std::optional<QTime> t = typedTime(e->text());
        if (!t)
            return refuse(QStringLiteral("Hora"));
        e->setText(timeText(*t));
        return focus(QStringLiteral("EDTSAIDA"));
    }
    if (field == QLatin1String("EDTSAIDA")) {
        const std::optional<QTime> exit = typedTime(e->text());
        if (!exit)
            return refuse(QStringLiteral("Hora"));
        QLineEdit* dayBox = edits_.value(QStringLiteral("EDTDIA"));
        // A day that is no day of the month would only fail later.
        if (!QDate(year, month, dayBox->text().toInt()).isValid())
            return refuse(QStringLiteral("Dia"), dayBox);
        const std::optional<QTime> entry = typedTime(edits_.value(QStringLiteral("EDTENTRADA"))->text());
        if (!entry)
            return false;
        const std::optional<QString> hours = dayHours(*entry, *exit);
        if (!hours)
            return refuse(QStringLiteral("Hora Saída"));
        e->setText(timeText(*exit));
        const QStringList cells{ui::padLeft(dayBox->text(), 2), timeText(*entry), timeText(*exit), *hours};
        if (picked_ >= 0 && picked_ < days_->rowCount())
            setLine(days_, picked_, cells);
        else
            setLine(days_, -1, cells);
        picked_ = -1;
        TOTAL_HORAS();
        for (const QString& f : kDayFields)
            edits_.value(f)->clear();
        updateFixedHoursButton();
        return focus(QStringLiteral("EDTDIA"));
    }
    if (field == QLatin1String("EDTDATA")) {
        const QDate d = parseDate(e->text());
        if (!d.isValid())
            return refuse(QStringLiteral("Data"));
        e->setText(formatDate(d));
        return focus(QStringLiteral("EDTDESCRICAO"));
    }
    if (field == QLatin1String("EDTDESCRICAO"))
        return focus(QStringLiteral("EDTCD"));
    if (field == QLatin1String("EDTCD")) {
        if (e->text().isEmpty())
            return refuse(QStringLiteral("Valor"));
        return focus(QStringLiteral("EDTVALOR"));
    }
    if (field == QLatin1String("EDTVALOR"))
        return enterCreditDebit();
    if (field.startsWith(QLatin1String("Edit")))
        return holidayEnter(field.mid(4).toInt() - 1);
    return false;
}

bool TFRMREPAGFUNCIONARIO::enterCreditDebit()
{
    QLineEdit* value = edits_.value(QStringLiteral("EDTVALOR"));
    const std::optional<Money> amount = creditDebitValue(value->text());
    if (!amount) {
        incorrect(QStringLiteral("Valor não pode ZERO (0)"));
        value->clear();
        value->setFocus();
        return false;
    }
    // A line without a real date would make the whole month fail to save.
    QLineEdit* date = edits_.value(QStringLiteral("EDTDATA"));
    const QDate d = parseDate(date->text());
    if (!d.isValid()) {
        incorrect(QStringLiteral("Data"));
        date->setFocus();
        return false;
    }
    const QStringList cells{formatDate(d), edits_.value(QStringLiteral("EDTDESCRICAO"))->text(), edits_.value(QStringLiteral("EDTCD"))->text(),
                            valueText(*amount)};
    setLine(lines_, picked_ >= 0 && picked_ < lines_->rowCount() ? picked_ : -1, cells);
    picked_ = -1;
    for (const QString& f : kLineFields)
        edits_.value(f)->clear();
    date->setFocus();
    return true;
}

void TFRMREPAGFUNCIONARIO::setLine(QTableWidget* grid, int line, const QStringList& cells)
{
    if (line < 0) {
        line = grid->rowCount();
        grid->insertRow(line);
    }
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setTextAlignment((grid == lines_ && c == 3 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        if (grid == lines_ && c == 1)
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->setItem(line, c, item);
    }
}

void TFRMREPAGFUNCIONARIO::updateFixedHoursButton()
{
    buttons_.value(QStringLiteral("BBNHORAS"))->setEnabled(days_->rowCount() == 0);
}

void TFRMREPAGFUNCIONARIO::loadMonth()
{
    PayMonth month;
    try {
        month = readPayMonth(db_, key_);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("PagFuncionario"));
        return;
    }
    for (const DayLine& d : month.days)
        setLine(days_, -1, {d.dia, d.entrada, d.saida, d.horas});
    for (const CreditDebitLine& l : month.lines)
        setLine(lines_, -1, {l.data, l.descricao, l.tipo, l.valor});
    total_->setText(month.total);
}

PayMonth TFRMREPAGFUNCIONARIO::sheet() const
{
    PayMonth month;
    for (int i = 0; i < days_->rowCount(); ++i) {
        const QStringList c = lineOf(days_, i);
        month.days << DayLine{c[0], c[1], c[2], c[3]};
    }
    for (int i = 0; i < lines_->rowCount(); ++i) {
        const QStringList c = lineOf(lines_, i);
        month.lines << CreditDebitLine{c[0], c[1], c[2], c[3]};
    }
    month.total = total_->text();
    return month;
}

void TFRMREPAGFUNCIONARIO::pickDay(int line)
{
    if (line < 0 || line >= days_->rowCount())
        return;
    const QStringList c = lineOf(days_, line);
    for (int i = 0; i < 3; ++i)
        edits_.value(kDayFields[i])->setText(c[i]);
    picked_ = line;
    updateFixedHoursButton();
    edits_.value(QStringLiteral("EDTDIA"))->setFocus();
}

void TFRMREPAGFUNCIONARIO::pickCreditDebit(int line)
{
    if (line < 0 || line >= lines_->rowCount())
        return;
    const QStringList c = lineOf(lines_, line);
    for (int i = 0; i < 4; ++i)
        edits_.value(kLineFields[i])->setText(c[i]);
    picked_ = line;
    edits_.value(QStringLiteral("EDTDATA"))->setFocus();
}

void TFRMREPAGFUNCIONARIO::deleteDay(int line)
{
    if (line < 0 || line >= days_->rowCount())
        return;
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja apagar este dia ?")) != IDYES)
        return;
    days_->removeRow(line);
    picked_ = -1;
    TOTAL_HORAS();
}

void TFRMREPAGFUNCIONARIO::deleteCreditDebit(int line)
{
    if (line < 0 || line >= lines_->rowCount())
        return;
    lines_->removeRow(line);
    picked_ = -1;
}

void TFRMREPAGFUNCIONARIO::BBNHORASClick()
{
    const QVariantHash row = employee();
    WeekSchedule week;
    bool any = false;
    for (int d = 0; d < 7; ++d) {
        const QDateTime t = db::dateTimeFromDatabase(row.value(hourColumns().at(d)));
        if (t.isValid()) {
            week[d] = t.time();
            any = true;
        }
    }
    if (!any) {
        incorrect(QStringLiteral("Nenhum dia marcado com HORAS FIXAS"));
        return;
    }
    bool leaveOut = false;
    try {
        if (!settings::setting(db_, settings::ParameterTable::Sacvar, QStringLiteral("FERIADOS")).text().isEmpty())
            leaveOut = MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja calcular feriados ?")) == IDYES;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    buttons_.value(QStringLiteral("BBNHORAS"))->setEnabled(false);
    QStringList holidays;
    for (int n = 0; n < settings::kHolidaySlots; ++n)
        holidays << edits_.value(holidayBox(n))->text();
    for (const FixedLine& l : fixedHourLines(key_.ano.toInt(), key_.mes.toInt(), week, holidays, leaveOut))
        setLine(days_, -1, {l.day, QString(), QString(), l.hours});
    TOTAL_HORAS();
    edits_.value(QStringLiteral("EDTDIA"))->setFocus();
}

void TFRMREPAGFUNCIONARIO::BBNCONFIRMAClick()
{
    if (!edits_.value(QStringLiteral("EDTVALOR"))->text().isEmpty() && !enterCreditDebit())
        return; // the pending line was refused and told; nothing is lost
    const db::PostingResult r = mode_ == Mode::Delete ? deletePayMonth(db_, key_) : savePayMonth(db_, key_, sheet());
    if (r != db::PostingResult::Committed) {
        fail();
        return;
    }
    browse();
}

void TFRMREPAGFUNCIONARIO::BBNCANCELAClick() { browse(); }

void TFRMREPAGFUNCIONARIO::fail() { closeWindow(); }

void TFRMREPAGFUNCIONARIO::SBPROCURAClick()
{
    searchPanel_->show();
    DESATIVA_BOTOES();
    searchPanel_->choose(false);
}

void TFRMREPAGFUNCIONARIO::searchEnter()
{
    if (searchPanel_->refuseEmpty())
        return;
    const QString number = searchPanel_->numberMode() ? MATRICULA_FUNCIONARIO() : currentNumber();
    const int found = rowOfNumber(rows_, number);
    if (found < 0) {
        MENSAGEM(kInfo, MENSAGENS(15));
        return;
    }
    setCurrentRow(found);
    searchPanel_->found(number, rows_.at(found).value(QStringLiteral("NOME")).toString());
    MOSTRA_FOTO();
    ATIVA_BOTOES();
    searchPanel_->hide();
}

void TFRMREPAGFUNCIONARIO::SBFERIADOSClick()
{
    holidayPanel_->setGeometry(grid_->geometry().adjusted(0, 0, 0, -qMax(0, grid_->height() - 200)));
    holidayPanel_->show();
    holidayPanel_->raise();
    DESATIVA_BOTOES();
    edits_.value(holidayBox(0))->setFocus();
}

bool TFRMREPAGFUNCIONARIO::holidayEnter(int slot)
{
    QLineEdit* e = edits_.value(holidayBox(slot));
    static const QRegularExpression dayMonth(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = dayMonth.match(e->text());
    const QDate d = m.hasMatch() ? QDate(Clock::today().year(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid()) {
        incorrect(QStringLiteral("Data"));
        e->clear();
        e->setFocus();
        return false;
    }
    e->setText(d.toString(QStringLiteral("dd/MM")));
    if (slot + 1 < settings::kHolidaySlots)
        edits_.value(holidayBox(slot + 1))->setFocus();
    else
        buttons_.value(QStringLiteral("BBNFERIADOS"))->setFocus();
    return true;
}

void TFRMREPAGFUNCIONARIO::BBNFERIADOSClick()
{
    QStringList holidays;
    for (int n = 0; n < settings::kHolidaySlots; ++n)
        holidays << edits_.value(holidayBox(n))->text();
    try {
        settings::ParameterRow row(db_, settings::ParameterTable::Sacvar);
        row.open();
        row.setValue(QStringLiteral("FERIADOS"), settings::feriadosOf(holidays));
        row.post();
        storedHolidays_ = settings::feriadosOf(holidays);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return; // the panel stays open
    }
    holidayPanel_->hide();
    ATIVA_BOTOES();
}

void TFRMREPAGFUNCIONARIO::SBRECIBOClick()
{
    setWindowTitle(QStringLiteral("Recibo de Pagamento"));
    TFRMRECIBOFUNCIONARIO receipt(db_, this);
    receipt.onReturn = [this] { receiptReturned(); };
    receipt.exec();
}

void TFRMREPAGFUNCIONARIO::receiptReturned() { setMode(mode_); }

bool TFRMREPAGFUNCIONARIO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == days_ || watched == lines_) {
        auto* grid = static_cast<QTableWidget*>(watched);
        const int before = grid->rowCount();
        bool taken = true;
        if (key->key() == Qt::Key_Delete) {
            if (grid == days_)
                deleteDay(grid->currentRow());
            else
                deleteCreditDebit(grid->currentRow());
        } else if (ui::isEnter(*key)) {
            edits_.value(grid == days_ ? QStringLiteral("EDTDIA") : QStringLiteral("EDTDATA"))->setFocus();
        } else {
            taken = key->key() == Qt::Key_Insert;
        }
        if (grid == days_ && !(key->key() == Qt::Key_Delete && before > 0 && days_->rowCount() == 0))
            updateFixedHoursButton();
        return taken || QWidget::eventFilter(watched, event);
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return QWidget::eventFilter(watched, event);
    if (ui::isEnter(*key)) {
        if (edit->objectName() == QLatin1String("EDTMATRICULA"))
            searchEnter();
        else
            enter(edit->objectName());
        return true;
    }
    if (edit->objectName() == QLatin1String("EDTVALOR"))
        return ui::moneyKey(*edit, *key);
    // The time boxes take "." for ":".
    if ((edit->objectName() == QLatin1String("EDTENTRADA") || edit->objectName() == QLatin1String("EDTSAIDA"))
        && key->text() == QLatin1String(".")) {
        edit->insert(QStringLiteral(":"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFRMREPAGFUNCIONARIO::closeWindow()
{
    ui::closeWithHost(this);
}

} // namespace qv::staff
