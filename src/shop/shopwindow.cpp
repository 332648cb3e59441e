/*
 * Runs the shop's sale dialog, from the typed product to the printed receipt. Entry goes code,
 * then quantity, then a line in sale_, which showSale redraws; three hidden panels add a discount,
 * a member and a message. sale_ is the one state they share, and setButtons derives from it
 * whether a discount may be given. BBNCONFIRMAClick takes the sale through payment, posting and
 * printing, in that order, and clears the window only after a commit or an unfinished payment.
 * FormShow must succeed first, because it opens the settings and the product filter that the
 * handlers read.
 */
#include "shop/shopwindow.h"

#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "shop/countmapwindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "settingsdata/parameterrow.h"
#include "shop/shoppaymentdialog.h"
#include "shop/shopsale.h"
#include "shop/stockwindows.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::shop {
namespace {

// The object name is what a findChild lookup goes by, so each caller passes a distinct one.
QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// Starts hidden; the button that belongs to the panel shows it, and the panel's own buttons hide
// it again.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = new QFrame(parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->hide();
    return p;
}

} // namespace

// Returns a reference to a function-local static, so assigning to it replaces the payment step for
// every TFRMSHOP in the process. A replacement must have filled the ShopPayment by the time it
// returns, since BBNCONFIRMAClick reads complete() straight afterwards.
std::function<void(ShopPayment&, const ShopOffer&, QWidget*)>& TFRMSHOP::askPayment()
{
    static std::function<void(ShopPayment&, const ShopOffer&, QWidget*)> ask
        = [](ShopPayment& split, const ShopOffer& offer, QWidget* owner) {
              TFRMVALORSHOP dialog(split, offer, owner);
              dialog.exec();
          };
    return ask;
}

// Replaceable in the same way as askPayment; BBNCONFIRMAClick copies the current function into
// each posting.
std::function<bool(const printing::ShopSale&)>& TFRMSHOP::printReceipt()
{
    static std::function<bool(const printing::ShopSale&)> print = IMPRIME_VENDA_SHOP;
    return print;
}

TFRMSHOP::TFRMSHOP(ui::WindowContext& context)
    : CashWindow(context, QStringLiteral("TFRMSHOP"), QStringLiteral("Shop"))
{
    // With CustomizeWindowHint only the listed decorations remain, so the title bar carries no
    // close button and "Sair" is the visible way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(receptionist_.build(this));
    buildProductBox();
    layout->addWidget(productBox_);

    auto* middle = new QHBoxLayout;
    lines_ = new QListWidget(this);
    lines_->setObjectName(QStringLiteral("LBPRODUTOS"));
    // Display only: without focus or selection the list never takes the keyboard from the entry
    // fields.
    lines_->setFocusPolicy(Qt::NoFocus);
    lines_->setSelectionMode(QAbstractItemView::NoSelection);
    middle->addWidget(lines_, 1);
    auto* right = new QVBoxLayout;
    products_ = new QTableWidget(0, 2, this);
    products_->setObjectName(QStringLiteral("DBGPRODUTOS"));
    products_->setHorizontalHeaderLabels({ QStringLiteral("Código"), QStringLiteral("Descrição") });
    products_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    products_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    products_->setSelectionBehavior(QAbstractItemView::SelectRows);
    products_->setSelectionMode(QAbstractItemView::SingleSelection);
    products_->verticalHeader()->hide();
    products_->horizontalHeader()->setStretchLastSection(true);
    products_->setColumnWidth(0, 110);
    products_->installEventFilter(this);
    connect(products_, &QTableWidget::cellDoubleClicked, this, [this] { DBGPRODUTOSPick(); });
    right->addWidget(products_, 1);
    auto* order = new QGroupBox(QStringLiteral(" Ordenado por "), this);
    order->setObjectName(QStringLiteral("RGORDENADO"));
    auto* orderRow = new QHBoxLayout(order);
    byCode_ = new QRadioButton(QStringLiteral("Código"), order);
    byName_ = new QRadioButton(QStringLiteral("Descrição"), order);
    // Checked before toggled is connected below, so building the window runs no query; the first
    // load is left to FormShow, after the tables are opened.
    byCode_->setChecked(true);
    orderRow->addWidget(byCode_);
    orderRow->addWidget(byName_);
    // The two buttons exclude each other, so this one signal fires once for a change in either
    // direction; connecting both would load the list twice.
    connect(byCode_, &QRadioButton::toggled, this, [this] { loadProducts(); });
    right->addWidget(order);
    middle->addLayout(right, 1);
    layout->addLayout(middle, 1);

    // Has to follow the creation of the main layout, to which the panels add themselves through
    // layout(), and precede chainFields, which uses the discount field made there.
    buildPanels();
    auto* sub = new QHBoxLayout;
    sub->addWidget(new QLabel(QStringLiteral("Aluno(a)"), this));
    memberLabel_ = label(this, "LBLALUNO");
    sub->addWidget(memberLabel_, 1);
    sub->addWidget(new QLabel(QStringLiteral("Sub-Total"), this));
    subtotal_ = label(this, "LBLSUBTOTAL");
    subtotal_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    subtotal_->setMinimumWidth(110);
    QFont big = subtotal_->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    subtotal_->setFont(big);
    sub->addWidget(subtotal_);
    layout->addLayout(sub);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printerIndicator());
    discount_ = ui::pushButton(this, "BBNDESCONTO", QStringLiteral("Desconto"));
    member_ = ui::pushButton(this, "BBNALUNO", QStringLiteral("Aluno"));
    member_->setToolTip(QStringLiteral("Vincula Aluno a Venda"));
    message_ = ui::pushButton(this, "BBNMENSAGEM", QStringLiteral("Msg"));
    confirm_ = ui::pushButton(this, "BBNCONFIRMA", QStringLiteral("Confirma"));
    cancel_ = ui::pushButton(this, "BBNCANCELA", QStringLiteral("Cancela"));
    leave_ = ui::pushButton(this, "BBNSAIR", QStringLiteral("Sair"));
    buttons->addStretch();
    for (QPushButton* b : { discount_, member_, message_, confirm_, cancel_, leave_ })
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(discount_, &QPushButton::clicked, this, &TFRMSHOP::BBNDESCONTOClick);
    connect(member_, &QPushButton::clicked, this, &TFRMSHOP::BBNALUNOClick);
    connect(message_, &QPushButton::clicked, this, &TFRMSHOP::BBNMENSAGEMClick);
    connect(confirm_, &QPushButton::clicked, this, &TFRMSHOP::BBNCONFIRMAClick);
    connect(cancel_, &QPushButton::clicked, this, &TFRMSHOP::BBNCANCELAClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the box, the list and the buttons exist, because their pointers are handed over
    // as they stand at this moment.
    receptionist_.lock({ productBox_, products_, member_, confirm_, cancel_ });
    chainFields();
    resize(760, 560);
}

