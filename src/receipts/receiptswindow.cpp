/*
 * Runs the receipt desk window: it finds a member, lets the user tick what he pays, and shows the
 * amounts. The window holds widgets and pending input; the receipt itself lives in ReceiptDesk,
 * whose state refreshGrid, refreshValues and showItemValues copy back to the screen after a
 * change. Control goes from FormShow, which opens the tables and resets the desk, through lookUp
 * or a double click to showMemberState, then to the boxes and the month grid. BBNCANCELAClick
 * brings the window back to the search from wherever it stands. Typed keys reach the KeyPress
 * routines through eventFilter and the field chain.
 */
#include "receipts/receiptswindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/paymentsplit.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/membernumbers.h"
#include "platform/db/schema.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "receipts/deskwidgets.h"
#include "receipts/paymentformsdialog.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::receipts {

// The member grid's page of number and name, read again at each key typed:
// held as it was read, with no item per cell.
class MemberRowsModel final : public QAbstractTableModel {
public:
    // Takes its captions from the same column list the grid is built with, so headers and widths
    // have one source. The two columns themselves are fixed in columnCount and data: a third entry
    // in the list would not make a third column.
    MemberRowsModel(const QList<ui::GridColumn>& columns, QObject* parent)
        : QAbstractTableModel(parent)
    {
        for (const ui::GridColumn& c : columns)
            captions_ << c.caption;
    }
    // A table model has to report no rows beneath a valid parent; otherwise a view could take
    // every cell for a branch with rows of its own.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // A view may ask for other roles, such as fonts or alignment, and an empty QVariant gives
        // it the default. The row test guards rows_.at, which asserts on a row past the end.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_.size())
            return {};
        const MemberRow& r = rows_.at(index.row());
        return index.column() == 0 ? r.matricula : r.nome;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // QStringList::value returns an empty string for a section out of range, so no bounds test
        // is needed. Row numbers fall to the base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return captions_.value(section);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // A grid without a current row reports row -1, and the empty string returned for it is what
    // currentGridMember passes on as "no member".
    QString number(int row) const { return row >= 0 && row < rows_.size() ? rows_.at(row).matricula : QString(); }

    // The rows kept are rewritten in place and only the difference is added
    // or taken away: a grid whose rows all go and come again measures every
    // row header again, at each key typed.
    void setRows(QList<MemberRow> rows)
    {
        // The lengths are taken before rows_ is replaced, as both are needed afterwards. Going
        // from 50 rows to 12 announces the removal of rows 12 to 49 and then a change in rows 0 to
        // 11; going from 12 to 50 announces the insertion of 12 to 49 and the same change.
        const int before = int(rows_.size());
        const int after = int(rows.size());
        if (after > before) {
            // The new list has to go in between the begin and end calls: views ask for the row
            // count when the end call arrives and must find it in agreement with the announced
            // range.
            beginInsertRows({}, before, after - 1);
            rows_ = std::move(rows);
            endInsertRows();
        } else if (after < before) {
            beginRemoveRows({}, after, before - 1);
            rows_ = std::move(rows);
            endRemoveRows();
        } else {
            rows_ = std::move(rows);
        }
        // With nothing kept, kept - 1 would be -1 and the second index invalid, so an empty list
        // on either side sends no change.
        if (const int kept = std::min(before, after); kept > 0)
            emit dataChanged(index(0, 0), index(kept - 1, 1));
    }

private:
    QStringList captions_;
    QList<MemberRow> rows_;
};

