/*
 * Describes the classes table for its edit window and for its range query and report. The edit
 * window joins plain fields, seven day boxes made from one table of names, and a teacher list. The
 * list shows number and name, the row stores the number, and the stored and shown lambdas
 * translate between the two. The checks lambda tests capacity, times and days before a write, and
 * beforeWrite adds the member count for a new class. In the report the two times are placed by
 * hand beside the ordinary columns.
 */
#include "catalogue/registers.h"

#include "core/messages.h"
#include "platform/ui/registerrules.h"
#include "shell/stafflist.h"

#include <QCheckBox>
#include <QLineEdit>

namespace qv::catalogue {
namespace {

// Each row gives the column, the control name and the label of a day. The register makes the boxes
// from this table and the checks read them back from it, so a day added here appears in both, but
// also needs a column in kTurma.
const char* const kWeekdays[][3] = {
    { "SEG", "DBCBSEG", "Seg" },
    { "TER", "DBCBTER", "Ter" },
    { "QUA", "DBCBQUA", "Qua" },
    { "QUI", "DBCBQUI", "Qui" },
    { "SEX", "DBCBSEX", "Sex" },
    { "SAB", "DBCBSAB", "Sáb" },
    { "DOM", "DBCBDOM", "Dom" },
};
// The capacity column holds a 16-bit number.
constexpr int kLargestCapacity = 32767;

// Employee number and name, as the teacher box shows them.
QString teacherItem(const QString& matricula, const QString& nome)
{
    // The number comes first because professor.stored cuts it off the front again. The list and
    // the display of a stored teacher both use this function, so their texts agree.
    return matricula + u'-' + nome;
}

} // namespace

ui::RegisterConfig classesRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMTURMAS");
    c.entity = QStringLiteral("TURMA");
    c.table = QStringLiteral("Turma");
    c.title = QStringLiteral("Turma");
    c.caption = QStringLiteral("Turmas");
    c.captionInsert = QStringLiteral("INCLUSÃO DE TURMA");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE TURMA");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE TURMA");
    c.captionQuery = QStringLiteral("CONSULTA DE TURMAS");
    c.captionAfterConfirm = QStringLiteral("Turmas");
    c.captionAfterCancel = QStringLiteral("Turmas");
    c.toolbar = QStringLiteral("PNMODALIDADES");
    c.helpButton = QStringLiteral("SBAJUDATURMA");
    // Letters and digits, kept as typed.
    c.codeWidth = 7;
    c.digitsOnlyCode = false;
    c.zeroCodeRefused = false;
    // Returns the code unchanged, so 1 and 01 remain two different codes and one like NA12:00 is
    // kept whole.
    c.completeCode = [](const QString& code) { return code; };
    c.firstRowAfterConfirm = true;
    c.firstRowAfterCancel = true;

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 20);
    auto maximo = ui::RegisterField::make(Kind::Number, QStringLiteral("MAXIMO"), QStringLiteral("DBEDTNUMERO"),
        QStringLiteral("Nº de Alunos"), QStringLiteral("Número"));
    auto inicial = ui::RegisterField::make(Kind::Time, QStringLiteral("HORA_INICIAL"), QStringLiteral("DBEDTHORA_INICIAL"),
        QStringLiteral("Hora Inicial"), QString());
    auto final_ = ui::RegisterField::make(
        Kind::Time, QStringLiteral("HORA_FINAL"), QStringLiteral("DBEDTHORA_FINAL"), QStringLiteral("Hora Final"), QString());
    auto entrada = ui::RegisterField::make(Kind::Number, QStringLiteral("TOLERANCIA_ENTRADA"),
        QStringLiteral("DBEDTTOLERANCIA_ENTRADA"), QStringLiteral("Tolerância (Entrada)"), QStringLiteral("Tolerância"), 3);
    entrada.onEnter = ui::zeroWhenEmpty(QStringLiteral("Tolerância"));
    auto saida = ui::RegisterField::make(Kind::Number, QStringLiteral("TOLERANCIA_SAIDA"),
        QStringLiteral("DBEDTTOLERANCIA_SAIDA"), QStringLiteral("Tolerância (Saída)"), QStringLiteral("Tolerância"), 3);
    saida.onEnter = ui::zeroWhenEmpty(QStringLiteral("Tolerância"));
    c.fields = { descricao, maximo, inicial, final_, entrada, saida };
    // Adds the boxes after the tolerances and before the teacher, Monday to Sunday. The shared box
    // name and title put them in one group.
    for (const auto& day : kWeekdays) {
        auto f = ui::RegisterField::make(
            Kind::Check, QString::fromUtf8(day[0]), QString::fromUtf8(day[1]), QString::fromUtf8(day[2]), QString(), 0, false);
        f.box = QStringLiteral("GBSEMANA");
        f.boxTitle = QStringLiteral("Dias da Semana");
        c.fields.append(f);
    }
    // The current teachers to choose from; the class keeps the employee number.
    auto professor = ui::RegisterField::make(Kind::List, QStringLiteral("CODIGO_PROF"), QStringLiteral("DBCBPROFESSOR"),
        QStringLiteral("Professor"), QStringLiteral("Professor"), 0, false);
    // Reads the staff when it is called, so the entries follow the database as it is at that
    // moment.
    professor.items = [](ui::RegisterWindow& w) {
        QStringList teachers;
        for (const shell::StaffMember& m : shell::teacherList(w.db()))
            teachers << teacherItem(m.code, m.name);
        return teachers;
    };
    // Takes the first ten characters, the size of CODIGO_PROF: "0000000123-ANA" gives
    // "0000000123". This needs employee numbers of exactly ten characters, since a shorter one
    // would take the hyphen and part of the name with it.
    professor.stored = [](ui::RegisterWindow&, const QString& item) { return item.left(10); };
    // Any employee the class names is shown by name, a former one too.
    professor.shown = [](ui::RegisterWindow& w, const QVariant& value) {
        // There are three results: empty text for a class without a teacher, number and name when
        // the employee is found, and the number alone when it is not. In the last case a
        // ten-character number passes through stored unchanged, so saving the class again keeps
        // it.
        const QString matricula = value.toString();
        if (matricula.isEmpty())
            return QString();
        const QVariant nome = w.db().scalar(
            QStringLiteral("SELECT NOME FROM Funcionarios WHERE MATRICULA = :M"), { { QStringLiteral(":M"), matricula } });
        return nome.isValid() ? teacherItem(matricula, nome.toString()) : matricula;
    };
    professor.onEnter = [](ui::RegisterWindow&, QLineEdit& e) {
        if (e.text().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Professor"));
            return false;
        }
        return true;
    };
    // The teacher is the last field in the list, so the confirm button follows.
    professor.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    c.fields.append(professor);
    c.grid
        = { { QStringLiteral("Código"), QStringLiteral("CODIGO") }, { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
              { QStringLiteral(" Nº Máximo"), QStringLiteral("MAXIMO"), QString(), Qt::AlignRight },
              { QStringLiteral("Nº Ativos"), QStringLiteral("ATIVOS"), QString(), Qt::AlignRight },
              { QStringLiteral("Hora Inicial"), QStringLiteral("HORA_INICIAL"), QStringLiteral("hh:mm"), Qt::AlignCenter },
              { QStringLiteral("Hora Final"), QStringLiteral("HORA_FINAL"), QStringLiteral("hh:mm"), Qt::AlignCenter } };

    c.search.enabled = true;
    c.search.box = QStringLiteral("GBCTurmas");
    c.search.edit = QStringLiteral("EDTTURMAS");
    c.search.returnButton = QStringLiteral("BBNCANCELATURMA");
    c.search.hint = QStringLiteral("Procura de Turmas");
    c.search.nameColumn = QStringLiteral("DESCRICAO");
    c.search.nameLabel = QStringLiteral("Descrição");
    c.search.nameWidth = 20;

    c.onOpen = [](ui::RegisterWindow& w) {
        // These limits are attached to the edits when the window opens, so the fields must already
        // exist by then. The capacity also has a lower limit, which checks applies.
        ui::refuseAbove(w.edit(QStringLiteral("MAXIMO")), 999999, QStringLiteral("Número entre 1 a 999999 "));
        ui::refuseAbove(w.edit(QStringLiteral("TOLERANCIA_ENTRADA")), 999, QStringLiteral(" Tolerância entre 0 a 999"));
        ui::refuseAbove(w.edit(QStringLiteral("TOLERANCIA_SAIDA")), 999, QStringLiteral(" Tolerância entre 0 a 999"));
    };
    // A new class starts without tolerance at either end; the user overwrites the 0 where some
    // minutes are allowed.
    c.onNewRow = [](ui::RegisterWindow& w) {
        w.setFieldText(QStringLiteral("TOLERANCIA_ENTRADA"), QStringLiteral("0"));
        w.setFieldText(QStringLiteral("TOLERANCIA_SAIDA"), QStringLiteral("0"));
    };
    c.checks = [](ui::RegisterWindow& w) {
        // Refuses what the smallint column cannot hold: 32767 passes and 32768 does not. A number
        // like 40000 is below the 999999 given to refuseAbove, yet it stops here and not as an
        // error from the database. The 64-bit conversion keeps the comparison correct for values
        // beyond the range of int.
        const QString capacity = w.fieldText(QStringLiteral("MAXIMO")).trimmed();
        if (capacity.isEmpty() || capacity.toLongLong() > kLargestCapacity)
            return w.refuseField(QStringLiteral("MAXIMO"), QStringLiteral("Número"));
        // The helper gets both names, since neither time can be judged without the other. No
        // message is shown here when it answers false.
        if (!ui::timeWindowConfirmed(w, QStringLiteral("HORA_INICIAL"), QStringLiteral("HORA_FINAL")))
            return false;
        bool anyDay = false;
        // One ticked day is enough, and after the first the remaining boxes are no longer asked.
        // The boxes are found by the column names under which the loop above made them.
        for (const auto& day : kWeekdays)
            anyDay = anyDay || w.check(QString::fromUtf8(day[0]))->isChecked();
        if (!anyDay) {
            MENSAGEM(kInfo, MENSAGENS(18));
            // No single box is at fault, so the focus goes to the first one, Monday.
            w.focusField(QStringLiteral("SEG"));
            return false;
        }
        return true;
    };
    // Runs with the values about to be written. No field of this window holds ATIVOS, so an insert
    // gets its 0 from here. An edit adds nothing, because writing 0 then would wipe out the count
    // of a class that has members.
    c.beforeWrite = [](ui::RegisterWindow& w, db::Values& values) {
        // Only the member windows count the members of a class.
        if (w.mode() == ui::RegisterWindow::Mode::Insert)
            values.append({ QStringLiteral("ATIVOS"), 0 });
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDATURMAS"), QStringLiteral("Ajuda - TURMAS"),
            QStringLiteral("Ajuda de Turmas"),
            { QStringLiteral("Neste formulário são cadastradas todas as TURMAS de sua academia:"),
                QStringLiteral("Código  - Determina um código para cada TURMA.   Ex.: 01 .. 99 , NA12:00"),
                QStringLiteral("Descrição  - Determina um nome para cada TURMA."),
                QStringLiteral("Nº de Alunos  - O número máximo de alunos da TURMA."),
                QStringLiteral("Hora Inicial / Final  - Determina a hora de entrada e saida do aluno.   Ex.: 11:00 / 14:00"),
                QStringLiteral("Tolerância  - Determina a tolerancia (min) de entrada e saida do aluno.   Ex.: 15 , 30"),
                QStringLiteral(
                    "Dias da Semana  - Determina quais dias o aluno pode frequentar a academia.   Ex.: Seg ,Qua , Sex") },
            &w);
    };
    return c;
}

