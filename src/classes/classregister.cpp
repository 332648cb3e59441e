/*
 * Builds the register window for collective classes from a configuration of its fields, grid,
 * search and checks. Opening first settles where the class data is kept; the rows go there, while
 * the teacher and activity lists come from the main connection even when the classes do not. The
 * opener's values are copied into the write hook, and its callback runs once a close has been
 * accepted, before the modal loop ends.
 */
#include "classes/classregister.h"
#include "classes/utf8.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/registerrules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLineEdit>

namespace qv::classes {
namespace {

// A list of the main database's rows, in table order.
QStringList mainList(db::Connection& main, const QString& sql, const std::function<QString(db::Query&)>& item)
{
    QStringList items;
    db::Query q(main, sql);
    q.exec();
    while (q.next())
        items << item(q);
    return items;
}

// Refuses a blank or all-space entry with a message naming the list; other text passes here, as it
// is not compared with the list's items.
bool listChosen(QLineEdit& e, const char* detail)
{
    if (e.text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), s(detail));
        return false;
    }
    return true;
}

} // namespace

ui::RegisterConfig classRegister(db::Connection& main, const ClassRegisterOpener& opener)
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = s("TFRMCADASTROAULAS");
    c.entity = s("AULASCOLETIVAS"); // the grid DBGAULASCOLETIVAS
    c.table = s("AulasColetivas");
    c.title = s("AulasColetivas");
    c.caption = s("Cadastro de Aulas Coletivas");
    c.captionInsert = s("INCLUSÃO DE AULA COLETIVA");
    c.captionEdit = s("ALTERAÇÃO DE AULA COLETIVA");
    c.captionDelete = s("EXCLUSÃO DE AULA COLETIVA");
    c.captionAfterConfirm = c.caption;
    c.captionAfterCancel = c.caption;
    c.hasHelp = false;
    c.hasQuery = false;
    c.codeColumn = s("Codigo");
    c.zeroCodeRefused = false;
    c.gridEnabledOnDelete = true;
    c.firstRowAfterConfirm = true;
    c.firstRowAfterCancel = true;
    c.scope = { { s("Cliente"), double(globals().NUMERO_CLIENTE) } };

    auto descricao = ui::RegisterField::make(Kind::Text, s("Descricao"), s("DBEDTDESCRICAO"), s("Descrição"), s("Descrição"), 30);
    auto maximo
        = ui::RegisterField::make(Kind::Number, s("Maximo_Alunos"), s("DBEDTMAXIMO_ALUNOS"), s("Nº de Alunos"), s("Número"), 3);
    // Checked at Confirma, after the lists, as one window of the day.
    auto inicial
        = ui::RegisterField::make(Kind::Time, s("HORA_INICIAL"), s("DBEDTHORA_INICIAL"), s("Hora Inicial"), QString(), 0, false);
    auto final_
        = ui::RegisterField::make(Kind::Time, s("HORA_FINAL"), s("DBEDTHORA_FINAL"), s("Hora Final"), QString(), 0, false);
    auto entrada = ui::RegisterField::make(Kind::Number, s("TOLERANCIA_ENTRADA"), s("DBEDTTOLERANCIA_ENTRADA"),
        s("Tolerância (Entrada)"), s("Tolerância"), 3, false);
    entrada.onEnter = ui::zeroWhenEmpty(s("Tolerância"));
    auto saida = ui::RegisterField::make(
        Kind::Number, s("TOLERANCIA_SAIDA"), s("DBEDTTOLERANCIA_SAIDA"), s("Tolerância (Saída)"), s("Tolerância"), 3, false);
    saida.onEnter = ui::zeroWhenEmpty(s("Tolerância"));

    // Every employee, a dismissed one too, by name as the class keeps it.
    db::Connection* mainDb = &main;
    auto professor = ui::RegisterField::make(Kind::List, s("Funcionario"), s("DBCBPROFESSOR"), s("Professor"), s("Professor"));
    // The pointer is captured by value because this runs after the function has returned, so the
    // main connection must outlive the configuration.
    professor.items = [mainDb](ui::RegisterWindow&) {
        return mainList(*mainDb, s("SELECT NOME FROM Funcionarios"), [](db::Query& q) { return q.text(s("NOME")); });
    };
    professor.onEnter = [](ui::RegisterWindow&, QLineEdit& e) { return listChosen(e, "Professor"); };
    auto atividade = ui::RegisterField::make(Kind::List, s("Atividade"), s("DBCBATIVIDADE"), s("Atividade"), s("Atividade"));
    // Entries read code, hyphen, description, such as "12-Yoga". The write hook cuts the code back
    // out, so the two must change together.
    atividade.items = [mainDb](ui::RegisterWindow&) {
        return mainList(*mainDb, s("SELECT CODIGO, DESCRICAO FROM Atividades"),
            [](db::Query& q) { return q.text(s("CODIGO")) + u'-' + q.text(s("DESCRICAO")); });
    };
    atividade.onEnter = [](ui::RegisterWindow&, QLineEdit& e) { return listChosen(e, "Atividade"); };
    atividade.next = [](ui::RegisterWindow&) { return s("BBNCONFIRMA"); };
    c.fields = { descricao, maximo, inicial, final_, entrada, saida, professor, atividade };
    c.checkOrder = { s("Descricao"), s("Maximo_Alunos"), s("Funcionario"), s("Atividade") };
    c.grid = { { s("Código"), s("Codigo"), QString(), Qt::AlignCenter, 60 },
        { s("Descrição"), s("Descricao"), QString(), {}, 300 } };

    c.search.enabled = true;
    c.search.box = s("GBCAulas");
    c.search.edit = s("EDTAULAS");
    c.search.returnButton = s("BBNCANCELATURMA");
    c.search.hint = s("Procura de Turmas");
    c.search.nameColumn = s("Descricao");
    c.search.nameLabel = s("Descrição");
    c.search.nameWidth = 50;

    c.onOpen = [](ui::RegisterWindow& w) {
        for (const char* column : { "TOLERANCIA_ENTRADA", "TOLERANCIA_SAIDA" })
            ui::refuseAbove(w.edit(s(column)), 999, s(" Tolerância entre 0 a 999"), s("0"));
    };
    c.onNewRow = [](ui::RegisterWindow& w) {
        w.setFieldText(s("Maximo_Alunos"), s("0"));
        w.setFieldText(s("TOLERANCIA_ENTRADA"), s("0"));
        w.setFieldText(s("TOLERANCIA_SAIDA"), s("0"));
    };
    c.checks = [](ui::RegisterWindow& w) { return ui::timeWindowConfirmed(w, s("HORA_INICIAL"), s("HORA_FINAL")); };
    // The opener is copied, so the row carries the receptionist code as it stood when the register
    // was opened. The activity code is the first two characters of the list entry: "12-Yoga"
    // stores "12".
    c.beforeWrite = [opener](ui::RegisterWindow& w, db::Values& values) {
        values.append({ s("Codigo_Atividade"), w.fieldText(s("Atividade")).left(2) });
        values.append({ s("Usuario"), globals().USUARIO_ATUAL.str() });
        if (opener.perReceptionist)
            values.append({ s("Recepcionista"), opener.receptionist });
    };
    return c;
}

