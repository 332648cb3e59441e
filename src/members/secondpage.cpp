/*
 * Runs the second page of the member form, a dialog that edits one member's row buffer and the
 * pending choices of plan, fee, activities and classes. FormShow reads catalogues and user rights,
 * loads the row into the controls and sets what may be edited. From then on each change goes back
 * to the row through storeEdit and storeChoice, while the pickers write into edit_. Key and focus
 * events pass through eventFilter, which uses the field chain and the same rule methods as the
 * return button. BBNRETORNAClick repeats the checks in a fixed order and closes with Checked only
 * when none of them stops it.
 */
#include "members/secondpage.h"

#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "core/routines.h"
#include "members/alunoscopy.h"
#include "members/classlist.h"
#include "members/dynamicfee.h"
#include "members/pickers.h"
#include "members/secondpagecheck.h"
#include "platform/report/output.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// These two captions are compared as well as shown: prepare takes the insertion one as the sign
// for Insert mode, and entries tells a change of member by the other. The owner must pass exactly
// the same text.
const QString kSecondPageEdit = QStringLiteral("ALTERAÇÃO DE ALUNOS");
const QString kSecondPageInsert = QStringLiteral("INCLUSÃO DE ALUNOS");
const QString kFeeMask = QStringLiteral("R$###,##0.00");
// In a Qt input mask 0 allows a digit without requiring it, so a half-typed date can stand in the
// field. The character after the semicolon fills the empty places.
const QString kDayMask = QStringLiteral("00/00/0000;_");
const QString kDigits = QStringLiteral("0123456789");

// The 'g' format with 15 digits drops trailing zeros, and the point becomes a comma: 12.5 gives
// "12,5" and 10.0 gives "10".
QString numberText(double v)
{
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    return l;
}

// Green marks the search key in use and red the other, so the two labels must be painted together
// whenever the choice changes.
void setPanelColour(QLabel* panel, bool chosen)
{
    panel->setStyleSheet(QStringLiteral("background-color: %1; color: white; padding: 2px;")
                             .arg(chosen ? QStringLiteral("green") : QStringLiteral("red")));
}

} // namespace

// The window has a title bar but no close button, which leads the user to Retorna and its checks.
// build must run before chainFields, because the chain captures the control pointers that build
// creates.
TFRMALUNOSPROXIMO::TFRMALUNOSPROXIMO(db::Connection& c, MemberRow& row, MemberEdit& edit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , c_(c)
    , row_(row)
    , edit_(edit)
{
    setObjectName(QStringLiteral("TFRMALUNOSPROXIMO"));
    setWindowTitle(QStringLiteral("CONTINUAÇÃO"));
    build();
    chainFields();
}

// Makes one edit and ties it to a column. The shape decides how load and storeEdit convert the
// text, and keys lists the characters fieldKey lets through, an empty list meaning no limit.
QLineEdit* TFRMALUNOSPROXIMO::addEdit(const char* name, const char* column, int maxLength, Shape shape, const char* keys)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    e->installEventFilter(this);
    bound_.append({ e, QString::fromLatin1(column), shape, QString::fromLatin1(keys) });
    // The binding is looked up again on each change instead of being captured, since bound_ may
    // move its elements while more edits are appended. The entry must already be in bound_ when
    // the first signal comes, hence the append above.
    connect(e, &QLineEdit::textChanged, this, [this, e] { storeEdit(*boundOf(e)); });
    if (shape == Shape::Upper)
        ui::upperCaseAsTyped(e);
    // setText puts the caret at the end, so its place is saved and restored; otherwise typing in
    // the middle of an address would jump. textEdited is not emitted by setText, so this handler
    // does not call itself.
    if (shape == Shape::Lower)
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            const int at = e->cursorPosition();
            e->setText(t.toLower());
            e->setCursorPosition(at);
        });
    return e;
}

// Returns null for controls without a text binding, such as the combo boxes and the class search
// edit. Callers that dereference the result directly pass only edits made by addEdit.
const TFRMALUNOSPROXIMO::Bound* TFRMALUNOSPROXIMO::boundOf(const QObject* control) const
{
    for (const Bound& b : bound_)
        if (b.edit == control)
            return &b;
    return nullptr;
}

QLineEdit* TFRMALUNOSPROXIMO::edit(const QString& name) const
{
    return findChild<QLineEdit*>(name);
}

// The order A to F matters: classTexts, classEnter and the index returned by the class check all
// use positions 0 to 5 in this array. It can be called only after build has made the edits.
std::array<QLineEdit*, 6> TFRMALUNOSPROXIMO::classEdits() const
{
    return { DBEDTTURMA_A, DBEDTTURMA_B, DBEDTTURMA_C, DBEDTTURMA_D, DBEDTTURMA_E, DBEDTTURMA_F };
}