ui::QueryConfig classesQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTATURMAS");
    q.caption = QStringLiteral("Consulta de Turmas");
    q.entity = QStringLiteral("TURMAS");
    q.table = QStringLiteral("Turma");
    q.detail = QStringLiteral("Turma");
    q.groupTitle = QStringLiteral(" Intervalo de Turmas ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    // Seven characters, as in the register, so that a whole code can be typed as a limit of the
    // range.
    q.rangeWidth = 7;
    q.completeCode = [](const QString& code) { return code; };
    q.digitsOnly = false;
    q.emptyTableMessage = false;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // The range compares text: from 1 to 2 also includes 10 and 1A, since both sort between them.
    // The two times are selected for extendReport, which finds them by name.
    q.sql = QStringLiteral("SELECT CODIGO, DESCRICAO, MAXIMO, ATIVOS, HORA_INICIAL, HORA_FINAL FROM TURMA "
                           "WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Turmas");
    q.rangeLine = false; // its page header has the title, academy, date and time only
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 18 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 46 },
            { QStringLiteral("Nº Máximo de alunos"), QStringLiteral("MAXIMO"), 34, Qt::AlignRight },
            { QStringLiteral("Nº de Aluno ativos"), QStringLiteral("ATIVOS"), 32, Qt::AlignRight } };
    };
    // The two times, as hh:mm, after the four columns above.
    q.extendReport = [](report::Report& r) {
        // The sum repeats the widths in printColumns plus a gap of 2 after each of the four: 130 +
        // 8 = 138. Changing a width or adding a column there means changing this line, or the
        // times would be printed over other columns.
        const double x = 18 + 46 + 34 + 32 + 4 * 2;
        report::Band& heads = r.columnHeader(7);
        report::Band& detail = r.detail(5);
        // Each time is 24 wide, and the step of 26 leaves the same gap of 2, so the second starts
        // at 164 and ends at 188. Heading and field use the same x and width, which keeps them
        // aligned.
        heads.label(x, 1, 24, 5, QStringLiteral("Hora Inicial")).center().bold();
        heads.label(x + 26, 1, 24, 5, QStringLiteral("Hora Final")).center().bold();
        detail.field(x, 0, 24, 5, QStringLiteral("HORA_INICIAL")).time(QStringLiteral("hh:mm")).center();
        detail.field(x + 26, 0, 24, 5, QStringLiteral("HORA_FINAL")).time(QStringLiteral("hh:mm")).center();
    };
    q.browseCaption = QStringLiteral("Turmas");
    return q;
}

} // namespace qv::catalogue
