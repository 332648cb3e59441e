/*
 * Runs the window where members or employees are chosen for ID cards, and sends the cards to the
 * preview or the printer. build() makes the controls; the first show opens the tables, learns the
 * card type and enables what suits it. Numbers then come in by Enter in an edit or a double click
 * in the list: fillNumber() opens the five edits one after the other, while a range for key-ring
 * tags goes through range_. VIDEO_IMPRESSORA() reads the rows, counts the members' cards, outputs
 * the layout and ends in reset(). A panel for members edits the observation kept in the settings.
 */
#include "members/cardswindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/contractwindow.h"
#include "members/courtesywindow.h"
#include "members/memberlistgrid.h"
#include "members/membernumbers.h"
#include "members/memberpick.h"
#include "platform/report/output.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace qv::members {
namespace {

const QString kObsCarteira = QStringLiteral("Observação Carteira");
const QString kObsCadastro = QStringLiteral("Observação Cadastro");
constexpr int kObservationLength = 120;

} // namespace

// The connection is held by reference and must outlive the window. The card type is not known yet;
// showEvent() has it read.
CardSelectionWindow::CardSelectionWindow(db::Connection& c, Kind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , kind_(kind)
{
    build();
}

void CardSelectionWindow::build()
{
    const bool members = kind_ == Kind::Members;
    setObjectName(members ? QStringLiteral("TFRMALUNOCARTEIRA") : QStringLiteral("TFRMFUNCCARTEIRA"));
    setWindowTitle(members ? QStringLiteral("Carteira(s) do(s) Aluno(s)") : QStringLiteral("Carteira(s) do(s) Funcionário(s)"));
    resize(members ? QSize(532, 361) : QSize(546, 351));
    auto* main = new QVBoxLayout(this);

    group_
        = new QGroupBox(members ? QStringLiteral(" Intervalo de Alunos ") : QStringLiteral(" Intervalo de Funcionários "), this);
    group_->setObjectName(QStringLiteral("GroupBox1"));
    auto* numbers = new QGridLayout(group_);
    numbers->setVerticalSpacing(2);
    for (int i = 0; i < 5; ++i) {
        edits_[i] = memberNumberEdit(group_, QStringLiteral("EDTMATRICULA%1").arg(i + 1));
        edits_[i]->installEventFilter(this);
        names_[i] = memberNameLabel(group_, QStringLiteral("LBLMATRICULA%1").arg(i + 1), 220);
        numbers->addWidget(new QLabel(QStringLiteral("Matrícula %1").arg(i + 1), group_), i, 0);
        numbers->addWidget(edits_[i], i, 1);
        numbers->addWidget(names_[i], i, 2);
    }

    // The range of the key-ring tags, shown over the five numbers.
    keyRing_ = new QFrame(members ? static_cast<QWidget*>(this) : group_);
    keyRing_->setObjectName(QStringLiteral("PNLCHAVEIRO"));
    auto* range = new QGridLayout(keyRing_);
    ends_ = addMemberRange(keyRing_, range, 220, this);
    keyRing_->hide();
    if (members) {
        // The frame is a child of the window and not of group_ here, because showEvent() hides
        // group_ for key-ring tags and a hidden parent would take the frame with it.
        main->addWidget(group_);
        main->addWidget(keyRing_);
    } else {
        // For employees the frame covers the cells of the five edits, rows 0 to 4 and columns 0 to
        // 2, inside the group box that stays visible; showEvent() raises it above them.
        numbers->addWidget(keyRing_, 0, 0, 5, 3);
        main->addWidget(group_);
    }

    if (members) {
        auto* opts = new QGridLayout;
        const auto box = [this](const char* name, const QString& caption) {
            auto* b = new QCheckBox(caption, this);
            b->setObjectName(QString::fromLatin1(name));
            return b;
        };
        nomeReduzido_ = box("CBMNomeReduzido", QStringLiteral("Nome Reduzido"));
        modalidade_ = box("CBMODALIDADE", QStringLiteral("Mensalidade / Plano"));
        limpaVencimento_ = box("CBLIMPAVENCIMENTO", QStringLiteral("Limpa Vencimento"));
        quadro_ = box("CBQuadroRecebimento", QStringLiteral("Quadro de Recebimentos"));
        quadroAtividades_
            = box("CBAtividadesQuadroRecebimento", QStringLiteral("Quadro de Recebimentos + Atividades + Turma + Renovação"));
        obs_ = new QComboBox(this);
        obs_->setObjectName(QStringLiteral("CBObs"));
        obs_->addItems({ kObsCarteira, kObsCadastro });
        ui::pickOnly(obs_);
        opts->addWidget(nomeReduzido_, 0, 0);
        opts->addWidget(modalidade_, 0, 1);
        opts->addWidget(limpaVencimento_, 0, 2);
        opts->addWidget(quadro_, 1, 0);
        opts->addWidget(obs_, 1, 1, 1, 2);
        opts->addWidget(quadroAtividades_, 2, 0, 1, 3);
        main->addLayout(opts);
    }

    grid_ = new MemberListGrid(db_, members ? kActiveMembers : QStringLiteral("Funcionarios"),
        members ? QStringLiteral("Nome de Aluno") : QStringLiteral("Nome"), this);
    grid_->setObjectName(members ? QStringLiteral("DBGCARTEIRAALUNOS") : QStringLiteral("DBGCARTEIRAFUNC"));
    connect(grid_, &MemberListGrid::chosen, this, [this] { gridDoubleClick(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(grid_, 1);
    auto* buttons = new QVBoxLayout;
    if (members) {
        observacao_ = ui::glyphButton(
            this, QStringLiteral("BBNOBSERVACAO"), QStringLiteral("Altera observação"), QStyle::SP_FileDialogDetailedView);
        buttons->addWidget(observacao_);
        connect(observacao_, &QToolButton::clicked, this, &CardSelectionWindow::BBNOBSERVACAOClick);
    }
    video_ = ui::glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_DesktopIcon);
    imprime_ = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    // Built after the grid, the range ends and the two output buttons, since it is handed all of
    // them. The lambda turns the empty name of nameOf() into nullopt, so a member who exists
    // without a name still counts as found.
    range_ = std::make_unique<MemberRangePick>(
        db_, ends_, grid_,
        [this](const QString& m) {
            const QString name = nameOf(m);
            return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
        },
        video_, imprime_);
    retorna_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : { video_, imprime_, retorna_ })
        buttons->addWidget(b);
    buttons->addStretch();
    bottom->addLayout(buttons);
    main->addLayout(bottom, 1);
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(imprime_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(retorna_, &QToolButton::clicked, this, &QDialog::reject);

    if (members) {
        observacaoPanel_ = new QFrame(this);
        observacaoPanel_->setObjectName(QStringLiteral("PNLOBSERVACAO"));
        observacaoPanel_->setFrameShape(QFrame::Panel);
        observacaoPanel_->setAutoFillBackground(true);
        auto* panel = new QHBoxLayout(observacaoPanel_);
        observacaoMemo_ = new QPlainTextEdit(observacaoPanel_);
        observacaoMemo_->setObjectName(QStringLiteral("DBMOBSERVACAO"));
        // setPlainText() fires textChanged again: a paste that makes 130 characters is cut to 120,
        // and the second pass finds 120, which is not over the limit, and stops.
        connect(observacaoMemo_, &QPlainTextEdit::textChanged, this, [this] {
            const QString t = observacaoMemo_->toPlainText();
            if (t.size() > kObservationLength)
                observacaoMemo_->setPlainText(t.left(kObservationLength));
        });
        auto* grava
            = ui::glyphButton(observacaoPanel_, QStringLiteral("BBNGRAVA"), QStringLiteral("Grava"), QStyle::SP_DialogSaveButton);
        auto* cancela = ui::glyphButton(
            observacaoPanel_, QStringLiteral("BBNCANCELA"), QStringLiteral("Retorna"), QStyle::SP_DialogCancelButton);
        panel->addWidget(observacaoMemo_, 1);
        panel->addWidget(grava);
        panel->addWidget(cancela);
        connect(grava, &QToolButton::clicked, this, &CardSelectionWindow::BBNGRAVAClick);
        connect(cancela, &QToolButton::clicked, this, &CardSelectionWindow::BBNCANCELAClick);
        observacaoPanel_->setGeometry(20, 150, 490, 110);
        observacaoPanel_->hide();
    }
}

bool CardSelectionWindow::ABRE_TABELAS()
{
    const bool members = kind_ == Kind::Members;
    // Filled by the Controle step and used once all the tables have opened; after a failure type_
    // and the title stay as they were.
    QString tipo;
    if (!ui::openTables({
            { members ? "Alunos" : "Funcionarios", [this] { grid_->toFirst(); } },
            { "Controle",
                [this, &tipo] {
                    tipo
                        = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("CARTEIRATIPO")).text();
                } },
            { "Controle2",
                [this] {
                    // The value is dropped: reading it here makes a failing Controle2 show at
                    // opening, and readCardSettings() supplies the setting for the layout later.
                    settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar2, QStringLiteral("CARTEIRACODIFICADA"));
                } },
        }))
        return false;
    type_ = cardType(tipo);
    setWindowTitle(QStringLiteral("Carteira - ") + tipo);
    return true;
}

void CardSelectionWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ui::openOnFirstShow(this, opened_, [this] { return ABRE_TABELAS(); }))
        return;
    // The card type is known from here on, so the options are matched to it: the reduced name is
    // for portrait cards, and both month-box options are barred for Landscape but left open for
    // Landscape55x75.
    if (kind_ == Kind::Members) {
        nomeReduzido_->setEnabled(type_ == CardType::Portrait);
        quadro_->setEnabled(type_ != CardType::Landscape);
        quadroAtividades_->setEnabled(type_ != CardType::Landscape);
        if (type_ == CardType::KeyRing) {
            group_->hide();
            modalidade_->setEnabled(false);
        }
    }
    if (type_ == CardType::KeyRing) {
        for (QLineEdit* e : edits_)
            e->setEnabled(false);
        keyRing_->show();
        keyRing_->raise();
    }
    reset(true);
}