namespace {

// A sheet's own border hides the style's focus frame: the focus gets one of its own.
const QString kGreen = QStringLiteral("QPushButton { background-color: rgb(0, 128, 0); color: white; border: 1px outset gray; } "
                                      "QPushButton:focus { border: 2px solid palette(highlight); }");
const QString kRed = QStringLiteral("QPushButton { background-color: rgb(255, 0, 0); color: white; border: 1px outset gray; } "
                                    "QPushButton:focus { border: 2px solid palette(highlight); }");
// Upper limit of rows handed to memberRowsFrom for one page of the member grid.
const int kMemberRows = 50;

// Restyling a widget repolishes it even for the same sheet, at every look-up.
void restyle(QWidget* w, const QString& sheet)
{
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

// The tables the desk reads, in the order the window opens them, with the
// name it tells when one cannot be read.
struct OpenedTable {
    const char* table;
    const char* detail;
};
// The entry with the empty table name is a placeholder: ABRE_TABELAS replaces it by the number
// table of the workstation, so workstation 3 is told as Sequencial3. For the other entries the
// second text is what the user reads, and it may differ from the table, as with Planos and Plano.
const OpenedTable kTables[] = {
    { "RecebimentoDiario", "RecebimentoDiario" },
    { "LancamentoDiario", "LancamentoDiario" },
    { "Formarecebe", "Formarecebe" },
    { "Pendencia", "Pendencia" },
    { "Outros", "Outros" },
    { "OutrosReceb", "OutrosReceb" },
    { "Matricula", "Matricula" },
    { "Medica", "Medica" },
    { "ReavaliacaoFuncional", "ReavaliacaoFuncional" },
    { "Funcional", "Funcional" },
    { "Nutricionista", "Nutricionista" },
    { "Trancamento", "Trancamento" },
    { "", "Sequencial" }, // this workstation's number table
    { "Convenio", "Convenio" },
    { "Turma", "Turma" },
    { "Cartao", "Cartao" },
    { "AlunosAtivos", "AlunosAtivos" },
    { "Atividades", "Atividades" },
    { "Planos", "Plano" },
    { "Mensalidades", "Mensalidades" },
    { "Operadores", "Operadores" },
    { "Funcionarios", "Funcionarios" },
    { "AlunosDependentes", "AlunosDependentes" },
    { "Usuarios", "Usuarios" },
    { "RecorrenteDependentes", "Rreccorrente Dependentes" },
    { "Armario", "Armario" },
    { "RecebArmario", "RecebArmario" },
    { "AgendaMedica", "AgendaMedica" },
    { "AgendaFuncional", "AgendaFuncional" },
    { "AgendaNutricionista", "AgendaNutricionista" },
    { "AgendadoMedica", "AgendadoMedica" },
    { "AgendadoFuncional", "AgendadoFuncional" },
    { "AgendadoNutricionista", "AgendadoNutricionista" },
};

// Takes a character code, not a Qt::Key. Space, Backspace and Enter are not letters and are let
// through by the caller, EDTMATRICULAKeyPress.
bool nameKey(int key)
{
    static const QString accented = QStringLiteral("ÀÁÂÃÇÉÊÍÓÔÕÚÛÜàáâãçéêíóôõúûü");
    const QChar c(key);
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || accented.contains(c);
}

bool digitKey(int key)
{
    return key >= '0' && key <= '9';
}

// Returns the label it was given, so it can wrap the creation of a label in one expression.
QLabel* sunkenValue(QLabel* l)
{
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

// The single items of the receipt and their discount panel's title.
constexpr int kItems = 5;
struct ItemNames {
    const char* caption;
    const char* value;
    const char* button;
    const char* title;
};
// The position in this table is the item number used throughout: itemValues_, itemDiscounts_,
// pendingItems_ and the value list in showItemValues follow the same order. Moving an entry here
// means moving it in showItemValues and in the desk's numbering too.
const ItemNames kItemNames[kItems] = {
    { "Matrícula", "PNLVALMAT", "PNLDESCMATRICULA", "MATRÍCULA" },
    { "Médica", "PNLVALMED", "PNLDESCMEDICA", "AVALIAÇÃO MÉDICA" },
    { "Reavaliação", "PNLVALFIS", "PNLDESCFISICA", "REAVALIAÇÃO FUNCIONAL" },
    { "Funcional", "PNLVALFUN", "PNLDESCFUNCIONAL", "AVALIAÇÃO FUNCIONAL" },
    { "Nutricionista", "PNLVALNUT", "PNLDESCNUTRICIONISTA", "AVALIAÇÃO NUTRICIONAL" },
};

// The typed number shown back right-aligned, as the panel always showed it.
QString typedShown(Money n)
{
    // The blanks make up for the missing characters: a digit less is worth two blanks and a
    // thousands separator one. An amount like 5.00 has four characters and gets eleven blanks,
    // 123.45 has six and gets seven, 1,234.50 has eight and gets four. Seven characters do not
    // occur, because the fourth whole digit brings its separator with it. Longer texts get no
    // blanks.
    const QString t = n.format(QStringLiteral("#,###,##0.00"));
    int blanks = 0;
    switch (t.size()) {
    case 4:
        blanks = 11;
        break;
    case 5:
        blanks = 9;
        break;
    case 6:
        blanks = 7;
        break;
    case 8:
        blanks = 4;
        break;
    case 9:
        blanks = 2;
        break;
    default:
        break;
    }
    return QString(blanks, QLatin1Char(' ')) + t;
}

} // namespace

// db is kept by reference and has to outlive the window. Nothing is read from the tables here;
// that waits for FormShow, which can report failure where a constructor cannot.
TFRMRECEBIMENTOS::TFRMRECEBIMENTOS(db::Connection& db, QWidget* parent)
    : QWidget(parent)
    , db_(db)
    , sacvar_(db, settingsdata::ParameterTable::Sacvar)
    , sacvar2_(db, settingsdata::ParameterTable::Sacvar2)
    , desk_(std::make_unique<ReceiptDesk>(db, sacvar_, sacvar2_))
    , otherItems_(db, ScratchList::Kind::OtherItems)
    , lockers_(db, ScratchList::Kind::Lockers)
{
    setObjectName(QStringLiteral("TFRMRECEBIMENTOS"));
    setWindowTitle(QStringLiteral("Recebimentos"));
    // Its close box closes it as Sair does.
    setWindowFlags(Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
    // Has to follow build(), because the chain is given the finished edit fields and grids.
    chainFields();
}

TFRMRECEBIMENTOS::~TFRMRECEBIMENTOS()
{
    // Covers a window destroyed without a close event, as when FormShow fails and registerWindows
    // deletes it. closed_ keeps the scratch tables from being dropped a second time after a normal
    // close.
    if (!closed_)
        FormClose();
}

// ---------------------------------------------------------------- building

void TFRMRECEBIMENTOS::build()
{
    // Places the widgets at fixed positions. Several panels share the area beneath the search box
    // and are switched by show, hide and raise, so a new widget there has to be hidden at the end
    // of this routine and in BBNCANCELAClick if it belongs to a receipt.
    resize(604, 415);
    GBPESQUISA = named(new QGroupBox(QStringLiteral("Aluno(a)"), this), "GBPESQUISA");
    GBPESQUISA->setGeometry(10, 5, 470, 80);
    PNLMATRICULA = named(new QPushButton(QStringLiteral("Matrícula"), GBPESQUISA), "PNLMATRICULA");
    PNLMATRICULA->setGeometry(8, 18, 80, 24);
    PNLNOME = named(new QPushButton(QStringLiteral("Nome"), GBPESQUISA), "PNLNOME");
    PNLNOME->setGeometry(92, 18, 80, 24);
    EDTMATRICULA = named(new QLineEdit(GBPESQUISA), "EDTMATRICULA");
    EDTMATRICULA->setGeometry(8, 48, 300, 24);
    ui::upperCaseAsTyped(EDTMATRICULA);
    EDTMATRICULA->installEventFilter(this);
    LBLRECEPCIONISTA = named(new QLabel(QStringLiteral("Recepcionista"), GBPESQUISA), "LBLRECEPCIONISTA");
    LBLRECEPCIONISTA->setGeometry(320, 18, 90, 20);
    // A child of the window and not of GBPESQUISA, though it is drawn inside that box: FormShow
    // disables the whole group until a receptionist is accepted, and this field must still take
    // the code.
    EDTRECEPCIONISTA = named(new QLineEdit(this), "EDTRECEPCIONISTA");
    EDTRECEPCIONISTA->setGeometry(420, 23, 50, 24);
    EDTRECEPCIONISTA->setMaxLength(2);
    EDTRECEPCIONISTA->installEventFilter(this);
    LBLNOME = named(new QLabel(GBPESQUISA), "LBLNOME");
    LBLNOME->setGeometry(320, 50, 145, 20);
    connect(PNLMATRICULA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::PNLMATRICULAClick);
    connect(PNLNOME, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::PNLNOMEClick);
    connect(EDTMATRICULA, &QLineEdit::textChanged, this, &TFRMRECEBIMENTOS::EDTMATRICULAChange);

    Image1 = named(new QLabel(this), "Image1");
    // Beside the search, whole above the month grid that opens under it.
    Image1->setGeometry(508, 5, 66, 80);
    Image1->setFrameShape(QFrame::Panel);
    Image1->setScaledContents(true);

    const QList<ui::GridColumn> memberColumns = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), QString(), {}, 90 },
        { QStringLiteral("Nome"), QStringLiteral("NOME"), QString(), {}, 280 } };
    members_ = new MemberRowsModel(memberColumns, this);
    DBGALUNOS = ui::readOnlyGrid(this, QStringLiteral("DBGALUNOS"), memberColumns, members_);
    DBGALUNOS->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    DBGALUNOS->setGeometry(10, 90, 470, 225);
    DBGALUNOS->installEventFilter(this);
    connect(DBGALUNOS, &QTableView::doubleClicked, this, &TFRMRECEBIMENTOS::DBGALUNOSDblClick);
    // Fires on each move of the current row, by key, by mouse or by showMemberRows. GBooMostraFoto
    // stays false while the tables are being opened, so no photo is read before they have been
    // checked.
    connect(DBGALUNOS->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (GBooMostraFoto)
            MOSTRA_FOTO();
    });

    // The receipt panel: what the receipt charges so far.
    GBRECEBIMENTOS = named(new QGroupBox(QStringLiteral("Recebimento"), this), "GBRECEBIMENTOS");
    // The same rectangle as the member grid. showMemberState hides the grid and shows this panel,
    // and BBNCANCELAClick does the reverse.
    GBRECEBIMENTOS->setGeometry(10, 90, 470, 225);
    auto* form = new QGridLayout(GBRECEBIMENTOS);
    Panel24 = named(new QLabel(QStringLiteral("  Mensal"), GBRECEBIMENTOS), "Panel24");
    PNLVALMEN = named(new QLabel(valueText(Money()), GBRECEBIMENTOS), "PNLVALMEN");
    PNLDESCRICAO = named(new QLabel(GBRECEBIMENTOS), "PNLDESCRICAO");
    auto* totalCaption = new QLabel(QStringLiteral("  Total"), GBRECEBIMENTOS);
    PNLVALTOTAL = named(new QLabel(valueText(Money()), GBRECEBIMENTOS), "PNLVALTOTAL");
    for (QLabel* l : { PNLVALMEN, PNLVALTOTAL })
        sunkenValue(l);
    // The single items, each with its value and its discount button (shown
    // when the item is ticked by a user with the right).
    for (int i = 0; i < kItems; ++i) {
        // One grid row for each item, in the order of kItemNames: caption in column 0, value in
        // column 2, discount button in column 3. The lambda below copies i, so each button keeps
        // its own item number after the loop has ended.
        const ItemNames& n = kItemNames[i];
        form->addWidget(new QLabel(QStringLiteral("  ") + QString::fromUtf8(n.caption), GBRECEBIMENTOS), i, 0);
        itemValues_[i] = sunkenValue(named(new QLabel(valueText(Money()), GBRECEBIMENTOS), n.value));
        form->addWidget(itemValues_[i], i, 2);
        itemDiscounts_[i] = named(new QPushButton(QStringLiteral("Desconto"), GBRECEBIMENTOS), n.button);
        itemDiscounts_[i]->hide();
        form->addWidget(itemDiscounts_[i], i, 3);
        connect(itemDiscounts_[i], &QPushButton::clicked, this, [this, i] { itemDiscountClick(i); });
    }
    form->addWidget(Panel24, kItems, 0);
    form->addWidget(PNLDESCRICAO, kItems, 1);
    form->addWidget(PNLVALMEN, kItems, 2);
    PNLVALOUT = sunkenValue(named(new QLabel(valueText(Money()), GBRECEBIMENTOS), "PNLVALOUT"));
    PNLARMARIO = sunkenValue(named(new QLabel(valueText(Money()), GBRECEBIMENTOS), "PNLARMARIO"));
    form->addWidget(new QLabel(QStringLiteral("  Outros"), GBRECEBIMENTOS), kItems + 1, 0);
    form->addWidget(PNLVALOUT, kItems + 1, 2);
    form->addWidget(new QLabel(QStringLiteral("  Armário"), GBRECEBIMENTOS), kItems + 2, 0);
    form->addWidget(PNLARMARIO, kItems + 2, 2);
    form->addWidget(totalCaption, kItems + 3, 0);
    form->addWidget(PNLVALTOTAL, kItems + 3, 2);
    form->setRowStretch(kItems + 4, 1);
    form->setVerticalSpacing(1);
    form->setColumnStretch(1, 1);
    form->setColumnMinimumWidth(3, 80);

    // The options of the receipt.
    GBOPCOES = named(new QGroupBox(QStringLiteral("Opções"), this), "GBOPCOES");
    // Both rows and every caption whole above the buttons.
    GBOPCOES->setGeometry(10, 318, 456, 63);
    auto* options = new QGridLayout(GBOPCOES);
    options->setContentsMargins(4, 0, 4, 0);
    options->setHorizontalSpacing(2);
    options->setVerticalSpacing(0);
    auto box = [&](const char* name, const char* caption, int row, int col) {
        auto* b = named(new QCheckBox(QString::fromUtf8(caption), GBOPCOES), name);
        options->addWidget(b, row, col);
        return b;
    };
    CBMATRICULA = box("CBMATRICULA", "Matrícula", 0, 0);
    CBMEDICA = box("CBMEDICA", "Médica", 0, 1);
    CBREAVALIACAO = box("CBREAVALIACAO", "Reavaliação", 0, 2);
    CBFUNCIONAL = box("CBFUNCIONAL", "Funcional", 0, 3);
    CBNUTRICIONISTA = box("CBNUTRICIONISTA", "Nutricionista", 0, 4);
    CBMENSAL = box("CBMENSAL", "Mensal", 1, 0);
    CBPLANO = box("CBPLANO", "Plano", 1, 1);
    CBOUTROS = box("CBOUTROS", "Outros", 1, 2);
    CBARMARIO = box("CBARMARIO", "Armário", 1, 3);
    // toggled, not clicked: it also fires when code changes the box, and BBNCANCELAClick,
    // BBNCANCELAPMClick and chooseFromList rely on that to untick the items in the desk. Where the
    // handler must stay silent, the box is set through setChecked with its signals blocked.
    connect(CBMATRICULA, &QCheckBox::toggled, this, &TFRMRECEBIMENTOS::CBMATRICULAClick);
    connect(CBMEDICA, &QCheckBox::toggled, this, [this](bool on) { evaluationClick(ItemMedica, on); });
    connect(CBREAVALIACAO, &QCheckBox::toggled, this, [this](bool on) { evaluationClick(ItemReavaliacao, on); });
    connect(CBFUNCIONAL, &QCheckBox::toggled, this, [this](bool on) { evaluationClick(ItemFuncional, on); });
    connect(CBNUTRICIONISTA, &QCheckBox::toggled, this, [this](bool on) { evaluationClick(ItemNutricionista, on); });
    connect(CBOUTROS, &QCheckBox::toggled, this, &TFRMRECEBIMENTOS::CBOUTROSClick);
    connect(CBARMARIO, &QCheckBox::toggled, this, &TFRMRECEBIMENTOS::CBARMARIOClick);
    connect(CBPLANO, &QCheckBox::toggled, this, &TFRMRECEBIMENTOS::CBPLANOClick);
    connect(CBMENSAL, &QCheckBox::toggled, this, &TFRMRECEBIMENTOS::CBMENSALClick);

    RGMUDANCA = named(new QGroupBox(QStringLiteral("Mudança"), this), "RGMUDANCA");
    RGMUDANCA->setGeometry(470, 318, 124, 63);
    auto* change = new QVBoxLayout(RGMUDANCA);
    change->setContentsMargins(4, 0, 4, 0);
    change->setSpacing(0);
    mudancaPlano_ = new QRadioButton(QStringLiteral("Plano"), RGMUDANCA);
    mudancaMensalidade_ = new QRadioButton(QStringLiteral("Mensalidade"), RGMUDANCA);
    change->addWidget(mudancaPlano_);
    change->addWidget(mudancaMensalidade_);
    // clicked fires for the user's choice alone, so BBNCANCELAClick can clear both buttons without
    // opening a list.
    connect(mudancaPlano_, &QRadioButton::clicked, this, [this] { RGMUDANCAClick(true); });
    connect(mudancaMensalidade_, &QRadioButton::clicked, this, [this] { RGMUDANCAClick(false); });

    // The month grid with its own buttons.
    gridPanel_ = new QWidget(this);
    // Opaque and lying over the receipt panel, which openGrid hides and BBNCONFIRMAPMClick or
    // BBNCANCELAPMClick shows again.
    gridPanel_->setGeometry(10, 88, 584, 230);
    gridPanel_->setAutoFillBackground(true);
    TNANO = named(new QTabWidget(gridPanel_), "TNANO");
    TNANO->setGeometry(0, 0, 400, 230);
    const char* captions[] = { "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
        "Outubro", "Novembro", "Dezembro" };
    const char* tabCaptions[] = { "ANTERIOR", "ATUAL", "POSTERIOR", "PROXIMO" };
    for (int tab = 0; tab < kGridTabs; ++tab) {
        auto* page = new QWidget(TNANO);
        auto* grid = new QGridLayout(page);
        grid->setVerticalSpacing(2);
        for (int month = 1; month <= 12; ++month) {
            // Positions count from 1, while boxes_ and panels_ count from 0, hence the - 1
            // wherever they meet. The same position identifies the month to the desk in tickMonth
            // and untickMonth.
            const int position = gridPosition(tab, month);
            auto* b = new QCheckBox(QString::fromUtf8(captions[month - 1]), page);
            b->setObjectName(QStringLiteral("CB") + monthCode(month) + tabCode(tab));
            auto* p = new QLabel(page);
            p->setObjectName(QStringLiteral("PNL") + monthCode(month) + tabCode(tab));
            p->setFrameShape(QFrame::Panel);
            p->setFrameShadow(QFrame::Sunken);
            p->setMinimumWidth(90);
            // Two blocks of six months side by side, each with a box and a panel. August, month 8,
            // gives row 7 % 6 = 1 and column 7 / 6 * 2 = 2, with its panel in column 3.
            const int row = (month - 1) % 6;
            const int col = (month - 1) / 6 * 2;
            grid->addWidget(b, row, col);
            grid->addWidget(p, row, col + 1);
            boxes_[position - 1] = b;
            panels_[position - 1] = p;
            // clicked, not toggled, so that refreshGrid can set the boxes without having each
            // change sent back to the desk as a tick.
            connect(b, &QCheckBox::clicked, this, [this, position](bool on) { monthClicked(position, on); });
        }
        TNANO->addTab(page, QString::fromLatin1(tabCaptions[tab]));
    }
    // Connected after the pages are in, because adding the first page already changes the current
    // index and would call TNANOClick during the build.
    connect(TNANO, &QTabWidget::currentChanged, this, &TFRMRECEBIMENTOS::TNANOClick);

    RGMOSTRA = named(new QGroupBox(QStringLiteral("Mostra"), gridPanel_), "RGMOSTRA");
    RGMOSTRA->setGeometry(405, 0, 175, 44);
    auto* show = new QHBoxLayout(RGMOSTRA);
    show->setContentsMargins(4, 2, 4, 2);
    mostraData_ = new QRadioButton(QStringLiteral("Data"), RGMOSTRA);
    mostraValor_ = new QRadioButton(QStringLiteral("Valor"), RGMOSTRA);
    mostraData_->setChecked(true);
    show->addWidget(mostraData_);
    show->addWidget(mostraValor_);
    connect(mostraData_, &QRadioButton::clicked, this, &TFRMRECEBIMENTOS::TNANOClick);
    connect(mostraValor_, &QRadioButton::clicked, this, &TFRMRECEBIMENTOS::TNANOClick);
    LBLVALOR = named(new QLabel(valueText(Money()), gridPanel_), "LBLVALOR");
    LBLVALOR->setGeometry(405, 50, 175, 24);
    LBLVALOR->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LBLVALOR->setFrameShape(QFrame::Panel);
    LBLNUMERODEMESES = named(new QLabel(QStringLiteral("Nº Meses"), gridPanel_), "LBLNUMERODEMESES");
    LBLNUMERODEMESES->setGeometry(405, 80, 80, 22);
    DBEDTMESES = named(new QLabel(gridPanel_), "DBEDTMESES");
    DBEDTMESES->setGeometry(490, 80, 90, 22);
    DBEDTMESES->setFrameShape(QFrame::Panel);
    DBText1 = named(new QLabel(gridPanel_), "DBText1");
    DBText1->setGeometry(405, 106, 175, 22);
    PNLTRANCAMENTO = named(new QPushButton(QStringLiteral("Trancamento"), gridPanel_), "PNLTRANCAMENTO");
    PNLTRANCAMENTO->setGeometry(405, 132, 175, 24);
    PNLDESCONTO = named(new QPushButton(QStringLiteral("Desconto"), gridPanel_), "PNLDESCONTO");
    PNLDESCONTO->setGeometry(405, 160, 85, 24);
    PNLACRESCIMO = named(new QPushButton(QStringLiteral("Acréscimo"), gridPanel_), "PNLACRESCIMO");
    PNLACRESCIMO->setGeometry(495, 160, 85, 24);
    BBNCONFIRMAPM = named(new QPushButton(QStringLiteral("Confirma"), gridPanel_), "BBNCONFIRMAPM");
    BBNCONFIRMAPM->setGeometry(405, 200, 85, 28);
    BBNCANCELAPM = named(new QPushButton(QStringLiteral("Cancela"), gridPanel_), "BBNCANCELAPM");
    BBNCANCELAPM->setGeometry(495, 200, 85, 28);
    connect(BBNCONFIRMAPM, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMAPMClick);
    connect(BBNCANCELAPM, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCANCELAPMClick);
    connect(PNLTRANCAMENTO, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::PNLTRANCAMENTOClick);
    connect(PNLDESCONTO, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::PNLDESCONTOClick);
    connect(PNLACRESCIMO, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::PNLACRESCIMOClick);

    // Typing a discount or surcharge of the plan or of a month.
    const auto entryPanel = [this](const char* name, const QRect& at) {
        // These panels are children of the window and filled, so that they can be raised over the
        // grid and the receipt panel without anything showing through.
        auto* p = named(new QFrame(this), name);
        p->setGeometry(at);
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Raised);
        p->setAutoFillBackground(true);
        return p;
    };
    const auto tagPanel = [](QWidget* parent, const char* name, const QString& caption, const QString& colour, const QRect& at) {
        auto* l = named(new QLabel(caption, parent), name);
        l->setGeometry(at);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(QStringLiteral("QLabel { background-color: %1; color: white; font-weight: bold; }").arg(colour));
        return l;
    };
    const auto amountEdit = [this](QWidget* parent, const char* name, const QRect& at) {
        auto* e = named(new QLineEdit(parent), name);
        e->setGeometry(at);
        e->setAlignment(Qt::AlignRight);
        // The filter brings the field's keys to the chain and so to amountKey. An amount field
        // without it would accept letters.
        e->installEventFilter(this);
        return e;
    };
    PNLDESCACRE = entryPanel("PNLDESCACRE", QRect(10, 111, 390, 150));
    PNLDESCONTOVALOR = tagPanel(
        PNLDESCACRE, "PNLDESCONTOVALOR", QStringLiteral("Desconto"), QStringLiteral("rgb(0, 128, 0)"), QRect(10, 10, 370, 26));
    // Occupies the same rectangle as PNLDESCONTOVALOR; openAdjustPanel shows one of the two.
    PNLACRESCIMOVALOR = tagPanel(
        PNLDESCACRE, "PNLACRESCIMOVALOR", QStringLiteral("Acréscimo"), QStringLiteral("rgb(255, 0, 0)"), QRect(10, 10, 370, 26));
    GBDESCACREVALOR = named(new QGroupBox(QStringLiteral("Valor / Percentual"), PNLDESCACRE), "GBDESCACREVALOR");
    GBDESCACREVALOR->setGeometry(10, 42, 200, 60);
    LBLDESCONTOACRESCIMO = named(new QLabel(QStringLiteral("R$"), GBDESCACREVALOR), "LBLDESCONTOACRESCIMO");
    LBLDESCONTOACRESCIMO->setGeometry(10, 24, 30, 24);
    EDTDESCACRE = amountEdit(GBDESCACREVALOR, "EDTDESCACRE", QRect(45, 24, 140, 24));
    EDTDESCACRE->setMaxLength(10);
    BBNCONFIRMADESCACRE = named(new QPushButton(QStringLiteral("Confirma"), PNLDESCACRE), "BBNCONFIRMADESCACRE");
    BBNCONFIRMADESCACRE->setGeometry(220, 50, 80, 28);
    BBNCANCELADESCACRE = named(new QPushButton(QStringLiteral("Cancela"), PNLDESCACRE), "BBNCANCELADESCACRE");
    BBNCANCELADESCACRE->setGeometry(300, 50, 80, 28);
    connect(BBNCONFIRMADESCACRE, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMADESCACREClick);
    connect(BBNCANCELADESCACRE, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCANCELADESCACREClick);

    // Typing the discount of a single item.
    PNLEXTRA = entryPanel("PNLEXTRA", QRect(22, 108, 380, 150));
    LBLDESCRICAO = named(new QLabel(PNLEXTRA), "LBLDESCRICAO");
    LBLDESCRICAO->setGeometry(10, 8, 360, 22);
    LBLDESCRICAO->setAlignment(Qt::AlignCenter);
    LBLDESCRICAO->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    tagPanel(PNLEXTRA, "PNLEXTRADESCONTO", QStringLiteral("Desconto"), QStringLiteral("rgb(0, 128, 0)"), QRect(10, 34, 360, 24));
    GBPERCENTUAL = named(new QGroupBox(QStringLiteral(" Valor "), PNLEXTRA), "GBPERCENTUAL");
    GBPERCENTUAL->setGeometry(10, 64, 190, 60);
    LBLPERCENTUAL = named(new QLabel(QStringLiteral("R$"), GBPERCENTUAL), "LBLPERCENTUAL");
    LBLPERCENTUAL->setGeometry(10, 24, 30, 24);
    EDTEXTRA = amountEdit(GBPERCENTUAL, "EDTEXTRA", QRect(45, 24, 130, 24));
    BBNCONFIRMAEXTRA = named(new QPushButton(QStringLiteral("Confirma"), PNLEXTRA), "BBNCONFIRMAEXTRA");
    BBNCONFIRMAEXTRA->setGeometry(210, 80, 80, 28);
    BBNCANCELAEXTRA = named(new QPushButton(QStringLiteral("Cancela"), PNLEXTRA), "BBNCANCELAEXTRA");
    BBNCANCELAEXTRA->setGeometry(290, 80, 80, 28);
    connect(BBNCONFIRMAEXTRA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMAEXTRAClick);
    connect(BBNCANCELAEXTRA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCANCELAEXTRAClick);

    // The member's note.
    PNLMENSAGEM = entryPanel("PNLMENSAGEM", QRect(10, 145, 470, 90));
    auto* noteCaption = new QLabel(QStringLiteral("Digite sua mensagem"), PNLMENSAGEM);
    noteCaption->setGeometry(10, 8, 300, 20);
    DBEDTMENSAGEM = named(new QLineEdit(PNLMENSAGEM), "DBEDTMENSAGEM");
    DBEDTMENSAGEM->setGeometry(10, 30, 450, 24);
    DBEDTMENSAGEM->setMaxLength(40);
    BBNCONFIRMA1 = named(new QPushButton(QStringLiteral("Confirma"), PNLMENSAGEM), "BBNCONFIRMA1");
    BBNCONFIRMA1->setGeometry(290, 58, 80, 26);
    BBNLIMPA = named(new QPushButton(QStringLiteral("Limpa"), PNLMENSAGEM), "BBNLIMPA");
    BBNLIMPA->setGeometry(380, 58, 80, 26);
    connect(BBNCONFIRMA1, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMA1Click);
    connect(BBNLIMPA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNLIMPAClick);

    // The lists of the change of plan or fee type.
    PNLPLANOMODALIDADE = named(new QWidget(this), "PNLPLANOMODALIDADE");
    // Covers the area of the member grid and the receipt panel while a plan or fee is being
    // chosen. Both lists lie at the same place inside it, and RGMUDANCAClick shows the one asked
    // for.
    PNLPLANOMODALIDADE->setGeometry(10, 90, 470, 228);
    PNLPLANOMODALIDADE->setAutoFillBackground(true);
    Label13 = named(new QLabel(PNLPLANOMODALIDADE), "Label13");
    Label13->setGeometry(4, 4, 460, 22);
    const QList<ui::GridColumn> catalogueColumns = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), {}, 50 },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 250 },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), {}, 80 } };
    DBGPLANOS = ui::readOnlyGrid(PNLPLANOMODALIDADE, QStringLiteral("DBGPLANOS"), catalogueColumns, plans_);
    DBGMODALIDADE = ui::readOnlyGrid(PNLPLANOMODALIDADE, QStringLiteral("DBGMODALIDADE"), catalogueColumns, fees_);
    for (QTableView* g : { DBGPLANOS, DBGMODALIDADE }) {
        g->setGeometry(4, 30, 460, 195);
        g->installEventFilter(this);
    }
    connect(DBGPLANOS, &QTableView::doubleClicked, this, [this] { chooseFromList(true); });
    connect(DBGMODALIDADE, &QTableView::doubleClicked, this, [this] { chooseFromList(false); });

    PNLATIVIDADES = named(new QPushButton(QStringLiteral("Atividades"), this), "PNLATIVIDADES");
    PNLATIVIDADES->setGeometry(488, 145, 106, 26);
    LBATIVIDADES = named(new QListWidget(this), "LBATIVIDADES");
    LBATIVIDADES->setGeometry(10, 92, 584, 226);
    LBATIVIDADES->setToolTip(QStringLiteral("Clique para retornar"));
    connect(PNLATIVIDADES, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::PNLATIVIDADESClick);
    // A click anywhere on the list takes it away, and so does Esc.
    LBATIVIDADES->viewport()->installEventFilter(this);
    // Mouse presses arrive at the list's viewport and keys at the list itself, so the filter has
    // to be on both.
    LBATIVIDADES->installEventFilter(this);

    auto button = [&](const char* name, const char* caption, int x, int w) {
        auto* b = named(new QPushButton(QString::fromUtf8(caption), this), name);
        b->setGeometry(x, 383, w, 28);
        return b;
    };
    GBTITULARDEPENDENTES = named(new QGroupBox(QStringLiteral(" Dependentes "), this), "GBTITULARDEPENDENTES");
    GBTITULARDEPENDENTES->setGeometry(10, 90, 450, 288);
    GBTITULARDEPENDENTES->setAutoFillBackground(true);
    {
        // A fixed-width font keeps the characters of successive lines under one another.
        QFont fixed(QStringLiteral("Courier New"));
        fixed.setStyleHint(QFont::Monospace);
        fixed.setPointSize(9);
        // Rows are 18 pixels apart. With thirteen labels the last starts at 20 + 18 * 12 = 236 and
        // ends at 253, just above the Retorna button at 254, so a further label would need a
        // taller panel.
        for (int i = 0; i < int(LBLDEPENDENTES.size()); ++i) {
            LBLDEPENDENTES[i]
                = named(new QLabel(GBTITULARDEPENDENTES), QStringLiteral("LBLDEPENDENTES%1").arg(i + 1).toLatin1().constData());
            LBLDEPENDENTES[i]->setFont(fixed);
            LBLDEPENDENTES[i]->setGeometry(10, 20 + 18 * i, 430, 17);
        }
        BBRETORNA = named(new QPushButton(QStringLiteral("Retorna"), GBTITULARDEPENDENTES), "BBRETORNA");
        BBRETORNA->setGeometry(355, 254, 85, 28);
        connect(BBRETORNA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBRETORNAClick);
    }
    GBTITULARDEPENDENTES->hide();
    BBNCONFIRMA = button("BBNCONFIRMA", "Confirma", 10, 85);
    BBNCANCELA = button("BBNCANCELA", "Cancela", 100, 85);
    BBNMENSAGEM = button("BBNMENSAGEM", "Msg", 190, 60);
    BBNAGENDA = button("BBNAGENDA", "Agenda de Avaliação", 255, 150);
    SBIMPRESSORA = button("SBIMPRESSORA", "Impressora Local", 410, 100);
    BBNRETORNA = button("BBNRETORNA", "Sair", 515, 80);
    connect(BBNCANCELA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCANCELAClick);
    connect(BBNCONFIRMA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNCONFIRMAClick);
    connect(BBNMENSAGEM, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNMENSAGEMClick);
    // Goes through close(), and so through closeEvent, which drops the scratch tables.
    connect(BBNRETORNA, &QPushButton::clicked, this, &QWidget::close);
    connect(BBNAGENDA, &QPushButton::clicked, this, &TFRMRECEBIMENTOS::BBNAGENDAClick);
    buildItemPanels();

    gridPanel_->hide();
    PNLPLANOMODALIDADE->hide();
    GBRECEBIMENTOS->hide();
    PNLDESCACRE->hide();
    PNLEXTRA->hide();
    PNLMENSAGEM->hide();
    LBATIVIDADES->hide();
    PNLATIVIDADES->hide();
    SBIMPRESSORA->hide();
    EDTRECEPCIONISTA->hide();
    LBLRECEPCIONISTA->hide();
}

