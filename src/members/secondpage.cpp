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
#include "settings/parameterrow.h"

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

const QString kSecondPageEdit = QStringLiteral("ALTERAÇÃO DE ALUNOS");
const QString kSecondPageInsert = QStringLiteral("INCLUSÃO DE ALUNOS");
const QString kFeeMask = QStringLiteral("R$###,##0.00");
const QString kDayMask = QStringLiteral("00/00/0000;_");
const QString kDigits = QStringLiteral("0123456789");

enum class Shape { Text, Upper, Lower, Date, Phone };
struct SecondPageEdit {
    const char* name;
    const char* column;
    int maxLength;
    Shape shape;
    const char* keys; // besides Backspace and Enter; empty: any
};
const SecondPageEdit kSecondPageEdits[] = {
    { "DBEDTPUBLICIDADE", "PUBLICIDADE", 20, Shape::Upper, "" },
    { "DBEDTINCLUSAO", "DATA_INCLUSAO", 10, Shape::Date, " /0123456789" },
    { "DBEDTCADASTRO", "DATA_CADASTRADO", 10, Shape::Date, " /0123456789" },
    { "DBEDTSAIDA", "SAIDA", 10, Shape::Date, "0123456789" },
    { "DBEDTOBSERVACAO", "OBSERVACAO", 40, Shape::Upper, "" },
    { "DBEDTMEDICA", "DATA_MEDICA", 10, Shape::Date, "0123456789" },
    { "DBEDTFUNCIONAL", "DATA_FUNCIONAL", 10, Shape::Date, "0123456789" },
    { "DBEDTNUTRI", "DATA_NUTRI", 10, Shape::Date, "0123456789" },
    { "DBEDTPROFISSAO", "PROFISSAO", 20, Shape::Upper, "" },
    { "DBEDTEMPRESA", "EMPRESA", 20, Shape::Upper, "" },
    { "DBEDTTELEFONECOM", "TELEFONECOM", 14, Shape::Phone, "0123456789" },
    { "DBEDTEMAIL", "EMAIL", 60, Shape::Lower, "" },
    { "DBEDTARMARIO", "ARMARIO", 3, Shape::Text, " 0123456789" },
    { "DBEDTUSUARIO", "USUARIO", 2, Shape::Upper, " 0123456789" },
    { "DBEDTRECEPCIONITA", "RECEPCIONISTA", 2, Shape::Upper, " 0123456789" },
    { "DBEDTTURMA_A", "TURMA_A", 7, Shape::Upper, "" },
    { "DBEDTTURMA_B", "TURMA_B", 7, Shape::Upper, "" },
    { "DBEDTTURMA_C", "TURMA_C", 7, Shape::Upper, "" },
    { "DBEDTTURMA_D", "TURMA_D", 7, Shape::Upper, "" },
    { "DBEDTTURMA_E", "TURMA_E", 7, Shape::Upper, "" },
    { "DBEDTTURMA_F", "TURMA_F", 7, Shape::Upper, "" },
};

const SecondPageEdit* specOf(const QString& name)
{
    for (const SecondPageEdit& s : kSecondPageEdits)
        if (name == QLatin1String(s.name))
            return &s;
    return nullptr;
}

QString classEdit(int i)
{
    return QStringLiteral("DBEDTTURMA_") + QChar(u'A' + i);
}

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

void setPanelColour(QLabel* panel, bool chosen)
{
    panel->setStyleSheet(QStringLiteral("background-color: %1; color: white; padding: 2px;")
                             .arg(chosen ? QStringLiteral("green") : QStringLiteral("red")));
}

} // namespace

