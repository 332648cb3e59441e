/*
 * Shows the two dialogs that choose and start the attendance sheets: TFRMPRESENCA by activity,
 * fee, plan or class, and TFRMPRESENCATURMA by teacher, hours and weekdays. The constructors only
 * build the controls; ABRE_TABELAS then fills the lists and has to run before the window is used.
 * VIDEO_IMPRESSORA reads the controls, settles the criteria and hands runReport a callback that
 * opens the query and lays out its rows. In the teacher window the same method also serves the
 * mailing list, under the kind "E".
 */
#include "classes/attendancesheetwindows.h"
#include "classes/utf8.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "shell/composer.h"
#include "shell/stafflist.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

// One entry per kind. The same index also serves the radio group, grids_, models_ and the cast to
// SheetKind, so a new or moved kind has to change in all of them.
struct KindLook {
    const char* grid;
    const char* table;
    const char* caption;
    // Shown beside the code "99"; it varies with the gender of the Portuguese noun.
    const char* all;
};
// RGTIPO's order.
const KindLook kKinds[] = { { "DBGATIVIDADES", "Atividades", "Atividade", "Todas" },
    { "DBGMODALIDADES", "Mensalidades", "Mensalidade", "Todas" }, { "DBGPLANOS", "Planos", "Plano", "Todos" } };

// The double-click handler reads code and description by position, 0 and 1, so this order matters.
const QList<ui::GridColumn> kCatalogueColumns = { { s("Código"), s("CODIGO") }, { s("Descrição"), s("DESCRICAO") } };

} // namespace

// ---------------------------------------------------------------- TFRMPRESENCA

TFRMPRESENCA::TFRMPRESENCA(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMPRESENCA"));
    setWindowTitle(s("Presença de Alunos"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    kind_ = new ui::RadioGroup(this, s("RGTIPO"), s(" Tipo "), { s("Atividade"), s("Mensalidade"), s("Plano") }, 1);
    order_ = new ui::RadioGroup(this, s("RGORDENADO"), s(" Ordenado por "), { s("Matrícula"), s("Nome") });
    top->addWidget(kind_);
    top->addWidget(order_);
    layout->addLayout(top);

    auto* chosen = new QHBoxLayout;
    // The label, "99" and "Todas" describe the fee kind and match grid 1, the only one visible at
    // first. RGTIPOClick resets the same three when the kind changes.
    kindLabel_ = new QLabel(s("Mensalidade"), this);
    kindLabel_->setObjectName(s("Label1"));
    code_ = new QLineEdit(s("99"), this);
    code_->setObjectName(s("EDTMODALIDADE"));
    // Not editable, so it holds either "99" or a code taken from a grid.
    code_->setEnabled(false);
    code_->setFixedWidth(40);
    description_ = new QLabel(s("Todas"), this);
    description_->setObjectName(s("Label5"));
    chosen->addWidget(kindLabel_);
    chosen->addWidget(code_);
    chosen->addWidget(description_, 1);
    layout->addLayout(chosen);

    for (int k = 0; k < 3; ++k) {
        grids_[k] = ui::readOnlyGrid(this, s(kKinds[k].grid), kCatalogueColumns, models_[k]);
        grids_[k]->setToolTip(s("Clique duplo para selecionar"));
        grids_[k]->setVisible(k == 1);
        // k is captured by value because the loop is long over when a click arrives. The grid has
        // no row for "all"; RGTIPOClick is what brings "99" back.
        connect(grids_[k], &QTableView::doubleClicked, this, [this, k](const QModelIndex& index) {
            choose(models_[k]->item(index.row(), 0)->text(), models_[k]->item(index.row(), 1)->text());
        });
        layout->addWidget(grids_[k], 1);
    }

    auto* classBox = new QGroupBox(s(" Turma "), this);
    auto* classRow = new QHBoxLayout(classBox);
    turma_ = new QLineEdit(classBox);
    turma_->setObjectName(s("EDTTURMA"));
    turma_->setMaxLength(7);
    ui::upperCaseAsTyped(turma_);
    turma_->installEventFilter(this);
    partOfCode_ = new QCheckBox(s("Parte do código"), classBox);
    partOfCode_->setObjectName(s("CBPARTEDOCODIGO"));
    allClasses_ = new QCheckBox(s("Todas"), classBox);
    allClasses_->setObjectName(s("CBTODASTURMAS"));
    classRow->addWidget(turma_);
    classRow->addWidget(partOfCode_);
    classRow->addWidget(allClasses_);
    layout->addWidget(classBox);

    buttons_ = reportwindow::reportButtons(this, s("Impressora"), s("Retorna"));
    layout->addLayout(buttons_.row());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    connect(kind_, &ui::RadioGroup::chosen, this, &TFRMPRESENCA::RGTIPOClick);
    // The two boxes exclude each other. Each handler acts only on being ticked, so the untick it
    // causes in the other does not bounce back.
    connect(partOfCode_, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            allClasses_->setChecked(false);
    });
    connect(allClasses_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        // A typed code means nothing once all classes are wanted, so it is cleared along with the
        // partial match.
        partOfCode_->setChecked(false);
        turma_->clear();
    });
}