// ---------------------------------------------------------------- opening and closing

bool TFRMRECEBIMENTOS::ABRE_TABELAS()
{
    // The work is collected as named steps and run in order by ui::openTables, which lets a
    // failure be told by the name of its step. It returns false when the window cannot be used,
    // and FormShow passes that on.
    QList<ui::OpenStep> steps;
    // Scratch tables of this connection only: another desk opening at the
    // same moment has its own.
    for (const ScratchList::Kind kind : { ScratchList::Kind::OtherItems, ScratchList::Kind::Lockers }) {
        const db::TableDef t = ScratchList::definition(kind);
        ScratchList& list = kind == ScratchList::Kind::OtherItems ? otherItems_ : lockers_;
        // list refers to one of the two members, not to a loop variable, so the step may run after
        // the loop has gone on to the next kind. scratchCreated_ is set after create() has
        // succeeded, and without it FormClose drops nothing.
        steps.append({ t.name(), [this, &list] {
                          list.create();
                          scratchCreated_ = true;
                      } });
    }
    const int pdr = globals().NUMERO_PDR;
    QList<QPair<QString, QString>> tables;
    for (const OpenedTable& t : kTables) {
        // An empty table name marks the entry whose real name depends on the workstation.
        const bool numbers = !*t.table;
        tables.append({ numbers ? cashregister::sequencialTable(pdr) : QString::fromLatin1(t.table),
            numbers ? QStringLiteral("Sequencial%1").arg(pdr) : QString::fromLatin1(t.detail) });
    }
    steps += ui::tableChecks(db_, tables);
    steps.append({ QStringLiteral("Controle"), [this] { sacvar_.open(); } });
    steps.append({ QStringLiteral("Controle2"), [this] { sacvar2_.open(); } });
    // The business date: the opening of this workstation's last register.
    std::optional<cashregister::CashRow> cash;
    // The step writes into the local variable cash by reference, which works because the steps are
    // run inside this same function, before cash goes out of scope.
    steps.append({ QStringLiteral("Caixa"), [this, pdr, &cash] { cash = cashregister::currentRegister(db_, pdr); } });
    if (!ui::openTables(steps, true))
        return false;
    if (!cash || !cash->dataAbertura.isValid()) {
        // Nothing failed to be read: the workstation has no register.
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Caixa"));
        MENSAGEM(kInfo, MENSAGENS(0));
        return false;
    }
    // Cut to two characters, the width of the OPERADOR columns in the receipt tables. It is set
    // once the register has been found, so a failed opening leaves the global untouched.
    globals().OPERADOR_ATUAL = cash->operador.left(2);
    desk_->setBusinessDay(cash->dataAbertura);
    return true;
}