void CardSelectionWindow::reset(bool opening)
{
    for (int i = 0; i < 5; ++i) {
        edits_[i]->clear();
        names_[i]->clear();
        // One edit is open at a time: the first here, the following ones as fillNumber() closes
        // the one before. Key-ring tags leave all five closed.
        edits_[i]->setEnabled(i == 0 && type_ != CardType::KeyRing);
    }
    const bool members = kind_ == Kind::Members;
    // The ends are emptied for members alone. Employees keep theirs, text and enabled state alike,
    // which is what lets the same range go out again.
    if (members) {
        for (QLineEdit* e : { ends_.first, ends_.last }) {
            e->clear();
            e->setEnabled(true);
        }
        ends_.firstName->clear();
        ends_.lastName->clear();
    }
    grid_->setEnabled(true);
    // Employee cards may be printed again at once from the same range.
    if (members || opening) {
        video_->setEnabled(false);
        imprime_->setEnabled(false);
    }
    // The focus goes to the first end still open, or to video_ when both are closed, which can
    // happen for employees as their ends are not reopened above.
    if (type_ == CardType::KeyRing)
        (ends_.first->isEnabled()         ? ends_.first
                : ends_.last->isEnabled() ? ends_.last
                                          : static_cast<QWidget*>(video_))
            ->setFocus();
    else
        edits_[0]->setFocus();
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

bool CardSelectionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const auto enter = [&] {
            if (edit == ends_.first)
                EDTCODIGOINICIALEnter();
            else if (edit == ends_.last)
                EDTCODIGOFINALEnter();
            else
                for (int i = 0; i < 5; ++i)
                    if (edit == edits_[i])
                        EDTMATRICULAEnter(i);
        };
        if (edit && ui::codeEditKey(*key, enter))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString CardSelectionWindow::nameOf(const QString& matricula)
{
    const auto row = grid_->list().read(matricula);
    if (!row)
        return QString();
    const QString name = row->value(QStringLiteral("NOME")).toString();
    // An empty string means no such row, so a row whose NOME is empty answers with one space and
    // the callers still accept the number.
    return name.isEmpty() ? QStringLiteral(" ") : name;
}

// Accepts a number for one edit and moves on: after index 0, edit 0 is closed and edit 1 is
// enabled and focused; after index 4 there is no next, and the focus goes to video_. One accepted
// number is enough to enable both output buttons.
void CardSelectionWindow::fillNumber(int index, const QString& matricula, const QString& name)
{
    edits_[index]->setText(matricula);
    names_[index]->setText(name);
    edits_[index]->setEnabled(false);
    video_->setEnabled(true);
    imprime_->setEnabled(true);
    if (index < 4) {
        edits_[index + 1]->setEnabled(true);
        edits_[index + 1]->setFocus();
    } else {
        if (kind_ == Kind::Employees)
            grid_->setEnabled(false);
        video_->setFocus();
    }
}

void CardSelectionWindow::EDTMATRICULAEnter(int index)
{
    QLineEdit* edit = edits_[index];
    if (edit->text().trimmed().isEmpty()) {
        try {
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        return;
    }
    // Padded before the lookup; the padded form is also what fillNumber() puts in the edit and
    // what the card query later gets.
    const QString number = ui::padLeft(edit->text().trimmed(), kMemberNumberWidth);
    QString name;
    try {
        name = nameOf(number);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // A failed read also leaves name empty, so after being logged it gets the same answer as a
    // number not found.
    if (name.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(15));
        edit->clear();
        edit->setFocus();
        return;
    }
    fillNumber(index, number, name);
}

void CardSelectionWindow::gridDoubleClick()
{
    QApplication::beep();
    const QString number = grid_->currentNumber();
    if (number.isEmpty())
        return;
    const QString name = grid_->currentName();
    if (type_ != CardType::KeyRing) {
        // The free edit is the one both enabled and empty. With two numbers accepted, edits 0 and
        // 1 are disabled and edit 2 is taken.
        for (int i = 0; i < 5; ++i) {
            if (edits_[i]->isEnabled() && edits_[i]->text().isEmpty()) {
                fillNumber(i, number, name);
                if (i == 4)
                    grid_->setEnabled(false);
                return;
            }
        }
        // Reached when no edit is both enabled and empty, as after the fifth number.
        grid_->setEnabled(false);
        video_->setFocus();
        return;
    }
    range_->pick(number, name);
}

void CardSelectionWindow::EDTCODIGOINICIALEnter()
{
    range_->firstEnter();
}

void CardSelectionWindow::EDTCODIGOFINALEnter()
{
    range_->lastEnter();
}

CardOptions CardSelectionWindow::options() const
{
    CardOptions o;
    // The check boxes and the combo are not made for employees, so this return must come before
    // their null pointers are used.
    if (kind_ != Kind::Members)
        return o;
    o.nomeReduzido = nomeReduzido_->isChecked();
    o.modalidade = modalidade_->isChecked();
    o.limpaVencimento = limpaVencimento_->isChecked();
    o.quadro = quadro_->isChecked();
    // Both boxes can be ticked at once; quadro then wins, so the layout does not get the two
    // together.
    o.quadroAtividades = !o.quadro && quadroAtividades_->isChecked();
    o.observacaoCadastro = obs_->currentText() == kObsCadastro;
    return o;
}

// Both branches keep one order: read the rows, count the cards for members, choose the layout,
// then output. A database error while reading ends in the outer catch, with a message naming the
// main table.
void CardSelectionWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    const bool members = kind_ == Kind::Members;
    if (type_ == CardType::Portrait && !edits_[4]->text().isEmpty()) {
        // A portrait page holds four cards.
        MENSAGEM(kInfo, MENSAGENS(12),
            members ? QStringLiteral("Se Matrícula 5 for preenchida será desprezada")
                    : QStringLiteral("Se Matrícula 5 for preechida será desprezada"));
        // Emptied before the numbers are gathered below, so the fifth person is neither laid out
        // nor counted.
        edits_[4]->clear();
        names_[4]->clear();
    }
    // Released by hand before each message or preview below, since it would otherwise last until
    // the method ends and cover windows the user must work in.
    ui::WaitCursor hourglass;
    try {
        const CardSettings settings = readCardSettings(db_);
        std::unique_ptr<report::Report> layout;
        if (type_ == CardType::KeyRing) {
            // A blank end stands for the whole way to that side: the first number of the list, or
            // the last one known to range_. With both blank the tags cover the full list; when
            // there is no number to take, value_or() leaves the end blank.
            if (ends_.first->text().trimmed().isEmpty()) {
                ends_.first->setText(grid_->list().first().value_or(QString()));
                ends_.firstName->setText(nameOf(ends_.first->text()));
            } else {
                ends_.first->setText(ui::padLeft(ends_.first->text().trimmed(), kMemberNumberWidth));
            }
            if (ends_.last->text().trimmed().isEmpty()) {
                ends_.last->setText(range_->lastNumber().value_or(QString()));
                ends_.lastName->setText(nameOf(ends_.last->text()));
            } else {
                ends_.last->setText(ui::padLeft(ends_.last->text().trimmed(), kMemberNumberWidth));
            }
            const QString from = ends_.first->text(), to = ends_.last->text();
            auto query = members ? memberKeyRings(db_, from, to) : employeeKeyRings(db_, from, to);
            if (members) {
                try {
                    // The count has its own catch: a failure is logged and told, and the tags
                    // still go out. It runs before the output and without looking at kind, so a
                    // preview counts as well as a print.
                    AtualizaCarteiraChaveiro(db_, from, to);
                } catch (const db::DbError& e) {
                    exceptionlog::append(e.message());
                    hourglass.release();
                    MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Alunos"));
                }
                layout = memberCardReport(type_, options(), settings, {}, Clock::today());
            } else {
                layout = employeeCardReport(type_, settings);
            }
            // The rows are read while the report is being made, so the query has to live until
            // previewOrPrint() returns.
            query->setStreaming(true);
            report::QueryRows rows(*query);
            hourglass.release();
            report::previewOrPrint(*layout, rows, kind, this);
        } else {
            QStringList numbers;
            for (QLineEdit* e : edits_)
                numbers << e->text();
            const CardRows cards = members ? memberCards(db_, numbers) : employeeCards(db_, numbers);
            QHash<QString, CardBackLines> back;
            if (members) {
                const CardOptions o = options();
                if (o.quadroAtividades)
                    for (const QString& m : cards.numbers())
                        back.insert(m, cardBackLines(db_, m));
                try {
                    // Counted by the rows found and not by the edits: a typed number that
                    // memberCards() leaves out, such as a member with no photo row, gets no card
                    // and no count.
                    AtualizaCarteira(db_, cards.numbers());
                } catch (const db::DbError& e) {
                    exceptionlog::append(e.message());
                    hourglass.release();
                    MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Alunos"));
                }
                layout = memberCardReport(type_, o, settings, back, Clock::today());
            } else {
                layout = employeeCardReport(type_, settings);
            }
            report::ListRows rows(cards.columns, cards.rows);
            hourglass.release();
            report::previewOrPrint(*layout, rows, kind, this);
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        hourglass.release();
        MENSAGEM(kInfo, MENSAGENS(64), members ? QStringLiteral("Alunos") : QStringLiteral("Funcionarios"));
    }
    // Runs after a failure too. Members start again with both output buttons disabled, while
    // employees keep theirs as they were.
    reset(false);
}

void CardSelectionWindow::BBNOBSERVACAOClick()
{
    // Both stay disabled while the panel is open, so retorna_ cannot close the window in the
    // middle of an edit. Each way out of the panel, the failed read below included, has to enable
    // them again.
    observacao_->setEnabled(false);
    retorna_->setEnabled(false);
    QString text;
    try {
        text = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("OBSERVACAOCARTEIRA")).text();
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Controle"));
        observacao_->setEnabled(true);
        retorna_->setEnabled(true);
        return;
    }
    // The textChanged handler runs for this as well, so a stored text over 120 characters is shown
    // cut.
    observacaoMemo_->setPlainText(text);
    observacaoPanel_->show();
    observacaoPanel_->raise();
    observacaoMemo_->setFocus();
}

void CardSelectionWindow::BBNGRAVAClick()
{
    observacaoPanel_->hide();
    saveControlText(db_, QStringLiteral("OBSERVACAOCARTEIRA"), observacaoMemo_->toPlainText());
    observacao_->setEnabled(true);
    retorna_->setEnabled(true);
}

void CardSelectionWindow::BBNCANCELAClick()
{
    // What was typed stays in the hidden memo but is lost at the next opening, which loads the
    // stored text again.
    observacaoPanel_->hide();
    observacao_->setEnabled(true);
    retorna_->setEnabled(true);
}

// The keys are the class names, and a window is made when its factory is called. The two card
// windows get no parent, so the caller has to see to their deletion.
void registerCardWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMALUNOCARTEIRA"), [](ui::WindowContext& c) { return new TFRMALUNOCARTEIRA(c.db); });
    windows.add(QStringLiteral("TFRMFUNCCARTEIRA"), [](ui::WindowContext& c) { return new TFRMFUNCCARTEIRA(c.db); });
    windows.add(QStringLiteral("TFRMALUNOCONTRATO"), [](ui::WindowContext& c) { return new TFRMALUNOCONTRATO(c.db); });
    windows.add(QStringLiteral("TFRMCORTESIA"), [](ui::WindowContext& c) { return new TFRMCORTESIA(c.db); });
}

} // namespace qv::members