void TFRMALUNOSPROXIMO::build()
{
    // Made in this order, which is the order Tab walks them.
    const char* const dateKeys = " /0123456789";
    const char* const codeKeys = " 0123456789";
    DBEDTPUBLICIDADE = addEdit("DBEDTPUBLICIDADE", "PUBLICIDADE", 20, Shape::Upper, "");
    DBEDTINCLUSAO = addEdit("DBEDTINCLUSAO", "DATA_INCLUSAO", 10, Shape::Date, dateKeys);
    DBEDTCADASTRO = addEdit("DBEDTCADASTRO", "DATA_CADASTRADO", 10, Shape::Date, dateKeys);
    DBEDTSAIDA = addEdit("DBEDTSAIDA", "SAIDA", 10, Shape::Date, "0123456789");
    DBEDTOBSERVACAO = addEdit("DBEDTOBSERVACAO", "OBSERVACAO", 40, Shape::Upper, "");
    DBEDTMEDICA = addEdit("DBEDTMEDICA", "DATA_MEDICA", 10, Shape::Date, "0123456789");
    DBEDTFUNCIONAL = addEdit("DBEDTFUNCIONAL", "DATA_FUNCIONAL", 10, Shape::Date, "0123456789");
    DBEDTNUTRI = addEdit("DBEDTNUTRI", "DATA_NUTRI", 10, Shape::Date, "0123456789");
    DBEDTPROFISSAO = addEdit("DBEDTPROFISSAO", "PROFISSAO", 20, Shape::Upper, "");
    DBEDTEMPRESA = addEdit("DBEDTEMPRESA", "EMPRESA", 20, Shape::Upper, "");
    DBEDTTELEFONECOM = addEdit("DBEDTTELEFONECOM", "TELEFONECOM", 14, Shape::Phone, "0123456789");
    DBEDTEMAIL = addEdit("DBEDTEMAIL", "EMAIL", 60, Shape::Lower, "");
    DBEDTARMARIO = addEdit("DBEDTARMARIO", "ARMARIO", 3, Shape::Text, codeKeys);
    DBEDTUSUARIO = addEdit("DBEDTUSUARIO", "USUARIO", 2, Shape::Upper, codeKeys);
    DBEDTRECEPCIONITA = addEdit("DBEDTRECEPCIONITA", "RECEPCIONISTA", 2, Shape::Upper, codeKeys);
    DBEDTTURMA_A = addEdit("DBEDTTURMA_A", "TURMA_A", 7, Shape::Upper, "");
    DBEDTTURMA_B = addEdit("DBEDTTURMA_B", "TURMA_B", 7, Shape::Upper, "");
    DBEDTTURMA_C = addEdit("DBEDTTURMA_C", "TURMA_C", 7, Shape::Upper, "");
    DBEDTTURMA_D = addEdit("DBEDTTURMA_D", "TURMA_D", 7, Shape::Upper, "");
    DBEDTTURMA_E = addEdit("DBEDTTURMA_E", "TURMA_E", 7, Shape::Upper, "");
    DBEDTTURMA_F = addEdit("DBEDTTURMA_F", "TURMA_F", 7, Shape::Upper, "");
    // These three start locked. FormShow locks them again on each visit, and showPerson may then
    // open the user or the receptionist field; the registration date stays locked.
    for (QLineEdit* e : { DBEDTCADASTRO, DBEDTUSUARIO, DBEDTRECEPCIONITA })
        e->setEnabled(false);

    DBCBDESCONTO = new QComboBox(this);
    DBCBDESCONTO->setObjectName(QStringLiteral("DBCBDESCONTO"));
    DBCBDESCONTO->setEditable(true);
    // Offers 00, 05, 10 and so on up to 95, padded to two digits. The box is editable, so other
    // values can be typed and discountRule has to check them.
    for (int p = 0; p < 100; p += 5)
        DBCBDESCONTO->addItem(QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')));
    DBCBVENCIMENTO = new QComboBox(this);
    DBCBVENCIMENTO->setObjectName(QStringLiteral("DBCBVENCIMENTO"));
    DBCBVENCIMENTO->setEditable(true);
    for (int d = 1; d <= 31; ++d)
        DBCBVENCIMENTO->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    DBCBRECEBE_EMAIL = new QComboBox(this);
    DBCBRECEBE_EMAIL->setObjectName(QStringLiteral("DBCBRECEBE_EMAIL"));
    DBCBRECEBE_EMAIL->addItems({ QStringLiteral("Sim"), QStringLiteral("Não") });
    // An editable combo box receives its keys in an inner line edit, so the filter goes on both;
    // fieldOf later maps the inner edit back to its box. The e-mail box is not editable and has no
    // inner edit, which is why the pointer is tested.
    for (QComboBox* box : { DBCBDESCONTO, DBCBVENCIMENTO, DBCBRECEBE_EMAIL }) {
        box->installEventFilter(this);
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
        connect(box, &QComboBox::currentTextChanged, this, [this, box] { storeChoice(box); });
    }
    DBCBNFC = new QCheckBox(QStringLiteral("NFS-e"), this);
    DBCBNFC->setObjectName(QStringLiteral("DBCBNFC"));
    DBCBGynpass = new QCheckBox(QStringLiteral("Gympass"), this);
    DBCBGynpass->setObjectName(QStringLiteral("DBCBGynpass"));
    for (QCheckBox* check : { DBCBNFC, DBCBGynpass })
        connect(check, &QCheckBox::toggled, this, [this, check] { storeChoice(check); });

    resize(607, 406);
    auto* main = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    form->setSpacing(3);
    // Each logical row takes two grid rows, the caption above the control: row 3 becomes grid rows
    // 6 and 7. That is why the re-evaluation labels, placed by hand further down, use 6 and 7. The
    // caption is returned for the one label whose text changes later.
    auto put = [&](int r, int c, const QString& caption, QWidget* w, int span = 1) {
        auto* l = new QLabel(caption, this);
        form->addWidget(l, r * 2, c, 1, span);
        form->addWidget(w, r * 2 + 1, c, 1, span);
        return l;
    };
    put(0, 0, QStringLiteral("Publicidade"), DBEDTPUBLICIDADE, 2);
    put(0, 2, QStringLiteral("Inclusão"), DBEDTINCLUSAO);
    LBLDESCONTO = put(0, 3, QStringLiteral("Desconto(%)"), DBCBDESCONTO);
    LBLDESCONTO->setObjectName(QStringLiteral("LBLDESCONTO"));
    put(0, 4, QStringLiteral("Dia Venc."), DBCBVENCIMENTO);
    put(0, 5, QStringLiteral("Cadastro"), DBEDTCADASTRO);
    put(1, 0, QStringLiteral("Saída"), DBEDTSAIDA);
    put(1, 1, QStringLiteral("Observação"), DBEDTOBSERVACAO, 3);
    put(1, 4, QStringLiteral("Médica"), DBEDTMEDICA);
    put(1, 5, QStringLiteral("Funcional"), DBEDTFUNCIONAL);
    put(2, 0, QStringLiteral("Nutricional"), DBEDTNUTRI);
    put(2, 1, QStringLiteral("Profissão"), DBEDTPROFISSAO, 2);
    put(2, 3, QStringLiteral("Empresa"), DBEDTEMPRESA, 2);
    put(2, 5, QStringLiteral("Tel.: Comercial"), DBEDTTELEFONECOM);
    put(3, 0, QStringLiteral("E-mail"), DBEDTEMAIL, 3);
    put(3, 3, QStringLiteral("Receber E-mail ?"), DBCBRECEBE_EMAIL);
    put(3, 4, QStringLiteral("Armário"), DBEDTARMARIO);
    auto* reav = new QLabel(QStringLiteral("Reavaliação"), this);
    LBLRAVALIACAO = valueLabel(this, "LBLRAVALIACAO");
    form->addWidget(reav, 6, 5);
    form->addWidget(LBLRAVALIACAO, 7, 5);
    LBLUSU_RECEP = new QLabel(QStringLiteral("Usuário"), this);
    LBLUSU_RECEP->setObjectName(QStringLiteral("LBLUSU_RECEP"));
    LBLNOME = valueLabel(this, "LBLNOME");
    // User and receptionist codes share this line and one name label; showPerson hides whichever
    // of the two is not in use.
    auto* person = new QHBoxLayout;
    person->addWidget(DBEDTUSUARIO);
    person->addWidget(DBEDTRECEPCIONITA);
    person->addWidget(LBLNOME, 1);
    form->addWidget(LBLUSU_RECEP, 8, 0);
    form->addLayout(person, 9, 0, 1, 3);
    form->addWidget(DBCBNFC, 9, 3);
    form->addWidget(DBCBGynpass, 9, 4);
    main->addLayout(form);

    // Plan and fee type share one place; one of them shows.
    auto* money = new QHBoxLayout;
    PNLPLANOS = new QGroupBox(QStringLiteral("PLANO"), this);
    PNLPLANOS->setObjectName(QStringLiteral("PNLPLANOS"));
    PNLMODALIDADES = new QGroupBox(QStringLiteral("MENSALIDADE"), this);
    PNLMODALIDADES->setObjectName(QStringLiteral("PNLMODALIDADES"));
    // A value with its caption before it; the caption is returned.
    auto labelPair = [this](QGridLayout* g, int r, int c, const char* caption, const char* name, QLabel*& value) {
        // The caption is read as UTF-8 because texts such as "Nº de Atividades" are not plain
        // ASCII. The value label comes back through the reference argument, one column to the
        // right of its caption.
        auto* cap = new QLabel(QString::fromUtf8(caption), this);
        cap->setObjectName(QString::fromLatin1(name) + QStringLiteral("_CAPTION"));
        value = valueLabel(this, name);
        g->addWidget(cap, r, c);
        g->addWidget(value, r, c + 1);
        return cap;
    };
    auto* pg = new QGridLayout(PNLPLANOS);
    LBLPLANO = valueLabel(this, "LBLPLANO");
    pg->addWidget(LBLPLANO, 0, 0, 1, 4);
    labelPair(pg, 1, 0, "Nº de Atividades", "LBLNATIVIDADES", LBLNATIVIDADES);
    labelPair(pg, 1, 2, "Meses", "LBLMESES", LBLMESES);
    labelPair(pg, 2, 0, "Valor:", "LBLVALORPLANO", LBLVALORPLANO);
    auto* mg = new QGridLayout(PNLMODALIDADES);
    LBLMODALIDADE = valueLabel(this, "LBLMODALIDADE");
    mg->addWidget(LBLMODALIDADE, 0, 0, 1, 4);
    labelPair(mg, 1, 0, "Nº de Atividades", "LBLNUMERO", LBLNUMERO);
    labelPair(mg, 1, 2, "Valor:", "LBLVALORMODALIDADE", LBLVALORMODALIDADE);
    LBLPRECONORMAL_CAPTION = labelPair(mg, 2, 0, "Valor Normal", "LBLPRECONORMAL", LBLPRECONORMAL);
    LBLDESCONTOMODALIDADE_CAPTION = labelPair(mg, 2, 2, "Desconto (%)", "LBLDESCONTOMODALIDADE", LBLDESCONTOMODALIDADE);
    showDynamicCaptions(false);
    auto* stack = new QGridLayout;
    // Both groups lie in the same grid cell, so exactly one should be visible. showPanel keeps
    // that rule, and amountToReceive relies on it to pick the plan's or the fee's value.
    stack->addWidget(PNLPLANOS, 0, 0);
    stack->addWidget(PNLMODALIDADES, 0, 0);
    money->addLayout(stack, 1);
    auto* pick = new QGridLayout;
    BTNPLANOS = ui::glyphButton(this, QStringLiteral("BTNPLANOS"), QStringLiteral("Planos"), QStyle::SP_FileDialogListView);
    BTNMODALIDADES = ui::glyphButton(
        this, QStringLiteral("BTNMODALIDADES"), QStringLiteral("Mensalidades"), QStyle::SP_FileDialogDetailedView);
    BTNATIVIDADES
        = ui::glyphButton(this, QStringLiteral("BTNATIVIDADES"), QStringLiteral("Atividades"), QStyle::SP_FileDialogContentsView);
    SBTURMAS
        = ui::glyphButton(this, QStringLiteral("SBTURMAS"), QStringLiteral("Inclusão de Turmas"), QStyle::SP_FileDialogStart);
    BBNRETORNA = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    BTNATIVIDADES->setEnabled(false);
    pick->addWidget(BTNPLANOS, 0, 0);
    pick->addWidget(BTNMODALIDADES, 0, 1);
    pick->addWidget(BTNATIVIDADES, 0, 2);
    pick->addWidget(SBTURMAS, 1, 0);
    pick->addWidget(BBNRETORNA, 1, 2);
    money->addLayout(pick);
    main->addLayout(money);
    connect(BTNPLANOS, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BTNPLANOSClick);
    connect(BTNMODALIDADES, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BTNMODALIDADESClick);
    connect(BTNATIVIDADES, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BTNATIVIDADESClick);
    connect(SBTURMAS, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::SBTURMASClick);
    connect(BBNRETORNA, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BBNRETORNAClick);

    // The classes panel, over the page's top left corner while it is used.
    PNLTURMAS = new QFrame(this);
    PNLTURMAS->setObjectName(QStringLiteral("PNLTURMAS"));
    PNLTURMAS->setFrameShape(QFrame::Panel);
    PNLTURMAS->setFrameShadow(QFrame::Raised);
    PNLTURMAS->setAutoFillBackground(true);
    auto* tl = new QVBoxLayout(PNLTURMAS);
    auto* box = new QGroupBox(QStringLiteral(" Cadastro de turmas "), PNLTURMAS);
    auto* bg = new QGridLayout(box);
    for (int i = 0; i < 6; ++i) {
        QLineEdit* t = classEdits()[i];
        // addEdit created the class edits as children of the page. They move into the panel's box
        // here so that they show and hide with the panel, while their bindings to the row stay as
        // they were.
        t->setParent(box);
        bg->addWidget(new QLabel(QStringLiteral("Turma ") + QChar(u'A' + i), box), 0, i);
        bg->addWidget(t, 1, i);
    }
    tl->addWidget(box);
    auto* search = new QHBoxLayout;
    PNLMATRICULA = new QLabel(QStringLiteral("Código"), PNLTURMAS);
    PNLMATRICULA->setObjectName(QStringLiteral("PNLMATRICULA"));
    PNLNOME = new QLabel(QStringLiteral("Descrição"), PNLTURMAS);
    PNLNOME->setObjectName(QStringLiteral("PNLNOME"));
    // Labels have no clicked signal, so eventFilter watches for the mouse release on these two and
    // treats them as buttons.
    for (QLabel* p : { PNLMATRICULA, PNLNOME })
        p->installEventFilter(this);
    setPanelColour(PNLMATRICULA, true);
    setPanelColour(PNLNOME, false);
    EDTTURMAS1 = new QLineEdit(PNLTURMAS);
    EDTTURMAS1->setObjectName(QStringLiteral("EDTTURMAS1"));
    ui::upperCaseAsTyped(EDTTURMAS1);
    EDTTURMAS1->setMinimumWidth(140);
    SBPROCURA = ui::glyphButton(
        PNLTURMAS, QStringLiteral("SBPROCURA"), QStringLiteral("Procura de Turma"), QStyle::SP_FileDialogContentsView);
    BBNREL_TURMA = ui::glyphButton(
        PNLTURMAS, QStringLiteral("BBNREL_TURMA"), QStringLiteral("Consulta de Turmas"), QStyle::SP_FileDialogInfoView);
    BBNRETORNA_TUR
        = ui::glyphButton(PNLTURMAS, QStringLiteral("BBNRETORNA_TUR"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    search->addWidget(PNLMATRICULA);
    search->addWidget(PNLNOME);
    search->addWidget(EDTTURMAS1, 1);
    search->addWidget(SBPROCURA);
    search->addWidget(BBNREL_TURMA);
    search->addWidget(BBNRETORNA_TUR);
    tl->addLayout(search);
    // The panel belongs to no layout of the page, so it needs its own size and position;
    // openClasses moves it back to the corner and raises it above the other controls.
    PNLTURMAS->setGeometry(0, 0, 640, 150);
    PNLTURMAS->hide();
    connect(SBPROCURA, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::SBPROCURAClick);
    connect(BBNREL_TURMA, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BBNREL_TURMAClick);
    connect(BBNRETORNA_TUR, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BBNRETORNA_TURClick);

    // The fields an inactive member's page locks, and the buttons that change the plan, fee or classes.
    // In the order they stand on the page.
    const std::array<QLineEdit*, 6> classes = classEdits();
    // Class edits are left out of this pass and added after the combo and check boxes, which keeps
    // the registered order equal to the order on the page.
    for (const Bound& b : bound_)
        if (std::find(classes.begin(), classes.end(), b.edit) == classes.end())
            modes_.addField(b.edit);
    for (QWidget* w : std::initializer_list<QWidget*> { DBCBDESCONTO, DBCBVENCIMENTO, DBCBRECEBE_EMAIL, DBCBNFC, DBCBGynpass })
        modes_.addField(w);
    for (QLineEdit* e : classes)
        modes_.addField(e);
    modes_.addField(EDTTURMAS1);
    // The plan group is listed with the buttons, so switching the actions off greys out the plan's
    // labels too.
    modes_.setActions({ BTNPLANOS, BTNMODALIDADES, BTNATIVIDADES, SBTURMAS, PNLPLANOS });
}

QWidget* TFRMALUNOSPROXIMO::panel(const char* name) const
{
    return findChild<QWidget*>(QString::fromLatin1(name));
}

// Picks the table by the flag, true for Sacvar2 and false for Sacvar, and gives the column as
// text. Callers convert it themselves.
QString TFRMALUNOSPROXIMO::setting(bool second, const char* column) const
{
    return settingsdata::setting(
        c_, second ? settingsdata::ParameterTable::Sacvar2 : settingsdata::ParameterTable::Sacvar, QString::fromLatin1(column))
        .text();
}

// ---------------------------------------------------------------- opening

void TFRMALUNOSPROXIMO::prepare(const QString& ownerCaption, bool inactive)
{
    ownerCaption_ = ownerCaption;
    modes_.setMode(inactive ? Mode::Browse : ownerCaption == kSecondPageInsert ? Mode::Insert : Mode::Edit);
}

// Loading hangs on the show event, not on the constructor, so the same dialog object can be shown
// again and start from the current row each time.
void TFRMALUNOSPROXIMO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// The three lists are kept for the whole visit. Pickers, findCode and the fee sums all work on
// these copies, so a code missing from them is treated as unknown.
void TFRMALUNOSPROXIMO::loadCatalogues()
{
    plans_ = plans(c_);
    feeTypes_ = feeTypes(c_);
    activities_ = registeredActivities(c_);
}

void TFRMALUNOSPROXIMO::load()
{
    // Setting the controls fires the same signals as typing. With this flag up storeEdit and
    // storeChoice return at once, so display text does not overwrite the values being read.
    loading_ = true;
    for (const Bound& b : std::as_const(bound_)) {
        QLineEdit* e = b.edit;
        const QVariant v = row_.value(b.column);
        // A date field may still carry the mask from an earlier visit, and with it an empty date
        // would show slashes. It is taken off here, and fieldKey puts it back when typing starts.
        e->setInputMask(QString());
        if (b.shape == Shape::Date) {
            const QDate d = db::dateFromDatabase(v);
            e->setText(isEmptyDate(d) ? QString() : formatDate(d));
        } else if (b.shape == Shape::Phone) {
            // The mask goes on before the text so that the stored digits fall between its brackets
            // and hyphen: 01112345678 shows as (011)1234-5678. storeEdit strips the same three
            // signs on the way back.
            e->setInputMask(QStringLiteral("(999)9999-9999;_"));
            e->setText(v.toString());
        } else {
            e->setText(v.toString());
        }
    }
    const QVariant desconto = row_.value(QStringLiteral("DESCONTO"));
    // Null gives a blank box, not zero; enableByRights turns the blank into 0 afterwards.
    DBCBDESCONTO->setEditText(desconto.isNull() ? QString() : numberText(desconto.toDouble()));
    const QVariant dia = row_.value(QStringLiteral("DIA_VENCIMENTO"));
    DBCBVENCIMENTO->setEditText(dia.isNull() ? QString() : QStringLiteral("%1").arg(dia.toInt(), 2, 10, QLatin1Char('0')));
    // This box is not editable, so setCurrentText works only for a listed text and otherwise
    // leaves the selection alone. FormShow therefore puts "Sim" into a null column before loading.
    DBCBRECEBE_EMAIL->setCurrentText(row_.value(QStringLiteral("RECEBER_EMAIL")).toString());
    DBCBNFC->setChecked(row_.value(QStringLiteral("NFC")).toInt() != 0);
    DBCBGynpass->setChecked(row_.value(QStringLiteral("GYMPASS")).toInt() != 0);
    loading_ = false;
}

// What is typed goes into the row buffer at once, as into a bound field.
void TFRMALUNOSPROXIMO::storeEdit(const Bound& b)
{
    // Changes made by load are not the user's and must not be written back.
    if (loading_)
        return;
    QVariant v = b.edit->text();
    if (b.shape == Shape::Date) {
        // Text that gives no valid date stores null, so while a date is being retyped the row does
        // not keep the old one.
        const QDate d = parseDate(b.edit->text());
        v = d.isValid() ? QVariant(d) : QVariant();
    } else if (b.shape == Shape::Phone) {
        // With the mask on, an empty phone field still reads "()-". Removing these signs leaves an
        // empty text, and a filled field is stored without its punctuation.
        QString t = b.edit->text();
        t.remove(u'(');
        t.remove(u')');
        t.remove(u'-');
        v = t;
    }
    row_.insert(b.column, v);
}

// Does for the combo and check boxes what storeEdit does for the edits. It only converts; ranges
// and limits are left to discountRule and dueDayRule.
void TFRMALUNOSPROXIMO::storeChoice(QWidget* choice)
{
    if (loading_)
        return;
    if (choice == DBCBDESCONTO) {
        // A blank box and a text that is no number both store null. The separate blank test makes
        // this hold whatever numberOf returns for an empty text.
        const auto n = ui::numberOf(DBCBDESCONTO->currentText());
        row_.insert(
            QStringLiteral("DESCONTO"), n && !DBCBDESCONTO->currentText().trimmed().isEmpty() ? QVariant(*n) : QVariant());
    } else if (choice == DBCBVENCIMENTO) {
        bool ok = false;
        // "05" is stored as 5, and a text that is no whole number as null. A day such as 45 is
        // still written here and is judged only when dueDayRule runs.
        const int d = DBCBVENCIMENTO->currentText().trimmed().toInt(&ok);
        row_.insert(QStringLiteral("DIA_VENCIMENTO"), ok ? QVariant(d) : QVariant());
    } else if (choice == DBCBRECEBE_EMAIL) {
        row_.insert(QStringLiteral("RECEBER_EMAIL"), DBCBRECEBE_EMAIL->currentText());
    } else if (choice == DBCBNFC) {
        row_.insert(QStringLiteral("NFC"), DBCBNFC->isChecked() ? 1 : 0);
    } else if (choice == DBCBGynpass) {
        row_.insert(QStringLiteral("GYMPASS"), DBCBGynpass->isChecked() ? 1 : 0);
    }
}

// Resets everything an earlier visit may have left: title, class reminder, locks, labels and
// amounts. The amounts are zeroed with the labels because amountToReceive reads the fields, not
// the text on the page.
void TFRMALUNOSPROXIMO::FormShow()
{
    resize(607, 406);
    turmasTag_ = 0;
    PNLTURMAS->hide();
    setWindowTitle(ownerCaption_ + QStringLiteral(" CONTINUAÇÃO"));
    // Every visit starts over: the inactive-member mode may have locked the page.
    modes_.setFieldsEnabled(true);
    // Unlocking all fields just above also opened these three, so they are locked again before the
    // rights are known. If the user's record is not found, they stay this way.
    for (QLineEdit* e : { DBEDTCADASTRO, DBEDTUSUARIO, DBEDTRECEPCIONITA })
        e->setEnabled(false);
    for (QLabel* l : { LBLPLANO, LBLNATIVIDADES, LBLMESES, LBLVALORPLANO, LBLMODALIDADE, LBLNUMERO, LBLVALORMODALIDADE,
             LBLPRECONORMAL, LBLDESCONTOMODALIDADE })
        l->clear();
    planValue_ = feeValue_ = Money();
    const QString table = QStringLiteral("Alunos");
    // The order of the steps matters. Catalogues come first because the plan and fee lookups use
    // them, and rights come before the steps that enable controls. showPerson reads the code from
    // an edit, so load must already have filled it, and showPlanOrFee comes last because it
    // adjusts buttons that enableByRights has just reset.
    ui::openTables({
        { table,
            [this] {
                loadCatalogues();
                showPanel(!plans_.isEmpty());
            } },
        { table, [this] { readRights(); } },
        { table,
            [this] {
                if (row_.value(QStringLiteral("RECEBER_EMAIL")).isNull())
                    row_.insert(QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Sim"));
                load();
            } },
        { table, [this] { showPerson(); } },
        { table, [this] { enableByRights(); } },
        { table, [this] { showPlanOrFee(); } },
    });
    // Locking comes after the steps above, since enableByRights switches several fields and all
    // the actions back on. Done earlier, a page meant only for reading would open for editing.
    if (!modes_.active()) {
        modes_.setFieldsEnabled(false);
        modes_.setActionsEnabled(false);
        BBNRETORNA->setFocus();
    } else {
        focus(DBEDTPUBLICIDADE);
    }
}

// Clears the old rights first, so a user without a record has empty texts. The comparisons then
// differ by field: the discount and the exit date need "Sim" and are locked, while the due day is
// locked only by "Não" and stays open.
void TFRMALUNOSPROXIMO::readRights()
{
    rights_ = {};
    db::Query u(c_,
        QStringLiteral("SELECT ALT_USU_RECEP, R_RECEBE_DESC_MENSALIDADE, C_INATIVAR, C_BLOQUEIAVENCIMENTO "
                       "FROM Usuarios WHERE CODIGO = :C"));
    u.bind(QStringLiteral(":C"), globals().USUARIO_ATUAL.str());
    if (!u.first())
        return;
    rights_.found = true;
    rights_.ALT_USU_RECEP = u.text(QStringLiteral("ALT_USU_RECEP"));
    rights_.R_RECEBE_DESC_MENSALIDADE = u.text(QStringLiteral("R_RECEBE_DESC_MENSALIDADE"));
    rights_.C_INATIVAR = u.text(QStringLiteral("C_INATIVAR"));
    rights_.C_BLOQUEIAVENCIMENTO = u.text(QStringLiteral("C_BLOQUEIAVENCIMENTO"));
}

// The user or receptionist who registered the member, and who may change him.
void TFRMALUNOSPROXIMO::showPerson()
{
    // This setting decides which of the two codes applies, and so the visible edit, the caption
    // and the table in which the name is sought.
    const bool byReceptionist = on(true, "CONTROLEPORRECEPCIONISTA");
    if (rights_.found) {
        const bool may = rights_.ALT_USU_RECEP == u"Sim";
        DBEDTUSUARIO->setEnabled(may && !byReceptionist);
        DBEDTRECEPCIONITA->setEnabled(may && byReceptionist);
    }
    DBEDTUSUARIO->setVisible(!byReceptionist);
    DBEDTRECEPCIONITA->setVisible(byReceptionist);
    LBLUSU_RECEP->setText(byReceptionist ? QStringLiteral("Recepcionista") : QStringLiteral("Usuário"));
    const QVariant name = c_.scalar(byReceptionist ? QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :C")
                                                   : QStringLiteral("SELECT NOME FROM Usuarios WHERE CODIGO = :C"),
        { { QStringLiteral(":C"), (byReceptionist ? DBEDTRECEPCIONITA : DBEDTUSUARIO)->text() } });
    // No valid name means that the code is no longer registered, and the label says so; the code
    // itself stays in the field and in the row.
    LBLNOME->setText(name.isValid() ? name.toString() : QStringLiteral("Excluído"));
}

void TFRMALUNOSPROXIMO::enableByRights()
{
    // The same setting is read again by discountRule and by the return button, so the caption
    // always tells how the number will be judged: percentage or money.
    LBLDESCONTO->setText(on(false, "DESCONTOCADASTRO") ? QStringLiteral("Desconto(%)") : QStringLiteral("Desconto($)"));
    // loading_ is already down at this point, so this assignment also reaches storeChoice and the
    // null discount in the row becomes 0.
    if (DBCBDESCONTO->currentText().isEmpty())
        DBCBDESCONTO->setEditText(QStringLiteral("0"));
    DBCBDESCONTO->setEnabled(rights_.R_RECEBE_DESC_MENSALIDADE == u"Sim");
    DBEDTSAIDA->setEnabled(rights_.C_INATIVAR == u"Sim");
    // The date of inclusion can be typed only for a new member. The due day is open for a new
    // member too, whatever the user's right, and for an existing one unless that right is "Não".
    DBEDTINCLUSAO->setEnabled(inserting());
    DBCBVENCIMENTO->setEnabled(inserting() || rights_.C_BLOQUEIAVENCIMENTO != u"Não");

    // All actions go on first and the exceptions follow. The activities button stays off until
    // showPlanOrFee finds a plan or a fee, since without one there is no permitted number of
    // activities.
    modes_.setActionsEnabled(true);
    BTNATIVIDADES->setEnabled(false);
    if (plans_.isEmpty()) {
        BTNPLANOS->setEnabled(false);
        showPanel(false);
    }
}

// A plan takes precedence over a fee: with a plan set the fee button is locked and the fee is not
// looked at. With neither, the panel stays as the first step of FormShow left it.
void TFRMALUNOSPROXIMO::showPlanOrFee()
{
    showDynamicCaptions(false);
    const bool dynamic = on(false, "MODALIDADE_DINAMICA");
    if (!edit_.PLANO_ALUNO.isEmpty()) {
        BTNMODALIDADES->setEnabled(false);
        BTNATIVIDADES->setEnabled(true);
        if (const auto p = findCode(plans_, edit_.PLANO_ALUNO))
            showPlan(*p);
        showPanel(true);
    } else if (!edit_.MENSALIDADE_ALUNO.isEmpty()) {
        // With dynamic fees the member's previous fee type is put back as the current one before
        // it is looked up and shown.
        if (dynamic && !edit_.MENSALIDADE_ANTERIOR.isEmpty())
            edit_.MENSALIDADE_ALUNO = edit_.MENSALIDADE_ANTERIOR;
        showPanel(false);
        BTNATIVIDADES->setEnabled(true);
        const auto fee = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO);
        if (fee)
            showFee(*fee);
        if (dynamic) {
            showDynamicCaptions(true);
            // An existing member's value is worked out again from the activities stored for him.
            // For a new member the value already in edit_ is kept.
            if (!inserting())
                edit_.VALOR_DINAMICO = CALCULA_ATIVIDADES_ATUAL();
        }
        // This replaces what showFee has just set. A dynamic value above zero wins, otherwise the
        // catalogue value counts: 0 with a catalogue fee of 80 gives 80, and 95.50 with the same
        // fee gives 95.50. If the fee code is unknown as well, the amount is zero.
        feeValue_ = edit_.VALOR_DINAMICO > Money() ? edit_.VALOR_DINAMICO : (fee ? fee->valor : Money());
        LBLVALORMODALIDADE->setText(feeValue_.format(kFeeMask));
    }
    showReevaluation();
}

void TFRMALUNOSPROXIMO::showPanel(bool plan)
{
    PNLPLANOS->setVisible(plan);
    PNLMODALIDADES->setVisible(!plan);
}

// Sets the amount to be received together with the labels. The three labels are shown explicitly
// because BTNMODALIDADESClick hides them one by one, and showing the group alone would not bring
// them back.
void TFRMALUNOSPROXIMO::showPlan(const PlanOrFee& plan)
{
    LBLPLANO->setText(plan.descricao);
    LBLMESES->setText(QString::number(plan.meses));
    LBLNATIVIDADES->setText(QString::number(plan.numero));
    LBLVALORPLANO->setText(plan.valor.format(kFeeMask));
    for (QLabel* l : { LBLPLANO, LBLMESES, LBLNATIVIDADES })
        l->show();
    planValue_ = plan.valor;
}

void TFRMALUNOSPROXIMO::showFee(const PlanOrFee& fee)
{
    LBLMODALIDADE->setText(fee.descricao);
    LBLNUMERO->setText(QString::number(fee.numero));
    LBLVALORMODALIDADE->setText(fee.valor.format(kFeeMask));
    feeValue_ = fee.valor;
}

void TFRMALUNOSPROXIMO::showDynamicCaptions(bool on)
{
    for (QLabel* l : { LBLPRECONORMAL, LBLPRECONORMAL_CAPTION, LBLDESCONTOMODALIDADE, LBLDESCONTOMODALIDADE_CAPTION })
        l->setVisible(on);
}

// Works from the text of the functional assessment field and not from the row, and clears first,
// so removing that date also removes the re-evaluation date. An empty or non-numeric term counts
// as 0.
void TFRMALUNOSPROXIMO::showReevaluation()
{
    LBLRAVALIACAO->clear();
    const QDate funcional = parseDate(DBEDTFUNCIONAL->text());
    if (funcional.isValid())
        LBLRAVALIACAO->setText(formatDate(reevaluationDate(funcional, setting(false, "PRAZOAVALFUN").toInt())));
}

// ---------------------------------------------------------------- dynamic fee

// The labels of the fee type's discount and the value it leaves.
Money TFRMALUNOSPROXIMO::showDynamicFee(Money sum, const PlanOrFee& fee, bool percent)
{
    // Shows the sum before the discount and returns the value after it. It does not touch
    // feeValue_ or the value label; the callers set those from the result.
    LBLPRECONORMAL->setText(sum.format(kFeeMask));
    LBLDESCONTOMODALIDADE_CAPTION->setText(percent ? QStringLiteral("Desconto (%)") : QStringLiteral("Desconto"));
    LBLDESCONTOMODALIDADE->setText(
        percent ? formatFloat(QStringLiteral("#0.00"), fee.desconto) : formatFloat(kFeeMask, fee.desconto));
    return dynamicFee(sum, fee.desconto, percent ? FeeDiscount::Percent : FeeDiscount::Amount).value;
}

// Uses the activities confirmed in the picker and the fee type now chosen.
// CALCULA_ATIVIDADES_ATUAL does the same sum from what is stored for the member and from the fee
// code in the row. In both, an unknown fee leaves the plain sum without discount.
Money TFRMALUNOSPROXIMO::CALCULA_ATIVIDADES()
{
    const Money sum = activitiesSum(activities_, edit_.LBCONFIRMADO);
    const auto fee = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO);
    if (!fee)
        return sum;
    return showDynamicFee(sum, *fee, on(true, "Dinamica_Perc_Valor"));
}

Money TFRMALUNOSPROXIMO::CALCULA_ATIVIDADES_ATUAL()
{
    const QStringList stored = storedActivities(c_, row_.value(QStringLiteral("MATRICULA")).toString(), activities_);
    const Money sum = activitiesSum(activities_, stored);
    const auto fee = findCode(feeTypes_, row_.value(QStringLiteral("MODALIDADE")).toString());
    if (!fee)
        return sum;
    return showDynamicFee(sum, *fee, on(true, "Dinamica_Perc_Valor"));
}

// ---------------------------------------------------------------- pickers

void TFRMALUNOSPROXIMO::BTNPLANOSClick()
{
    turmasTag_ = 0;
    if (plans_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("PLANOS"));
        return;
    }
    // The current plan sets both counts before the picker opens: with a plan for 3 activities,
    // chosen and permitted both start at 3.
    if (const auto p = findCode(plans_, edit_.PLANO_ALUNO))
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = p->numero;
    else
        BTNATIVIDADES->setEnabled(true);
    {
        // The block destroys this picker before the next one opens. Its result code is not used;
        // whether a plan was chosen is read from edit_.PLANO_ALUNO afterwards.
        TFRMSPLANOS picker(edit_, plans_, inserting(), this);
        picker.locate(edit_.PLANO_ALUNO);
        picker.exec();
    }
    // The extra test keeps an empty code from counting as a choice, whatever the lookup returns
    // for it.
    if (const auto p = findCode(plans_, edit_.PLANO_ALUNO); p && !edit_.PLANO_ALUNO.isEmpty()) {
        showPlan(*p);
        showPanel(true);
        BTNMODALIDADES->setEnabled(false);
        BTNATIVIDADES->setEnabled(true);
        BTNATIVIDADESClick();
    } else {
        showPanel(false);
        BTNMODALIDADES->setEnabled(true);
        BTNATIVIDADES->setEnabled(true);
        BTNMODALIDADESClick();
    }
}

// The activities picker follows even when the fee picker was closed without accepting, so the user
// can change activities and keep the fee.
void TFRMALUNOSPROXIMO::BTNMODALIDADESClick()
{
    turmasTag_ = 0;
    for (QLabel* l : { LBLPLANO, LBLNATIVIDADES, LBLMESES })
        l->hide();
    runFeePicker();
    BTNATIVIDADESClick();
}

// Only an accepted picker switches the panel and updates the shown fee. After a cancel the labels
// and feeValue_ stay as they were.
void TFRMALUNOSPROXIMO::runFeePicker()
{
    if (const auto f = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO))
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = f->numero;
    else
        BTNATIVIDADES->setEnabled(true);
    TFRMSMODALIDADES picker(edit_, feeTypes_, inserting(), on(false, "MODALIDADE_DINAMICA"), this);
    picker.locate(edit_.MENSALIDADE_ALUNO);
    if (picker.exec() == QDialog::Accepted) {
        BTNATIVIDADES->setEnabled(true);
        showPanel(false);
        if (const auto f = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO))
            showFee(*f);
    }
}