TFRMALUNOSPROXIMO::TFRMALUNOSPROXIMO(db::Connection& c, MemberRow& row, MemberEdit& edit, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , c_(c)
    , row_(row)
    , edit_(edit)
{
    setObjectName(QStringLiteral("TFRMALUNOSPROXIMO"));
    setWindowTitle(QStringLiteral("CONTINUAÇÃO"));
    build();
}

QLineEdit* TFRMALUNOSPROXIMO::addEdit(const QString& name, const QString& column, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->installEventFilter(this);
    edits_.insert(name, e);
    columns_.insert(name, column);
    connect(e, &QLineEdit::textChanged, this, [this, name] { store(name); });
    return e;
}

void TFRMALUNOSPROXIMO::build()
{
    for (const SecondPageEdit& s : kSecondPageEdits) {
        QLineEdit* e = addEdit(QString::fromLatin1(s.name), QString::fromLatin1(s.column), s.maxLength);
        if (s.shape == Shape::Upper)
            ui::upperCaseAsTyped(e);
        if (s.shape == Shape::Lower)
            connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                const int at = e->cursorPosition();
                e->setText(t.toLower());
                e->setCursorPosition(at);
            });
    }
    edit(QStringLiteral("DBEDTCADASTRO"))->setEnabled(false);
    for (const char* person : { "DBEDTUSUARIO", "DBEDTRECEPCIONITA" })
        edit(QString::fromLatin1(person))->setEnabled(false);

    desconto_ = new QComboBox(this);
    desconto_->setObjectName(QStringLiteral("DBCBDESCONTO"));
    desconto_->setEditable(true);
    for (int p = 0; p < 100; p += 5)
        desconto_->addItem(QStringLiteral("%1").arg(p, 2, 10, QLatin1Char('0')));
    vencimento_ = new QComboBox(this);
    vencimento_->setObjectName(QStringLiteral("DBCBVENCIMENTO"));
    vencimento_->setEditable(true);
    for (int d = 1; d <= 31; ++d)
        vencimento_->addItem(QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')));
    recebeEmail_ = new QComboBox(this);
    recebeEmail_->setObjectName(QStringLiteral("DBCBRECEBE_EMAIL"));
    recebeEmail_->addItems({ QStringLiteral("Sim"), QStringLiteral("Não") });
    for (QComboBox* box : { desconto_, vencimento_, recebeEmail_ }) {
        box->installEventFilter(this);
        if (box->lineEdit())
            box->lineEdit()->installEventFilter(this);
    }
    connect(desconto_, &QComboBox::currentTextChanged, this, [this] { store(QStringLiteral("DBCBDESCONTO")); });
    connect(vencimento_, &QComboBox::currentTextChanged, this, [this] { store(QStringLiteral("DBCBVENCIMENTO")); });
    connect(recebeEmail_, &QComboBox::currentTextChanged, this, [this] { store(QStringLiteral("DBCBRECEBE_EMAIL")); });
    nfc_ = new QCheckBox(QStringLiteral("NFS-e"), this);
    nfc_->setObjectName(QStringLiteral("DBCBNFC"));
    gympass_ = new QCheckBox(QStringLiteral("Gympass"), this);
    gympass_->setObjectName(QStringLiteral("DBCBGynpass"));
    connect(nfc_, &QCheckBox::toggled, this, [this] { store(QStringLiteral("DBCBNFC")); });
    connect(gympass_, &QCheckBox::toggled, this, [this] { store(QStringLiteral("DBCBGynpass")); });

    resize(607, 406);
    auto* main = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    form->setSpacing(3);
    auto put = [&](int r, int c, const QString& caption, QWidget* w, int span = 1) {
        auto* l = new QLabel(caption, this);
        form->addWidget(l, r * 2, c, 1, span);
        form->addWidget(w, r * 2 + 1, c, 1, span);
        return l;
    };
    auto e = [this](const char* name) { return edit(QString::fromLatin1(name)); };
    put(0, 0, QStringLiteral("Publicidade"), e("DBEDTPUBLICIDADE"), 2);
    put(0, 2, QStringLiteral("Inclusão"), e("DBEDTINCLUSAO"));
    descontoCaption_ = put(0, 3, QStringLiteral("Desconto(%)"), desconto_);
    descontoCaption_->setObjectName(QStringLiteral("LBLDESCONTO"));
    put(0, 4, QStringLiteral("Dia Venc."), vencimento_);
    put(0, 5, QStringLiteral("Cadastro"), e("DBEDTCADASTRO"));
    put(1, 0, QStringLiteral("Saída"), e("DBEDTSAIDA"));
    put(1, 1, QStringLiteral("Observação"), e("DBEDTOBSERVACAO"), 3);
    put(1, 4, QStringLiteral("Médica"), e("DBEDTMEDICA"));
    put(1, 5, QStringLiteral("Funcional"), e("DBEDTFUNCIONAL"));
    put(2, 0, QStringLiteral("Nutricional"), e("DBEDTNUTRI"));
    put(2, 1, QStringLiteral("Profissão"), e("DBEDTPROFISSAO"), 2);
    put(2, 3, QStringLiteral("Empresa"), e("DBEDTEMPRESA"), 2);
    put(2, 5, QStringLiteral("Tel.: Comercial"), e("DBEDTTELEFONECOM"));
    put(3, 0, QStringLiteral("E-mail"), e("DBEDTEMAIL"), 3);
    put(3, 3, QStringLiteral("Receber E-mail ?"), recebeEmail_);
    put(3, 4, QStringLiteral("Armário"), e("DBEDTARMARIO"));
    auto* reav = new QLabel(QStringLiteral("Reavaliação"), this);
    reavaliacao_ = valueLabel(this, "LBLRAVALIACAO");
    form->addWidget(reav, 6, 5);
    form->addWidget(reavaliacao_, 7, 5);
    usuRecep_ = new QLabel(QStringLiteral("Usuário"), this);
    usuRecep_->setObjectName(QStringLiteral("LBLUSU_RECEP"));
    nome_ = valueLabel(this, "LBLNOME");
    auto* person = new QHBoxLayout;
    person->addWidget(e("DBEDTUSUARIO"));
    person->addWidget(e("DBEDTRECEPCIONITA"));
    person->addWidget(nome_, 1);
    form->addWidget(usuRecep_, 8, 0);
    form->addLayout(person, 9, 0, 1, 3);
    form->addWidget(nfc_, 9, 3);
    form->addWidget(gympass_, 9, 4);
    main->addLayout(form);

    // Plan and fee type share one place; one of them shows.
    auto* money = new QHBoxLayout;
    planos_ = new QGroupBox(QStringLiteral("PLANO"), this);
    planos_->setObjectName(QStringLiteral("PNLPLANOS"));
    modalidades_ = new QGroupBox(QStringLiteral("MENSALIDADE"), this);
    modalidades_->setObjectName(QStringLiteral("PNLMODALIDADES"));
    auto labelPair = [this](QGridLayout* g, int r, int c, const char* caption, const char* name) {
        auto* cap = new QLabel(QString::fromUtf8(caption), this);
        cap->setObjectName(QString::fromLatin1(name) + QStringLiteral("_CAPTION"));
        QLabel* v = valueLabel(this, name);
        labels_.insert(QString::fromLatin1(name), v);
        labels_.insert(cap->objectName(), cap);
        g->addWidget(cap, r, c);
        g->addWidget(v, r, c + 1);
    };
    auto* pg = new QGridLayout(planos_);
    QLabel* plano = valueLabel(this, "LBLPLANO");
    labels_.insert(QStringLiteral("LBLPLANO"), plano);
    pg->addWidget(plano, 0, 0, 1, 4);
    labelPair(pg, 1, 0, "Nº de Atividades", "LBLNATIVIDADES");
    labelPair(pg, 1, 2, "Meses", "LBLMESES");
    labelPair(pg, 2, 0, "Valor:", "LBLVALORPLANO");
    auto* mg = new QGridLayout(modalidades_);
    QLabel* modalidade = valueLabel(this, "LBLMODALIDADE");
    labels_.insert(QStringLiteral("LBLMODALIDADE"), modalidade);
    mg->addWidget(modalidade, 0, 0, 1, 4);
    labelPair(mg, 1, 0, "Nº de Atividades", "LBLNUMERO");
    labelPair(mg, 1, 2, "Valor:", "LBLVALORMODALIDADE");
    labelPair(mg, 2, 0, "Valor Normal", "LBLPRECONORMAL");
    labelPair(mg, 2, 2, "Desconto (%)", "LBLDESCONTOMODALIDADE");
    showDynamicCaptions(false);
    auto* stack = new QGridLayout;
    stack->addWidget(planos_, 0, 0);
    stack->addWidget(modalidades_, 0, 0);
    money->addLayout(stack, 1);
    auto* pick = new QGridLayout;
    btnPlanos_ = ui::glyphButton(this, QStringLiteral("BTNPLANOS"), QStringLiteral("Planos"), QStyle::SP_FileDialogListView);
    btnModalidades_ = ui::glyphButton(
        this, QStringLiteral("BTNMODALIDADES"), QStringLiteral("Mensalidades"), QStyle::SP_FileDialogDetailedView);
    btnAtividades_
        = ui::glyphButton(this, QStringLiteral("BTNATIVIDADES"), QStringLiteral("Atividades"), QStyle::SP_FileDialogContentsView);
    sbTurmas_
        = ui::glyphButton(this, QStringLiteral("SBTURMAS"), QStringLiteral("Inclusão de Turmas"), QStyle::SP_FileDialogStart);
    retorna_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    btnAtividades_->setEnabled(false);
    pick->addWidget(btnPlanos_, 0, 0);
    pick->addWidget(btnModalidades_, 0, 1);
    pick->addWidget(btnAtividades_, 0, 2);
    pick->addWidget(sbTurmas_, 1, 0);
    pick->addWidget(retorna_, 1, 2);
    money->addLayout(pick);
    main->addLayout(money);
    connect(btnPlanos_, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BTNPLANOSClick);
    connect(btnModalidades_, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BTNMODALIDADESClick);
    connect(btnAtividades_, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BTNATIVIDADESClick);
    connect(sbTurmas_, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::SBTURMASClick);
    connect(retorna_, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BBNRETORNAClick);

    // The classes panel, over the page's top left corner while it is used.
    turmas_ = new QFrame(this);
    turmas_->setObjectName(QStringLiteral("PNLTURMAS"));
    turmas_->setFrameShape(QFrame::Panel);
    turmas_->setFrameShadow(QFrame::Raised);
    turmas_->setAutoFillBackground(true);
    auto* tl = new QVBoxLayout(turmas_);
    auto* box = new QGroupBox(QStringLiteral(" Cadastro de turmas "), turmas_);
    auto* bg = new QGridLayout(box);
    for (int i = 0; i < 6; ++i) {
        QLineEdit* t = edit(classEdit(i));
        t->setParent(box);
        bg->addWidget(new QLabel(QStringLiteral("Turma ") + QChar(u'A' + i), box), 0, i);
        bg->addWidget(t, 1, i);
    }
    tl->addWidget(box);
    auto* search = new QHBoxLayout;
    pnlMatricula_ = new QLabel(QStringLiteral("Código"), turmas_);
    pnlMatricula_->setObjectName(QStringLiteral("PNLMATRICULA"));
    pnlNome_ = new QLabel(QStringLiteral("Descrição"), turmas_);
    pnlNome_->setObjectName(QStringLiteral("PNLNOME"));
    for (QLabel* p : { pnlMatricula_, pnlNome_ })
        p->installEventFilter(this);
    setPanelColour(pnlMatricula_, true);
    setPanelColour(pnlNome_, false);
    procura_ = new QLineEdit(turmas_);
    procura_->setObjectName(QStringLiteral("EDTTURMAS1"));
    ui::upperCaseAsTyped(procura_);
    procura_->setMinimumWidth(140);
    sbProcura_ = ui::glyphButton(
        turmas_, QStringLiteral("SBPROCURA"), QStringLiteral("Procura de Turma"), QStyle::SP_FileDialogContentsView);
    auto* rel = ui::glyphButton(
        turmas_, QStringLiteral("BBNREL_TURMA"), QStringLiteral("Consulta de Turmas"), QStyle::SP_FileDialogInfoView);
    auto* back = ui::glyphButton(turmas_, QStringLiteral("BBNRETORNA_TUR"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    search->addWidget(pnlMatricula_);
    search->addWidget(pnlNome_);
    search->addWidget(procura_, 1);
    search->addWidget(sbProcura_);
    search->addWidget(rel);
    search->addWidget(back);
    tl->addLayout(search);
    turmas_->setGeometry(0, 0, 640, 150);
    turmas_->hide();
    connect(sbProcura_, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::SBPROCURAClick);
    connect(rel, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BBNREL_TURMAClick);
    connect(back, &QToolButton::clicked, this, &TFRMALUNOSPROXIMO::BBNRETORNA_TURClick);
}

QWidget* TFRMALUNOSPROXIMO::panel(const char* name) const
{
    return findChild<QWidget*>(QString::fromLatin1(name));
}

QString TFRMALUNOSPROXIMO::setting(bool second, const char* column) const
{
    return settings::setting(
        c_, second ? settings::ParameterTable::Sacvar2 : settings::ParameterTable::Sacvar, QString::fromLatin1(column))
        .text();
}

// ---------------------------------------------------------------- opening

void TFRMALUNOSPROXIMO::prepare(const QString& ownerCaption, bool inactive)
{
    ownerCaption_ = ownerCaption;
    inactive_ = inactive;
    inserting_ = ownerCaption == kSecondPageInsert;
}

void TFRMALUNOSPROXIMO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFRMALUNOSPROXIMO::loadCatalogues()
{
    plans_ = plans(c_);
    feeTypes_ = feeTypes(c_);
    activities_ = registeredActivities(c_);
}

void TFRMALUNOSPROXIMO::load()
{
    loading_ = true;
    for (auto it = edits_.cbegin(); it != edits_.cend(); ++it) {
        QLineEdit* e = it.value();
        const QVariant v = row_.value(columns_.value(it.key()));
        const SecondPageEdit* s = specOf(it.key());
        e->setInputMask(QString());
        if (s->shape == Shape::Date) {
            const QDate d = db::dateFromDatabase(v);
            e->setText(isEmptyDate(d) ? QString() : formatDate(d));
        } else if (s->shape == Shape::Phone) {
            e->setInputMask(QStringLiteral("(999)9999-9999;_"));
            e->setText(v.toString());
        } else {
            e->setText(v.toString());
        }
    }
    const QVariant desconto = row_.value(QStringLiteral("DESCONTO"));
    desconto_->setEditText(desconto.isNull() ? QString() : numberText(desconto.toDouble()));
    const QVariant dia = row_.value(QStringLiteral("DIA_VENCIMENTO"));
    vencimento_->setEditText(dia.isNull() ? QString() : QStringLiteral("%1").arg(dia.toInt(), 2, 10, QLatin1Char('0')));
    recebeEmail_->setCurrentText(row_.value(QStringLiteral("RECEBER_EMAIL")).toString());
    nfc_->setChecked(row_.value(QStringLiteral("NFC")).toInt() != 0);
    gympass_->setChecked(row_.value(QStringLiteral("GYMPASS")).toInt() != 0);
    loading_ = false;
}

// What is typed goes into the row buffer at once, as into a bound field.
void TFRMALUNOSPROXIMO::store(const QString& name)
{
    if (loading_)
        return;
    if (name == u"DBCBDESCONTO") {
        const auto n = ui::numberOf(desconto_->currentText());
        row_.insert(QStringLiteral("DESCONTO"), n && !desconto_->currentText().trimmed().isEmpty() ? QVariant(*n) : QVariant());
    } else if (name == u"DBCBVENCIMENTO") {
        bool ok = false;
        const int d = vencimento_->currentText().trimmed().toInt(&ok);
        row_.insert(QStringLiteral("DIA_VENCIMENTO"), ok ? QVariant(d) : QVariant());
    } else if (name == u"DBCBRECEBE_EMAIL") {
        row_.insert(QStringLiteral("RECEBER_EMAIL"), recebeEmail_->currentText());
    } else if (name == u"DBCBNFC") {
        row_.insert(QStringLiteral("NFC"), nfc_->isChecked() ? 1 : 0);
    } else if (name == u"DBCBGynpass") {
        row_.insert(QStringLiteral("GYMPASS"), gympass_->isChecked() ? 1 : 0);
    } else if (QLineEdit* e = edits_.value(name)) {
        const SecondPageEdit* s = specOf(name);
        QVariant v = e->text();
        if (s->shape == Shape::Date) {
            const QDate d = parseDate(e->text());
            v = d.isValid() ? QVariant(d) : QVariant();
        } else if (s->shape == Shape::Phone) {
            QString t = e->text();
            t.remove(u'(');
            t.remove(u')');
            t.remove(u'-');
            v = t;
        }
        row_.insert(columns_.value(name), v);
    }
}

void TFRMALUNOSPROXIMO::FormShow()
{
    resize(607, 406);
    turmasTag_ = 0;
    turmas_->hide();
    setWindowTitle(ownerCaption_ + QStringLiteral(" CONTINUAÇÃO"));
    // Every visit starts over: the inactive-member mode may have locked the page.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
            w->setEnabled(w != edit(QStringLiteral("DBEDTCADASTRO")) && w != edit(QStringLiteral("DBEDTUSUARIO"))
                && w != edit(QStringLiteral("DBEDTRECEPCIONITA")));
    for (QLabel* l : labels_)
        if (!l->objectName().endsWith(QLatin1String("_CAPTION")))
            l->clear();
    planValue_ = feeValue_ = Money();
    try {
        loadCatalogues();
        showPanel(!plans_.isEmpty());
        rights_.clear();
        db::Query u(c_,
            QStringLiteral("SELECT ALT_USU_RECEP, R_RECEBE_DESC_MENSALIDADE, C_INATIVAR, C_BLOQUEIAVENCIMENTO "
                           "FROM Usuarios WHERE CODIGO = :C"));
        u.bind(QStringLiteral(":C"), globals().USUARIO_ATUAL.str());
        const bool found = u.first();
        for (const char* right : { "ALT_USU_RECEP", "R_RECEBE_DESC_MENSALIDADE", "C_INATIVAR", "C_BLOQUEIAVENCIMENTO" })
            rights_.insert(QString::fromLatin1(right), found ? u.text(QString::fromLatin1(right)) : QString());
        if (row_.value(QStringLiteral("RECEBER_EMAIL")).isNull())
            row_.insert(QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Sim"));
        load();

        const bool byReceptionist = on(true, "CONTROLEPORRECEPCIONISTA");
        QLineEdit* usuario = edit(QStringLiteral("DBEDTUSUARIO"));
        QLineEdit* recepcionista = edit(QStringLiteral("DBEDTRECEPCIONITA"));
        if (found) {
            const bool may = rights_.value(QStringLiteral("ALT_USU_RECEP")) == u"Sim";
            usuario->setEnabled(may && !byReceptionist);
            recepcionista->setEnabled(may && byReceptionist);
        }
        usuario->setVisible(!byReceptionist);
        recepcionista->setVisible(byReceptionist);
        usuRecep_->setText(byReceptionist ? QStringLiteral("Recepcionista") : QStringLiteral("Usuário"));
        const QVariant name = c_.scalar(byReceptionist ? QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :C")
                                                       : QStringLiteral("SELECT NOME FROM Usuarios WHERE CODIGO = :C"),
            { { QStringLiteral(":C"), (byReceptionist ? recepcionista : usuario)->text() } });
        nome_->setText(name.isValid() ? name.toString() : QStringLiteral("Excluído"));

        descontoCaption_->setText(on(false, "DESCONTOCADASTRO") ? QStringLiteral("Desconto(%)") : QStringLiteral("Desconto($)"));
        if (desconto_->currentText().isEmpty())
            desconto_->setEditText(QStringLiteral("0"));
        desconto_->setEnabled(rights_.value(QStringLiteral("R_RECEBE_DESC_MENSALIDADE")) == u"Sim");
        edit(QStringLiteral("DBEDTSAIDA"))->setEnabled(rights_.value(QStringLiteral("C_INATIVAR")) == u"Sim");
        edit(QStringLiteral("DBEDTINCLUSAO"))->setEnabled(inserting_);
        vencimento_->setEnabled(inserting_ || rights_.value(QStringLiteral("C_BLOQUEIAVENCIMENTO")) != u"Não");

        btnPlanos_->setEnabled(true);
        btnModalidades_->setEnabled(true);
        btnAtividades_->setEnabled(false);
        sbTurmas_->setEnabled(true);
        planos_->setEnabled(true);
        if (plans_.isEmpty()) {
            btnPlanos_->setEnabled(false);
            showPanel(false);
        }
        showDynamicCaptions(false);
        const bool dynamic = on(false, "MODALIDADE_DINAMICA");
        if (!edit_.PLANO_ALUNO.isEmpty()) {
            btnModalidades_->setEnabled(false);
            btnAtividades_->setEnabled(true);
            if (const auto p = findCode(plans_, edit_.PLANO_ALUNO))
                showPlan(*p);
            showPanel(true);
        } else if (!edit_.MENSALIDADE_ALUNO.isEmpty()) {
            if (dynamic && !edit_.MENSALIDADE_ANTERIOR.isEmpty())
                edit_.MENSALIDADE_ALUNO = edit_.MENSALIDADE_ANTERIOR;
            showPanel(false);
            btnAtividades_->setEnabled(true);
            const auto fee = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO);
            if (fee)
                showFee(*fee);
            if (dynamic) {
                showDynamicCaptions(true);
                if (!inserting_)
                    edit_.VALOR_DINAMICO = CALCULA_ATIVIDADES_ATUAL();
            }
            feeValue_ = edit_.VALOR_DINAMICO > Money() ? edit_.VALOR_DINAMICO : (fee ? fee->valor : Money());
            labels_.value(QStringLiteral("LBLVALORMODALIDADE"))->setText(feeValue_.format(kFeeMask));
        }
        showReevaluation();
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Alunos"));
    }
    if (inactive_) {
        for (QWidget* w : findChildren<QWidget*>())
            if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QCheckBox*>(w))
                w->setEnabled(false);
        for (QWidget* w : { static_cast<QWidget*>(btnPlanos_), static_cast<QWidget*>(btnModalidades_),
                 static_cast<QWidget*>(btnAtividades_), static_cast<QWidget*>(sbTurmas_), static_cast<QWidget*>(planos_) })
            w->setEnabled(false);
        retorna_->setFocus();
    } else {
        focus(QStringLiteral("DBEDTPUBLICIDADE"));
    }
}

void TFRMALUNOSPROXIMO::showPanel(bool plan)
{
    planos_->setVisible(plan);
    modalidades_->setVisible(!plan);
}

void TFRMALUNOSPROXIMO::showPlan(const PlanOrFee& plan)
{
    labels_.value(QStringLiteral("LBLPLANO"))->setText(plan.descricao);
    labels_.value(QStringLiteral("LBLMESES"))->setText(QString::number(plan.meses));
    labels_.value(QStringLiteral("LBLNATIVIDADES"))->setText(QString::number(plan.numero));
    labels_.value(QStringLiteral("LBLVALORPLANO"))->setText(plan.valor.format(kFeeMask));
    for (const char* l : { "LBLPLANO", "LBLMESES", "LBLNATIVIDADES" })
        labels_.value(QString::fromLatin1(l))->show();
    planValue_ = plan.valor;
}

void TFRMALUNOSPROXIMO::showFee(const PlanOrFee& fee)
{
    labels_.value(QStringLiteral("LBLMODALIDADE"))->setText(fee.descricao);
    labels_.value(QStringLiteral("LBLNUMERO"))->setText(QString::number(fee.numero));
    labels_.value(QStringLiteral("LBLVALORMODALIDADE"))->setText(fee.valor.format(kFeeMask));
    feeValue_ = fee.valor;
}

void TFRMALUNOSPROXIMO::showDynamicCaptions(bool on)
{
    for (const char* l : { "LBLPRECONORMAL", "LBLDESCONTOMODALIDADE" }) {
        labels_.value(QString::fromLatin1(l))->setVisible(on);
        labels_.value(QString::fromLatin1(l) + QStringLiteral("_CAPTION"))->setVisible(on);
    }
}

void TFRMALUNOSPROXIMO::showReevaluation()
{
    reavaliacao_->clear();
    const QDate funcional = parseDate(edit(QStringLiteral("DBEDTFUNCIONAL"))->text());
    if (funcional.isValid())
        reavaliacao_->setText(formatDate(reevaluationDate(funcional, setting(false, "PRAZOAVALFUN").toInt())));
}

// ---------------------------------------------------------------- dynamic fee

namespace {

// The labels of the fee type's discount and the value it leaves.
Money showDynamicFee(const QHash<QString, QLabel*>& labels, Money sum, const PlanOrFee& fee, bool percent)
{
    labels.value(QStringLiteral("LBLPRECONORMAL"))->setText(sum.format(kFeeMask));
    labels.value(QStringLiteral("LBLDESCONTOMODALIDADE_CAPTION"))
        ->setText(percent ? QStringLiteral("Desconto (%)") : QStringLiteral("Desconto"));
    labels.value(QStringLiteral("LBLDESCONTOMODALIDADE"))
        ->setText(percent ? formatFloat(QStringLiteral("#0.00"), fee.desconto) : formatFloat(kFeeMask, fee.desconto));
    return dynamicFee(sum, fee.desconto, percent ? FeeDiscount::Percent : FeeDiscount::Amount).value;
}

} // namespace

Money TFRMALUNOSPROXIMO::CALCULA_ATIVIDADES()
{
    const Money sum = activitiesSum(activities_, edit_.LBCONFIRMADO);
    const auto fee = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO);
    if (!fee)
        return sum;
    return showDynamicFee(labels_, sum, *fee, on(true, "Dinamica_Perc_Valor"));
}

