#include "memberstatus/memberquerywindows.h"

#include "memberstatus/memberqueries.h"
#include "platform/db/connection.h"
#include "platform/ui/querywindow.h"

#include <QLineEdit>
#include "shell/composer.h"
#include "shell/functionwindows.h"

namespace qv::memberstatus {

namespace {

std::function<bool()> whileInactive(const MemberQueryOptions& options)
{
    const bool inactive = options.situation == MemberQueryOptions::Inativos;
    return [inactive] { return inactive; };
}

} // namespace

ui::QueryWindow* TFRMCONSULTAPORCONVENIO(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAPORCONVENIO");
    q.caption = QStringLiteral("Consulta de Convênio ");
    q.entity = QStringLiteral("CONVENIO");
    q.table = QStringLiteral("Convenio");
    q.detail = QStringLiteral("Convenios");
    q.groupTitle = QStringLiteral(" Intervalo de Convênio ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.rangeWidth = 2;
    q.digitsOnly = false;
    q.numericCodes = true;
    q.emptyTableMessage = false;
    q.grid = {{QStringLiteral("Código"), QStringLiteral("CODIGO")}, {QStringLiteral("Descrição"), QStringLiteral("DESCRICAO")}};
    q.exitDates = whileInactive(options);
    q.checks = {{QStringLiteral("CBTELEFONE"), QStringLiteral("Telefone")}};
    q.emailList = ui::QueryConfig::EmailList::Ordered;
    q.handOver = [&c](QWidget* owner, const QStringList& addresses) { shell::offerMailing(c, addresses, owner); };
    q.queryFor = [options, dialect = c.dialect()](const ui::QueryWindow& w) {
        return agreementQuery(dialect, options, w.firstEdit()->text(), w.lastEdit()->text(), w.emailTag(), w.exitFrom(), w.exitTo());
    };
    q.reportFor = [](const ui::QueryWindow& w) {
        return agreementLayout(w.firstEdit()->text(), w.lastEdit()->text(), w.checked(QStringLiteral("CBTELEFONE")));
    };
    return new ui::QueryWindow(c, std::move(q), parent);
}

ui::QueryWindow* TFRMCONSULTAPORTITULAR(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAPORTITULAR");
    q.caption = QStringLiteral("Consulta de Titular / Dependente(s)");
    q.entity = QStringLiteral("ALUNOS");
    q.table = QStringLiteral("Alunos");
    q.detail = QStringLiteral("Alunos");
    q.groupTitle = QStringLiteral(" Intervalo de Matrícula ");
    q.rangeColumn = QStringLiteral("MATRICULA");
    q.firstLabel = QStringLiteral("Matrícula Inicial ");
    q.lastLabel = QStringLiteral("Matrícula Final ");
    q.rangeWidth = 10;
    q.emptyTableMessage = false;
    q.notFoundMessage = 15;
    // The grid holds the holders (the members the list can show); any member
    // number may bound the range.
    q.gridSource = QStringLiteral("SELECT DISTINCT A.MATRICULA, A.NOME FROM ALUNOS A"
                                  " JOIN AlunosDependentes B ON B.MATRICULA = A.MATRICULA");
    q.nameOf = [](db::Connection& own, const QString& code) -> std::optional<QString> {
        db::Query n(own, QStringLiteral("SELECT NOME FROM ALUNOS WHERE MATRICULA = :MATRICULA"));
        n.bind(QStringLiteral(":MATRICULA"), code);
        if (!n.first())
            return std::nullopt;
        return n.text(QStringLiteral("NOME"));
    };
    q.grid = {{QStringLiteral("Matrícula"), QStringLiteral("MATRICULA")}, {QStringLiteral("Nome de Aluno"), QStringLiteral("NOME")}};
    q.exitDates = whileInactive(options);
    q.queryFor = [options, dialect = c.dialect()](const ui::QueryWindow& w) {
        return holderQuery(dialect, options, w.firstEdit()->text(), w.lastEdit()->text(), w.exitFrom(), w.exitTo());
    };
    q.reportFor = [](const ui::QueryWindow& w) { return holderLayout(w.firstEdit()->text(), w.lastEdit()->text()); };
    return new ui::QueryWindow(c, std::move(q), parent);
}

void registerMemberQueryWindows(shell::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMCONSULTAPORCONVENIO"),
                [](shell::WindowContext& c) { return TFRMCONSULTAPORCONVENIO(c.db, memberQueryOptions()); });
    windows.add(QStringLiteral("TFRMCONSULTAPORTITULAR"),
                [](shell::WindowContext& c) { return TFRMCONSULTAPORTITULAR(c.db, memberQueryOptions()); });
}

} // namespace qv::memberstatus