void TFRMALUNOSPROXIMO::BTNATIVIDADESClick()
{
    // The counts are set again from the plan, or from the fee when there is no plan, just before
    // the picker opens, so they match the item in force even when the button is used on its own.
    if (const auto p = findCode(plans_, edit_.PLANO_ALUNO); p && !edit_.PLANO_ALUNO.isEmpty())
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = p->numero;
    else if (const auto f = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO))
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = f->numero;
    runActivitiesPicker();
    // With dynamic fees the amount follows the confirmed activities, so it is recalculated after
    // each use of the picker, however that was closed.
    if (on(false, "MODALIDADE_DINAMICA")) {
        showDynamicCaptions(true);
        edit_.VALOR_DINAMICO = CALCULA_ATIVIDADES();
        feeValue_ = edit_.VALOR_DINAMICO;
        LBLVALORMODALIDADE->setText(feeValue_.format(kFeeMask));
    }
}

void TFRMALUNOSPROXIMO::runActivitiesPicker()
{
    // isHidden tells whether this panel itself was hidden. isVisible would also depend on the
    // windows around it and could answer false for the panel in use.
    const bool planShown = !PNLPLANOS->isHidden();
    const auto item = planShown ? findCode(plans_, edit_.PLANO_ALUNO) : findCode(feeTypes_, edit_.MENSALIDADE_ALUNO);
    QStringList stored;
    try {
        // The database is read only before the activities have been shown or confirmed in this
        // edit. Later the user's own unsaved choice counts, and reading again would bring back the
        // old one. On a failure the user is told and the picker opens with an empty stored list.
        if (!edit_.ATIVIDADES_EXIBIDAS && !edit_.ATIVIDADES_CONFIRMADAS)
            stored = storedActivities(c_, row_.value(QStringLiteral("MATRICULA")).toString(), activities_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Problema ao carregar tabela de atividades escolhidas"));
    }
    TFRMSATIVIDADES picker(edit_, activities_, stored, item ? item->numero : 0, planShown, inserting(), this);
    picker.exec();
    focus(DBEDTEMAIL);
}

// ---------------------------------------------------------------- classes

void TFRMALUNOSPROXIMO::SBTURMASClick()
{
    turmasTag_ = 0;
    openClasses();
}

// Kept apart from SBTURMASClick because refuse also opens the panel. The button resets the class
// reminder, while opening it from a refusal must leave the reminder as it is. A member with a
// suspension date gets a message and no panel.
void TFRMALUNOSPROXIMO::openClasses()
{
    if (!db::dateFromDatabase(row_.value(QStringLiteral("DATA_TRANCAMENTO"))).isNull()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Aluno Trancado !"));
        return;
    }
    PNLTURMAS->move(0, 0);
    PNLTURMAS->show();
    PNLTURMAS->raise();
    DBEDTTURMA_A->setFocus();
}

std::array<QString, 6> TFRMALUNOSPROXIMO::classTexts() const
{
    std::array<QString, 6> t;
    const std::array<QLineEdit*, 6> edits = classEdits();
    for (int i = 0; i < 6; ++i)
        t[i] = edits[i]->text().trimmed();
    return t;
}

// Enter on a class: an empty one or one with room goes on to the next.
bool TFRMALUNOSPROXIMO::classEnter(int index)
{
    const QString code = classEdits()[index]->text().trimmed();
    if (code.isEmpty())
        return true;
    try {
        if (!hasClasses(c_))
            return false;
        const auto row = findClass(c_, code);
        if (!row) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Turma"));
            return false;
        }
        if (row->full()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Turma Completa"));
            return false;
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    return true;
}

// The search text is cleared with each change of key, because a code typed before means nothing as
// a description.
void TFRMALUNOSPROXIMO::PNLMATRICULAClick()
{
    byDescription_ = false;
    setPanelColour(PNLMATRICULA, true);
    setPanelColour(PNLNOME, false);
    EDTTURMAS1->clear();
    EDTTURMAS1->setFocus();
}

void TFRMALUNOSPROXIMO::PNLNOMEClick()
{
    byDescription_ = true;
    setPanelColour(PNLMATRICULA, false);
    setPanelColour(PNLNOME, true);
    EDTTURMAS1->clear();
    EDTTURMAS1->setFocus();
}

// Returns an empty list both for no match and for a failure, and in either case has already told
// the user, so callers only test for empty.
QList<MemberRow> TFRMALUNOSPROXIMO::Consulta_Turmas()
{
    QList<MemberRow> rows;
    {
        ui::WaitCursor hourglass;
        try {
            rows = findClasses(c_, EDTTURMAS1->text(), byDescription_);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            // The hourglass is released before the message so that the user does not answer it
            // with a waiting cursor. For the message after the block, the end of the scope does
            // the same.
            hourglass.release();
            MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Turma"));
            return {};
        }
    }
    if (rows.isEmpty())
        MENSAGEM(kInfo, MENSAGENS(25));
    return rows;
}

void TFRMALUNOSPROXIMO::SBPROCURAClick()
{
    SBPROCURA->setEnabled(false);
    const QList<MemberRow> rows = Consulta_Turmas();
    if (!rows.isEmpty()) {
        TFRMPESQUISATURMAS search(
            rows,
            [this](const QString& code) {
                for (QLineEdit* e : classEdits())
                    if (e->text().trimmed().isEmpty()) {
                        e->setText(code);
                        return true;
                    }
                return false;
            },
            this);
        search.exec();
    }
    EDTTURMAS1->clear();
    SBPROCURA->setEnabled(true);
}

void TFRMALUNOSPROXIMO::BBNREL_TURMAClick()
{
    const QList<MemberRow> rows = Consulta_Turmas();
    if (rows.isEmpty())
        return;
    const auto report = TFRMIMPCONSULTATURMAS();
    report::ListRows source = classListRows(rows);
    report::previewOrPrint(*report, source, QStringLiteral("V"), this);
}

// Closes the panel when the chosen classes pass the check against the previous ones. A refusal
// shows its reason and puts the caret on the class at the returned index; a negative index means
// there is nothing to refuse.
void TFRMALUNOSPROXIMO::BBNRETORNA_TURClick()
{
    try {
        // Without any registered class there is nothing to check, so the classes are marked for
        // updating and the panel closes.
        if (!hasClasses(c_)) {
            edit_.ATUALIZA_TURMAS = true;
            PNLTURMAS->hide();
            return;
        }
        const std::array<QString, 6> chosen = classTexts();
        if (std::all_of(chosen.begin(), chosen.end(), [](const QString& t) { return t.isEmpty(); }))
            PNLTURMAS->hide();
        edit_.TURMAS_ESCOLHIDAS = chosen;
        const ClassesCheck check
            = checkChosenClasses(chosen, edit_.TURMAS_ANTERIORES, [this](const QString& code) { return findClass(c_, code); });
        if (check.index >= 0) {
            MENSAGEM(kInfo, MENSAGENS(12), check.detail);
            classEdits()[check.index]->setFocus();
            return;
        }
        edit_.TURMAS_ESCOLHIDAS = chosen;
        edit_.ATUALIZA_TURMAS = true;
        PNLTURMAS->hide();
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Turma"));
    }
}

// ---------------------------------------------------------------- field entry

void TFRMALUNOSPROXIMO::focus(QWidget* field)
{
    chain_.focus(field);
}

// The first of the fields shown and enabled, else the other one.
QWidget* TFRMALUNOSPROXIMO::firstShown(std::initializer_list<QWidget*> fields, QWidget* otherwise) const
{
    // isHidden is asked instead of isVisible, so the answer depends on the field's own state and
    // not on whether the page is already on screen.
    for (QWidget* w : fields)
        if (w->isEnabled() && !w->isHidden())
            return w;
    return otherwise;
}

// A date left blank loses its mask, so no bare slashes stay behind, and the row gets null. It
// always lets Enter go on: whether a filled date is acceptable is decided later by checkPageDates.
bool TFRMALUNOSPROXIMO::dateEnter(QLineEdit* e)
{
    if (blankDate(e->text())) {
        e->setInputMask(QString());
        e->clear();
        row_.insert(boundOf(e)->column, QVariant());
    }
    return true;
}

bool TFRMALUNOSPROXIMO::discountRule()
{
    if (const std::optional<PageRefusal> r = checkDiscountEntry(DBCBDESCONTO->currentText(), on(false, "DESCONTOCADASTRO")))
        return refuse(*r);
    return true;
}

// The text is rewritten in the form dueDayText gives it. Dereferencing that result relies on
// checkDueDay having accepted the same text just before.
bool TFRMALUNOSPROXIMO::dueDayRule()
{
    if (const std::optional<PageRefusal> r = checkDueDay(DBCBVENCIMENTO->currentText()))
        return refuse(*r);
    DBCBVENCIMENTO->setEditText(*dueDayText(DBCBVENCIMENTO->currentText()));
    return true;
}

// Runs on Enter, on leaving the field and again from the return button, because another member may
// have taken the locker in between. A database error counts as a refusal, so the page cannot be
// finished with an unchecked locker.
bool TFRMALUNOSPROXIMO::lockerRule()
{
    QLineEdit* e = DBEDTARMARIO;
    LockerCheck check { LockerState::None, QString() };
    try {
        check = checkLocker(c_, e->text(), row_.value(QStringLiteral("MATRICULA")).toString());
    } catch (const db::DbError& err) {
        exceptionlog::append(err.message());
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Armario"));
        e->setFocus();
        return false;
    }
    // An empty locker is stored as null and not as an empty text. A number that does not exist
    // stays as typed for the user to see; otherwise the field takes the number in the form the
    // check returned, even if the locker is then refused.
    if (check.state == LockerState::None)
        row_.insert(QStringLiteral("ARMARIO"), QVariant());
    else if (check.state != LockerState::Nonexistent)
        e->setText(check.number);
    if (const std::optional<PageRefusal> r = checkLockerEntry(check))
        return refuse(*r);
    return true;
}

// The same rule serves both codes and both ways out of the field. An empty code lets Enter pass
// but is refused when the field is left by Tab or mouse.
bool TFRMALUNOSPROXIMO::personRule(bool receptionist, bool leaving)
{
    QLineEdit* e = receptionist ? DBEDTRECEPCIONITA : DBEDTUSUARIO;
    const QString typed = e->text().trimmed();
    const QString detail = receptionist ? QStringLiteral("Operador - Recepcionista") : QStringLiteral("Usuário");
    if (typed.isEmpty()) {
        if (!leaving)
            return true;
        MENSAGEM(kInfo, MENSAGENS(8), detail);
        return false;
    }
    const QString code = ui::padLeft(typed, 2);
    e->setText(code);
    QVariant name;
    try {
        name = c_.scalar(receptionist ? QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :C")
                                      : QStringLiteral("SELECT NOME FROM Usuarios WHERE CODIGO = :C"),
            { { QStringLiteral(":C"), code } });
    } catch (const db::DbError& err) {
        // After a failed query the name is still invalid, so the code takes the same path as an
        // unknown one: message, cleared field, focus back.
        exceptionlog::append(err.message());
    }
    if (!name.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(8), detail);
        e->clear();
        e->setFocus();
        return false;
    }
    LBLNOME->setText(name.toString());
    return true;
}

// Enter checks a field and moves on; the key rules are each field's own.
void TFRMALUNOSPROXIMO::chainFields()
{
    const auto to = [](QWidget* next) { return [next] { return next; }; };
    const auto date = [this](QLineEdit* e) { return [this, e] { return dateEnter(e); }; };
    const auto link = [this](QWidget* field, std::function<bool()> onEnter, std::function<QWidget*()> next,
                          std::function<void()> focus = {}) {
        // Enter stays with the chain; other keys go to fieldKey, which can swallow them.
        chain_.add({ field, std::move(onEnter), std::move(next),
            ui::FieldChain::enterOr(field, [this, field](QKeyEvent& key) { return fieldKey(field, key); }), std::move(focus) });
    };
    chain_.setEnd(BBNRETORNA);
    link(DBEDTPUBLICIDADE, {}, [this] {
        return firstShown({ DBEDTINCLUSAO, DBCBDESCONTO, DBCBVENCIMENTO, DBEDTCADASTRO, DBEDTSAIDA }, DBEDTOBSERVACAO);
    });
    link(DBEDTINCLUSAO, date(DBEDTINCLUSAO), [this] {
        return firstShown({ DBCBDESCONTO, DBCBVENCIMENTO, DBEDTCADASTRO, DBEDTSAIDA }, DBEDTOBSERVACAO);
    });
    link(
        DBCBDESCONTO, [this] { return discountRule(); },
        [this] {
            // A due day the user may not change is passed over.
            if (rights_.C_BLOQUEIAVENCIMENTO != u"Não")
                return static_cast<QWidget*>(DBCBVENCIMENTO);
            return firstShown({ DBEDTSAIDA }, DBEDTOBSERVACAO);
        });
    link(
        DBCBVENCIMENTO, [this] { return dueDayRule(); }, [this] { return firstShown({ DBEDTSAIDA }, DBEDTOBSERVACAO); });
    link(DBEDTCADASTRO, date(DBEDTCADASTRO), to(DBEDTSAIDA));
    link(DBEDTSAIDA, date(DBEDTSAIDA), to(DBEDTOBSERVACAO));
    link(DBEDTOBSERVACAO, {}, to(DBEDTMEDICA));
    link(DBEDTMEDICA, date(DBEDTMEDICA), to(DBEDTFUNCIONAL));
    link(
        DBEDTFUNCIONAL,
        [this] {
            // The date step's result is ignored because it is always true. It must run first, so
            // that a field holding only the mask is emptied before the re-evaluation date is
            // worked out.
            dateEnter(DBEDTFUNCIONAL);
            showReevaluation();
            return true;
        },
        to(DBEDTNUTRI));
    link(DBEDTNUTRI, date(DBEDTNUTRI), to(DBEDTPROFISSAO));
    link(DBEDTPROFISSAO, {}, to(DBEDTEMPRESA));
    link(DBEDTEMPRESA, {}, to(DBEDTTELEFONECOM));
    // Arriving by Enter, the caret stands after the area code.
    link(DBEDTTELEFONECOM, {}, to(DBEDTEMAIL), [this] {
        DBEDTTELEFONECOM->setFocus();
        // The area code with its brackets fills positions 0 to 4, as in (011), so 5 is the first
        // place after it.
        DBEDTTELEFONECOM->setCursorPosition(5);
    });
    link(DBEDTEMAIL, {}, to(DBCBRECEBE_EMAIL));
    link(DBCBRECEBE_EMAIL, {}, to(DBEDTARMARIO));
    link(
        DBEDTARMARIO, [this] { return lockerRule(); },
        [this] {
            return firstShown({ DBEDTUSUARIO, DBEDTRECEPCIONITA }, BBNRETORNA);
        });
    link(
        DBEDTUSUARIO, [this] { return personRule(false, false); }, to(BBNRETORNA));
    link(
        DBEDTRECEPCIONITA, [this] { return personRule(true, false); }, to(BBNRETORNA));
    const std::array<QLineEdit*, 6> classes = classEdits();
    // The index is captured by value, so each field keeps its own. Enter goes from A to F and from
    // F to the panel's own return button, not to the page's.
    for (int i = 0; i < 6; ++i)
        link(
            classes[i], [this, i] { return classEnter(i); }, to(i < 5 ? static_cast<QWidget*>(classes[i + 1]) : BBNRETORNA_TUR));
}

// Leaving a field checks it as Enter does, for the fields that say so.
bool TFRMALUNOSPROXIMO::fieldLeft(QWidget* field)
{
    if (field == DBCBDESCONTO)
        return discountRule();
    if (field == DBEDTARMARIO)
        return lockerRule();
    if (field == DBEDTUSUARIO || field == DBEDTRECEPCIONITA)
        return personRule(field == DBEDTRECEPCIONITA, true);
    if (field == DBEDTFUNCIONAL)
        showReevaluation();
    return true;
}

// True swallows the key and false lets the control have it. Keys that type nothing, such as the
// arrows, pass, except Delete and Insert in a combo box.
bool TFRMALUNOSPROXIMO::fieldKey(QWidget* field, QKeyEvent& key)
{
    if (qobject_cast<QComboBox*>(field) && (key.key() == Qt::Key_Delete || key.key() == Qt::Key_Insert))
        return true;
    if (!ui::typesText(key))
        return false;
    // Typed characters are swallowed here, so a letter cannot change the answer by accident; the
    // list and the double click still can.
    if (field == DBCBRECEBE_EMAIL)
        return true;
    if (field == DBCBDESCONTO || field == DBCBVENCIMENTO) {
        const QString allowed = field == DBCBDESCONTO ? kDigits + QStringLiteral(",.") : kDigits;
        for (const QChar ch : key.text())
            if (!allowed.contains(ch))
                return true;
        // A typed point is turned into the decimal comma: after 12, the point key gives "12,".
        // Only the discount gets this far with a point, since the due day allows nothing but
        // digits.
        if (key.text() == u".") {
            DBCBDESCONTO->lineEdit()->insert(QStringLiteral(","));
            return true;
        }
        return false;
    }
    const Bound* b = boundOf(field);
    if (!b)
        return false;
    if (!b->keys.isEmpty())
        for (const QChar ch : key.text())
            if (!b->keys.contains(ch))
                return true;
    // The first character typed into a blank date puts the mask on and sets the caret at the
    // start. The key then goes on to the field and lands in the first day position. dateEnter
    // takes the mask off again if the field ends up blank.
    if (b->shape == Shape::Date && b->edit->inputMask().isEmpty() && blankDate(b->edit->text())) {
        b->edit->setInputMask(kDayMask);
        b->edit->setCursorPosition(0);
        row_.insert(b->column, QVariant());
    }
    return false;
}

// Names the field an event belongs to, or null for controls without leaving rules, such as the
// check boxes and the class search edit.
QWidget* TFRMALUNOSPROXIMO::fieldOf(QObject* watched) const
{
    auto* control = qobject_cast<QWidget*>(watched);
    // A combo box's edit stands for the box.
    if (control && qobject_cast<QComboBox*>(control->parentWidget()))
        control = control->parentWidget();
    if (control && (boundOf(control) || control == DBCBDESCONTO || control == DBCBVENCIMENTO || control == DBCBRECEBE_EMAIL))
        return control;
    return nullptr;
}

bool TFRMALUNOSPROXIMO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && (watched == PNLMATRICULA || watched == PNLNOME)) {
        watched == PNLMATRICULA ? PNLMATRICULAClick() : PNLNOMEClick();
        return true;
    }
    QWidget* field = fieldOf(watched);
    // A double click flips between "Sim" and "Não" and is eaten. The change reaches the row
    // through the box's own signal.
    if (event->type() == QEvent::MouseButtonDblClick && field == DBCBRECEBE_EMAIL) {
        QApplication::beep();
        DBCBRECEBE_EMAIL->setCurrentText(
            DBCBRECEBE_EMAIL->currentText() == u"Sim" ? QStringLiteral("Não") : QStringLiteral("Sim"));
        return true;
    }
    // The chain answers only for fields it knows. An empty result means that the key is not its
    // concern, and the event goes on to the usual handling.
    if (event->type() == QEvent::KeyPress)
        if (const std::optional<bool> eaten = chain_.filter(watched, event))
            return *eaten;
    if (field && event->type() == QEvent::FocusOut && !checking_) {
        // Only Tab, back Tab and the mouse count as leaving. Opening a list or switching to
        // another window also takes the focus away, but the user is not finished with the field
        // then.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
            // A rule may open a message or move the focus, which sends further focus events while
            // it is still running. The flag keeps those from starting a second check inside the
            // first.
            checking_ = true;
            fieldLeft(field);
            checking_ = false;
        }
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched); e && boundOf(e))
        ui::selectOnEntry(*e, *event);
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Retorna

