#include "shop/stockwindows.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "shop/shopsale.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::shop {
namespace {

QString figure(double v)
{
    return QString::number(v, 'f', 0);
}

// A key that types anything but a digit.
bool notADigit(const QKeyEvent& key)
{
    return ui::typesText(key) && !(key.text().size() == 1 && key.text()[0].isDigit());
}

} // namespace

void applyStockCountMenus(ui::FrameServices& main, db::Connection& c)
{
    main.setItemAvailable(QStringLiteral("MNSUBREABERTUTABALANCO"), true);
    main.setItemEnabled(QStringLiteral("MNSUBRELANCAMENTPBALANCO"), false);
    main.setItemAvailable(QStringLiteral("MNSUBREFECHAMENTOBALANCO"), false);
    db::Query b(c, QStringLiteral("SELECT BALANCO_ABERTO FROM Balanco ORDER BY ID DESC") + c.dialect().limit(1));
    if (b.first() && b.integer(QStringLiteral("BALANCO_ABERTO")) == 1) {
        main.setItemAvailable(QStringLiteral("MNSUBREABERTUTABALANCO"), false);
        main.setItemEnabled(QStringLiteral("MNSUBRELANCAMENTPBALANCO"), true);
        main.setItemAvailable(QStringLiteral("MNSUBREFECHAMENTOBALANCO"), true);
    }
}

StockCountWindow::StockCountWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(context.main)
    , db_(context.db)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
}

void StockCountWindow::done(int result)
{
    try {
        applyStockCountMenus(main_, db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    QDialog::done(result);
}

bool StockCountWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && chain_.filter(watched, event).value_or(false))
        return true;
    return QDialog::eventFilter(watched, event);
}

bool StockCountWindow::refuse(const QString& detail, QWidget* focus, const QString& text)
{
    QPointer<QWidget> field(focus);
    MENSAGEM(kInfo, text.isEmpty() ? MENSAGENS(12) : text, detail);
    if (field)
        field->setFocus();
    return false;
}

// ---------------------------------------------------------------- opening

TFRMREABERTURABALANCO::TFRMREABERTURABALANCO(ui::WindowContext& context)
    : StockCountWindow(context, QStringLiteral("TFRMREABERTURABALANCO"), QStringLiteral("Abertura de Balanço"))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 0);
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("EDTDATAABERTURA"));
    date_->setInputMask(QStringLiteral("99/99/0000;_"));
    date_->installEventFilter(this);
    grid->addWidget(date_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Historico"), this), 1, 0);
    historico_ = new QLineEdit(this);
    historico_->setObjectName(QStringLiteral("EDTHISTORICO"));
    historico_->setMaxLength(50);
    historico_->installEventFilter(this);
    grid->addWidget(historico_, 1, 1, 1, 3);
    confirm_ = ui::pushButton(this, "BBNCONFIRMA", QStringLiteral("Confirma"));
    leave_ = ui::pushButton(this, "BBNSAIR", QStringLiteral("Cancela"));
    grid->addWidget(confirm_, 2, 2);
    grid->addWidget(leave_, 2, 3);
    connect(confirm_, &QPushButton::clicked, this, &TFRMREABERTURABALANCO::BBNCONFIRMAClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    chain_.setEnd(confirm_);
    chain_.add(date_, [this] {
        return QDate::fromString(date_->text(), kDateFormat).isValid() || refuse(QStringLiteral("Data de Abertura"), date_);
    });
    // An empty history sends the user back to the date.
    chain_.add(
        historico_, [this] { return !historico_->text().trimmed().isEmpty() || refuse(QStringLiteral("Historico"), date_); });
    resize(460, 120);
}

bool TFRMREABERTURABALANCO::FormShow()
{
    std::optional<StockCount> last;
    if (!ui::openTables({ { QStringLiteral("Balanco"), [&] { last = lastCount(db_); } } }))
        return false;
    if (last && last->open) {
        date_->setText(last->date.toString(kDateFormat));
        historico_->setText(last->historico);
        for (QWidget* w : { static_cast<QWidget*>(date_), static_cast<QWidget*>(historico_), static_cast<QWidget*>(confirm_) })
            w->setEnabled(false);
        leave_->setFocus();
    } else {
        date_->setText(Clock::today().toString(kDateFormat));
        historico_->setFocus();
    }
    return true;
}

void TFRMREABERTURABALANCO::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    QPointer<TFRMREABERTURABALANCO> self(this);
    const QDate day = QDate::fromString(date_->text(), kDateFormat);
    if (!day.isValid()) {
        refuse(QStringLiteral("Data de Abertura"), date_);
        return;
    }
    std::optional<CountRefusal> refused;
    try {
        refused = openingRefusal(lastCount(db_), day, historico_->text());
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Balanco"));
        return;
    }
    if (refused) {
        refuse(refused->detail, historico_);
        if (self && refused->closes)
            progress::later(this, [this] { reject(); });
        return;
    }
    openCount(db_, day, historico_->text().trimmed());
    if (self)
        progress::later(this, [this] { accept(); });
}