Money TFRMALUNOSPROXIMO::CALCULA_ATIVIDADES_ATUAL()
{
    const QStringList stored = storedActivities(c_, row_.value(QStringLiteral("MATRICULA")).toString(), activities_);
    const Money sum = activitiesSum(activities_, stored);
    const auto fee = findCode(feeTypes_, row_.value(QStringLiteral("MODALIDADE")).toString());
    if (!fee)
        return sum;
    return showDynamicFee(labels_, sum, *fee, on(true, "Dinamica_Perc_Valor"));
}

// ---------------------------------------------------------------- pickers

void TFRMALUNOSPROXIMO::BTNPLANOSClick()
{
    turmasTag_ = 0;
    if (plans_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("PLANOS"));
        return;
    }
    if (const auto p = findCode(plans_, edit_.PLANO_ALUNO))
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = p->numero;
    else
        btnAtividades_->setEnabled(true);
    {
        TFRMSPLANOS picker(edit_, plans_, inserting_, this);
        picker.locate(edit_.PLANO_ALUNO);
        picker.exec();
    }
    if (const auto p = findCode(plans_, edit_.PLANO_ALUNO); p && !edit_.PLANO_ALUNO.isEmpty()) {
        showPlan(*p);
        showPanel(true);
        btnModalidades_->setEnabled(false);
        btnAtividades_->setEnabled(true);
        BTNATIVIDADESClick();
    } else {
        showPanel(false);
        btnModalidades_->setEnabled(true);
        btnAtividades_->setEnabled(true);
        BTNMODALIDADESClick();
    }
}