SecondPageEntries TFRMALUNOSPROXIMO::entries() const
{
    SecondPageEntries page;
    page.cadastro = DBEDTCADASTRO->text();
    page.inclusao = DBEDTINCLUSAO->text();
    page.saida = DBEDTSAIDA->text();
    page.medica = DBEDTMEDICA->text();
    page.funcional = DBEDTFUNCIONAL->text();
    page.nutri = DBEDTNUTRI->text();
    page.email = DBEDTEMAIL->text();
    page.plan = edit_.PLANO_ALUNO;
    page.previousPlan = edit_.PLANO_ANTERIOR;
    page.fee = edit_.MENSALIDADE_ALUNO;
    page.previousFee = edit_.MENSALIDADE_ANTERIOR;
    page.changingMember = ownerCaption_ == kSecondPageEdit;
    page.classesReminded = turmasTag_ != 0;
    page.suspended = !db::dateFromDatabase(row_.value(QStringLiteral("DATA_TRANCAMENTO"))).isNull();
    page.activitiesChosen = edit_.ATIVIDADES_ESCOLHIDAS;
    page.activitiesPermitted = edit_.ATIVIDADES_PERMITIDAS;
    page.classes = classTexts();
    return page;
}

// Always returns false, so a rule can report and fail in one statement. The refusal names its
// field by object name, so the names set in build must match those the checks use; an empty name
// means a message only.
bool TFRMALUNOSPROXIMO::refuse(const PageRefusal& refusal)
{
    MENSAGEM(kInfo, refusal.message, refusal.detail);
    if (refusal.focus.isEmpty())
        return false;
    QWidget* w = findChild<QWidget*>(refusal.focus);
    if (refusal.clear) {
        // Clearing works through the control, so the text signal also updates the row.
        if (auto* box = qobject_cast<QComboBox*>(w))
            box->setEditText(QString());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
    }
    // The classes panel is hidden most of the time, so focusing it would do nothing; it has to be
    // opened, with its own test for a suspended member.
    if (w == PNLTURMAS)
        openClasses();
    else
        focus(w);
    return false;
}