// The order of the bases matters: the holder must own the class data before the register window
// takes its connection from it, and on destruction the window goes first, while that connection
// still exists. The opener is copied into the configuration before it is moved into the member, as
// bases are initialised before members.
TFRMCADASTROAULAS::TFRMCADASTROAULAS(
    std::unique_ptr<ClassData> d, db::Connection& main, ClassRegisterOpener opener, QWidget* parent)
    : ClassDataHolder(std::move(d))
    , ui::RegisterWindow(held->db(), classRegister(main, opener), parent)
    , opener_(std::move(opener))
{
}

// The data is opened before any window exists, so a failed portal connection only logs its reason,
// shows two messages and returns null.
std::unique_ptr<TFRMCADASTROAULAS> TFRMCADASTROAULAS::open(db::Connection& main, ClassRegisterOpener opener, QWidget* parent)
{
    QString why;
    std::unique_ptr<ClassData> data = ClassData::open(main, &why);
    if (!data) {
        exceptionlog::append(why);
        MENSAGEM(kInfo, MENSAGENS(64), s("AulasColetivas"));
        MENSAGEM(kInfo, MENSAGENS(0));
        return nullptr;
    }
    return std::unique_ptr<TFRMCADASTROAULAS>(new TFRMCADASTROAULAS(std::move(data), main, std::move(opener), parent));
}

// Returns once the close handler has quit the local loop. The pointer is cleared afterwards
// because the loop dies with this call and a later close must not touch it.
void TFRMCADASTROAULAS::exec()
{
    setWindowFlag(Qt::Window);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    loop_ = &loop;
    show();
    loop.exec();
    loop_ = nullptr;
}

// The base class decides first; a close it refuses leaves the loop running and the callback
// uncalled. The callback is also skipped when the register has no rows. It runs before the loop
// quits, so its work is done by the time exec returns.
void TFRMCADASTROAULAS::closeEvent(QCloseEvent* event)
{
    ui::RegisterWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    if (rowCount() > 0 && opener_.onClose) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        opener_.onClose();
        QApplication::restoreOverrideCursor();
    }
    if (loop_)
        loop_->quit();
}

} // namespace qv::classes