// ---------------------------------------------------------------- count entry

TFRMRECONTAGEM::TFRMRECONTAGEM(ui::WindowContext& context)
    : StockCountWindow(context, QStringLiteral("TFRMRECONTAGEM"), QStringLiteral("Lançamento de Estoque"))
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QGridLayout;
    row->addWidget(new QLabel(QStringLiteral("Código"), this), 0, 0);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("EDTCODIGO"));
    code_->setMaxLength(kProductCodeChars);
    code_->installEventFilter(this);
    row->addWidget(code_, 1, 0);
    row->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 1);
    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("LBLDESCRICAO"));
    description_->setFrameShape(QFrame::Panel);
    description_->setFrameShadow(QFrame::Sunken);
    row->addWidget(description_, 1, 1);
    row->addWidget(new QLabel(QStringLiteral("Quantidade"), this), 0, 2);
    quantity_ = new QLineEdit(this);
    quantity_->setObjectName(QStringLiteral("EDTQUANTIDADE"));
    quantity_->setMaxLength(5);
    quantity_->installEventFilter(this);
    row->addWidget(quantity_, 1, 2);
    row->setColumnStretch(1, 1);
    layout->addLayout(row);
    grid_ = new QTableWidget(0, 3, this);
    grid_->setObjectName(QStringLiteral("DBGLANCAMENTO"));
    grid_->setHorizontalHeaderLabels({ QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Contagem") });
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(0, 120);
    grid_->setColumnWidth(1, 240);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* leave = ui::pushButton(this, "BBNSAIR", QStringLiteral("Sair"));
    buttons->addWidget(leave);
    layout->addLayout(buttons);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    chain_.add(ui::FieldChain::handled(code_, [this] { EDTCODIGOEnter(); }));
    chain_.add(ui::FieldChain::handled(
        quantity_, [this] { EDTQUANTIDADEEnter(); }, [](QKeyEvent& key) { return !ui::codeKeyAllowed(key); }));
    resize(560, 420);
}

bool TFRMRECONTAGEM::FormShow()
{
    if (!ui::openTables({ { QStringLiteral("LancamentoBalanco"), [this] {
                               const std::optional<StockCount> last = lastCount(db_);
                               if (last && last->open)
                                   day_ = last->date;
                               showCounted(QString());
                           } } }))
        return false;
    code_->setFocus();
    return true;
}

void TFRMRECONTAGEM::showCounted(const QString& code)
{
    db::Query q(
        db_, QStringLiteral("SELECT CODIGO, DESCRICAO, CONTAGEM FROM LancamentoBalanco WHERE DATA = :MDATA ORDER BY CODIGO"));
    q.bind(QStringLiteral(":MDATA"), day_);
    q.exec();
    grid_->setRowCount(0);
    while (q.next()) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        grid_->setItem(row, 0, new QTableWidgetItem(q.text(QStringLiteral("CODIGO"))));
        grid_->setItem(row, 1, new QTableWidgetItem(q.text(QStringLiteral("DESCRICAO"))));
        grid_->setItem(row, 2, new QTableWidgetItem(figure(q.real(QStringLiteral("CONTAGEM")))));
        if (q.text(QStringLiteral("CODIGO")) == code)
            grid_->setCurrentCell(row, 0);
    }
}

void TFRMRECONTAGEM::EDTCODIGOEnter()
{
    if (code_->text().trimmed().isEmpty()) {
        refuse(QString(), code_, MENSAGENS(11));
        return;
    }
    std::optional<Product> p;
    try {
        p = findProduct(db_, productCode(code_->text()), {});
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!p) {
        code_->clear();
        refuse(QString(), code_, MENSAGENS(8));
        return;
    }
    code_->setText(p->codigo);
    description_->setText(p->descricao);
    quantity_->setFocus();
}

void TFRMRECONTAGEM::EDTQUANTIDADEEnter()
{
    const ui::HeldKeys held(this);
    if (quantity_->text().trimmed().isEmpty() || description_->text().isEmpty()) {
        refuse(QStringLiteral("Quantidade"), quantity_);
        return;
    }
    // No count open: there is no date to count on.
    if (!day_.isValid()) {
        refuse(QStringLiteral("Balanço"), code_);
        return;
    }
    const QString code = code_->text();
    if (recordCount(db_, code, description_->text(), day_, quantity_->text().trimmed().toInt()) != db::PostingResult::Committed) {
        progress::later(this, [this] { reject(); });
        return;
    }
    showCounted(code);
    code_->clear();
    description_->clear();
    quantity_->clear();
    code_->setFocus();
}