// Rows are appended without clearing the models, so this is meant to run once per window. The
// class and staff tables are tried only after the three catalogues have opened; they are needed
// later, for the weekday digits and the caption.
bool TFRMPRESENCA::ABRE_TABELAS()
{
    const auto catalogue = [this](int k) {
        // The step runs inside openTables, after this lambda has returned, hence k by value. The
        // table name cannot be a bound parameter, so it is put into the SQL from the constants in
        // kKinds.
        return ui::OpenStep { s(kKinds[k].table),
            [this, k] {
                db::Query q(main_, s("SELECT CODIGO, DESCRICAO FROM %1 ORDER BY CODIGO").arg(s(kKinds[k].table)));
                q.exec();
                while (q.next())
                    models_[k]->appendRow(ui::gridRow(kCatalogueColumns, [&q](const QString& c) { return q.value(c); }));
                ui::fitColumns(grids_[k], kCatalogueColumns);
            } };
    };
    return ui::openTables({ catalogue(0), catalogue(1), catalogue(2) }, true)
        && ui::openTables(main_, { { s("Turma"), s("Turma") }, { s("Funcionarios"), s("Funcionarios") } }, true);
}

// Goes back to "99" because a code picked earlier belongs to another kind's table.
void TFRMPRESENCA::RGTIPOClick(int kind)
{
    code_->setText(s("99"));
    kindLabel_->setText(s(kKinds[kind].caption));
    description_->setText(s(kKinds[kind].all));
    for (int k = 0; k < 3; ++k)
        grids_[k]->setVisible(k == kind);
}

void TFRMPRESENCA::choose(const QString& code, const QString& description)
{
    code_->setText(code);
    description_->setText(description);
}

// Enter in the class field moves on to the next control. It is swallowed here because QDialog
// would otherwise answer it by pressing its default button.
bool TFRMPRESENCA::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == turma_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        allClasses_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The class criterion wins: with a code typed or all classes ticked, the kind and its grid are
// ignored. With both a code and the tick, all classes are listed, since the tick is tested first.
void TFRMPRESENCA::VIDEO_IMPRESSORA(const QString& kind)
{
    const bool byName = order_->index() == 1;
    const QString typed = turma_->text().trimmed();
    const bool all = allClasses_->isChecked();
    const bool part = partOfCode_->isChecked();
    if (!typed.isEmpty() || all) {
        // Locals are captured by reference, which relies on runReport calling this before it
        // returns.
        reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
            db::Query q = all ? TODAS_TURMAS(main_, byName) : UMA_TURMA(main_, typed, part, byName);
            const auto layout = TFRMIMPTODASTURMAS::classSheet(
                classMeetings(main_), typed, part, all, classSheetCaption(main_, typed, part, all));
            return reportwindow::layoutRows(*layout, q);
        });
        return;
    }
    // The radio group's index becomes the enum directly, so its captions must stay in the order
    // Activity, Fee, Plan.
    const auto sheet = SheetKind(kind_->index());
    const QString code = code_->text();
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
        db::Query q = sheetQuery(main_, sheet, code, byName);
        // The temporary report lives until the end of this full expression, long enough for
        // layoutRows to use it.
        return reportwindow::layoutRows(*TFRMIMPPRESENCA(sheet, code), q, true);
    });
}

// ---------------------------------------------------------------- TFRMPRESENCATURMA