// Drives the window from outside by the same clicks and keys a user would give, in the same order.
// The click on Cancela clears a receipt under way; on a disabled button click() does nothing, so
// an idle window is left alone.
void TFRMRECEBIMENTOS::takeMember(const QString& number, const std::optional<QString>& receptionist)
{
    BBNCANCELA->click();
    if (receptionist) {
        // The receptionist has to come before the member: accepting the code enables GBPESQUISA,
        // and without that the click on PNLMATRICULA below would have no effect.
        EDTRECEPCIONISTA->setText(*receptionist);
        EDTRECEPCIONISTAKeyPress(13);
    }
    PNLMATRICULA->click();
    // Setting the text runs EDTMATRICULAChange, which pads the number and points the desk at it.
    // The Enter that follows looks up the member the desk points at, not the text, so the two
    // lines cannot change places.
    EDTMATRICULA->setText(number);
    EDTMATRICULAKeyPress(13);
}

// To be called once before the window is shown; false means it must not be used, and
// registerWindows then deletes it. The tables come first, because the price checks, the rights and
// the member list further down read from them.
bool TFRMRECEBIMENTOS::FormShow()
{
    resize(604, 415);
    GBooMostraFoto = false;
    photoShown_.clear();
    if (!ABRE_TABELAS())
        return false;
    desk_->open(sacvar2_.isOn(QStringLiteral("IMP_RPS_CABECALHO")) ? QStringLiteral("RECIBO PROVISORIO DE SERVICOS - RPS")
                                                                   : QStringLiteral("RECIBO"));
    GBooMostraFoto = true;
    // A box can be ticked when its price in the parameter table is not zero, so an item without a
    // price cannot get onto a receipt.
    const auto priced = [this](const char* column) { return !sacvar_.setting(QString::fromLatin1(column)).money().isZero(); };
    CBMATRICULA->setEnabled(priced("VALORMATRICULA"));
    CBMEDICA->setEnabled(priced("VALORMEDICA"));
    CBREAVALIACAO->setEnabled(priced("VALORFISICA"));
    CBFUNCIONAL->setEnabled(priced("VALORFUNCIONAL"));
    CBNUTRICIONISTA->setEnabled(priced("VALORNUTRICIONISTA"));
    // One row is enough to know that there is something to sell, hence the limit of 1.
    CBOUTROS->setEnabled(db_.scalar(QStringLiteral("SELECT CODIGO FROM Outros") + db_.dialect().limit(1)).isValid());

    GBOPCOES->setEnabled(false);
    BBNCONFIRMA->setEnabled(false);
    BBNCANCELA->setEnabled(false);
    BBNMENSAGEM->setEnabled(false);
    // The search mode first, so that the reset reads the member list once, in its order.
    showSearchMode(sacvar_.isOn(QStringLiteral("PROCURAMATRICULANOME")));
    INICIALIZAR();
    SBIMPRESSORA->setVisible(!globals().NOME_IMPRESSORA.isEmpty());

    // The lock fee is either a percentage or a fixed amount, depending on TIPOTRANCAMENTO, and
    // just the setting in force is looked at. At zero or below the button is disabled and its
    // tooltip tells which of the two is missing.
    const bool percent = sacvar_.isOn(QStringLiteral("TIPOTRANCAMENTO"));
    const double fee = percent ? sacvar_.setting(QStringLiteral("PERCENTUALTRANCAMENTO")).number()
                               : sacvar_.setting(QStringLiteral("VALORTRANCAMENTO")).number();
    if (fee <= 0) {
        PNLTRANCAMENTO->setEnabled(false);
        PNLTRANCAMENTO->setToolTip(
            percent ? QStringLiteral("Percentual trancamento = ZERO!") : QStringLiteral("Valor trancamento = ZERO!"));
    }

    // The user's discount rights, one character each.
    GSTR_HABILITA_DESCONTOS_RECEB.clear();
    // The order of the columns in this query fixes the meaning of the positions in
    // GSTR_HABILITA_DESCONTOS_RECEB: the five items in the order of kItemNames, then the monthly
    // fee.
    db::Query rights(db_,
        QStringLiteral("SELECT R_RECEBE_DESC_MATRICULA, R_RECEBE_DESC_MEDICA, R_RECEBE_DESC_FISICA, "
                       "R_RECEBE_DESC_FUNCIONAL, R_RECEBE_DESC_NUTRICIO, R_RECEBE_DESC_MENSALIDADE FROM Usuarios "
                       "WHERE CODIGO = :U"));
    rights.bind(QStringLiteral(":U"), globals().USUARIO_ATUAL.str());
    const bool found = rights.first();
    // Six characters result in every case. A user with the first and last right gets 100001, and a
    // user who is not found gets 000000, that is, no discount at all. openGrid tests position 5.
    for (int i = 0; i < 6; ++i)
        GSTR_HABILITA_DESCONTOS_RECEB += found && isSim(rights.value(i).toString()) ? QLatin1Char('1') : QLatin1Char('0');

    MOSTRA_FOTO();
    Label13->clear();
    LBLNOME->clear();
    // When receptionists are controlled, search box and grid stay disabled until
    // acceptReceptionist has taken a code, and the focus starts in that field.
    const bool receptionist = sacvar2_.isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA"));
    GBPESQUISA->setEnabled(!receptionist);
    DBGALUNOS->setEnabled(!receptionist);
    LBLRECEPCIONISTA->setVisible(receptionist);
    EDTRECEPCIONISTA->setVisible(receptionist);
    (receptionist ? EDTRECEPCIONISTA : EDTMATRICULA)->setFocus();
    return true;
}

void TFRMRECEBIMENTOS::INICIALIZAR()
{
    // The desk is reset first, since refreshGrid and refreshValues copy from it. Then the list is
    // read without a key, which gives its first page. photoShown_ is emptied so that the same
    // member's photo is loaded again.
    desk_->resetReceipt(Clock::today());
    refreshGrid();
    PNLATIVIDADES->setEnabled(true);
    PNLATIVIDADES->hide();
    LBATIVIDADES->hide();
    refreshValues();
    photoShown_.clear();
    showMemberRows(QString());
    try {
        otherItems_.clear();
        lockers_.clear();
    } catch (const db::DbError&) {
        // Gone with a lost connection; the next opening creates them again.
    }
}

void TFRMRECEBIMENTOS::FormClose()
{
    // May be called more than once: the first call clears scratchCreated_, and later ones return
    // at the test. closed_ is set before that test, so the destructor does not come back here.
    closed_ = true;
    if (!scratchCreated_)
        return;
    otherItems_.drop();
    lockers_.drop();
    scratchCreated_ = false;
}

void TFRMRECEBIMENTOS::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

// ---------------------------------------------------------------- search state

void TFRMRECEBIMENTOS::showSearchMode(bool byNumber)
{
    // Sets the mode without reading the member list; setSearchMode adds that. FormShow uses this
    // one because INICIALIZAR reads the list right afterwards.
    numberMode_ = byNumber;
    restyle(PNLMATRICULA, byNumber ? kGreen : kRed);
    restyle(PNLNOME, byNumber ? kRed : kGreen);
    // A member number has up to 10 characters and a name up to 35. lookUp widens the limit to show
    // both together, and BBNCANCELAClick restores it by the same rule.
    EDTMATRICULA->setMaxLength(byNumber ? 10 : 35);
    EDTMATRICULA->setEnabled(true);
    // Clearing would otherwise run EDTMATRICULAChange and, in name mode, read the list for an
    // empty text.
    const QSignalBlocker quiet(EDTMATRICULA);
    EDTMATRICULA->clear();
}

void TFRMRECEBIMENTOS::setSearchMode(bool byNumber)
{
    // The mode has to be set before the rows are read, because showMemberRows takes its order from
    // numberMode_.
    showSearchMode(byNumber);
    showMemberRows(QString());
    EDTMATRICULA->setFocus();
}

void TFRMRECEBIMENTOS::PNLMATRICULAClick()
{
    setSearchMode(true);
}
void TFRMRECEBIMENTOS::PNLNOMEClick()
{
    setSearchMode(false);
}

void TFRMRECEBIMENTOS::showMemberRows(const QString& key)
{
    // Remembered so that EDTRECEPCIONISTAKeyPress can read the same page again.
    gridKey_ = key;
    // Read afresh each time, the first page too: the window stays open all
    // day while other desks register, rename and inactivate members.
    QList<MemberRow> rows;
    try {
        rows = memberRowsFrom(db_, !numberMode_, key, kMemberRows);
    } catch (const db::DbError&) {
        // On a failed read the old rows go too, so nobody can pick a member from a list that is no
        // longer current.
        members_->setRows({});
        return;
    }
    members_->setRows(std::move(rows));
    if (members_->rowCount({}) > 0) {
        // Standing on the first row again tells the photo and scrolls, as a new list does.
        DBGALUNOS->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        // The current index was cleared just before, so going to row 0 counts as a change even if
        // the grid already stood there, and the photo handler runs for the new member.
        DBGALUNOS->setCurrentIndex(members_->index(0, 0));
    } else if (GBooMostraFoto) {
        MOSTRA_FOTO();
    }
}

QString TFRMRECEBIMENTOS::currentGridMember() const
{
    return members_->number(DBGALUNOS->currentIndex().row());
}

void TFRMRECEBIMENTOS::EDTMATRICULAChange()
{
    // Whatever was kept for the member typed before does not fit the new text, so it is forgotten
    // at each change, ahead of the early returns.
    desk_->forgetLineDescription();
    PNLDESCRICAO->clear();
    const QString text = EDTMATRICULA->text();
    if (numberMode_) {
        // An empty field leaves the list and the desk as they were; so does a text longer than a
        // member number.
        if (text.isEmpty() || text.size() > 10)
            return;
        const QString padded = members::padMemberNumber(text);
        showMemberRows(padded);
        // lookUp reads the number from the desk, so this line decides which member Enter will
        // open. It is the padded form that counts, not the digits as typed.
        desk_->pointAt(padded);
        return;
    }
    // After a double click in the grid the member is already chosen, and a late text change must
    // not move the list away from him. The next key typed in the field clears the flag.
    if (PbooDoubleclickAlunos)
        return;
    try {
        // Two steps: the first name matching the text is found, then the page is read from that
        // name on. If there is no match, the list stays where it was.
        if (const auto nome = firstNameFrom(db_, text))
            showMemberRows(*nome);
    } catch (const db::DbError&) {
    }
    // showMemberRows leaves the grid on its first row, so in name mode the desk points at the
    // member at the top of the page.
    desk_->pointAt(currentGridMember());
}