void TFRMALUNOSPROXIMO::BTNMODALIDADESClick()
{
    turmasTag_ = 0;
    for (const char* l : { "LBLPLANO", "LBLNATIVIDADES", "LBLMESES" })
        labels_.value(QString::fromLatin1(l))->hide();
    runFeePicker();
    BTNATIVIDADESClick();
}

void TFRMALUNOSPROXIMO::runFeePicker()
{
    if (const auto f = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO))
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = f->numero;
    else
        btnAtividades_->setEnabled(true);
    TFRMSMODALIDADES picker(edit_, feeTypes_, inserting_, on(false, "MODALIDADE_DINAMICA"), this);
    picker.locate(edit_.MENSALIDADE_ALUNO);
    if (picker.exec() == QDialog::Accepted) {
        btnAtividades_->setEnabled(true);
        showPanel(false);
        if (const auto f = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO))
            showFee(*f);
    }
}

void TFRMALUNOSPROXIMO::BTNATIVIDADESClick()
{
    if (const auto p = findCode(plans_, edit_.PLANO_ALUNO); p && !edit_.PLANO_ALUNO.isEmpty())
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = p->numero;
    else if (const auto f = findCode(feeTypes_, edit_.MENSALIDADE_ALUNO))
        edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = f->numero;
    runActivitiesPicker();
    if (on(false, "MODALIDADE_DINAMICA")) {
        showDynamicCaptions(true);
        edit_.VALOR_DINAMICO = CALCULA_ATIVIDADES();
        feeValue_ = edit_.VALOR_DINAMICO;
        labels_.value(QStringLiteral("LBLVALORMODALIDADE"))->setText(feeValue_.format(kFeeMask));
    }
}