// ---------------------------------------------------------------- calculation and closing

TFRMREGERACALCULO::TFRMREGERACALCULO(ui::WindowContext& context)
    : StockCountWindow(context, QStringLiteral("TFRMREGERACALCULO"), QStringLiteral("Gera Calculo Balanço / Fechamento Balanço"))
{
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 10, this);
    grid_->setObjectName(QStringLiteral("DBGLANCAMENTO"));
    grid_->setHorizontalHeaderLabels({ QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Inicial"),
        QStringLiteral("Compras"), QStringLiteral("Vendas"), QStringLiteral("Entradas"), QStringLiteral("Saidas"),
        QStringLiteral("Atual"), QStringLiteral("Contagem"), QStringLiteral("Diferença") });
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 110);
    grid_->setColumnWidth(1, 180);
    for (int c = 2; c < 10; ++c)
        grid_->setColumnWidth(
            c, qMax(64, grid_->horizontalHeader()->fontMetrics().horizontalAdvance(grid_->horizontalHeaderItem(c)->text()) + 12));
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    calculate_ = ui::pushButton(this, "BBNCONFIRMA", QStringLiteral("Gera Calculo"));
    close_ = ui::pushButton(this, "BBNFECHABALANCO", QStringLiteral("Fecha Balanço"));
    leave_ = ui::pushButton(this, "BBNRETORNA", QStringLiteral("Sair"));
    close_->setEnabled(false);
    for (QPushButton* b : { calculate_, close_, leave_ })
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(calculate_, &QPushButton::clicked, this, &TFRMREGERACALCULO::BBNCONFIRMAClick);
    connect(close_, &QPushButton::clicked, this, &TFRMREGERACALCULO::BBNFECHABALANCOClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    resize(860, 420);
}

bool TFRMREGERACALCULO::FormShow()
{
    if (!ui::openTables({ { QStringLiteral("LancamentoBalanco"), [this] {
                               count_ = lastCount(db_);
                               showRows();
                           } } })) {
        MENSAGEM(kInfo, QStringLiteral("Tabela em Atualização "));
        return false;
    }
    const bool any = grid_->rowCount() > 0 && count_ && count_->open;
    calculate_->setEnabled(any);
    (any ? calculate_ : leave_)->setFocus();
    return true;
}

void TFRMREGERACALCULO::showRows()
{
    grid_->setRowCount(0);
    if (!count_)
        return;
    db::Query q(db_, QStringLiteral("SELECT * FROM LancamentoBalanco WHERE DATA = :MDATA ORDER BY CODIGO"));
    q.bind(QStringLiteral(":MDATA"), count_->date);
    q.exec();
    while (q.next()) {
        const int row = grid_->rowCount();
        grid_->insertRow(row);
        grid_->setItem(row, 0, new QTableWidgetItem(q.text(QStringLiteral("CODIGO"))));
        grid_->setItem(row, 1, new QTableWidgetItem(q.text(QStringLiteral("DESCRICAO"))));
        int col = 2;
        for (const char* c :
            { "SALDO_INICIAL", "COMPRAS", "VENDAS", "ENTRADAS", "SAIDAS", "SALDO_ATUAL", "CONTAGEM", "DIFERENCA_SALDO" }) {
            auto* item = new QTableWidgetItem(figure(q.real(QString::fromLatin1(c))));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(row, col++, item);
        }
    }
}

void TFRMREGERACALCULO::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    // Each step in a short transaction of its own: the postings of the desk
    // meanwhile are not held in it, nor undone by a failure of it.
    if (calculateCount(db_, count_->date) != db::PostingResult::Committed) {
        progress::later(this, [this] { reject(); });
        return;
    }
    try {
        showRows();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    close_->setEnabled(true);
    calculate_->setEnabled(false);
}

void TFRMREGERACALCULO::BBNFECHABALANCOClick()
{
    const ui::HeldKeys held(this);
    QPointer<TFRMREGERACALCULO> self(this);
    MENSAGEM(kInfo, QStringLiteral("Verificar se existe notas de compra sem lançar"));
    if (!self)
        return;
    const bool yes = MENSAGEM(QStringLiteral("?"), QStringLiteral("Confirma Fechamento do Balanço")) == IDYES;
    if (!self)
        return;
    if (yes) {
        if (closeCount(db_, *count_) != db::PostingResult::Committed) {
            if (self)
                progress::later(this, [this] { reject(); });
            return;
        }
        MENSAGEM(kInfo, QStringLiteral("Balanço Fechado"));
        if (!self)
            return;
    }
    close_->setEnabled(false);
    calculate_->setEnabled(false);
}

// ---------------------------------------------------------------- movements