// Returns true when the key may go on to the field and false when it is to be dropped. The codes
// are characters: 8 is Backspace and 13 is Enter.
bool TFRMRECEBIMENTOS::EDTMATRICULAKeyPress(int key)
{
    desk_->newLookUp();
    PbooDoubleclickAlunos = false;
    const bool allowed = key == 8 || key == 13 || key == ' ' || (numberMode_ ? digitKey(key) : nameKey(key));
    if (!allowed)
        return false;
    if (key == 13) {
        if (EDTMATRICULA->text().isEmpty()) {
            if (numberMode_)
                MENSAGEM(kInfo, MENSAGENS(20), QStringLiteral("ou Aluno Inativo !"));
            else
                MENSAGEM(kInfo, kIncorreto);
        } else {
            // lookUp shows messages, photo and focus by itself, so the general steps at the end of
            // this routine are skipped.
            lookUp();
            return true;
        }
    }
    MOSTRA_FOTO();
    // Without a receptionist the receipt could not be credited to one, so the focus is sent to
    // that field while it is empty.
    if (sacvar2_.isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA")) && EDTRECEPCIONISTA->text().isEmpty())
        EDTRECEPCIONISTA->setFocus();
    return true;
}

// The message comes first and the reset second, so the user still sees the member the refusal is
// about while he reads it.
void TFRMRECEBIMENTOS::refuse(const QString& text, const QString& detail)
{
    MENSAGEM(kInfo, text, detail);
    BBNCANCELAClick();
}

// Opens the member the desk points at. The checks run from the ones that refuse to the ones that
// merely inform, and the desk is given the member after them, so a refusal leaves no half-set
// member behind.
void TFRMRECEBIMENTOS::lookUp()
{
    std::optional<DeskMember> found;
    try {
        // A database error is treated like a member who was not found: found stays empty and the
        // search is refused.
        found = findDeskMember(db_, desk_->receipt().MATRICULA_ATUAL);
    } catch (const db::DbError&) {
    }
    if (!found)
        return refuse(MENSAGENS(20), QStringLiteral("ou Aluno Inativo !"));
    const DeskMember m = *found;
    std::optional<CatalogueRow> line;
    // Besides checking the activities, this call fills line with the catalogue row, which
    // keepMemberLine hands to the desk further down.
    if (!VERIFICA_ATIVIDADES_CADASTRO(db_, m.matricula, m.planos, m.modalidade, &line))
        return refuse(kIncorreto, QStringLiteral("Atualizar Atividade(s) no Cadastro !\rMatrícula : ") + m.matricula);
    PNLATIVIDADES->show();
    CBARMARIO->setEnabled(m.hasArmario);
    if (m.bolsista)
        MENSAGEM(kInfo, QStringLiteral("Aluno é BOLSISTA !"));
    // An open debt is told in both cases. With ALUNO_PENDENCIA on the receipt is refused; with it
    // off the same text is a warning and the look-up goes on.
    if (m.pendencia > Money()) {
        const QString text = QStringLiteral("Recebimento só poderá ser realizado após Baixa da Pendência !");
        const QString detail = pendingDebtDetail(db_, m);
        if (sacvar2_.isOn(QStringLiteral("ALUNO_PENDENCIA")))
            return refuse(text, detail);
        MENSAGEM(kInfo, text, detail);
    }
    if (!m.mensagem.isEmpty())
        MENSAGEM(kInfo, m.mensagem);
    // Has to come before PROCURATITULAR, AVALIACAO_E_ATIVO and showMemberState, the last two of
    // which dereference desk_->member().
    desk_->setMember(m);
    desk_->keepMemberLine(line);
    desk_->PROCURATITULAR();
    // The activities list is read when it is shown (PNLATIVIDADESClick).
    LBATIVIDADES->clear();
    {
        const QSignalBlocker quiet(EDTMATRICULA);
        // The field now shows number and name together, which the limit of 10 or 35 would cut. The
        // signals are blocked, as the text is no longer a search key.
        EDTMATRICULA->setMaxLength(60);
        EDTMATRICULA->setText(m.matricula + QStringLiteral(" - ") + m.nome);
    }
    // The refusal has already been told and the desk reset inside the call. What remains is to
    // empty the field, again without starting a search.
    if (!AVALIACAO_E_ATIVO()) {
        const QSignalBlocker quiet(EDTMATRICULA);
        EDTMATRICULA->clear();
        return;
    }
    showMemberState();
    MOSTRA_FOTO();
}

void TFRMRECEBIMENTOS::showMemberState()
{
    // Requires a member in the desk: an empty one would be dereferenced here. Both ways of
    // choosing a member end in this routine, and BBNCANCELAClick undoes what it sets.
    const DeskMember& m = *desk_->member();
    DBGALUNOS->hide();
    GBOPCOES->setEnabled(true);
    desk_->ageDiscountTest();
    // A member with a plan pays through Plano, the others through Mensal, so one of the two boxes
    // is disabled. The caption in the receipt panel follows the same choice.
    if (!m.planos.isEmpty()) {
        CBMENSAL->setEnabled(false);
        Panel24->setText(QStringLiteral("  Plano"));
        desk_->countPaidPlanMonths();
    } else {
        CBPLANO->setEnabled(false);
        Panel24->setText(QStringLiteral("  Mensal"));
    }
    if (!desk_->receipt().INCLUI_DEPENDENTES)
        RGMUDANCA->setEnabled(!sacvar_.isOn(QStringLiteral("MODALIDADE_DINAMICA")));
    // Has to follow the two tests above, because it overrides both: a scholarship holder pays
    // neither plan nor fee and cannot change to one. The single items remain open to him.
    if (m.bolsista) {
        CBMENSAL->setEnabled(false);
        CBPLANO->setEnabled(false);
        RGMUDANCA->setEnabled(false);
    }
    GBRECEBIMENTOS->show();
    BBNCANCELA->setEnabled(true);
    BBNMENSAGEM->setEnabled(true);
    BBNAGENDA->setEnabled(false);
    // Disabling Sair also turns off Esc, since keyPressEvent looks at this button. During a
    // receipt the way back is Cancela.
    BBNRETORNA->setEnabled(false);
    EDTMATRICULA->setEnabled(false);
    GBPESQUISA->setEnabled(false);
    DBText1->setText(QStringLiteral("Vencimento: %1").arg(m.diaVencimento));
}

bool TFRMRECEBIMENTOS::AVALIACAO_E_ATIVO()
{
    // A member with a functional evaluation on record can have a re-evaluation, one without it can
    // have the first, so the box that does not fit is disabled. BBNCANCELAClick enables them again
    // by price.
    const DeskMember& m = *desk_->member();
    (m.dataFuncional.isValid() ? CBFUNCIONAL : CBREAVALIACAO)->setEnabled(false);
    QString refusal;
    // The lock is tested first, so a member both locked and inactive is told as locked.
    if (memberLocked(db_, m.matricula))
        refusal = QStringLiteral("Matrícula Trancada !");
    else if (m.saida)
        refusal = QStringLiteral("Aluno Inativo !");
    if (!refusal.isEmpty()) {
        MENSAGEM(kInfo, refusal);
        // The member is taken out of the desk before INICIALIZAR, so the fresh screen is not built
        // around someone who was refused.
        desk_->forgetMember();
        INICIALIZAR();
        return false;
    }
    // Expired evaluations are measured against the business day of the register, not the
    // computer's date, and do not stop the receipt.
    for (const auto& [text, detail] : expiredEvaluations(sacvar_, m, desk_->businessDay()))
        MENSAGEM(kInfo, text, detail);
    return true;
}

void TFRMRECEBIMENTOS::DBGALUNOSDblClick()
{
    // Chooses a member straight from the grid, with the same checks as lookUp in another order. An
    // empty number means there is no current row.
    const QString number = currentGridMember();
    if (number.isEmpty())
        return;
    desk_->newLookUp();
    // Set before the text of the field changes, to keep EDTMATRICULAChange from starting a name
    // search.
    PbooDoubleclickAlunos = true;
    MOSTRA_FOTO();
    std::optional<DeskMember> found = findDeskMember(db_, number);
    if (!found)
        return;
    const DeskMember m = *found;
    if (!m.mensagem.isEmpty())
        MENSAGEM(kInfo, m.mensagem);
    EDTMATRICULA->setEnabled(true);
    {
        const QSignalBlocker quiet(EDTMATRICULA);
        EDTMATRICULA->setMaxLength(60);
        EDTMATRICULA->setText(m.matricula + QStringLiteral(" - ") + m.nome);
    }
    // The text was set with its signals blocked, so the change handler did not point the desk at
    // this member; it has to be done here.
    desk_->pointAt(m.matricula);
    std::optional<CatalogueRow> line;
    if (!VERIFICA_ATIVIDADES_CADASTRO(db_, m.matricula, m.planos, m.modalidade, &line))
        return refuse(kIncorreto, QStringLiteral("Atualizar Atividade(s) no Cadastro !\rMatrícula : ") + m.matricula);
    if (m.pendencia > Money()) {
        const QString text = QStringLiteral("Recebimento só poderá ser realizado após Baixa da Pendência !");
        bool hasRow = false;
        const QString detail = pendingDebtDetail(db_, m, &hasRow);
        if (sacvar2_.isOn(QStringLiteral("ALUNO_PENDENCIA"))) {
            // Refused even without a debt row; then without a word, as it always was.
            if (hasRow)
                MENSAGEM(kInfo, text, detail);
            return BBNCANCELAClick();
        }
        MENSAGEM(kInfo, text, detail);
    }
    desk_->setMember(m);
    desk_->keepMemberLine(line);
    // The field was already filled with the member above and AVALIACAO_E_ATIVO has told the
    // reason, so nothing more is shown.
    if (!AVALIACAO_E_ATIVO())
        return;
    if (m.bolsista)
        MENSAGEM(kInfo, QStringLiteral("Aluno é BOLSISTA !"));
    desk_->PROCURATITULAR();
    LBATIVIDADES->clear();
    CBARMARIO->setEnabled(m.hasArmario);
    showMemberState();
    PNLATIVIDADES->show();
}

void TFRMRECEBIMENTOS::MOSTRA_FOTO()
{
    const QString number = currentGridMember();
    // Once for each member shown, however many steps show him.
    if (number.isEmpty() || number == photoShown_)
        return;
    std::optional<QByteArray> photo;
    try {
        // Three results are told apart: no value leaves the picture as it is, an empty array means
        // the member has no photo and hides the frame, and data is decoded and shown.
        photo = memberPhoto(db_, number);
    } catch (const db::DbError&) {
        return;
    }
    // Noted after the read has succeeded. A failed read leaves the old number, so the next call
    // for this member tries again.
    photoShown_ = number;
    if (!photo)
        return;
    if (photo->isEmpty()) {
        Image1->hide();
        return;
    }
    Image1->show();
    const QImage image = QImage::fromData(*photo);
    // Data that cannot be decoded gives an empty picture, so the photo of the member before does
    // not stay beside the new name.
    Image1->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

bool TFRMRECEBIMENTOS::EDTRECEPCIONISTAKeyPress(int key)
{
    if (!(key == 8 || key == 13 || key == ' ' || digitKey(key)))
        return false;
    // Keys other than Enter go straight to the field. A refused code has already been told and the
    // focus put back, so Enter then ends here too.
    if (key != 13 || !acceptReceptionist())
        return true;
    showMemberRows(gridKey_);
    // The code can be entered before or during a receipt, so the focus goes to the first place
    // that can take it: the search field, then Confirma, then Cancela.
    if (EDTMATRICULA->isEnabled())
        EDTMATRICULA->setFocus();
    else if (BBNCONFIRMA->isEnabled())
        BBNCONFIRMA->setFocus();
    else
        BBNCANCELA->setFocus();
    return true;
}

bool TFRMRECEBIMENTOS::acceptReceptionist()
{
    // The old receptionist is taken out before the new code is looked at, so a wrong code leaves
    // the desk with none and not with the previous one.
    desk_->setReceptionist(QString(), QString());
    LBLNOME->clear();
    // A text that is no whole number (blanks inside) is no code at all.
    const std::optional<QString> code = receptionistCode(EDTRECEPCIONISTA->text());
    // Written back in the form receptionistCode returns, so the field shows the code that is
    // really used.
    if (code)
        EDTRECEPCIONISTA->setText(*code);
    // An unreadable code and a code without a name both end in the same message below.
    const std::optional<QString> name = code ? receptionistName(db_, *code) : std::nullopt;
    if (!name) {
        MENSAGEM(kInfo, MENSAGENS(8), QStringLiteral("Operador - Recepcionista"));
        EDTRECEPCIONISTA->clear();
        EDTRECEPCIONISTA->setFocus();
        return false;
    }
    desk_->setReceptionist(*code, *name);
    LBLNOME->setText(*name);
    // Lifts the block FormShow puts on the search when receptionists are controlled.
    GBPESQUISA->setEnabled(true);
    DBGALUNOS->setEnabled(true);
    LBLRECEPCIONISTA->show();
    return true;
}

// Brings the window back to the search, whatever was open. It is also the routine called when the
// desk refuses a step, so each panel, pending flag and button state that a receipt changes has to
// be restored here.
void TFRMRECEBIMENTOS::BBNCANCELAClick()
{
    paymentKeptFor_.reset();
    GBPESQUISA->setEnabled(true);
    EDTMATRICULA->setEnabled(true);
    {
        const QSignalBlocker quiet(EDTMATRICULA);
        EDTMATRICULA->clear();
        EDTMATRICULA->setMaxLength(numberMode_ ? 10 : 35);
    }
    EDTMATRICULA->setFocus();
    // The boxes still send their signals here, so their handlers untick each item in the desk and
    // switch buttons on or off. The loop has to run before the setEnabled lines below, which have
    // the last word: unticking the plan, for instance, can enable BBNMENSAGEM.
    for (QCheckBox* b :
        { CBMATRICULA, CBMEDICA, CBREAVALIACAO, CBFUNCIONAL, CBNUTRICIONISTA, CBOUTROS, CBARMARIO, CBMENSAL, CBPLANO })
        b->setChecked(false);
    CBMENSAL->setEnabled(true);
    CBPLANO->setEnabled(true);
    GBOPCOES->setEnabled(false);
    BBNCONFIRMA->setEnabled(false);
    BBNMENSAGEM->setEnabled(false);
    gridPanel_->hide();
    DBGALUNOS->show();
    BBNAGENDA->setEnabled(true);
    BBNRETORNA->setEnabled(true);
    BBNCANCELA->setEnabled(false);
    GBRECEBIMENTOS->hide();
    GBTITULARDEPENDENTES->hide();
    // The desk is emptied before INICIALIZAR, which copies the desk's state to the screen.
    desk_->clear(Clock::today());
    // Its new list stands on the first row, which shows that member's photo.
    INICIALIZAR();
    RGMUDANCA->setEnabled(false);
    for (QRadioButton* b : { mudancaPlano_, mudancaMensalidade_ }) {
        // In an exclusive group Qt refuses to uncheck the checked button, so the exclusivity is
        // lifted for a moment to leave both empty.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    PNLPLANOMODALIDADE->hide();
    Label13->clear();
    PNLDESCACRE->hide();
    PNLEXTRA->hide();
    PNLMENSAGEM->hide();
    PNLOUTROS->hide();
    PNLARMARIORECEB->hide();
    // A panel hidden above may have left a discount half typed. Without these resets it would be
    // taken for pending in the next receipt.
    pendingAdjust_.reset();
    pendingItems_ = {};
    for (QPushButton* b : itemDiscounts_)
        b->hide();
    showItemValues();
    PbooDoubleclickAlunos = false;
    try {
        // AVALIACAO_E_ATIVO disabled one of these two for the last member. The price is read from
        // the table again here, not from sacvar_, so a changed price takes effect without
        // reopening the window.
        CBREAVALIACAO->setEnabled(
            !settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("VALORFISICA")).money().isZero());
        CBFUNCIONAL->setEnabled(
            !settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("VALORFUNCIONAL")).money().isZero());
    } catch (const db::DbError&) {
    }
}

// ---------------------------------------------------------------- plan, fee and the month grid

void TFRMRECEBIMENTOS::setChecked(QCheckBox* box, bool on)
{
    // Changes the box without running its handler. Used where the desk already has the new state,
    // or where a tick did not take effect and nothing must be undone.
    const QSignalBlocker quiet(box);
    box->setChecked(on);
}

void TFRMRECEBIMENTOS::openGrid()
{
    // Shows the month grid once the desk has accepted plan or fee, and locks the buttons outside
    // it, so the grid is left through its own Confirma or Cancela.
    const bool plan = desk_->mode() == ReceiptDesk::Mode::Plan;
    // Without the right the discount stays hidden while the window is open.
    if (GSTR_HABILITA_DESCONTOS_RECEB.mid(5, 1) == QLatin1String("0"))
        PNLDESCONTO->hide();
    BBNMENSAGEM->setEnabled(false);
    // The number of months has a meaning for a plan alone; for a fee its label and caption are
    // hidden.
    DBEDTMESES->setText(QString::number(desk_->receipt().MESES_PLANO));
    DBEDTMESES->setVisible(plan);
    LBLNUMERODEMESES->setVisible(plan);
    GBRECEBIMENTOS->hide();
    GBOPCOES->setEnabled(false);
    const int year = desk_->receipt().ANO_CAIXA;
    for (int tab = 0; tab < kGridTabs; ++tab) {
        // A tab renamed lays the tab bar out again.
        const QString text = QString::number(tabYear(year, tab));
        if (TNANO->tabText(tab) != text)
            TNANO->setTabText(tab, text);
    }
    gridPanel_->show();
    gridPanel_->raise();
    {
        const QSignalBlocker quiet(TNANO);
        // The second page is the current year. The signal is blocked because the grid is refreshed
        // a few lines below anyway.
        TNANO->setCurrentIndex(1);
    }
    BBNCANCELA->setEnabled(false);
    BBNCONFIRMA->setEnabled(false);
    setAdjustButtons(true);
    refreshGrid();
    refreshValues();
    focusGrid();
}

// The options the focus stood on are disabled under the grid: it goes to the
// first month of the year that may still be ticked, else to the year tabs.
void TFRMRECEBIMENTOS::focusGrid()
{
    const int tab = TNANO->currentIndex();
    for (int month = 1; month <= 12; ++month) {
        // A month already ticked is passed over, whether paid or chosen, so the focus lands where
        // the next tick is likely.
        QCheckBox* b = boxes_[gridPosition(tab, month) - 1];
        if (b->isEnabled() && !b->isChecked()) {
            b->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    TNANO->tabBar()->setFocus(Qt::TabFocusReason);
}

// Back on the receipt panel: the box that opened the grid.
void TFRMRECEBIMENTOS::focusOpener()
{
    // Two rounds: first the box that is ticked, then, if none is, whichever can be used. In the
    // second round Mensal comes first.
    for (QCheckBox* b : { CBPLANO, CBMENSAL })
        if (b->isChecked() && b->isEnabled()) {
            b->setFocus(Qt::TabFocusReason);
            return;
        }
    for (QCheckBox* b : { CBMENSAL, CBPLANO })
        if (b->isEnabled()) {
            b->setFocus(Qt::TabFocusReason);
            return;
        }
}

bool TFRMRECEBIMENTOS::clearIfRefused()
{
    // To be asked after a desk call that failed, to learn whether the whole receipt has to go.
    // When true comes back the window has been reset, and the caller should not refresh from its
    // old state.
    if (!desk_->takeClear())
        return false;
    BBNCANCELAClick();
    return true;
}

void TFRMRECEBIMENTOS::lineTicked(QCheckBox* box, bool opened)
{
    if (!opened) {
        // The tick never took effect in the desk, so the box is put back with its signals blocked;
        // its handler would otherwise untick a plan or fee that was not there.
        setChecked(box, false);
        clearIfRefused();
        return;
    }
    openGrid();
}

void TFRMRECEBIMENTOS::CBPLANOClick(bool checked)
{
    // Ticking goes through lineTicked and may open the grid. The rest of the routine is the
    // unticking, which also runs when code clears the box.
    if (checked) {
        lineTicked(CBPLANO, desk_->tickPlan());
        return;
    }
    desk_->untickPlan();
    BBNMENSAGEM->setEnabled(true);
    DBEDTMESES->hide();
    LBLNUMERODEMESES->hide();
    // With no option left there is nothing to confirm, so Confirma goes off; the other items may
    // still keep it on.
    if (desk_->receipt().OPCOES_MARCADAS == 0) {
        BBNCONFIRMA->setEnabled(false);
        BBNMENSAGEM->setEnabled(false);
    }
    setAdjustButtons(true);
    refreshGrid();
    refreshValues();
}

void TFRMRECEBIMENTOS::CBMENSALClick(bool checked)
{
    if (checked) {
        lineTicked(CBMENSAL, desk_->tickFee());
        return;
    }
    // Follows CBPLANOClick without the month count, and leaves BBNMENSAGEM enabled even when no
    // option remains.
    desk_->untickFee();
    BBNMENSAGEM->setEnabled(true);
    if (desk_->receipt().OPCOES_MARCADAS == 0)
        BBNCONFIRMA->setEnabled(false);
    setAdjustButtons(true);
    refreshGrid();
    refreshValues();
}

void TFRMRECEBIMENTOS::monthClicked(int position, bool checked)
{
    // position is the 1-based place in the grid over all its tabs. The desk decides whether the
    // month may change, and the box just reports the click.
    const bool fee = desk_->mode() == ReceiptDesk::Mode::Fee;
    // A fee month ticked takes one manual adjustment; unticked, none.
    if (checked ? desk_->tickMonth(position) : desk_->untickMonth(position)) {
        if (fee)
            setAdjustButtons(checked);
    } else if (clearIfRefused()) {
        return;
    }
    // The click has already changed the box on the screen. If the desk did not accept it, this
    // refresh sets the box back to the desk's state.
    refreshGrid();
    refreshValues();
}

void TFRMRECEBIMENTOS::TNANOClick()
{
    // Called for a change of year and for the choice between date and value. Without a member
    // there are no paid months to load.
    if (desk_->receipt().MATRICULA_ATUAL.isEmpty())
        return;
    try {
        // The desk writes the panel texts for the shown tab, with values or dates according to the
        // radio button, and refreshGrid copies them. On a database error the panels keep their
        // last text.
        desk_->loadPaidMonths(TNANO->currentIndex(), mostraValor_->isChecked());
    } catch (const db::DbError&) {
    }
    refreshGrid();
}

void TFRMRECEBIMENTOS::BBNCONFIRMAPMClick()
{
    // A refusal keeps the grid open with its ticks, so the user can correct them.
    if (!desk_->confirmGrid())
        return;
    const ReceiptInProgress& r = desk_->receipt();
    BBNMENSAGEM->setEnabled(false);
    GBOPCOES->setEnabled(true);
    GBRECEBIMENTOS->show();
    BBNCANCELA->setEnabled(true);
    gridPanel_->hide();
    PNLDESCRICAO->setText(r.DESCRICAO_PLANO_MENSALIDADE);
    PNLVALMEN->setText(valueText(desk_->mode() == ReceiptDesk::Mode::Plan ? r.VALOR_PLANO : r.VALOR_MENSALIDADE));
    PNLVALTOTAL->setText(valueText(r.VALOR_TOTAL_RECEBER));
    // Confirma for the whole receipt becomes available here, once at least one option is marked.
    if (r.OPCOES_MARCADAS != 0) {
        BBNCONFIRMA->setEnabled(true);
        BBNMENSAGEM->setEnabled(true);
    }
    // Puts the display back to dates for the next opening. setChecked on a radio button does not
    // emit clicked, so nothing is loaded.
    mostraData_->setChecked(true);
    focusOpener();
    if (r.INCLUI_DEPENDENTES)
        MOSTRA_TITULAR_DEPENDENTE();
}

void TFRMRECEBIMENTOS::MOSTRA_TITULAR_DEPENDENTE()
{
    // The labels are emptied first, since a shorter family would otherwise leave lines of the last
    // one at the end.
    for (QLabel* l : LBLDEPENDENTES) {
        l->clear();
        l->setEnabled(false);
    }
    std::optional<QStringList> lines;
    try {
        lines = desk_->MOSTRA_TITULAR_DEPENDENTE();
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("AlunosDependentes"));
        return;
    }
    // No list at all, as opposed to an error, means the desk could not go on, and the window is
    // reset if the desk asks for it.
    if (!lines) {
        clearIfRefused();
        return;
    }
    // The panel has room for thirteen; all of them are charged.
    for (int i = 0; i < int(LBLDEPENDENTES.size()) && i < lines->size(); ++i) {
        LBLDEPENDENTES[i]->setText(lines->at(i));
        LBLDEPENDENTES[i]->setEnabled(true);
    }
    GBTITULARDEPENDENTES->show();
    GBTITULARDEPENDENTES->raise();
    // The panel does not cover these buttons, so they are disabled to make Retorna the way out.
    // BBRETORNAClick enables the same set, and the two lists have to agree.
    for (QWidget* w : std::initializer_list<QWidget*> { BBNAGENDA, BBNMENSAGEM, BBNCONFIRMA, BBNCANCELA, BBNRETORNA, GBOPCOES })
        w->setEnabled(false);
    BBRETORNA->setFocus();
}

void TFRMRECEBIMENTOS::BBRETORNAClick()
{
    for (QWidget* w : std::initializer_list<QWidget*> { BBNAGENDA, BBNMENSAGEM, BBNCONFIRMA, BBNCANCELA, BBNRETORNA, GBOPCOES })
        w->setEnabled(true);
    GBTITULARDEPENDENTES->hide();
}

void TFRMRECEBIMENTOS::BBNCANCELAPMClick()
{
    BBNMENSAGEM->setEnabled(true);
    GBOPCOES->setEnabled(true);
    BBNCANCELA->setEnabled(true);
    gridPanel_->hide();
    GBRECEBIMENTOS->show();
    // Noted before the boxes are cleared, to know which of them gets the focus back.
    const bool plan = CBPLANO->isChecked();
    // Clearing the box runs its handler, which unticks plan or fee in the desk. The option count
    // read for Confirma below is therefore the one after the cancellation.
    CBPLANO->setChecked(false);
    CBMENSAL->setChecked(false);
    mostraData_->setChecked(true);
    BBNCONFIRMA->setEnabled(desk_->receipt().OPCOES_MARCADAS != 0);
    (plan ? CBPLANO : CBMENSAL)->setFocus(Qt::TabFocusReason);
}

void TFRMRECEBIMENTOS::RGMUDANCAClick(bool plan)
{
    if (!desk_->receipt().INCLUI_DEPENDENTES)
        RGMUDANCA->setEnabled(!sacvar_.isOn(QStringLiteral("MODALIDADE_DINAMICA")));
    // An empty list of plans is refused with a message before anything is switched off, while an
    // empty list of fees still opens, without a current row.
    const QList<CatalogueRow> rows = plan ? planRows(db_) : feeRows(db_);
    if (plan && rows.isEmpty()) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Plano"));
        return;
    }
    PNLATIVIDADES->setEnabled(false);
    BBNMENSAGEM->setEnabled(false);
    RGMUDANCA->setEnabled(false);
    QStandardItemModel* model = plan ? plans_ : fees_;
    // Filled anew at each opening, so prices changed meanwhile are shown.
    model->removeRows(0, model->rowCount());
    for (const CatalogueRow& row : rows) {
        auto* value = new QStandardItem(row.valor.format(QStringLiteral("#,##0.00")));
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model->appendRow({ new QStandardItem(row.codigo), new QStandardItem(row.descricao), value });
    }
    // A member has either a plan or a fee, so the desk drops a choice made earlier from the other
    // list.
    desk_->forgetChoiceOtherThan(plan);
    Label13->setText(plan ? QStringLiteral("Planos") : QStringLiteral(" Mensalidades"));
    PNLPLANOMODALIDADE->show();
    PNLPLANOMODALIDADE->raise();
    DBGPLANOS->setVisible(plan);
    DBGMODALIDADE->setVisible(!plan);
    QTableView* grid = plan ? DBGPLANOS : DBGMODALIDADE;
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, 0));
    grid->setFocus();
}