// The visible panel decides: the fee while its group is shown, otherwise the plan. Both values are
// kept in fields, so nothing is read back from formatted labels.
Money TFRMALUNOSPROXIMO::amountToReceive() const
{
    return !PNLMODALIDADES->isHidden() ? feeValue_ : planValue_;
}

void TFRMALUNOSPROXIMO::BBNRETORNAClick()
{
    // In the read-only mode nothing can have changed, so the page closes with its own result and
    // skips all the checks.
    if (!modes_.active()) {
        done(ReadOnly);
        return;
    }
    try {
        SecondPageEntries page = entries();
        // Passed on as a function, so the check itself decides whether the setting has to be read.
        const auto classesMandatory = [this] { return on(false, "OBRIGATORIO_TURMA"); };
        if (const std::optional<PageRefusal> r = checkClassReminder(page, classesMandatory)) {
            refuse(*r);
            // Set after the refusal so that the reminder stops the user once: on the next press
            // entries reports it as given. Opening a picker or the classes by their buttons, or
            // showing the page again, resets it.
            turmasTag_ = 1;
            return;
        }
        if (!lockerRule())
            return;
        if (exitDateMarksClasses(page))
            edit_.ATUALIZA_TURMAS = true;
        if (const std::optional<PageRefusal> dates = checkPageDates(page)) {
            refuse(*dates);
            return;
        }
        const Money amount = amountToReceive();
        // An empty discount is none; one that is no number is refused as Enter refuses it.
        const QString discountText = DBCBDESCONTO->currentText().trimmed();
        if (discountText.isEmpty()) {
            // Writing "0" here keeps the later conversion and the text in the box in step with
            // each other.
            DBCBDESCONTO->setEditText(QStringLiteral("0"));
        } else if (!ui::numberOf(discountText)) {
            discountRule();
            return;
        }
        row_.insert(QStringLiteral("DESCONTO"), ui::numberOf(DBCBDESCONTO->currentText()).value_or(0));
        // The text is rewritten from the stored number, so the box shows exactly what will be
        // used: 5 is shown as "5", even if "05" was picked from the list.
        DBCBDESCONTO->setEditText(numberText(row_.value(QStringLiteral("DESCONTO")).toDouble()));
        if (!dueDayRule())
            return;
        // A refused plan or fee clears the fee and takes the user straight to the fee picker. The
        // page stays open afterwards, and the return button must be pressed again to go through
        // all the checks.
        if (const std::optional<PageRefusal> r = checkPlanOrFee(page)) {
            MENSAGEM(kInfo, r->message, r->detail);
            edit_.MENSALIDADE_ALUNO.clear();
            BTNMODALIDADES->setEnabled(true);
            BTNMODALIDADESClick();
            BTNATIVIDADES->setEnabled(true);
            return;
        }
        // Unlike the checks around it, this one does not stop the return: the user is told, the
        // activities picker opens, and the checks go on.
        if (const std::optional<PageRefusal> r = checkActivitiesCount(page)) {
            MENSAGEM(kInfo, r->message, r->detail);
            BTNATIVIDADESClick();
        }
        if (const std::optional<PageRefusal> r = checkClassesChosen(page, classesMandatory, [this] { return hasClasses(c_); })) {
            refuse(*r);
            // A refusal that names no field is only a notice, and the return continues; one that
            // names a field keeps the page open.
            if (!r->focus.isEmpty())
                return;
        }
        // These values are added now because the discount has just been normalised in the row and
        // its check needs the amount it applies to.
        page.discount = row_.value(QStringLiteral("DESCONTO")).toDouble();
        page.discountInPercent = on(false, "DESCONTOCADASTRO");
        page.toReceive = amount;
        page.emailRequired = on(true, "EMAIL");
        if (const std::optional<PageRefusal> r = checkPageDiscountAndEmail(page)) {
            refuse(*r);
            return;
        }
    } catch (const db::DbError& e) {
        // A database error in any of the checks leaves the page open with everything typed still
        // in place, so the user can try again.
        ui::tableFailed(e, QStringLiteral("Alunos"));
        return;
    }
    // Closing with Checked saves nothing by itself: the results are in the row buffer and in
    // edit_, for whoever opened the page.
    done(Checked);
}

} // namespace qv::members