void TFRMALUNOSPROXIMO::runActivitiesPicker()
{
    const bool planShown = !planos_->isHidden();
    const auto item = planShown ? findCode(plans_, edit_.PLANO_ALUNO) : findCode(feeTypes_, edit_.MENSALIDADE_ALUNO);
    QStringList stored;
    try {
        if (!edit_.ATIVIDADES_EXIBIDAS && !edit_.ATIVIDADES_CONFIRMADAS)
            stored = storedActivities(c_, row_.value(QStringLiteral("MATRICULA")).toString(), activities_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Problema ao carregar tabela de atividades escolhidas"));
    }
    TFRMSATIVIDADES picker(edit_, activities_, stored, item ? item->numero : 0, planShown, inserting_, this);
    picker.exec();
    focus(QStringLiteral("DBEDTEMAIL"));
}

// ---------------------------------------------------------------- classes

void TFRMALUNOSPROXIMO::SBTURMASClick()
{
    turmasTag_ = 0;
    openClasses();
}

void TFRMALUNOSPROXIMO::openClasses()
{
    if (!db::dateFromDatabase(row_.value(QStringLiteral("DATA_TRANCAMENTO"))).isNull()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Aluno Trancado !"));
        return;
    }
    turmas_->move(0, 0);
    turmas_->show();
    turmas_->raise();
    edit(classEdit(0))->setFocus();
}

std::array<QString, 6> TFRMALUNOSPROXIMO::classTexts() const
{
    std::array<QString, 6> t;
    for (int i = 0; i < 6; ++i)
        t[i] = edit(classEdit(i))->text().trimmed();
    return t;
}

void TFRMALUNOSPROXIMO::classEnter(int index)
{
    auto next = [&] {
        if (index < 5)
            edit(classEdit(index + 1))->setFocus();
        else
            findChild<QWidget*>(QStringLiteral("BBNRETORNA_TUR"))->setFocus();
    };
    const QString code = edit(classEdit(index))->text().trimmed();
    if (code.isEmpty()) {
        next();
        return;
    }
    try {
        if (!hasClasses(c_))
            return;
        const auto row = findClass(c_, code);
        if (!row) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Turma"));
            return;
        }
        if (row->full()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Turma Completa"));
            return;
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    next();
}

void TFRMALUNOSPROXIMO::PNLMATRICULAClick()
{
    byDescription_ = false;
    setPanelColour(pnlMatricula_, true);
    setPanelColour(pnlNome_, false);
    procura_->clear();
    procura_->setFocus();
}

void TFRMALUNOSPROXIMO::PNLNOMEClick()
{
    byDescription_ = true;
    setPanelColour(pnlMatricula_, false);
    setPanelColour(pnlNome_, true);
    procura_->clear();
    procura_->setFocus();
}

QList<MemberRow> TFRMALUNOSPROXIMO::Consulta_Turmas()
{
    QList<MemberRow> rows;
    {
        ui::WaitCursor hourglass;
        try {
            rows = findClasses(c_, procura_->text(), byDescription_);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            hourglass.release();
            MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Turma"));
            return {};
        }
    }
    if (rows.isEmpty())
        MENSAGEM(kInfo, MENSAGENS(25));
    return rows;
}

void TFRMALUNOSPROXIMO::writeClass(int index, const QString& code)
{
    edit(classEdit(index))->setText(code);
}

void TFRMALUNOSPROXIMO::SBPROCURAClick()
{
    sbProcura_->setEnabled(false);
    const QList<MemberRow> rows = Consulta_Turmas();
    if (!rows.isEmpty()) {
        TFRMPESQUISATURMAS search(
            rows,
            [this](const QString& code) {
                for (int i = 0; i < 6; ++i)
                    if (edit(classEdit(i))->text().trimmed().isEmpty()) {
                        writeClass(i, code);
                        return true;
                    }
                return false;
            },
            this);
        search.exec();
    }
    procura_->clear();
    sbProcura_->setEnabled(true);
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

void TFRMALUNOSPROXIMO::BBNRETORNA_TURClick()
{
    try {
        if (!hasClasses(c_)) {
            edit_.ATUALIZA_TURMAS = true;
            turmas_->hide();
            return;
        }
        const std::array<QString, 6> chosen = classTexts();
        if (std::all_of(chosen.begin(), chosen.end(), [](const QString& t) { return t.isEmpty(); }))
            turmas_->hide();
        edit_.TURMAS_ESCOLHIDAS = chosen;
        const ClassesCheck check
            = checkChosenClasses(chosen, edit_.TURMAS_ANTERIORES, [this](const QString& code) { return findClass(c_, code); });
        if (check.index >= 0) {
            MENSAGEM(kInfo, MENSAGENS(12), check.detail);
            edit(classEdit(check.index))->setFocus();
            return;
        }
        edit_.TURMAS_ESCOLHIDAS = chosen;
        edit_.ATUALIZA_TURMAS = true;
        turmas_->hide();
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Turma"));
    }
}

// ---------------------------------------------------------------- field entry

void TFRMALUNOSPROXIMO::focus(const QString& name)
{
    QWidget* w = edits_.value(name);
    if (!w)
        w = findChild<QWidget*>(name);
    if (!w)
        return;
    w->setFocus();
    if (name == u"DBEDTTELEFONECOM")
        edits_.value(name)->setCursorPosition(5);
}

void TFRMALUNOSPROXIMO::focusFirst(std::initializer_list<const char*> names, const char* otherwise)
{
    for (const char* n : names)
        if (QWidget* w = findChild<QWidget*>(QString::fromLatin1(n)); w && w->isEnabled() && !w->isHidden()) {
            focus(QString::fromLatin1(n));
            return;
        }
    focus(QString::fromLatin1(otherwise));
}

bool TFRMALUNOSPROXIMO::dateEnter(QLineEdit* e)
{
    if (blankDate(e->text())) {
        e->setInputMask(QString());
        e->clear();
        row_.insert(columns_.value(e->objectName()), QVariant());
    }
    return true;
}

bool TFRMALUNOSPROXIMO::discountRule()
{
    if (const std::optional<PageRefusal> r = checkDiscountEntry(desconto_->currentText(), on(false, "DESCONTOCADASTRO")))
        return refuse(*r);
    return true;
}

bool TFRMALUNOSPROXIMO::dueDayRule()
{
    if (const std::optional<PageRefusal> r = checkDueDay(vencimento_->currentText()))
        return refuse(*r);
    vencimento_->setEditText(*dueDayText(vencimento_->currentText()));
    return true;
}

bool TFRMALUNOSPROXIMO::lockerRule()
{
    QLineEdit* e = edit(QStringLiteral("DBEDTARMARIO"));
    LockerCheck check { LockerState::None, QString() };
    try {
        check = checkLocker(c_, e->text(), row_.value(QStringLiteral("MATRICULA")).toString());
    } catch (const db::DbError& err) {
        exceptionlog::append(err.message());
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Armario"));
        e->setFocus();
        return false;
    }
    if (check.state == LockerState::None)
        row_.insert(QStringLiteral("ARMARIO"), QVariant());
    else if (check.state != LockerState::Nonexistent)
        e->setText(check.number);
    if (const std::optional<PageRefusal> r = checkLockerEntry(check))
        return refuse(*r);
    return true;
}

bool TFRMALUNOSPROXIMO::personRule(bool receptionist, bool leaving)
{
    QLineEdit* e = edit(receptionist ? QStringLiteral("DBEDTRECEPCIONITA") : QStringLiteral("DBEDTUSUARIO"));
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
        exceptionlog::append(err.message());
    }
    if (!name.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(8), detail);
        e->clear();
        e->setFocus();
        return false;
    }
    nome_->setText(name.toString());
    return true;
}

void TFRMALUNOSPROXIMO::fieldEnter(const QString& name)
{
    QLineEdit* e = edits_.value(name);
    const bool dueDayLocked = rights_.value(QStringLiteral("C_BLOQUEIAVENCIMENTO")) == u"Não";
    if (name == u"DBEDTPUBLICIDADE") {
        focusFirst({ "DBEDTINCLUSAO", "DBCBDESCONTO", "DBCBVENCIMENTO", "DBEDTCADASTRO", "DBEDTSAIDA" }, "DBEDTOBSERVACAO");
    } else if (name == u"DBEDTINCLUSAO") {
        dateEnter(e);
        focusFirst({ "DBCBDESCONTO", "DBCBVENCIMENTO", "DBEDTCADASTRO", "DBEDTSAIDA" }, "DBEDTOBSERVACAO");
    } else if (name == u"DBCBDESCONTO") {
        if (!discountRule())
            return;
        if (!dueDayLocked)
            focus(QStringLiteral("DBCBVENCIMENTO"));
        else
            focusFirst({ "DBEDTSAIDA" }, "DBEDTOBSERVACAO");
    } else if (name == u"DBCBVENCIMENTO") {
        if (dueDayRule())
            focusFirst({ "DBEDTSAIDA" }, "DBEDTOBSERVACAO");
    } else if (name == u"DBEDTCADASTRO") {
        dateEnter(e);
        focus(QStringLiteral("DBEDTSAIDA"));
    } else if (name == u"DBEDTSAIDA") {
        dateEnter(e);
        focus(QStringLiteral("DBEDTOBSERVACAO"));
    } else if (name == u"DBEDTOBSERVACAO") {
        focus(QStringLiteral("DBEDTMEDICA"));
    } else if (name == u"DBEDTMEDICA") {
        dateEnter(e);
        focus(QStringLiteral("DBEDTFUNCIONAL"));
    } else if (name == u"DBEDTFUNCIONAL") {
        dateEnter(e);
        showReevaluation();
        focus(QStringLiteral("DBEDTNUTRI"));
    } else if (name == u"DBEDTNUTRI") {
        dateEnter(e);
        focus(QStringLiteral("DBEDTPROFISSAO"));
    } else if (name == u"DBEDTPROFISSAO") {
        focus(QStringLiteral("DBEDTEMPRESA"));
    } else if (name == u"DBEDTEMPRESA") {
        focus(QStringLiteral("DBEDTTELEFONECOM"));
    } else if (name == u"DBEDTTELEFONECOM") {
        focus(QStringLiteral("DBEDTEMAIL"));
    } else if (name == u"DBEDTEMAIL") {
        focus(QStringLiteral("DBCBRECEBE_EMAIL"));
    } else if (name == u"DBCBRECEBE_EMAIL") {
        focus(QStringLiteral("DBEDTARMARIO"));
    } else if (name == u"DBEDTARMARIO") {
        if (lockerRule())
            focusFirst({ "DBEDTUSUARIO", "DBEDTRECEPCIONITA" }, "BBNRETORNA");
    } else if (name == u"DBEDTUSUARIO" || name == u"DBEDTRECEPCIONITA") {
        if (personRule(name == u"DBEDTRECEPCIONITA", false))
            focus(QStringLiteral("BBNRETORNA"));
    } else if (name.startsWith(QLatin1String("DBEDTTURMA_"))) {
        classEnter(name.back().unicode() - u'A');
    }
}

// Leaving a field checks it as Enter does, for the fields that say so.
bool TFRMALUNOSPROXIMO::fieldLeft(const QString& name)
{
    if (name == u"DBCBDESCONTO")
        return discountRule();
    if (name == u"DBEDTARMARIO")
        return lockerRule();
    if (name == u"DBEDTUSUARIO" || name == u"DBEDTRECEPCIONITA")
        return personRule(name == u"DBEDTRECEPCIONITA", true);
    if (name == u"DBEDTFUNCIONAL")
        showReevaluation();
    return true;
}

bool TFRMALUNOSPROXIMO::typedKey(QWidget* control, QKeyEvent& key)
{
    if (!ui::typesText(key))
        return false;
    const QString name = control->objectName();
    if (name == u"DBCBRECEBE_EMAIL")
        return true;
    if (name == u"DBCBDESCONTO" || name == u"DBCBVENCIMENTO") {
        const QString allowed = name == u"DBCBDESCONTO" ? kDigits + QStringLiteral(",.") : kDigits;
        for (const QChar ch : key.text())
            if (!allowed.contains(ch))
                return true;
        if (key.text() == u".") {
            desconto_->lineEdit()->insert(QStringLiteral(","));
            return true;
        }
        return false;
    }
    auto* e = qobject_cast<QLineEdit*>(control);
    const SecondPageEdit* s = specOf(name);
    if (!e || !s)
        return false;
    const QString keys = QString::fromLatin1(s->keys);
    if (!keys.isEmpty())
        for (const QChar ch : key.text())
            if (!keys.contains(ch))
                return true;
    if (s->shape == Shape::Date && e->inputMask().isEmpty() && blankDate(e->text())) {
        e->setInputMask(kDayMask);
        e->setCursorPosition(0);
        row_.insert(columns_.value(name), QVariant());
    }
    return false;
}

bool TFRMALUNOSPROXIMO::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* control = qobject_cast<QWidget*>(watched);
    // A combo box's edit stands for the box.
    if (control && qobject_cast<QComboBox*>(control->parentWidget()))
        control = control->parentWidget();
    const QString name = control ? control->objectName() : QString();
    if (event->type() == QEvent::MouseButtonRelease && (watched == pnlMatricula_ || watched == pnlNome_)) {
        watched == pnlMatricula_ ? PNLMATRICULAClick() : PNLNOMEClick();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick && control == recebeEmail_) {
        QApplication::beep();
        recebeEmail_->setCurrentText(recebeEmail_->currentText() == u"Sim" ? QStringLiteral("Não") : QStringLiteral("Sim"));
        return true;
    }
    const bool field = edits_.contains(name) || control == desconto_ || control == vencimento_ || control == recebeEmail_;
    if (field && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            fieldEnter(name);
            return true;
        }
        if (qobject_cast<QComboBox*>(control) && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert))
            return true;
        return typedKey(control, *key);
    }
    if (field && event->type() == QEvent::FocusOut && !checking_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
            checking_ = true;
            fieldLeft(name);
            checking_ = false;
        }
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched); e && edits_.contains(e->objectName()))
        ui::selectOnEntry(*e, *event);
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Retorna