void TFRMRECEBIMENTOS::chooseFromList(bool plan)
{
    QTableView* grid = plan ? DBGPLANOS : DBGMODALIDADE;
    QStandardItemModel* model = plan ? plans_ : fees_;
    const QModelIndex i = grid->currentIndex();
    if (!i.isValid())
        return;
    // The code is taken from the first column of the model, so that column must stay the code. It
    // is cut to three characters before it goes to the desk.
    const QString code = model->item(i.row(), 0)->text().left(3);
    desk_->choose(plan, code);
    PNLPLANOMODALIDADE->hide();
    QCheckBox* chosen = plan ? CBPLANO : CBMENSAL;
    QCheckBox* other = plan ? CBMENSAL : CBPLANO;
    chosen->setEnabled(true);
    // Both boxes are cleared before the chosen one is set. If it were still ticked,
    // setChecked(true) would change nothing, its handler would not run, and the grid would not
    // open with the new plan or fee.
    CBMENSAL->setChecked(false);
    CBPLANO->setChecked(false);
    chosen->setChecked(true);
    other->setEnabled(false);
    BBNMENSAGEM->setEnabled(true);
}

void TFRMRECEBIMENTOS::refreshGrid()
{
    const ReceiptInProgress& r = desk_->receipt();
    // Copies the desk's grid to the screen over all tabs, not just the visible one. The desk is
    // the source: a box is never read back from here.
    for (int p = 1; p <= kGridMonths; ++p) {
        // Only what changed: the grid is shown afresh at every reset.
        const GridMonth& m = r.grid.at(p - 1);
        if (boxes_[p - 1]->isChecked() != m.ticked)
            setChecked(boxes_[p - 1], m.ticked);
        boxes_[p - 1]->setEnabled(m.enabled);
        if (panels_[p - 1]->text() != m.panel)
            panels_[p - 1]->setText(m.panel);
    }
}