// Each field's Enter moves the focus itself, refused or not.
void TFRMSHOP::chainFields()
{
    using Chain = ui::FieldChain;
    // confirm_ is set as the chain's end, so this method can run only once the buttons are built.
    chain_.setEnd(confirm_);
    chain_.add(Chain::handled(
        receptionist_.edit, [this] { EDTRECEPCIONISTAEnter(); }, [](QKeyEvent& key) { return !ui::codeKeyAllowed(key); }));
    chain_.add(Chain::handled(code_, [this] { EDTCODIGOEnter(); }));
    // The key test returns true for a key to be kept out: typed text passes only as a single
    // digit, so signs, commas and letters do not reach the quantity.
    chain_.add(Chain::handled(
        quantity_, [this] { EDTQUANTIDADEEnter(); },
        [](QKeyEvent& key) { return ui::typesText(key) && !(key.text().size() == 1 && key.text()[0].isDigit()); }));
    chain_.add(Chain::handled(
        discountValue_, [this] { discountEnter(); }, [this](QKeyEvent& key) { return ui::moneyKey(*discountValue_, key); }));
}

// Defined where parameterrow.h is included, so that the ParameterRow objects created in FormShow
// are destroyed as a complete type.
TFRMSHOP::~TFRMSHOP() = default;