namespace {

QTableWidget* pickList(QWidget* parent, const char* name, const QStringList& captions)
{
    auto* t = new QTableWidget(0, int(captions.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(captions);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// The rows of a query into a pick list, one column per query column.
void fill(QTableWidget* t, db::Query& q, int columns)
{
    q.exec();
    t->setRowCount(0);
    while (q.next()) {
        const int row = t->rowCount();
        t->insertRow(row);
        for (int c = 0; c < columns; ++c)
            t->setItem(row, c, new QTableWidgetItem(q.value(c).toString()));
    }
    if (t->rowCount() > 0)
        t->setCurrentCell(0, 0);
}

QLabel* shownLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QLineEdit* lineEdit(QWidget* parent, QObject* filter, const char* name, int chars)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(chars);
    e->installEventFilter(filter);
    return e;
}

} // namespace

TFRMREMOVESTOQUE::TFRMREMOVESTOQUE(ui::WindowContext& context)
    : StockCountWindow(context, QStringLiteral("TFRMREMOVESTOQUE"), QStringLiteral("Movimentação de Estoque"))
{
    auto* layout = new QVBoxLayout(this);
    buildHeader(layout);
    buildProducts(layout);
    buildButtons(layout);
    connectPickLists();
    chainFields();
    resize(640, 600);
}

void TFRMREMOVESTOQUE::buildHeader(QBoxLayout* layout)
{
    auto* head = new QGridLayout;
    head->addWidget(new QLabel(QStringLiteral("Evento"), this), 0, 0);
    eventList_ = new QComboBox(this);
    eventList_->setObjectName(QStringLiteral("CBEVENTOS"));
    eventList_->installEventFilter(this);
    head->addWidget(eventList_, 1, 0, 1, 2);
    type_ = new QLabel(this);
    type_->setObjectName(QStringLiteral("LBLTIPO"));
    head->addWidget(type_, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 3);
    date_ = lineEdit(this, this, "EDTDATA", 10);
    date_->setInputMask(QStringLiteral("99/99/0000;_"));
    head->addWidget(date_, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Histórico"), this), 2, 0);
    historico_ = lineEdit(this, this, "EDTHISTORICO", 30);
    head->addWidget(historico_, 3, 0, 1, 3);
    employeeButton_ = ui::pushButton(this, "SBFUNCIONARIO", QStringLiteral("Funcionário"));
    head->addWidget(employeeButton_, 3, 3);
    supplierCaption_ = new QLabel(QStringLiteral("Fornecedor"), this);
    head->addWidget(supplierCaption_, 4, 0);
    supplier_ = lineEdit(this, this, "EDTFORNECEDOR", 30);
    supplier_->setReadOnly(true);
    head->addWidget(supplier_, 5, 0, 1, 3);
    supplierButton_ = ui::pushButton(this, "SBFORNECEDOR", QStringLiteral("..."));
    head->addWidget(supplierButton_, 5, 3);
    layout->addLayout(head);
    suppliers_ = pickList(this, "DBGFORNECEDOR", { QStringLiteral("Código"), QStringLiteral("Fantasia") });
    suppliers_->setWindowTitle(QStringLiteral("FORNECEDIRES"));
    suppliers_->installEventFilter(this);
    suppliers_->hide();
    layout->addWidget(suppliers_);
    employees_ = pickList(this, "DBGFUNCIONARIO", { QStringLiteral("Matrícula"), QStringLiteral("Nome") });
    employees_->setWindowTitle(QStringLiteral("FUNCIONÁRIO"));
    employees_->installEventFilter(this);
    employees_->hide();
    layout->addWidget(employees_);
}

void TFRMREMOVESTOQUE::buildProducts(QBoxLayout* layout)
{
    productBox_ = new QWidget(this);
    productBox_->setObjectName(QStringLiteral("GBPRODUTOS"));
    auto* p = new QGridLayout(productBox_);
    p->addWidget(new QLabel(QStringLiteral("Código"), productBox_), 0, 0);
    code_ = lineEdit(productBox_, this, "EDTCODIGO", kProductCodeChars);
    p->addWidget(code_, 1, 0);
    p->addWidget(new QLabel(QStringLiteral("Descricão"), productBox_), 0, 1);
    description_ = shownLabel(productBox_, "LBLDESCRICAO");
    p->addWidget(description_, 1, 1);
    p->addWidget(new QLabel(QStringLiteral("Saldo"), productBox_), 0, 2);
    balance_ = shownLabel(productBox_, "LBLSALDO");
    p->addWidget(balance_, 1, 2);
    p->addWidget(new QLabel(QStringLiteral("Último Custo"), productBox_), 0, 3);
    lastCost_ = shownLabel(productBox_, "LBLULTIMOCUSTO");
    p->addWidget(lastCost_, 1, 3);
    p->addWidget(new QLabel(QStringLiteral("Quantidade"), productBox_), 2, 0);
    quantity_ = lineEdit(productBox_, this, "EDTQUANTIDADE", 5);
    p->addWidget(quantity_, 3, 0);
    p->addWidget(new QLabel(QStringLiteral("Valor Unitário"), productBox_), 2, 1);
    cost_ = lineEdit(productBox_, this, "EDTCUSTO", 8);
    p->addWidget(cost_, 3, 1);
    p->addWidget(new QLabel(QStringLiteral("Preço de Venda"), productBox_), 2, 2);
    price_ = lineEdit(productBox_, this, "EDTPRECOVENDA", 10);
    p->addWidget(price_, 3, 2);
    groupLabel_ = new QLabel(QStringLiteral("GRUPO SEM FILTRO"), productBox_);
    groupLabel_->setObjectName(QStringLiteral("LBLGRUPO"));
    p->addWidget(groupLabel_, 3, 3);
    layout->addWidget(productBox_);
    products_ = pickList(this, "DBGPRODUTOS", { QStringLiteral("Código"), QStringLiteral("Descrição") });
    products_->setToolTip(
        QStringLiteral("Clique no Código ou na Descrição para mudar a ordem \n\rClique duplo para selecionar "));
    products_->setColumnWidth(0, 120);
    products_->installEventFilter(this);
    layout->addWidget(products_, 1);
    groups_ = pickList(this, "DBGGRUPO", { QStringLiteral("Grupo"), QStringLiteral("Descrição") });
    groups_->installEventFilter(this);
    groups_->hide();
    layout->addWidget(groups_);
}

void TFRMREMOVESTOQUE::buildButtons(QBoxLayout* layout)
{
    auto* buttons = new QHBoxLayout;
    groupButton_ = ui::pushButton(this, "SBGRUPO", QStringLiteral("Grupo"));
    noFilter_ = ui::pushButton(this, "BBNSEMFILTRO", QStringLiteral("Sem Filtro"));
    noFilter_->hide();
    newEvent_ = ui::pushButton(this, "BBNNOVOEVENTO", QStringLiteral("Novo Evento"));
    confirm_ = ui::pushButton(this, "BBNCONFIRMA", QStringLiteral("Confirma"));
    leave_ = ui::pushButton(this, "BBNSAIR", QStringLiteral("Sair"));
    buttons->addWidget(groupButton_);
    buttons->addWidget(noFilter_);
    buttons->addStretch();
    for (QPushButton* b : { newEvent_, confirm_, leave_ })
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(eventList_, &QComboBox::activated, this, &TFRMREMOVESTOQUE::eventChosen);
    connect(confirm_, &QPushButton::clicked, this, &TFRMREMOVESTOQUE::BBNCONFIRMAClick);
    connect(newEvent_, &QPushButton::clicked, this, &TFRMREMOVESTOQUE::BBNNOVOEVENTOClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
}

void TFRMREMOVESTOQUE::connectPickLists()
{
    connect(supplierButton_, &QPushButton::clicked, this, &TFRMREMOVESTOQUE::showSuppliers);
    connect(suppliers_, &QTableWidget::cellDoubleClicked, this, &TFRMREMOVESTOQUE::supplierPicked);
    connect(employeeButton_, &QPushButton::clicked, this, &TFRMREMOVESTOQUE::showEmployees);
    connect(employees_, &QTableWidget::cellDoubleClicked, this, &TFRMREMOVESTOQUE::employeePicked);
    connect(products_, &QTableWidget::cellDoubleClicked, this, &TFRMREMOVESTOQUE::productPicked);
    connect(products_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        byName_ = column == 1;
        loadProducts();
    });
    connect(groupButton_, &QPushButton::clicked, this, &TFRMREMOVESTOQUE::showGroups);
    connect(groups_, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        groupChosen(
            groups_->item(row, 0)->text(), groups_->item(row, 0)->text() + QStringLiteral(" ") + groups_->item(row, 1)->text());
    });
    connect(noFilter_, &QPushButton::clicked, this, [this] { groupChosen(QString(), QStringLiteral("GRUPO SEM FILTRO")); });
}

void TFRMREMOVESTOQUE::showSuppliers()
{
    if (suppliers_->rowCount() == 0) {
        refuse(QStringLiteral("Fornecedor"), date_, MENSAGENS(10));
        return;
    }
    suppliers_->show();
    suppliers_->setFocus();
}

void TFRMREMOVESTOQUE::supplierPicked(int row)
{
    supplierCode_ = suppliers_->item(row, 0)->text();
    supplier_->setText(suppliers_->item(row, 1)->text());
    suppliers_->hide();
    date_->setFocus();
}

void TFRMREMOVESTOQUE::showEmployees()
{
    if (employees_->rowCount() == 0) {
        refuse(QStringLiteral("Cadastre funcionários!"), historico_);
        return;
    }
    employees_->show();
    employees_->setFocus();
}

void TFRMREMOVESTOQUE::employeePicked(int row)
{
    historico_->setText(employees_->item(row, 1)->text().left(30));
    employees_->hide();
    employeeButton_->setEnabled(false);
    EDTHISTORICOEnter();
}

void TFRMREMOVESTOQUE::productPicked(int row)
{
    code_->setText(products_->item(row, 0)->text());
    products_->setEnabled(false);
    EDTCODIGOEnter();
}

void TFRMREMOVESTOQUE::showGroups()
{
    productBox_->setEnabled(false);
    groups_->show();
    noFilter_->show();
    groups_->setFocus();
}

void TFRMREMOVESTOQUE::groupChosen(const QString& group, const QString& caption)
{
    group_ = group;
    groupLabel_->setText(caption);
    groupLabel_->setStyleSheet(group.isEmpty() ? QString() : QStringLiteral("color: green;"));
    groups_->hide();
    noFilter_->hide();
    clearProduct();
    productBox_->setEnabled(true);
    products_->setEnabled(true);
    loadProducts();
    code_->setFocus();
}

// Enter checks a field and moves on; the event, the history and the code
// move the focus themselves.
void TFRMREMOVESTOQUE::chainFields()
{
    const auto to = [](QWidget* next) { return [next] { return next; }; };
    chain_.setEnd(confirm_);
    chain_.add(ui::FieldChain::handled(
        eventList_,
        [this] {
            if (!currentEvent())
                refuse(QStringLiteral("Evento"), eventList_);
            else
                eventChosen(eventList_->currentIndex());
        },
        [](QKeyEvent& key) { return key.key() == Qt::Key_Insert || key.key() == Qt::Key_Delete; }));
    chain_.add(
        date_,
        [this] { return QDate::fromString(date_->text(), kDateFormat).isValid() || refuse(QStringLiteral("Data"), date_); },
        to(historico_));
    chain_.add(ui::FieldChain::handled(historico_, [this] { EDTHISTORICOEnter(); }));
    chain_.add(ui::FieldChain::handled(code_, [this] { EDTCODIGOEnter(); }));
    chain_.add({ quantity_,
        [this] {
            if (quantity_->text().trimmed().toInt() > 0)
                return true;
            quantity_->clear();
            return refuse(QStringLiteral("Quantidade não pode ZERO (0)"), quantity_);
        },
        [this] {
            // Handed to an employee, the product keeps its cost and price.
            const std::optional<Event> e = currentEvent();
            return e && e->codigo == QLatin1String(kEmployeeEvent) ? static_cast<QWidget*>(confirm_) : cost_;
        },
        ui::FieldChain::enterOr(quantity_, notADigit), {} });
    for (QLineEdit* e : { cost_, price_ })
        chain_.add({ e,
            [this, e] {
                return figureEnter(e,
                    e == cost_ ? QStringLiteral("Custo não pode ZERO (0)") : QStringLiteral("Preço de Venda não pode ZERO (0)"));
            },
            to(e == cost_ ? static_cast<QWidget*>(price_) : confirm_),
            ui::FieldChain::enterOr(e, [e](QKeyEvent& key) { return ui::moneyKey(*e, key); }), {} });
}

bool TFRMREMOVESTOQUE::figureEnter(QLineEdit* field, const QString& detail)
{
    const std::optional<Money> v = typedNumber(field->text());
    if (!v || v->isZero()) {
        field->clear();
        return refuse(detail, field);
    }
    field->setText(v->format(QStringLiteral("0.00")));
    return true;
}

bool TFRMREMOVESTOQUE::FormShow()
{
    const struct {
        const char* table;
        const char* sql;
        QTableWidget* list;
        int columns;
    } lists[] = { { "Fornecedor", "SELECT CODIGO, FANTASIA FROM Fornecedor ORDER BY FANTASIA", suppliers_, 2 },
        { "Grupo", "SELECT GRUPO, DESCRICAO FROM Grupo ORDER BY GRUPO", groups_, 2 },
        { "Funcionarios", "SELECT MATRICULA, NOME FROM Funcionarios ORDER BY MATRICULA", employees_, 2 } };
    QList<ui::OpenStep> steps { { QStringLiteral("Eventos"),
        [this] {
            const QVariant right = db_.scalar(QStringLiteral("SELECT S_REMOVIMENTACAO FROM Usuarios WHERE CODIGO = :U"),
                { { QStringLiteral(":U"), globals().USUARIO_ATUAL.str() } });
            const bool onlyEmployees = right.toString() == QLatin1String("Não");
            db::Query q(db_, QStringLiteral("SELECT CODIGO, DESCRICAO, TIPO FROM Eventos ORDER BY CODIGO"));
            q.exec();
            while (q.next()) {
                const Event e { q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")),
                    q.text(QStringLiteral("TIPO")) == QLatin1String("C") };
                if (onlyEmployees && e.codigo != QLatin1String(kEmployeeEvent))
                    continue;
                events_ << e;
                eventList_->addItem(e.codigo + QStringLiteral(" - ") + e.descricao);
            }
        } } };
    for (const auto& l : lists)
        steps.append({ QString::fromLatin1(l.table), [this, l] {
                          db::Query list(db_, QString::fromLatin1(l.sql));
                          fill(l.list, list, l.columns);
                      } });
    steps.append({ QStringLiteral("Produtos"), [this] { loadProducts(); } });
    if (!ui::openTables(steps, true))
        return false;
    eventList_->setCurrentIndex(-1);
    BBNNOVOEVENTOClick();
    return true;
}

void TFRMREMOVESTOQUE::loadProducts()
{
    QString sql = QStringLiteral("SELECT CODIGO, DESCRICAO FROM Produtos");
    if (!group_.isEmpty())
        sql += QStringLiteral(" WHERE GRUPO = :MGRUPO");
    sql += byName_ ? QStringLiteral(" ORDER BY DESCRICAO") : QStringLiteral(" ORDER BY CODIGO");
    db::Query q(db_, sql);
    if (!group_.isEmpty())
        q.bind(QStringLiteral(":MGRUPO"), group_);
    fill(products_, q, 2);
    products_->horizontalHeader()->setStyleSheet(QString());
    products_->horizontalHeaderItem(byName_ ? 1 : 0)->setForeground(Qt::darkGreen);
    products_->horizontalHeaderItem(byName_ ? 0 : 1)->setForeground(Qt::black);
}

std::optional<TFRMREMOVESTOQUE::Event> TFRMREMOVESTOQUE::currentEvent() const
{
    const int i = eventList_->currentIndex();
    if (i < 0 || i >= events_.size())
        return std::nullopt;
    return events_[i];
}

void TFRMREMOVESTOQUE::eventChosen(int)
{
    const std::optional<Event> e = currentEvent();
    if (!e)
        return;
    date_->setText(Clock::today().toString(kDateFormat));
    date_->setFocus();
    type_->show();
    type_->setText(e->credit ? QStringLiteral("Crédito") : QStringLiteral("Débito"));
    type_->setStyleSheet(e->credit ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
    const bool employee = e->codigo == QLatin1String(kEmployeeEvent);
    employeeButton_->setVisible(employee);
    employeeButton_->setEnabled(employee);
    cost_->setEnabled(!employee);
    price_->setEnabled(!employee);
    const bool purchase = e->codigo == QLatin1String(kPurchaseEvent);
    for (QWidget* w :
        { static_cast<QWidget*>(supplierCaption_), static_cast<QWidget*>(supplier_), static_cast<QWidget*>(supplierButton_) })
        w->setVisible(purchase);
    supplier_->clear();
    supplierCode_.clear();
}

void TFRMREMOVESTOQUE::EDTHISTORICOEnter()
{
    const std::optional<Event> e = currentEvent();
    if (historico_->text().trimmed().isEmpty()) {
        refuse(QStringLiteral("Histórico"), historico_);
        return;
    }
    if (!e) {
        refuse(QStringLiteral("Evento"), eventList_);
        return;
    }
    if (e->codigo == QLatin1String(kPurchaseEvent) && supplier_->text().isEmpty()) {
        refuse(QStringLiteral("Fornecedor"), supplier_);
        return;
    }
    if (!QDate::fromString(date_->text(), kDateFormat).isValid()) {
        refuse(QStringLiteral("Data"), date_);
        return;
    }
    lockHeader(true);
    code_->setFocus();
}

void TFRMREMOVESTOQUE::lockHeader(bool locked)
{
    for (QWidget* w : { static_cast<QWidget*>(eventList_), static_cast<QWidget*>(date_), static_cast<QWidget*>(historico_),
             static_cast<QWidget*>(supplier_), static_cast<QWidget*>(supplierButton_), static_cast<QWidget*>(leave_) })
        w->setEnabled(!locked);
    for (QWidget* w : { static_cast<QWidget*>(productBox_), static_cast<QWidget*>(products_), static_cast<QWidget*>(newEvent_),
             static_cast<QWidget*>(confirm_), static_cast<QWidget*>(groupButton_) })
        w->setEnabled(locked);
}

void TFRMREMOVESTOQUE::clearProduct()
{
    for (QLineEdit* e : { code_, quantity_, cost_, price_ })
        e->clear();
    for (QLabel* l : { description_, balance_, lastCost_ })
        l->clear();
    productCost_.reset();
}

void TFRMREMOVESTOQUE::EDTCODIGOEnter()
{
    const QString code = productCode(code_->text());
    std::optional<Product> p;
    double cost = 0;
    try {
        p = findProduct(db_, code, {});
        if (p)
            cost = db_.scalar(QStringLiteral("SELECT ULTIMO_CUSTO FROM Produtos WHERE CODIGO = :C"),
                          { { QStringLiteral(":C"), code } })
                       .toDouble();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!p) {
        products_->setEnabled(true);
        code_->clear();
        refuse(QStringLiteral("Produto Inexistente"), code_);
        return;
    }
    code_->setText(code);
    description_->setText(p->descricao.left(20));
    balance_->setText(QString::number(p->saldo, 'f', 0));
    const Money costShown = Money::fromDouble(cost);
    lastCost_->setText(costShown.format(kPriceMask));
    cost_->setText(costShown.format(kPriceMask));
    price_->setText(p->precoVenda.format(kPriceMask));
    productCost_ = cost;
    productPrice_ = p->precoVenda;
    quantity_->setFocus();
}

void TFRMREMOVESTOQUE::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    const std::optional<Event> e = currentEvent();
    if (!e)
        return;
    std::optional<Product> p;
    try {
        p = findProduct(db_, productCode(code_->text()), {});
    } catch (const db::DbError& err) {
        exceptionlog::append(err.message());
    }
    if (!p) {
        products_->setEnabled(true);
        code_->clear();
        refuse(QStringLiteral("Produto Inexistente"), code_);
        return;
    }
    const int quantity = quantity_->text().trimmed().toInt();
    if (quantity <= 0) {
        quantity_->clear();
        refuse(QStringLiteral("Quantidade não pode ZERO (0)"), quantity_);
        return;
    }
    const std::optional<Money> cost = typedNumber(cost_->text());
    if (!cost || cost->isZero()) {
        cost_->clear();
        refuse(QStringLiteral("Custo não pode ZERO (0)"), cost_);
        return;
    }
    const std::optional<Money> price = typedNumber(price_->text());
    if (!price || price->isZero()) {
        price_->clear();
        refuse(QStringLiteral("Preço de Venda não pode ZERO (0)"), price_);
        return;
    }
    products_->setEnabled(true);
    StockMovement m;
    m.evento = e->codigo;
    m.credit = e->credit;
    m.date = QDate::fromString(date_->text(), kDateFormat);
    m.historico = historico_->text();
    m.produto = p->codigo;
    m.quantity = quantity;
    // Handed to an employee, the product keeps its own cost.
    m.cost = e->codigo == QLatin1String(kEmployeeEvent) && productCost_ ? *productCost_ : cost->toDouble();
    m.price = *price;
    m.fornecedor = supplier_->text().isEmpty() ? QString() : supplierCode_;
    QPointer<TFRMREMOVESTOQUE> self(this);
    if (postMovement(db_, m) != db::PostingResult::Committed) {
        if (self)
            progress::later(this, [this] { reject(); });
        return;
    }
    if (products_->rowCount() > 0)
        products_->setCurrentCell(0, 0);
    clearProduct();
    code_->setFocus();
}

void TFRMREMOVESTOQUE::BBNNOVOEVENTOClick()
{
    clearProduct();
    historico_->clear();
    date_->clear();
    supplier_->clear();
    supplierCode_.clear();
    eventList_->setCurrentIndex(-1);
    lockHeader(false);
    type_->hide();
    for (QWidget* w : { static_cast<QWidget*>(supplierCaption_), static_cast<QWidget*>(supplier_),
             static_cast<QWidget*>(supplierButton_), static_cast<QWidget*>(employeeButton_) })
        w->hide();
    eventList_->setFocus();
}

bool TFRMREMOVESTOQUE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (qobject_cast<QTableWidget*>(watched) && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;
        // A key in the product list takes the product it stands on.
        if (watched == products_ && (ui::isEnter(*key) || ui::typesText(*key))) {
            EDTCODIGOEnter();
            return true;
        }
    }
    return StockCountWindow::eventFilter(watched, event);
}

void registerStockWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREABERTURABALANCO"), openedWindow<TFRMREABERTURABALANCO>());
    windows.add(QStringLiteral("TFRMRECONTAGEM"), openedWindow<TFRMRECONTAGEM>());
    windows.add(QStringLiteral("TFRMREMOVESTOQUE"), openedWindow<TFRMREMOVESTOQUE>());
    windows.add(QStringLiteral("TFRMREGERACALCULO"), openedWindow<TFRMREGERACALCULO>());
}

} // namespace qv::shop