void TFRMRECEBIMENTOS::refreshValues()
{
    const ReceiptInProgress& r = desk_->receipt();
    // The running amount in the grid is the plan's or the fee's. PNLVALMEN in the receipt panel is
    // not touched for these two, as it gets its value when the grid is confirmed.
    LBLVALOR->setText(valueText(desk_->mode() == ReceiptDesk::Mode::Plan ? r.VALOR_PLANO : r.VALOR_MENSALIDADE));
    PNLVALTOTAL->setText(valueText(r.VALOR_TOTAL_RECEBER));
    // Without a plan or fee ticked the fee line holds nothing, nor the last receipt's.
    if (desk_->mode() == ReceiptDesk::Mode::None) {
        PNLVALMEN->setText(valueText(Money()));
        PNLDESCRICAO->clear();
    }
}

// ---------------------------------------------------------------- manual discounts and surcharges

void TFRMRECEBIMENTOS::setAdjustButtons(bool available)
{
    // setDown(false) releases the look that openAdjustPanel gave the chosen button; enabling alone
    // would leave it pressed. The colour is taken away with the availability, so a disabled button
    // does not look usable.
    for (QPushButton* b : { PNLDESCONTO, PNLACRESCIMO }) {
        b->setEnabled(available);
        b->setDown(false);
    }
    restyle(PNLDESCONTO, available ? kGreen : QString());
    restyle(PNLACRESCIMO, available ? kRed : QString());
}

bool TFRMRECEBIMENTOS::percentTyped() const
{
    // A single parameter decides for both amount panels whether the number typed is a percentage
    // or a sum of money.
    return sacvar_.isOn(QStringLiteral("DESCONTOACRESCIMO"));
}

std::optional<Money> TFRMRECEBIMENTOS::typedAmount(const QString& text) const
{
    return cashregister::typedAmount(text);
}

bool TFRMRECEBIMENTOS::amountKey(QLineEdit* edit, int key, bool dropSecondComma)
{
    // True lets the key through to the field. With 12 in the field, a digit passes, a letter is
    // dropped, and a comma is handled further down.
    if (key == 8 || key == 13 || digitKey(key))
        return true;
    if (key != ',' && key != '.')
        return false;
    // A full stop stays as typed: thousands or the keypad's decimal comma,
    // told when the amount is read. Nothing but digits after the comma.
    if (key == '.')
        return !edit->text().contains(QLatin1Char(','));
    if (dropSecondComma && edit->text().contains(QLatin1Char(',')))
        return false;
    // The comma is inserted here at the cursor, and false is returned so that the key itself is
    // not added as well, which would give two.
    edit->insert(QStringLiteral(","));
    return false;
}

void TFRMRECEBIMENTOS::openAdjustPanel(Adjustment kind)
{
    const bool discount = kind == Adjustment::Discount;
    // An adjustment needs a month to act on. The test stands before any button or flag is changed,
    // so the refusal leaves the grid as it was.
    if (desk_->receipt().MESES_MARCADOS == 0) {
        MENSAGEM(kInfo, kIncorreto, discount ? QStringLiteral("Número de meses") : QStringLiteral("Nenhum mês Marcado"));
        return;
    }
    PNLDESCONTO->setDown(discount);
    PNLACRESCIMO->setDown(!discount);
    desk_->startAdjustment();
    PNLDESCONTO->setEnabled(false);
    PNLACRESCIMO->setEnabled(false);
    PNLDESCONTOVALOR->setVisible(discount);
    PNLACRESCIMOVALOR->setVisible(!discount);
    // Tells the confirm routine which of the two it has to apply, and that the panel is open at
    // all.
    pendingAdjust_ = kind;
    EDTDESCACRE->clear();
    // The grid's own Confirma and Cancela are off while the panel is open, so the months cannot be
    // confirmed with half an amount typed. Each way out of the panel has to enable them again.
    BBNCONFIRMAPM->setEnabled(false);
    BBNCANCELAPM->setEnabled(false);
    const bool percent = percentTyped();
    LBLDESCONTOACRESCIMO->setText(percent ? QStringLiteral(" %") : QStringLiteral("R$"));
    GBDESCACREVALOR->setTitle(percent ? QStringLiteral(" Percentual ") : QStringLiteral(" Valor "));
    PNLDESCACRE->show();
    PNLDESCACRE->raise();
    EDTDESCACRE->setFocus();
}

void TFRMRECEBIMENTOS::PNLDESCONTOClick()
{
    openAdjustPanel(Adjustment::Discount);
}
void TFRMRECEBIMENTOS::PNLACRESCIMOClick()
{
    openAdjustPanel(Adjustment::Surcharge);
}

bool TFRMRECEBIMENTOS::EDTDESCACREKeyPress(int key)
{
    if (!amountKey(EDTDESCACRE, key, true))
        return false;
    // Enter confirms, and true is returned even if the confirmation was refused; the messages have
    // already been shown by then.
    if (key == 13)
        BBNCONFIRMADESCACREClick();
    return true;
}

void TFRMRECEBIMENTOS::BBNCONFIRMADESCACREClick()
{
    // Nothing is pending after a cancel or a completed adjustment, so a stray Enter or click does
    // no harm.
    if (!pendingAdjust_)
        return;
    const std::optional<Money> n = typedAmount(EDTDESCACRE->text());
    if (!n) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Desconto ou Acréscimo"));
        EDTDESCACRE->clear();
        EDTDESCACRE->setFocus();
        return;
    }
    // The text is kept as it was typed, because the next line replaces it by the padded and
    // formatted one, and the desk is given both the text and the amount.
    const QString text = EDTDESCACRE->text();
    EDTDESCACRE->setText(typedShown(*n));
    // No fee month ticked now: unticking one leaves both buttons disabled.
    const std::optional<Adjusted> done = desk_->adjust(*pendingAdjust_, text, *n, percentTyped());
    if (!done)
        return closeAdjustPanel();
    // The panel stays open and the amount in place, so the user can correct it. An amount that
    // would bring the total to zero is wiped instead and has to be typed again.
    if (done == Adjusted::TooLarge) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Valor do Desconto maior que a Receber !"));
        return;
    }
    if (done == Adjusted::WouldBeZero) {
        MENSAGEM(kInfo, QStringLiteral("Valor receber não pode ser 0 (ZERO) !"));
        EDTDESCACRE->clear();
        EDTDESCACRE->setFocus();
        return;
    }
    closeAdjustPanel();
    // Months and totals both change with an adjustment, and both are copied from the desk after
    // the panel has closed.
    refreshGrid();
    refreshValues();
}

void TFRMRECEBIMENTOS::closeAdjustPanel()
{
    // The end of a completed adjustment. It leaves the two adjustment buttons off, in contrast to
    // BBNCANCELADESCACREClick, which turns them on for another try.
    pendingAdjust_.reset();
    BBNCONFIRMAPM->setEnabled(true);
    BBNCANCELAPM->setEnabled(true);
    PNLDESCACRE->hide();
    // Available again with the next tick of the plan or of a month.
    setAdjustButtons(false);
    BBNCONFIRMAPM->setFocus(Qt::TabFocusReason);
}

void TFRMRECEBIMENTOS::BBNCANCELADESCACREClick()
{
    pendingAdjust_.reset();
    // Nothing was applied, so the two adjustment buttons and the grid's own two all become usable
    // again.
    for (QPushButton* b : { PNLDESCONTO, PNLACRESCIMO, BBNCONFIRMAPM, BBNCANCELAPM }) {
        b->setDown(false);
        b->setEnabled(true);
    }
    PNLDESCACRE->hide();
    BBNCONFIRMAPM->setFocus();
}

// ---------------------------------------------------------------- item discounts

void TFRMRECEBIMENTOS::showItemValues()
{
    const ReceiptInProgress& r = desk_->receipt();
    // The order has to match kItemNames, as the loop pairs amount and label by position. An amount
    // out of place would appear beside the wrong caption without any error.
    const Money values[kItems]
        = { r.VALOR_MATRICULA, r.VALOR_MEDICA, r.VALOR_REAVALIACAO, r.VALOR_FUNCIONAL, r.VALOR_NUTRICIONISTA };
    for (int i = 0; i < kItems; ++i)
        itemValues_[i]->setText(valueText(values[i]));
    PNLVALOUT->setText(valueText(r.TOTAL_OUTROS));
    PNLARMARIO->setText(valueText(r.TOTAL_ARMARIO));
    PNLVALTOTAL->setText(valueText(r.VALOR_TOTAL_RECEBER));
}

void TFRMRECEBIMENTOS::itemDiscountClick(int item)
{
    // Remembered so that the focus can return to this button when the panel closes.
    extraOpener_ = itemDiscounts_.at(item);
    // Marks the item as waiting for the amount. The mark is cleared when the discount has been
    // applied or the panel is cancelled.
    pendingItems_.at(item) = true;
    desk_->startItemDiscount(item);
    EDTEXTRA->clear();
    // The receipt must not be confirmed, cancelled or changed while the amount is open.
    // BBNCANCELAEXTRAClick enables these five again.
    for (QWidget* w : { static_cast<QWidget*>(RGMUDANCA), static_cast<QWidget*>(GBOPCOES), static_cast<QWidget*>(BBNCONFIRMA),
             static_cast<QWidget*>(BBNCANCELA), static_cast<QWidget*>(BBNMENSAGEM) })
        w->setEnabled(false);
    LBLDESCRICAO->setText(QString::fromUtf8(kItemNames[item].title));
    const bool percent = percentTyped();
    LBLPERCENTUAL->setText(percent ? QStringLiteral(" %") : QStringLiteral("R$"));
    GBPERCENTUAL->setTitle(percent ? QStringLiteral(" Percentual ") : QStringLiteral(" Valor "));
    PNLEXTRA->show();
    PNLEXTRA->raise();
    EDTEXTRA->setFocus();
}