TFRMPRESENCATURMA::TFRMPRESENCATURMA(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMPRESENCATURMA"));
    setWindowTitle(s("Presença de Alunos"));
    auto* layout = new QVBoxLayout(this);
    auto* filter = new QGroupBox(s(" Filtro "), this);
    auto* grid = new QGridLayout(filter);
    teacher_ = new QComboBox(filter);
    teacher_->setObjectName(s("CBPROFESSOR"));
    ui::pickOnly(teacher_);
    teacher_->installEventFilter(this);
    grid->addWidget(new QLabel(s("Professor"), filter), 0, 0);
    grid->addWidget(teacher_, 0, 1, 1, 3);
    first_ = new QLineEdit(filter);
    first_->setObjectName(s("EDTHORAINICIAL"));
    last_ = new QLineEdit(filter);
    last_->setObjectName(s("EDTHORAFINAL"));
    // Five characters are just enough for "hh:mm". Both fields share one event filter, which
    // restricts the keys and handles Enter.
    for (QLineEdit* e : { first_, last_ }) {
        e->setMaxLength(5);
        e->setFixedWidth(60);
        e->installEventFilter(this);
    }
    grid->addWidget(new QLabel(s("Hora Inicial"), filter), 1, 0);
    grid->addWidget(first_, 1, 1);
    grid->addWidget(new QLabel(s("Hora Final"), filter), 1, 2);
    grid->addWidget(last_, 1, 3);
    auto* daysBox = new QGroupBox(s("Dias da Semana"), filter);
    auto* daysRow = new QHBoxLayout(daysBox);
    // Monday first, matching TeacherChoice::days: VIDEO_IMPRESSORA copies the boxes by index, so
    // moving one here would select another day.
    const char* const names[] = { "CBXSEG", "CBXTER", "CBXQUA", "CBXQUI", "CBXSEX", "CBXSAB", "CBXDOM" };
    const char* const captions[] = { "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom" };
    for (int d = 0; d < 7; ++d) {
        days_[d] = new QCheckBox(s(captions[d]), daysBox);
        days_[d]->setObjectName(s(names[d]));
        daysRow->addWidget(days_[d]);
    }
    grid->addWidget(daysBox, 2, 0, 1, 4);
    order_ = new ui::RadioGroup(filter, s("RGORDENADO"), s(" Ordenado por "), { s("Matrícula"), s("Nome") });
    grid->addWidget(order_, 3, 0, 1, 2);
    phone_ = new QCheckBox(s("Celular"), filter);
    phone_->setObjectName(s("CBTELEFONE"));
    age_ = new QCheckBox(s("Idade"), filter);
    age_->setObjectName(s("CBIDADE"));
    grid->addWidget(phone_, 3, 2);
    grid->addWidget(age_, 3, 3);
    layout->addWidget(filter);

    buttons_ = reportwindow::reportButtons(this, s("Impressora"), s("Retorna"));
    email_ = ui::glyphButton(this, s("BBNEMAIL"), s("Gerar listagem (email) em formato DOC"), QStyle::SP_FileDialogDetailedView);
    email_->setToolTip(s("Clique para Gerar Listagem"));
    auto* row = buttons_.row();
    // Index 1 places the mailing button straight after the first item of the shared row.
    row->insertWidget(1, email_);
    layout->addLayout(row);
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    connect(email_, &QToolButton::clicked, this, &TFRMPRESENCATURMA::BBNEMAILClick);
}

// Each entry reads code, hyphen, name, and VIDEO_IMPRESSORA cuts the code back out of that text,
// so the two must change together.
bool TFRMPRESENCATURMA::ABRE_TABELAS()
{
    return ui::openTables({ { s("Funcionarios"),
                              [&] {
                                  for (const shell::StaffMember& m : shell::teacherList(main_))
                                      teacher_->addItem(m.code + u'-' + m.name);
                                  // With no teachers the index is -1 and the current text is
                                  // empty, which is what the later checks for a missing teacher
                                  // look at.
                                  teacher_->setCurrentIndex(teacher_->count() > 0 ? 0 : -1);
                              } } },
               true)
        && ui::openTables(main_, { { s("Turma"), s("Turma") } }, true);
}

// Returns true for a usable hour and rewrites it in the field as "hh:mm". Otherwise it tells the
// user, empties the field, puts the focus there and returns false.
bool TFRMPRESENCATURMA::checkHour(QLineEdit* edit, bool final)
{
    const QTime t = typedHour(edit->text());
    QString refusal;
    if (!t.isValid())
        refusal = final ? s("Hora Final!") : s("Hora Inicial!");
    else
        edit->setText(t.toString(s("hh:mm")));
    // Comparing text works because both hours are zero-padded by then: "07:05" sorts before
    // "18:30", whereas "7:5" would not. The initial hour must therefore be checked first. Equal
    // hours are accepted.
    if (refusal.isEmpty() && final && edit->text() < first_->text())
        refusal = s("Hora Final MENOR que Hora Inicial");
    if (refusal.isEmpty())
        return true;
    MENSAGEM(kInfo, MENSAGENS(12), refusal);
    edit->clear();
    edit->setFocus();
    return false;
}