SecondPageEntries TFRMALUNOSPROXIMO::entries() const
{
    const auto text = [this](const char* name) { return edit(QString::fromLatin1(name))->text(); };
    SecondPageEntries page;
    page.cadastro = text("DBEDTCADASTRO");
    page.inclusao = text("DBEDTINCLUSAO");
    page.saida = text("DBEDTSAIDA");
    page.medica = text("DBEDTMEDICA");
    page.funcional = text("DBEDTFUNCIONAL");
    page.nutri = text("DBEDTNUTRI");
    page.email = text("DBEDTEMAIL");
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

bool TFRMALUNOSPROXIMO::refuse(const PageRefusal& refusal)
{
    MENSAGEM(kInfo, refusal.message, refusal.detail);
    if (refusal.focus.isEmpty())
        return false;
    QWidget* w = findChild<QWidget*>(refusal.focus);
    if (refusal.clear) {
        if (auto* box = qobject_cast<QComboBox*>(w))
            box->setEditText(QString());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
    }
    if (w == turmas_)
        openClasses();
    else
        focus(refusal.focus);
    return false;
}

Money TFRMALUNOSPROXIMO::amountToReceive() const
{
    return !modalidades_->isHidden() ? feeValue_ : planValue_;
}

void TFRMALUNOSPROXIMO::BBNRETORNAClick()
{
    if (inactive_) {
        done(ReadOnly);
        return;
    }
    try {
        SecondPageEntries page = entries();
        const auto classesMandatory = [this] { return on(false, "OBRIGATORIO_TURMA"); };
        if (const std::optional<PageRefusal> r = checkClassReminder(page, classesMandatory)) {
            refuse(*r);
            turmasTag_ = 1;
            return;
        }
        if (!lockerRule())
            return;
        const std::optional<PageRefusal> dates = checkPageDates(page);
        // An exit date that passed its own checks marks the classes for update.
        const bool exitPassed = !dates || (dates->focus != u"DBEDTINCLUSAO" && dates->focus != u"DBEDTSAIDA");
        if (exitPassed && !blankDate(page.saida))
            edit_.ATUALIZA_TURMAS = true;
        if (dates) {
            refuse(*dates);
            return;
        }
        const Money amount = amountToReceive();
        // An empty discount is none; one that is no number is refused as Enter refuses it.
        const QString discountText = desconto_->currentText().trimmed();
        if (discountText.isEmpty()) {
            desconto_->setEditText(QStringLiteral("0"));
        } else if (!ui::numberOf(discountText)) {
            discountRule();
            return;
        }
        row_.insert(QStringLiteral("DESCONTO"), ui::numberOf(desconto_->currentText()).value_or(0));
        desconto_->setEditText(numberText(row_.value(QStringLiteral("DESCONTO")).toDouble()));
        if (!dueDayRule())
            return;
        if (const std::optional<PageRefusal> r = checkPlanOrFee(page)) {
            MENSAGEM(kInfo, r->message, r->detail);
            edit_.MENSALIDADE_ALUNO.clear();
            btnModalidades_->setEnabled(true);
            BTNMODALIDADESClick();
            btnAtividades_->setEnabled(true);
            return;
        }
        if (const std::optional<PageRefusal> r = checkActivitiesCount(page)) {
            MENSAGEM(kInfo, r->message, r->detail);
            BTNATIVIDADESClick();
        }
        if (const std::optional<PageRefusal> r = checkClassesChosen(page, classesMandatory, [this] { return hasClasses(c_); })) {
            refuse(*r);
            if (!r->focus.isEmpty())
                return;
        }
        page.discount = row_.value(QStringLiteral("DESCONTO")).toDouble();
        page.discountInPercent = on(false, "DESCONTOCADASTRO");
        page.toReceive = amount;
        page.emailRequired = on(true, "EMAIL");
        if (const std::optional<PageRefusal> r = checkPageDiscountAndEmail(page)) {
            refuse(*r);
            return;
        }
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Alunos"));
        return;
    }
    done(Checked);
}

} // namespace qv::members