bool TFRMRECEBIMENTOS::EDTEXTRAKeyPress(int key)
{
    // The first comma since the flag was reset always goes in.
    const bool comma = key == ',' || key == '.';
    // Read before noteComma is called, so the comma being typed does not count against itself. A
    // full stop counts as a comma here too.
    const bool dropSecond = desk_->receipt().VIRGULA_DIGITADA != 0;
    if (comma)
        desk_->noteComma();
    if (!amountKey(EDTEXTRA, key, dropSecond))
        return false;
    if (key == 13)
        BBNCONFIRMAEXTRAClick();
    return true;
}

void TFRMRECEBIMENTOS::BBNCONFIRMAEXTRAClick()
{
    // Options and plan change are enabled at the start, even if the amount is refused below;
    // Confirma, Cancela and Msg wait until the panel closes.
    RGMUDANCA->setEnabled(true);
    GBOPCOES->setEnabled(true);
    const std::optional<Money> n = typedAmount(EDTEXTRA->text());
    if (!n) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Desconto"));
        EDTEXTRA->clear();
        EDTEXTRA->setFocus();
        return;
    }
    // The desk gets the typed text and the amount before the field is rewritten in its formatted
    // form.
    desk_->typeItemDiscount(EDTEXTRA->text(), *n);
    EDTEXTRA->setText(n->format(QStringLiteral("#,###,##0.00")));
    const bool percent = percentTyped();
    for (int i = 0; i < kItems; ++i) {
        if (!pendingItems_[i])
            continue;
        const Adjusted done = desk_->discountItem(i, *n, percent);
        // The item keeps its pending mark on a refusal, so a corrected amount followed by Confirma
        // applies to the same item.
        if (done == Adjusted::TooLarge) {
            MENSAGEM(kInfo, kIncorreto, QStringLiteral("Valor do Desconto maior que a Receber !"));
            return;
        }
        if (done == Adjusted::WouldBeZero) {
            MENSAGEM(kInfo, QStringLiteral("Valor receber não pode ser 0 (ZERO) !"));
            EDTEXTRA->clear();
            EDTEXTRA->setFocus();
            return;
        }
        // Discounted once: a refusal of a later item does not repeat it.
        pendingItems_[i] = false;
        showItemValues();
    }
    // A completed discount closes the panel in the same way as a cancelled one: buttons on, marks
    // cleared, focus back.
    BBNCANCELAEXTRAClick();
}

void TFRMRECEBIMENTOS::BBNCANCELAEXTRAClick()
{
    RGMUDANCA->setEnabled(true);
    GBOPCOES->setEnabled(true);
    PNLEXTRA->hide();
    for (QPushButton* b : { BBNCONFIRMA, BBNCANCELA, BBNMENSAGEM })
        b->setEnabled(true);
    // Clears the marks for all items, so an abandoned discount is not applied together with the
    // next one.
    pendingItems_ = {};
    // Back to the discount button that opened the panel.
    if (extraOpener_ && extraOpener_->isVisible())
        extraOpener_->setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------- member note and activities

void TFRMRECEBIMENTOS::BBNMENSAGEMClick()
{
    std::optional<DeskMember> m;
    try {
        // The member is read again, so the note shown is the one stored now and not the one from
        // the look-up. A failed read and a missing member are treated alike below.
        if (desk_->member())
            m = findDeskMember(db_, desk_->member()->matricula);
    } catch (const db::DbError&) {
    }
    if (!m) {
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Alunos"));
        // Closes the whole window, which also drops the scratch tables through closeEvent.
        close();
        return;
    }
    DBEDTMENSAGEM->setText(m->mensagem);
    PNLMENSAGEM->show();
    PNLMENSAGEM->raise();
    // Cancela stays off until BBNCONFIRMA1Click has hidden the panel.
    BBNCANCELA->setEnabled(false);
    DBEDTMENSAGEM->setFocus();
}

void TFRMRECEBIMENTOS::BBNLIMPAClick()
{
    DBEDTMENSAGEM->clear();
}

void TFRMRECEBIMENTOS::BBNCONFIRMA1Click()
{
    // The panel is closed before the note is saved, so after a failed save the message stands over
    // the receipt and the typed text is not offered again.
    PNLMENSAGEM->hide();
    BBNCANCELA->setEnabled(true);
    BBNMENSAGEM->setFocus(Qt::TabFocusReason);
    if (!desk_->member())
        return;
    // An empty result means success; otherwise the text is shown as the detail of the message.
    const QString failed = saveMemberNote(db_, desk_->member()->matricula, DBEDTMENSAGEM->text());
    if (!failed.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(65), failed);
        return;
    }
    // The desk's copy follows the stored note after a successful save, so the two do not drift
    // apart.
    desk_->keepMemberNote(DBEDTMENSAGEM->text());
}

void TFRMRECEBIMENTOS::PNLATIVIDADESClick()
{
    LBATIVIDADES->clear();
    try {
        // Read at each opening. On an error the list stays empty and is shown all the same, and a
        // click takes it away.
        if (desk_->member())
            LBATIVIDADES->addItems(ATIVIDADES(db_, *desk_->member()));
    } catch (const db::DbError&) {
    }
    PNLATIVIDADES->hide();
    // Button and list exchange places: the button is hidden and disabled while the list is open,
    // and LBATIVIDADESClick brings it back.
    PNLATIVIDADES->setEnabled(false);
    LBATIVIDADES->show();
    LBATIVIDADES->raise();
    // Over whatever it covers: its keys (Esc takes it away) are its own.
    LBATIVIDADES->setFocus(Qt::TabFocusReason);
}

void TFRMRECEBIMENTOS::LBATIVIDADESClick()
{
    PNLATIVIDADES->show();
    PNLATIVIDADES->setEnabled(true);
    // Asked before hide(), because a hidden widget loses the focus. If the focus was elsewhere it
    // is left there.
    const bool focused = LBATIVIDADES->hasFocus();
    LBATIVIDADES->hide();
    if (focused)
        PNLATIVIDADES->setFocus(Qt::TabFocusReason);
}

// ---------------------------------------------------------------- keys

bool TFRMRECEBIMENTOS::eventFilter(QObject* watched, QEvent* event)
{
    // True means the event ends here and false lets the widget have it. The mouse press on the
    // activities list is the one mouse event handled; everything after this test deals with key
    // presses.
    if (watched == LBATIVIDADES->viewport() && event->type() == QEvent::MouseButtonPress) {
        LBATIVIDADESClick();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == LBATIVIDADES && key->key() == Qt::Key_Escape) {
        LBATIVIDADESClick();
        return true;
    }
    // Returns for every key, so the grid's keys do not get to the field chain. Insert and Delete
    // are swallowed, the others go to the grid.
    if (watched == DBGALUNOS)
        // The member grid never inserts or deletes a member.
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    // Esc in the plan or fee list gives up the whole receipt, not just the list.
    if ((watched == DBGPLANOS || watched == DBGMODALIDADE) && key->key() == Qt::Key_Escape) {
        BBNCANCELAClick();
        return true;
    }
    if (watched == DBGTEMPOUTROS || watched == DBGARMARIO) {
        // No row is added or deleted from the grid.
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
            return true;
        // The row handler runs before the grid has seen the key, so at that moment the current row
        // is still the old one. False is returned afterwards, and the grid then moves as usual.
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Left:
            watched == DBGTEMPOUTROS ? DBGTEMPOUTROSKeyDown() : DBGARMARIOKeyDown();
            break;
        default:
            break;
        }
        return false;
    }
    // An empty result means the chain has no answer for this widget or key, and the base class
    // decides.
    if (const std::optional<bool> eaten = chain_.filter(watched, event))
        return *eaten;
    return QWidget::eventFilter(watched, event);
}

// The typed fields take their keys through their KeyPress routines, as the
// character codes they stand for (Enter 13, Backspace 8): a key a routine
// refuses is dropped, and Enter is the routine's to act on, which also puts
// the focus where it goes. Enter on a plan or fee grid picks its row.
void TFRMRECEBIMENTOS::chainFields()
{
    using Key = ui::FieldChain::Key;
    // Gives the chain no next field, as the KeyPress routines set the focus themselves.
    const auto stay = [] { return nullptr; };
    // Binds a field to its routine by member pointer. The routine's answer is turned into Pass or
    // Drop, and Enter goes by the separate accept function, which calls it with 13 and reports the
    // key as handled.
    const auto typed = [this, stay](QLineEdit* edit, bool (TFRMRECEBIMENTOS::*press)(int)) {
        const auto keys = ui::FieldChain::enterThen(edit, [this, press](QKeyEvent& key) {
            int code = 0;
            // Backspace is given its code by hand and is tested first; keys that type no
            // character, such as the arrows, do not reach the routine at all.
            if (key.key() == Qt::Key_Backspace)
                code = 8;
            else if (ui::typesText(key))
                code = key.text().at(0).unicode();
            else
                return Key::Pass; // arrows, Tab, Delete and the like
            return (this->*press)(code) ? Key::Pass : Key::Drop;
        });
        chain_.add({ edit,
            [this, press] {
                (this->*press)(13);
                return true;
            },
            stay, keys, {} });
    };
    // A further typed field needs three things: installEventFilter in the build, a KeyPress
    // routine taking character codes, and a line here.
    typed(EDTMATRICULA, &TFRMRECEBIMENTOS::EDTMATRICULAKeyPress);
    typed(EDTRECEPCIONISTA, &TFRMRECEBIMENTOS::EDTRECEPCIONISTAKeyPress);
    typed(EDTDESCACRE, &TFRMRECEBIMENTOS::EDTDESCACREKeyPress);
    typed(EDTEXTRA, &TFRMRECEBIMENTOS::EDTEXTRAKeyPress);
    // plan is captured by value, so each grid calls chooseFromList for its own list.
    for (const bool plan : { true, false })
        chain_.add(
            plan ? DBGPLANOS : DBGMODALIDADE,
            [this, plan] {
                chooseFromList(plan);
                return true;
            },
            stay);
}

// Esc that no field took closes the window as Sair does, while no receipt
// is being made (Sair is then off and Esc keeps the receipt).
void TFRMRECEBIMENTOS::keyPressEvent(QKeyEvent* event)
{
    // Enabled is the test for "no receipt under way", as showMemberState disables Sair and
    // BBNCANCELAClick enables it. Esc with a modifier is left to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && BBNRETORNA->isEnabled()) {
        BBNRETORNA->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TFRMRECEBIMENTOS::paymentForms()
{
    // Returns true when the amount is fully covered. The receipt must be final by now, as its
    // total is handed to the payment and not looked at again here.
    const ReceiptInProgress& r = desk_->receipt();
    PaymentOffer offer;
    try {
        offer = paymentOffer(db_, sacvar2_);
    } catch (const db::DbError&) {
        // Without the card data the dialog cannot be offered, so the routine gives up before
        // payment_ is started.
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Cartao"));
        return false;
    }
    // Starts the payment with the total and the business day for this receipt. It has to come
    // before the dialog, which works on the same payment_ object.
    payment_.start(r.VALOR_TOTAL_RECEBER, desk_->businessDay(), offer.pendingLimit);
    // A reference into offer, so what is filled in here reaches the dialog along with it.
    RecurringRequest& rec = offer.recurringRequest;
    rec.matricula = r.MATRICULA_ATUAL;
    rec.opening = desk_->businessDay();
    rec.fee = CBMENSAL->isChecked();
    rec.plan = CBPLANO->isChecked();
    // Months of a plan count in plan mode alone; with a fee the value is 0, even if the receipt
    // still carries a number.
    rec.planMonths = desk_->mode() == ReceiptDesk::Mode::Plan ? r.MESES_PLANO : 0;
    rec.monthsTicked = r.MESES_MARCADOS;
    rec.instalments = r.PARCELAS_RECORRENTE;
    TFRMFORMARECEBIMENTOS dialog(payment_, offer, r.INCLUI_DEPENDENTES, this);
    dialog.exec();
    // The result of exec() is not used: the desk takes the payment however the dialog was closed,
    // and complete() decides whether it is enough.
    desk_->takePayment(payment_);
    return payment_.complete();
}

void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMRECEBIMENTOS"), [](ui::WindowContext& c) -> QWidget* {
        auto* w = new TFRMRECEBIMENTOS(c.db);
        // FormShow tells its own failure to the user, so the window is just deleted and a null
        // pointer returned. The destructor then drops scratch tables that had been created before
        // the failure.
        if (!w->FormShow()) {
            delete w;
            return nullptr;
        }
        return w;
    });
}

} // namespace qv::receipts