void TFRMSHOP::buildProductBox()
{
    // Code and quantity share one frame so that the discount panel can block all product entry by
    // disabling this single widget.
    productBox_ = new QFrame(this);
    productBox_->setObjectName(QStringLiteral("PNLPRODUTO"));
    auto* grid = new QGridLayout(productBox_);
    grid->addWidget(new QLabel(QStringLiteral("Código"), productBox_), 0, 0);
    code_ = new QLineEdit(productBox_);
    code_->setObjectName(QStringLiteral("EDTCODIGO"));
    // The same width as productCode fills to, so a typed code can be padded but never exceeds it.
    code_->setMaxLength(kProductCodeChars);
    code_->installEventFilter(this);
    grid->addWidget(code_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Descrição"), productBox_), 0, 1);
    description_ = label(productBox_, "LBLDESCRICAO");
    grid->addWidget(description_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Preço"), productBox_), 0, 2);
    price_ = label(productBox_, "LBLPRECOVENDA");
    price_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    price_->setMinimumWidth(90);
    grid->addWidget(price_, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Quantidade"), productBox_), 0, 3);
    quantity_ = new QLineEdit(productBox_);
    quantity_->setObjectName(QStringLiteral("EDTQUANTIDADE"));
    // Five digits bound a line to 99999, well inside the int that quantityRefusal and addLine work
    // with.
    quantity_->setMaxLength(5);
    quantity_->setFixedWidth(70);
    quantity_->installEventFilter(this);
    grid->addWidget(quantity_, 1, 3);
    grid->setColumnStretch(1, 1);
}

void TFRMSHOP::buildPanels()
{
    // Discount of the last line.
    discountPanel_ = panel(this, "PNLDESCONTO");
    auto* d = new QHBoxLayout(discountPanel_);
    d->addWidget(new QLabel(QStringLiteral("Desconto"), discountPanel_));
    discountUnit_ = new QLabel(discountPanel_);
    discountUnit_->setObjectName(QStringLiteral("LBLDESCONTO"));
    d->addWidget(discountUnit_);
    discountValue_ = new QLineEdit(discountPanel_);
    discountValue_->setObjectName(QStringLiteral("EDTVALOR"));
    discountValue_->setMaxLength(8);
    discountValue_->installEventFilter(this);
    d->addWidget(discountValue_);
    QPushButton* ok = ui::pushButton(discountPanel_, "BBNCONFIRMADESCONTO", QStringLiteral("Confirma"));
    QPushButton* no = ui::pushButton(discountPanel_, "BBNCANCELADESCONTO", QStringLiteral("Cancela"));
    d->addWidget(ok);
    d->addWidget(no);
    connect(ok, &QPushButton::clicked, this, &TFRMSHOP::BBNCONFIRMADESCONTOClick);
    // Giving up the discount undoes what BBNDESCONTOClick disabled. discount_ may come back on
    // without asking setButtons because the sale has not changed: its last line still has no
    // discount.
    connect(no, &QPushButton::clicked, this, [this] {
        discountPanel_->hide();
        productBox_->setEnabled(true);
        discount_->setEnabled(true);
        code_->setFocus();
    });
    layout()->addWidget(discountPanel_);

    // The member tied to the sale.
    memberPanel_ = panel(this, "PNLALUNOS");
    auto* m = new QGridLayout(memberPanel_);
    auto* group = new QLabel(QStringLiteral(" Aluno(a) "), memberPanel_);
    m->addWidget(group, 0, 0);
    search_ = new members::MemberSearchPanel(db_, memberPanel_);
    // The search and the grid below both read AlunosAtivos, so a number found by one can be stood
    // on in the other.
    search_->setTable(QStringLiteral("AlunosAtivos"));
    search_->hideReturn();
    search_->edit()->setObjectName(QStringLiteral("EDTALUNO"));
    search_->edit()->installEventFilter(this);
    m->addWidget(search_, 1, 0, 1, 2);
    grid_ = new members::MemberListGrid(db_, QStringLiteral("AlunosAtivos"), QStringLiteral("Nome"), memberPanel_);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    grid_->installEventFilter(this);
    m->addWidget(grid_, 2, 0);
    photo_ = new QLabel(memberPanel_);
    photo_->setObjectName(QStringLiteral("IMGFOTO"));
    photo_->setFixedSize(100, 120);
    photo_->setScaledContents(true);
    m->addWidget(photo_, 2, 1);
    memberText_ = label(memberPanel_, "LBLMATRICULA");
    m->addWidget(memberText_, 3, 0, 1, 2);
    auto* mb = new QHBoxLayout;
    // memberChosen finds this button by its object name and uses the result without a null check,
    // so the name must stay the same in both places.
    QPushButton* back = ui::pushButton(memberPanel_, "BBNRETORNAALUNO", QStringLiteral("Retorna"));
    QPushButton* drop = ui::pushButton(memberPanel_, "BBNCANCELAALUNO", QStringLiteral("Cancela"));
    mb->addStretch();
    mb->addWidget(back);
    mb->addWidget(drop);
    m->addLayout(mb, 4, 0, 1, 2);
    connect(back, &QPushButton::clicked, this, &TFRMSHOP::BBNRETORNAALUNOClick);
    connect(drop, &QPushButton::clicked, this, &TFRMSHOP::BBNCANCELAALUNOClick);
    // A database error is logged here and goes no further, since Qt does not support exceptions
    // thrown out of a slot.
    connect(search_, &members::MemberSearchPanel::orderChanged, this, [this] {
        try {
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    });
    // Moving through the search keeps the grid and the photo in step with it; a grid that cannot
    // be positioned is logged and the photo is still looked up.
    connect(search_, &members::MemberSearchPanel::positioned, this, [this](const QString& matricula) {
        try {
            grid_->standOn(matricula);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        sale_.MATRICULA_SHOP = matricula;
        MOSTRA_FOTO(matricula);
    });
    // The search and the grid end in the same method, so the check for an active member and the
    // pending-debt message are written once.
    connect(search_, &members::MemberSearchPanel::selected, this, &TFRMSHOP::memberChosen);
    connect(grid_, &members::MemberListGrid::chosen, this, &TFRMSHOP::memberChosen);
    layout()->addWidget(memberPanel_);

    // The receipt's message.
    messagePanel_ = panel(this, "PNLMENSAGEM");
    auto* g = new QHBoxLayout(messagePanel_);
    g->addWidget(new QLabel(QStringLiteral("Digite sua mensagem"), messagePanel_));
    messageEdit_ = new QLineEdit(messagePanel_);
    messageEdit_->setObjectName(QStringLiteral("EDTMENSAGEM"));
    // Matches the 60 characters that ShopSale sets as the limit of its message.
    messageEdit_->setMaxLength(60);
    g->addWidget(messageEdit_, 1);
    QPushButton* mok = ui::pushButton(messagePanel_, "BBNCONFIRMAMENSAGEM", QStringLiteral("Confirma"));
    QPushButton* clear = ui::pushButton(messagePanel_, "BBNLIMPA", QStringLiteral("Limpa"));
    g->addWidget(mok);
    g->addWidget(clear);
    // The text stays in the field; BBNCONFIRMAClick copies it into the sale just before posting.
    // setButtons(true) brings "Desconto" back only if the last line can still take one.
    connect(mok, &QPushButton::clicked, this, [this] {
        messagePanel_->hide();
        setButtons(true);
        code_->setFocus();
    });
    connect(clear, &QPushButton::clicked, messageEdit_, &QLineEdit::clear);
    layout()->addWidget(messagePanel_);
}

// Returns false when the tables or settings cannot be opened, leaving the entry fields unprepared.
// The two openTables calls are joined by ||, so settings and products are read only after the
// first call has succeeded.
bool TFRMSHOP::FormShow()
{
    // The receipt counter is a table per workstation, so this number decides which one is opened
    // along with the others.
    const int pdr = globals().NUMERO_PDR;
    sale_.clear();
    // clear() leaves the message alone, so it is emptied separately when the window opens.
    sale_.message.clear();
    if (!ui::openTables(db_,
            { { QStringLiteral("Cartao"), QStringLiteral("Cartao") }, { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
                { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
                { QStringLiteral("Pendencia"), QStringLiteral("Pendencia") },
                { QStringLiteral("Vendas"), QStringLiteral("Vendas") }, { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
                { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
                { QStringLiteral("Produtos"), QStringLiteral("Produtos") },
                { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
                { QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos") },
                { cashregister::sequencialTable(pdr), QStringLiteral("Sequencial%1").arg(pdr) },
                { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
                { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") },
                { QStringLiteral("Usuarios"), QStringLiteral("Usuarios") } },
            true)
        || !ui::openTables({ { QStringLiteral("Produtos"),
                               [&] {
                                   // The order matters: the settings rows are opened before
                                   // hiddenGroups reads them, and filter_ is ready before
                                   // loadProducts builds its query from it.
                                   sacvar_
                                       = std::make_unique<settingsdata::ParameterRow>(db_, settingsdata::ParameterTable::Sacvar);
                                   sacvar2_
                                       = std::make_unique<settingsdata::ParameterRow>(db_, settingsdata::ParameterTable::Sacvar2);
                                   sacvar_->open();
                                   sacvar2_->open();
                                   filter_ = groupFilter(hiddenGroups(*sacvar_));
                                   // Without a current register row OPERADOR_ATUAL keeps its
                                   // earlier value; otherwise it takes the first two characters,
                                   // the width of the OPERADOR column in Vendas.
                                   if (const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(db_, pdr))
                                       globals().OPERADOR_ATUAL = reg->operador.left(2);
                                   search_->setNumberMode(sacvar_->isOn(QStringLiteral("PROCURAMATRICULANOME")));
                                   loadProducts();
                               } } },
            true))
        return false;
    showSale();
    clearEntry();
    discount_->setEnabled(false);
    receptionist_.open(db_);
    // When a receptionist is asked for, that field comes first; otherwise entry starts at the
    // product code.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        code_->setFocus();
    return true;
}

// Uses the same filter_ as typedProduct, so a product kept out of the list cannot be sold by
// typing its code either. Called from FormShow and again whenever the order changes.
void TFRMSHOP::loadProducts()
{
    QString sql = QStringLiteral("SELECT CODIGO, DESCRICAO FROM Produtos");
    if (!filter_.condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter_.condition;
    // Products with equal descriptions are ordered by code, so their sequence does not vary
    // between loads.
    sql += byName_->isChecked() ? QStringLiteral(" ORDER BY DESCRICAO, CODIGO") : QStringLiteral(" ORDER BY CODIGO");
    db::Query q(db_, sql);
    for (const auto& [name, value] : filter_.params)
        q.bind(name, value);
    q.exec();
    // The old rows are dropped only after the query has run, so an exception from it leaves the
    // shown list as it was.
    products_->setRowCount(0);
    while (q.next()) {
        const int row = products_->rowCount();
        products_->insertRow(row);
        products_->setItem(row, 0, new QTableWidgetItem(q.text(QStringLiteral("CODIGO"))));
        products_->setItem(row, 1, new QTableWidgetItem(q.text(QStringLiteral("DESCRICAO"))));
    }
    // Makes the first row current, because DBGPRODUTOSPick does nothing without a current row.
    if (products_->rowCount() > 0)
        products_->setCurrentCell(0, 0);
}

// The setting says whether selling without stock is allowed, so its "no" turns the checks on. It
// needs the sacvar2_ that FormShow opens.
bool TFRMSHOP::zeroStockRefused() const
{
    return sacvar2_->setting(QStringLiteral("VENDA_SALDO_ZERADO")).isNao();
}

void TFRMSHOP::refuse(const ShopRefusal& r, QLineEdit* clear, QLineEdit* focus)
{
    // The window may be destroyed while the message is up; the guarded pointer then reads null and
    // neither field is touched.
    QPointer<TFRMSHOP> self(this);
    MENSAGEM(kInfo, r.text, r.detail);
    if (!self)
        return;
    if (clear)
        clear->clear();
    if (focus)
        focus->setFocus();
}

// ---------------------------------------------------------------- entry

void TFRMSHOP::EDTRECEPCIONISTAEnter()
{
    // Emptied before the lookup, so that a code that is not found does not leave the previous
    // receptionist on the sale.
    sale_.receptionistCode.clear();
    sale_.receptionistName.clear();
    if (!receptionist_.find(db_))
        return;
    sale_.receptionistCode = receptionist_.code;
    sale_.receptionistName = receptionist_.name;
    code_->setFocus();
}

// Reads the product from the database at each call, once for the code and again for the quantity,
// so the stock check and the line's price rest on the latest row and not on what the labels show.
std::optional<Product> TFRMSHOP::typedProduct()
{
    const QString code = productCode(code_->text());
    std::optional<Product> p;
    try {
        p = findProduct(db_, code, filter_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!p) {
        refuse({ MENSAGENS(8), QStringLiteral("Produto Inexistente") }, nullptr, code_);
        code_->clear();
        quantity_->clear();
        description_->clear();
        price_->clear();
        return std::nullopt;
    }
    // Puts the zero-filled code back in the field: "123" is shown as "0000000000123".
    code_->setText(code);
    return p;
}

void TFRMSHOP::EDTCODIGOEnter()
{
    const std::optional<Product> p = typedProduct();
    if (!p)
        return;
    // Shown before the stock check, so the description and price are on screen while a refusal is
    // being told; they are blanked afterwards.
    description_->setText(p->descricao.left(25));
    price_->setText(p->precoVenda.format(kPriceMask));
    if (const std::optional<ShopRefusal> r = ShopSale::codeRefusal(*p, zeroStockRefused())) {
        refuse(*r, code_, code_);
        description_->clear();
        price_->clear();
        return;
    }
    quantity_->setFocus();
}

void TFRMSHOP::EDTQUANTIDADEEnter()
{
    const std::optional<Product> p = typedProduct();
    if (!p)
        return;
    if (const std::optional<ShopRefusal> r = sale_.quantityRefusal(*p, quantity_->text(), zeroStockRefused())) {
        // A quantity above the stock drops the product and returns to the code; an empty, zero or
        // unreadable quantity keeps the product and asks for the quantity again.
        const bool overStock = r->detail == QLatin1String("Quantidade superior ao Saldo");
        refuse(*r, quantity_, overStock ? code_ : quantity_);
        if (overStock) {
            code_->clear();
            description_->clear();
            price_->clear();
        }
        return;
    }
    // The conversion needs no check here, since quantityRefusal has just accepted the same trimmed
    // text as a positive int.
    sale_.addLine(*p, quantity_->text().trimmed().toInt());
    showSale();
    clearEntry();
    // The line just added has no discount yet, and addLine reset discountGiven, so the button may
    // come on even if an earlier line was discounted.
    discount_->setEnabled(true);
    code_->setFocus();
}

void TFRMSHOP::DBGPRODUTOSPick()
{
    const int row = products_->currentRow();
    if (row < 0)
        return;
    // A code already in the field is an entry still waiting for its quantity; the pick is refused
    // so as not to overwrite it, and the focus goes to the quantity.
    if (!code_->text().trimmed().isEmpty()) {
        refuse({ MENSAGENS(12), QStringLiteral("Quantidade não pode ZERO (0)") }, quantity_, quantity_);
        return;
    }
    code_->setText(products_->item(row, 0)->text());
    // Continues as if the code had been typed, so a picked product meets the same lookup and stock
    // check.
    EDTCODIGOEnter();
}

// Rebuilds both the list and the sub-total from sale_, so it has to be called after every change
// to the lines, as nothing else refreshes them.
void TFRMSHOP::showSale()
{
    lines_->clear();
    lines_->addItems(sale_.list);
    lines_->scrollToBottom();
    subtotal_->setText(sale_.SUBTOTAL_SHOP.format(kPriceMask));
}

void TFRMSHOP::clearEntry()
{
    for (QLineEdit* e : { code_, quantity_ })
        e->clear();
    description_->clear();
    price_->clear();
}

void TFRMSHOP::setButtons(bool enabled)
{
    for (QPushButton* b : { confirm_, cancel_, member_, leave_, message_ })
        b->setEnabled(enabled);
    // Enabling the buttons does not by itself enable the discount: with no lines, or with the last
    // line already discounted, it stays off until addLine brings a new line.
    discount_->setEnabled(enabled && !sale_.ITENS_SHOP.isEmpty() && !sale_.discountGiven);
}

// ---------------------------------------------------------------- discount

void TFRMSHOP::BBNDESCONTOClick()
{
    discountUnit_->setText(sacvar_->isOn(QStringLiteral("DESCONTOSHOP")) ? QStringLiteral("%") : QStringLiteral("R$"));
    if (sale_.SUBTOTAL_SHOP <= Money()) {
        refuse({ MENSAGENS(12), QStringLiteral("Nenhum produto vendido") }, nullptr, code_);
        return;
    }
    discount_->setEnabled(false);
    discountValue_->clear();
    discountPanel_->show();
    // No product can be entered while the panel is open, so the last line, which the discount is
    // measured against, stays the same until it is confirmed or given up.
    productBox_->setEnabled(false);
    discountValue_->setFocus();
}

void TFRMSHOP::BBNCONFIRMADESCONTOClick()
{
    if (discountValue_->text().trimmed().isEmpty()) {
        refuse({ MENSAGENS(12), QStringLiteral("Valor") }, nullptr, discountValue_);
        return;
    }
    Money value;
    // DESCONTOSHOP decides here whether the number is a percentage or an amount, just as it chose
    // the sign beside the field. value may be used only when no refusal comes back.
    if (const std::optional<ShopRefusal> r
        = sale_.discountRefusal(discountValue_->text(), sacvar_->isOn(QStringLiteral("DESCONTOSHOP")), value)) {
        refuse(*r, discountValue_, discountValue_);
        return;
    }
    sale_.giveDiscount(value);
    showSale();
    discountPanel_->hide();
    // Product entry comes back but discount_ is left disabled, because the last line now has its
    // discount; the next addLine allows another.
    productBox_->setEnabled(true);
    code_->setFocus();
}

void TFRMSHOP::discountEnter()
{
    // A text that is no number is refused under its own detail; anything readable, zero included,
    // takes the same path as the "Confirma" button.
    if (!typedNumber(discountValue_->text()))
        refuse({ MENSAGENS(12), QStringLiteral("Desconto") }, discountValue_, discountValue_);
    else
        BBNCONFIRMADESCONTOClick();
}

// ---------------------------------------------------------------- member

void TFRMSHOP::BBNALUNOClick()
{
    for (QPushButton* b : { confirm_, cancel_, discount_, leave_, member_ })
        b->setEnabled(false);
    memberText_->clear();
    memberPanel_->show();
    // The grid is positioned first because its current number is handed to the search as the place
    // to open at.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    search_->open(search_->numberMode(), grid_->currentNumber());
}

void TFRMSHOP::memberChosen(const QString& matricula)
{
    // Messages are shown below, and the window may be gone when they close; each is followed by a
    // test of this pointer before a member is used.
    QPointer<TFRMSHOP> self(this);
    std::optional<MemberDebt> m;
    try {
        m = activeMember(db_, matricula);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Someone who is not an active member cancels the whole sale, lines included. setButtons(true)
    // comes first since it may turn "Desconto" on for those lines; BBNCANCELAClick then turns it
    // off again.
    if (!m) {
        MENSAGEM(kInfo, MENSAGENS(20));
        if (!self)
            return;
        memberPanel_->hide();
        setButtons(true);
        BBNCANCELAClick();
        return;
    }
    // The message needs both a positive debt and a pending row to describe. With 30.00 owed and
    // ALUNO_PENDENCIA off it only warns and the member is taken; with the setting on, the sale is
    // cancelled.
    if (m->pendencia > Money() && m->lastDescription) {
        MENSAGEM(kInfo, MENSAGENS(75), debtDetail(*m));
        if (!self)
            return;
        if (sacvar2_->isOn(QStringLiteral("ALUNO_PENDENCIA"))) {
            memberPanel_->hide();
            setButtons(true);
            BBNCANCELAClick();
            return;
        }
    }
    // Number and name are taken from the row just read, not from the argument, so the sale holds
    // them as the database does.
    sale_.MATRICULA_SHOP = m->matricula;
    sale_.memberName = m->nome;
    memberText_->setText(m->matricula + QStringLiteral(" - ") + m->nome);
    MOSTRA_FOTO(m->matricula);
    search_->hide();
    // The panel shows him until "Retorna" ties him to the sale.
    memberPanel_->findChild<QPushButton*>(QStringLiteral("BBNRETORNAALUNO"))->setFocus();
}

void TFRMSHOP::MOSTRA_FOTO(const QString& matricula)
{
    try {
        // The label is hidden when no picture loads or the read fails, so the photo of the member
        // shown before does not stay beside a new name.
        photo_->setVisible(members::LoadJpgFromTable(photo_, members::memberPhoto(db_, matricula)));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        photo_->hide();
    }
}

void TFRMSHOP::BBNRETORNAALUNOClick()
{
    memberPanel_->hide();
    // Follows the number rather than the name: without a number the label is blank.
    memberLabel_->setText(sale_.MATRICULA_SHOP.isEmpty() ? QString() : sale_.memberName);
    setButtons(true);
    code_->setFocus();
}

void TFRMSHOP::BBNCANCELAALUNOClick()
{
    sale_.MATRICULA_SHOP.clear();
    sale_.memberName.clear();
    memberText_->clear();
    // With number and name emptied first, the common way back blanks the label and restores the
    // buttons.
    BBNRETORNAALUNOClick();
}

void TFRMSHOP::BBNMENSAGEMClick()
{
    setButtons(false);
    discount_->setEnabled(false);
    messagePanel_->show();
    messageEdit_->setFocus();
}

// ---------------------------------------------------------------- confirm and cancel

void TFRMSHOP::BBNCANCELAClick()
{
    // Emptied before showSale, which draws from it. The receptionist and the typed message survive
    // a cancel; BBNCONFIRMAClick removes the message itself after a commit. This method also
    // serves a refused member, an unfinished payment and the reset for the next sale.
    sale_.clear();
    showSale();
    clearEntry();
    discountValue_->clear();
    memberLabel_->clear();
    memberText_->clear();
    memberPanel_->hide();
    discountPanel_->hide();
    productBox_->setEnabled(true);
    discount_->setEnabled(false);
    code_->setFocus();
}

void TFRMSHOP::readyForNextSale()
{
    BBNCANCELAClick();
    if (products_->rowCount() > 0)
        products_->setCurrentCell(0, 0);
    search_->edit()->clear();
}

void TFRMSHOP::BBNCONFIRMAClick()
{
    // What is typed while it sells is given to the window cleared for the next sale.
    const ui::HeldKeys held(this);
    QPointer<TFRMSHOP> self(this);
    // Looked up again because "Confirma" can be clicked without Enter in the field. A blank
    // becomes "0" and find decides whether that is accepted; if not, the sale stops before
    // anything is asked or written.
    if (receptionist_.on) {
        if (receptionist_.edit->text().trimmed().isEmpty())
            receptionist_.edit->setText(QStringLiteral("0"));
        if (!receptionist_.find(db_))
            return;
        sale_.receptionistCode = receptionist_.code;
        sale_.receptionistName = receptionist_.name;
    }
    if (!cashregister::receiptPrinterGoesOn(db_) || !self)
        return;
    // A code still in the field is a line typed but not entered; it goes through the quantity's
    // Enter, so it is checked and added before the total is taken for payment.
    if (!code_->text().trimmed().isEmpty()) {
        EDTQUANTIDADEEnter();
        if (!self)
            return;
    }
    // Tested after the pending entry, so a sale whose single line was still in the fields is not
    // refused as empty.
    if (sale_.SUBTOTAL_SHOP.isZero()) {
        refuse({ MENSAGENS(12), QStringLiteral("Nenhum produto vendido") }, nullptr, code_);
        return;
    }
    const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(db_, globals().NUMERO_PDR);
    ShopOffer offer;
    try {
        offer = shopOffer(db_, !sale_.MATRICULA_SHOP.isEmpty());
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Cartao"));
        return;
    }
    // The payment is set to the sub-total as it stands now, so no line may be added after this.
    // Without a register row the opening date passed is a null QDate.
    PAGAMENTO_SHOP.start(
        sale_.SUBTOTAL_SHOP, reg ? reg->dataAbertura : QDate(), sacvar2_->setting(QStringLiteral("LIMITE_PENDENCIA")).money());
    // The whole window is disabled while the payment is asked, which keeps the lines and the
    // member from changing under the amount being split.
    setEnabled(false);
    askPayment()(PAGAMENTO_SHOP, offer, this);
    if (!self)
        return;
    setEnabled(true);
    discountPanel_->hide();
    // Leaving the payment unfinished discards the whole sale, not just the payment; nothing has
    // been written yet.
    if (!PAGAMENTO_SHOP.complete()) {
        BBNCANCELAClick();
        return;
    }
    // Copied before posting is built and run, since the receipt takes its message from the sale
    // and not from the field.
    sale_.message = messageEdit_->text();
    // Holds references to sale_ and PAGAMENTO_SHOP, not copies, so neither may be cleared or
    // restarted until printAfterCommit has returned.
    SalePosting posting(db_, sale_, PAGAMENTO_SHOP);
    posting.print = printReceipt();
    const db::PostingEnd end = posting.post();
    held.wentThrough(end.result == db::PostingResult::Committed);
    db::tell(end);
    if (end.result != db::PostingResult::Committed) {
        // Told, nothing kept (a line sold out by another desk meanwhile, a
        // wait given up, a failed write): the sale stays on screen for Confirma.
        if (self)
            confirm_->setFocus();
        return;
    }
    // The sale is committed by now, so a receipt that does not print is only told; it does not
    // bring the sale back.
    db::tell(posting.printAfterCommit());
    if (!self)
        return;
    // Cancelling keeps the message, so it is removed here; otherwise it would be printed on the
    // next customer's receipt too.
    messageEdit_->clear();
    sale_.message.clear();
    readyForNextSale();
}

// ---------------------------------------------------------------- keys

bool TFRMSHOP::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first, which makes the cast to QKeyEvent valid. The chain gets the key
    // before the lists; when it gives no answer or false, listKey is asked, and a key neither
    // takes goes on to CashWindow.
    if (event->type() == QEvent::KeyPress
        && (chain_.filter(watched, event).value_or(false) || listKey(watched, *static_cast<QKeyEvent*>(event))))
        return true;
    return CashWindow::eventFilter(watched, event);
}

// The lists take no Insert nor Delete; a key in the product list picks its product.
bool TFRMSHOP::listKey(QObject* watched, QKeyEvent& key)
{
    if (watched == products_ || watched == grid_) {
        if (key.key() == Qt::Key_Insert || key.key() == Qt::Key_Delete)
            return true;
        // The key is consumed after the pick, so the table does not also use it for its own search
        // or movement.
        if (watched == products_ && (ui::isEnter(key) || ui::typesText(key))) {
            DBGPRODUTOSPick();
            return true;
        }
        if (watched == grid_ && ui::typesText(key)) {
            // A key in the list takes its member without the checks of Enter.
            sale_.MATRICULA_SHOP = grid_->currentNumber();
            sale_.memberName = grid_->currentName();
            // Returning false lets the grid go on to handle the key itself.
            return false;
        }
    }
    if (watched == search_->edit() && ui::isEnter(key) && search_->numberMode()) {
        // A number no active member has clears the whole sale.
        std::optional<MemberDebt> m;
        try {
            // The typed number is padded on the left to 10 characters, the width of MATRICULA in
            // Vendas, before it is compared.
            m = activeMember(db_, ui::padLeft(search_->edit()->text().trimmed(), 10));
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        // An empty field is left to the search panel. Otherwise the refusal runs through
        // memberChosen, so the message and the clearing of the sale stay in one place, and the key
        // is consumed.
        if (!m && !search_->edit()->text().trimmed().isEmpty()) {
            memberChosen(QString());
            return true;
        }
    }
    return false;
}

// One call registers the sale window together with the stock windows and the count map, so whoever
// calls it need not register those separately.
void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMSHOP"), openedWindow<TFRMSHOP>());
    registerStockWindows(windows);
    registerCountMapWindow(windows);
}

} // namespace qv::shop