// Enter walks from teacher to initial hour to final hour to the preview button, and stays put
// while the current field is missing or refused. Enter is swallowed each time, so it does not
// reach the dialog's default button.
bool TFRMPRESENCATURMA::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == teacher_ && ui::isEnter(*key)) {
        if (teacher_->currentText().isEmpty())
            MENSAGEM(kInfo, MENSAGENS(12), s("Professor"));
        else
            first_->setFocus();
        return true;
    }
    if (watched == first_ || watched == last_) {
        auto* edit = static_cast<QLineEdit*>(watched);
        if (ui::isEnter(*key)) {
            // The cast gives both branches of the conditional a common type.
            if (watched == first_ ? checkHour(first_, false) : checkHour(last_, true))
                (watched == first_ ? static_cast<QWidget*>(last_) : buttons_.video)->setFocus();
            return true;
        }
        // A point is entered as a colon, so typing 18.30 leaves "18:30" in the field.
        if (key->text() == u".") {
            edit->insert(s(":"));
            return true;
        }
        const QString typed = key->text();
        // Typed text other than digits, colon and space is dropped. Keys that type nothing go on
        // to the field as usual, and checkHour still judges the finished text.
        if (ui::typesText(*key) && !(typed == u":" || typed == u" " || (typed.size() == 1 && typed.at(0).isDigit())))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Checks run in the order hours, days, teacher, and the first refusal ends the run with a single
// message. The initial hour goes first because the final one is compared with its rewritten text.
void TFRMPRESENCATURMA::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!checkHour(first_, false) || !checkHour(last_, true))
        return;
    TeacherChoice choice;
    bool anyDay = false;
    // One pass does two jobs: the inner assignment copies the box into choice, and its value is
    // then or-ed into anyDay.
    for (int d = 0; d < 7; ++d)
        anyDay |= choice.days[size_t(d)] = days_[d]->isChecked();
    // Without a day the query could only come back empty, so the user is told instead.
    if (!anyDay) {
        MENSAGEM(kInfo, s("Nenhum dia da semana escolhido !"));
        buttons_.video->setFocus();
        return;
    }
    if (teacher_->currentText().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), s("Professor"));
        return;
    }
    // Takes the code back from "code-name". This holds for codes of exactly ten characters;
    // another code length would need a cut at the hyphen.
    choice.teacher = teacher_->currentText().left(10);
    choice.first = typedHour(first_->text());
    choice.last = typedHour(last_->text());
    choice.byName = order_->index() == 1;
    choice.emailOnly = kind == u"E";
    if (choice.emailOnly) {
        QStringList addresses;
        {
            // The inner block ends the wait cursor's life before a message or the mailing window
            // can open.
            ui::WaitCursor hourglass;
            try {
                db::Query q = PROFESSOR_TODAS_TURMAS(main_, choice);
                // Kept inside the try as well, since the rows are still being fetched while the
                // list is built. A database error goes to the exception log and ends the run
                // without offering a mailing.
                addresses = emailList(q);
            } catch (const db::DbError& e) {
                exceptionlog::append(e.message());
                return;
            }
        }
        if (addresses.isEmpty())
            MENSAGEM(kInfo, MENSAGENS(25));
        else
            shell::offerMailing(main_, addresses, this);
        return;
    }
    const QString teacherText = teacher_->currentText();
    // Filled by position: age first, then phone, as the struct declares them.
    const TFRMIMPTODASTURMAS::TeacherSheetColumns columns { age_->isChecked(), phone_->isChecked() };
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() }, [&]() -> std::optional<report::Document> {
        // This is the same query as for the mailing, but with emailOnly false, so members without
        // an address are printed too.
        db::Query q = PROFESSOR_TODAS_TURMAS(main_, choice);
        return reportwindow::layoutRows(
            *TFRMIMPTODASTURMAS::teacherSheet(classMeetings(main_), choice, teacherText, columns), q, true);
    });
}

// The button stays disabled while the run lasts, so a second click cannot start another one while
// a message or the mailing window is open.
void TFRMPRESENCATURMA::BBNEMAILClick()
{
    email_->setEnabled(false);
    VIDEO_IMPRESSORA(s("E"));
    email_->setEnabled(true);
}

} // namespace qv::classes
