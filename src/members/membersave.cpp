#include "members/membersave.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/alunoscopy.h"
#include "members/memberemails.h"
#include "members/membernumbers.h"
#include "members/membersschema.h"
#include "members/paidmonths.h"
#include "members/visitorimport.h"
#include "platform/db/rows.h"
#include "platform/ui/messagebox.h"
#include "settings/parameterrow.h"

namespace qv::members {
namespace {

using settings::ParameterTable;

const QString kNoLocker = QStringLiteral("000");

QString textOf(const MemberRow& m, const char* column)
{
    return m.value(QString::fromLatin1(column)).toString();
}
QDate dateOf(const MemberRow& m, const char* column)
{
    return db::dateFromDatabase(m.value(QString::fromLatin1(column)));
}

bool on(db::Connection& c, ParameterTable table, const char* column)
{
    return settings::setting(c, table, QString::fromLatin1(column)).isOn();
}

// A year before 1900 that somebody typed; the zero date of older copies is
// an empty date, not a typing error.
bool typedBefore1900(const QDate& d)
{
    return d.isValid() && d.year() < 1900 && d != kZeroDate;
}

bool blankCpf(const QString& text)
{
    for (const QChar ch : text)
        if (ch != u' ' && ch != u'.' && ch != u'-')
            return false;
    return true;
}

// "Dado INCORRETO !" (or another text) told, and where the window puts the focus.
SaveResult refused(const QString& focus, const QString& detail, const QString& text = MENSAGENS(12))
{
    MENSAGEM(kInfo, text, detail);
    return { SaveOutcome::Refused, focus, false, {}, {} };
}

// The plan's (or else the fee type's) description and price, for the change log.
QPair<QString, QVariant> planOrFee(db::Connection& c, const QString& plano, const QString& mensalidade)
{
    const bool plan = !plano.isEmpty();
    db::Query q(c, QStringLiteral("SELECT DESCRICAO, VALOR FROM %1 WHERE CODIGO = :C").arg(plan ? "Planos" : "Mensalidades"));
    q.bind(QStringLiteral(":C"), plan ? plano : mensalidade);
    if (!q.first())
        return { QString(), Money().toVariant() };
    return { q.text(QStringLiteral("DESCRICAO")), q.money(QStringLiteral("VALOR")).toVariant() };
}

// The member row as it is written: every column of the layout.
db::Values memberValues(const MemberRow& m)
{
    db::Values values;
    for (const db::Column& col : memberColumns())
        if (col.type != db::ColumnType::Identity)
            values.append({ col.name, m.value(col.name.toUpper()) });
    return values;
}

struct Checked {
    std::optional<SaveResult> refusal;
    QString receptionist;
    std::optional<Receptionist> found;
    bool pendingChange = false;
};

Checked checks(db::Connection& c, const MemberSave& s, MemberRow& m)
{
    Checked out;
    const bool deleting = s.mode == SaveMode::Delete;
    const auto refuse = [&](SaveResult r) {
        out.refusal = std::move(r);
        return out;
    };
    // 1, 2
    if (!deleting && !blankCpf(s.cpfText)) {
        if (!VALIDA_CPF(s.cpfText))
            return refuse(refused(QStringLiteral("DBEDTCPF"), QStringLiteral("CPF")));
        const QString cpf = FORMATA_CPF(s.cpfText);
        m.insert(QStringLiteral("CPF"), cpf);
        if (on(c, ParameterTable::Sacvar2, "Verificar_CPF")) {
            // The stored CPF is formatted; so is what it is compared with.
            db::Query q(c, QStringLiteral("SELECT MATRICULA, NOME FROM ALUNOS WHERE CPF = :CPF") + c.dialect().limit(1));
            q.bind(QStringLiteral(":CPF"), cpf);
            if (q.first() && q.text(QStringLiteral("MATRICULA")) != s.MATRICULA_ALUNO
                && MENSAGEM(QStringLiteral("?"), MENSAGENS(94),
                       QStringLiteral("CPF já existente na Matrícula: ") + q.text(QStringLiteral("MATRICULA"))
                           + QStringLiteral(" - ") + q.text(QStringLiteral("NOME")).trimmed())
                    != IDYES)
                return refuse({ SaveOutcome::Refused, QStringLiteral("DBEDTCPF"), false, {}, {} });
        }
    }
    if (deleting && MENSAGEM(QStringLiteral("?"), MENSAGENS(90), QStringLiteral("Aluno")) != IDYES)
        return refuse({ SaveOutcome::Declined, {}, false, {}, {} });
    // 5
    if (on(c, ParameterTable::Sacvar2, "CONTROLEPORRECEPCIONISTA")) {
        const QString typed = s.receptionistTyped.trimmed().isEmpty() ? QStringLiteral("0") : s.receptionistTyped;
        out.found = findReceptionist(c, typed);
        if (!out.found)
            return refuse(refused(QStringLiteral("EDTRECEPCIONISTA"), QStringLiteral("Operador - Recepcionista"), MENSAGENS(8)));
        out.receptionist = out.found->code;
    }
    // 6
    db::Query pending(
        c, QStringLiteral("SELECT PLANO, MODALIDADE FROM PlanoMensalidade WHERE MATRICULA = :M") + c.dialect().limit(1));
    pending.bind(QStringLiteral(":M"), s.MATRICULA_ALUNO);
    if (pending.first()) {
        out.pendingChange = true;
        const QString plano = pending.text(QStringLiteral("PLANO"));
        const QString modalidade = pending.text(QStringLiteral("MODALIDADE"));
        if (!plano.isEmpty() && plano != s.edit.PLANO_ALUNO)
            return refuse(refused(QStringLiteral("BBNPROXIMO"), QString(), MENSAGENS(22)));
        if (!modalidade.isEmpty() && modalidade != s.edit.MENSALIDADE_ALUNO)
            return refuse(refused(QStringLiteral("BBNPROXIMO"), QString(), MENSAGENS(23)));
    }
    if (deleting)
        return out;
    // 7
    const QString number = textOf(m, "MATRICULA");
    if (!isMemberNumberValid(number.trimmed()))
        return refuse(refused(QStringLiteral("DBEDTMATRICULA"), QString(), MENSAGENS(20)));
    m.insert(QStringLiteral("MATRICULA"), padMemberNumber(number.trimmed()));
    const auto empty = [&](const char* column) { return textOf(m, column).trimmed().isEmpty(); };
    if (empty("NOME"))
        return refuse(refused(QStringLiteral("DBEDTNOME"), QStringLiteral("Nome")));
    if (empty("SEXO"))
        return refuse(refused(QStringLiteral("DBEDTSEXO"), QStringLiteral("Sexo")));
    if (on(c, ParameterTable::Sacvar, "CAMPOS_OBRIGATORIOS") || s.mode == SaveMode::Change) {
        const struct {
            const char* column;
            const char* focus;
            const char* detail;
        } required[] = { { "ENDERECO", "DBEDTENDERECO", "Endereço" }, { "CEP", "DBEDTCEP", "CEP" },
            { "BAIRRO", "DBEDTBAIRRO", "Bairro" }, { "CIDADE", "DBEDTCIDADE", "Cidade" }, { "ESTADO", "DBCBESTADO", "Estado" } };
        for (const auto& r : required) {
            const QString text = textOf(m, r.column);
            if (text.trimmed().isEmpty() || (QLatin1String(r.column) == u"CEP" && text.contains(u' ')))
                return refuse(refused(QString::fromLatin1(r.focus), QString::fromUtf8(r.detail)));
        }
    }
    if (empty("CONVENIO"))
        return refuse(refused(QStringLiteral("DBCBCONVENIO"), QStringLiteral("Convênio")));
    const QDate birth = dateOf(m, "DATA_NASCIMENTO");
    if (!birth.isValid() || birth == kZeroDate)
        return refuse(refused(QStringLiteral("DBEDTDATA_NASCIMENTO"), QStringLiteral("Data de Nascimento !")));
    const struct {
        const char* column;
        const char* focus;
        const char* detail;
    } dates[] = { { "DATA_NASCIMENTO", "DBEDTDATA_NASCIMENTO", "Data de Nascimento" },
        { "VALIDADE_BOLSA", "DBEVALIDADE", "Data de Válidade" },
        { "DATA_TRANCAMENTO", "DBEDTDATA_TRANCAMENTO", "Data de Trancamento" }, { "REPASSE", "DBEDTREPASSE", "Data de Repasse" },
        { "PAI_NASCIMENTO", "DBEDTPAI_NASCIMENTO", "Data de Nascimento" },
        { "MAE_NASCIMENTO", "DBEDTMAE_NASCIMENTO", "Data de Nascimento" } };
    for (const auto& d : dates)
        if (typedBefore1900(dateOf(m, d.column)))
            return refuse(refused(QString::fromLatin1(d.focus), QString::fromUtf8(d.detail)));
    if (s.mode == SaveMode::Insert && !s.edit.secondPageVisited) {
        SaveResult r = refused(QStringLiteral("BBNPROXIMO"), QStringLiteral("Cadastro de Aluno incompleto !"));
        r.openSecondPage = true;
        return refuse(r);
    }
    if (on(c, ParameterTable::Sacvar2, "FOTO") && s.photo.isEmpty()) {
        // A photo cleared in this change no longer counts.
        const QVariant stored = s.photoRemoved
            ? QVariant()
            : c.scalar(
                QStringLiteral("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = :M AND FOTO1 IS NOT NULL") + c.dialect().limit(1),
                { { QStringLiteral(":M"), s.MATRICULA_ALUNO } });
        if (!stored.isValid())
            return refuse(refused(QStringLiteral("BBNFOTO"), QStringLiteral("Foto Obrigatória")));
    }
    return out;
}

} // namespace

SaveResult BBNCONFIRMAClick(db::Connection& c, const MemberSave& s, db::Connection* portal)
{
    MemberRow m = s.member;
    Checked checked;
    try {
        checked = checks(c, s, m);
    } catch (const db::DbError& e) {
        ui::writeFailed(e, QStringLiteral("Banco de Dados"));
        return { SaveOutcome::Failed, {}, false, {}, {} };
    }
    if (checked.refusal)
        return *checked.refusal;

    const LoginGlobals& g = globals();
    const MemberEdit& e = s.edit;
    const QString& receptionist = checked.receptionist;
    const bool inserting = s.mode == SaveMode::Insert;
    const bool deleting = s.mode == SaveMode::Delete;
    const QDate saida = dateOf(m, "SAIDA");
    const bool leaving = !deleting && !isEmptyDate(saida);
    QString number = inserting ? textOf(m, "MATRICULA") : s.MATRICULA_ALUNO;
    bool activitiesRefused = false;
    PortalQueue portalWrites;

    const db::PostingResult result = db::post(c, [&](db::Posting& p) {
        const auto key = [&] { return db::Params { { QStringLiteral(":MMATRICULA"), number } }; };
        const auto byMember = [&](const QString& table) {
            p.step(table, [&] {
                c.exec(QStringLiteral("DELETE FROM %1 WHERE MATRICULA = :M").arg(table), { { QStringLiteral(":M"), number } });
            });
        };
        if (!deleting) {
            if (inserting) {
                if (on(c, ParameterTable::Sacvar, "CODIGOSEQ"))
                    p.step(QStringLiteral("MatriculaSequencial"), [&] { number = allocateMemberNumber(c, number); });
                m.insert(QStringLiteral("MATRICULA"), number);
                p.step(QStringLiteral("MarkintingOnLine"),
                    [&] { queueMemberEmail(c, MemberEmail::Novo, textOf(m, "EMAIL"), textOf(m, "RECEBER_EMAIL")); });
                m.insert(QStringLiteral("RECEPCIONISTA"), receptionist);
                m.insert(QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str());
                m.insert(QStringLiteral("DATA_CADASTRADO"), m.value(QStringLiteral("DATA_INCLUSAO")));
            }
            p.step(QStringLiteral("EntradaSaida"), [&] { ControleEntradaSaida(c, m, s.SAIDA_ANTERIOR, s.cashDate); });

            // The locker: a member moving keeps the date of the first one.
            QString locker = textOf(m, "ARMARIO").trimmed();
            if (leaving) {
                m.insert(QStringLiteral("ARMARIO"), QVariant());
                locker.clear();
            }
            const QString newLocker = locker.isEmpty() ? kNoLocker : locker;
            const QString oldLocker = s.ARMARIO_ANTERIOR.trimmed().isEmpty() ? kNoLocker : s.ARMARIO_ANTERIOR.trimmed();
            if (newLocker != oldLocker)
                p.step(QStringLiteral("Armario"), [&] {
                    QDate lockerDate = s.cashDate;
                    const QString first
                        = QStringLiteral("SELECT ID, DATA FROM Armario WHERE ARMARIO = :A ORDER BY ID") + c.dialect().limit(1);
                    if (oldLocker != kNoLocker) {
                        db::Query q(c, first);
                        q.bind(QStringLiteral(":A"), oldLocker);
                        if (q.first()) {
                            lockerDate = q.date(QStringLiteral("DATA"));
                            c.exec(QStringLiteral("UPDATE Armario SET MATRICULA = '' WHERE ID = :ID"),
                                { { QStringLiteral(":ID"), q.value(QStringLiteral("ID")) } });
                        }
                    }
                    if (newLocker != kNoLocker) {
                        db::Query q(c, first);
                        q.bind(QStringLiteral(":A"), newLocker);
                        if (q.first())
                            c.exec(QStringLiteral("UPDATE Armario SET MATRICULA = :M, DATA = :D WHERE ID = :ID"),
                                { { QStringLiteral(":M"), number }, { QStringLiteral(":D"), lockerDate },
                                    { QStringLiteral(":ID"), q.value(QStringLiteral("ID")) } });
                    }
                });

            m.insert(QStringLiteral("PLANOS"), e.PLANO_ALUNO);
            m.insert(QStringLiteral("MODALIDADE"), e.MENSALIDADE_ALUNO);

            if (s.mode == SaveMode::Change) {
                if (e.ATIVIDADES_EXIBIDAS) {
                    byMember(QStringLiteral("AlunosAtividades"));
                } else {
                    int held = 0, allowed = 0;
                    p.step(QStringLiteral("AlunosAtividades"), [&] {
                        held = c.scalar(
                                    QStringLiteral("SELECT COUNT(*) FROM AlunosAtividades WHERE MATRICULA = :MMATRICULA"), key())
                                   .toInt();
                        const bool plan = !e.PLANO_ALUNO.isEmpty();
                        allowed = c.scalar(QStringLiteral("SELECT NUMERO FROM %1 WHERE CODIGO = :C")
                                               .arg(plan ? "Planos" : "Mensalidades"),
                                       { { QStringLiteral(":C"), plan ? e.PLANO_ALUNO : e.MENSALIDADE_ALUNO } })
                                      .toInt();
                    });
                    if (held != allowed) {
                        activitiesRefused = true;
                        return p.refuse(MENSAGENS(12), QStringLiteral("Nº de Atividades"));
                    }
                }
            }

            p.step(QStringLiteral("Recebe"), [&] { ensureYearRow(c, number, Clock::today().year(), g.FILIAL_ATUAL); });

            const bool enrolmentDue = on(c, ParameterTable::Sacvar, "VINCULAMATRICULA");
            const auto clearClasses = [&] {
                for (const QString& col : kClassColumns)
                    m.insert(col, QString());
            };
            if (inserting) {
                m.insert(QStringLiteral("PAGMATRICULA"), enrolmentDue ? 1 : 0);
                // A member who joins already gone takes no place.
                if (!leaving)
                    p.step(QStringLiteral("Turmas"), [&] { SOMA_TURMA(c, e.TURMAS_ESCOLHIDAS); });
            } else {
                if (!isEmptyDate(s.SAIDA_ANTERIOR) && saida != s.SAIDA_ANTERIOR)
                    m.insert(QStringLiteral("PAGMATRICULA"), enrolmentDue ? 1 : 0);
                // Each previous class is released once, also when a suspended
                // member's classes were changed too; a suspended member holds none.
                const bool suspended = !isEmptyDate(dateOf(m, "DATA_TRANCAMENTO"));
                if (suspended || e.ATUALIZA_TURMAS)
                    p.step(QStringLiteral("Turmas"), [&] { BAIXA_TURMA(c, e.TURMAS_ANTERIORES); });
                if (suspended || (e.ATUALIZA_TURMAS && leaving))
                    clearClasses();
                else if (e.ATUALIZA_TURMAS)
                    p.step(
                        QStringLiteral("Turma"), [&] { SOMA_TURMA(c, e.TURMAS_ESCOLHIDAS); }, MENSAGENS(0));
            }

            // The photo row.
            p.step(QStringLiteral("FotosAlunos"), [&] {
                db::Values photo = { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } };
                if (!s.photo.isEmpty())
                    photo.append({ QStringLiteral("FOTO1"), s.photo });
                else if (s.photoRemoved)
                    photo.append({ QStringLiteral("FOTO1"), QVariant(QMetaType(QMetaType::QByteArray)) });
                if (db::updateRows(c, QStringLiteral("FotosAlunos"), photo, QStringLiteral("MATRICULA = :MMATRICULA"), key())
                    == 0)
                    db::insertRow(c, QStringLiteral("FotosAlunos"), photo);
            });
            const SuspensionEdit& t = s.suspension;
            if (t.TRANCAMENTO_LIBERADO.isValid())
                m.insert(QStringLiteral("LIBERADO_TRANCAMENTO"), t.TRANCAMENTO_LIBERADO);
            m.insert(QStringLiteral("CONVENIO"), textOf(m, "CONVENIO").left(2));
            m.insert(QStringLiteral("MATRICULACLIENTE"), MATRICULACLIENTE(number, g.NUMERO_CLIENTE));
            m.insert(QStringLiteral("FILIAL"), g.FILIAL_ATUAL);
            if (!s.USUARIO_VISITANTE.isEmpty())
                m.insert(QStringLiteral("USUARIO_IMPORTA"), s.USUARIO_VISITANTE);
            if (!s.RECEPCIONISTA_VISITANTE.isEmpty())
                m.insert(QStringLiteral("RECEPCIONISTA_IMPORTA"), s.RECEPCIONISTA_VISITANTE);
            if (t.PRAZO.isValid()) {
                m.insert(QStringLiteral("PRAZO_TRANCAMENTO"), t.PRAZO);
                m.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), t.DIAS_PRAZO);
            } else {
                m.insert(QStringLiteral("PRAZO_TRANCAMENTO"), QVariant());
                m.insert(QStringLiteral("DATA_TRANCAMENTO"), QVariant());
                m.insert(QStringLiteral("DIAS_TRANCAMENTO"), 0);
                m.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), 0);
            }
            if (m.value(QStringLiteral("BOLSISTA")).toInt() == 0)
                m.insert(QStringLiteral("VALIDADE_BOLSA"), QVariant());
            p.step(QStringLiteral("Alunos"), [&] {
                if (inserting)
                    db::insertRow(c, kActiveMembers, memberValues(m));
                else if (db::updateRows(c, kActiveMembers, memberValues(m), QStringLiteral("MATRICULA = :MMATRICULA"), key())
                    == 0)
                    throw db::DbError(QStringLiteral("AlunosAtivos sem a matrícula ") + number);
            });
            if (e.ATIVIDADES_EXIBIDAS)
                p.step(QStringLiteral("AlunosAtividades"), [&] {
                    for (const QString& line : e.LBCONFIRMADO)
                        db::insertRow(c, QStringLiteral("AlunosAtividades"),
                            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("ATIVIDADE"), line.left(2) },
                                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } });
                });
        } else {
            Grava_Aluno_Excluido(p, number, textOf(m, "NOME"), receptionist);
            p.step(QStringLiteral("Turmas"), [&] { BAIXA_TURMA(c, e.TURMAS_ANTERIORES); });
            p.step(QStringLiteral("Alunos"), [&] {
                if (c.exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA = :MMATRICULA"), key()) == 0)
                    throw db::DbError(QStringLiteral("AlunosAtivos sem a matrícula ") + number);
            });
            for (const char* table : { "FotosAlunos", "AlunosAtividades", "EntradaSaida" })
                byMember(QString::fromLatin1(table));
            p.step(QStringLiteral("Armario"), [&] { releaseLocker(c, number); });
        }

        // The change log of the plan or fee type.
        if (s.mode == SaveMode::Change && (e.PLANO_ALUNO != e.PLANO_ANTERIOR || e.MENSALIDADE_ALUNO != e.MENSALIDADE_ANTERIOR)) {
            QPair<QString, QVariant> before, now;
            p.step(QStringLiteral("Mudanca"), [&] {
                before = planOrFee(c, e.PLANO_ANTERIOR, e.MENSALIDADE_ANTERIOR);
                now = planOrFee(c, e.PLANO_ALUNO, e.MENSALIDADE_ALUNO);
            });
            p.insert(QStringLiteral("Mudanca"),
                { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("DATA"), Clock::today() },
                    { QStringLiteral("MODALIDADE_ANT"), before.first }, { QStringLiteral("VALOR_ANT"), before.second },
                    { QStringLiteral("MODALIDADE_ATU"), now.first }, { QStringLiteral("VALOR_ATU"), now.second },
                    { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("RECEPCIONISTA"), receptionist },
                    { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } });
        }

        if (!deleting) {
            // A plan change made at the cash desk is consumed.
            if (checked.pendingChange) {
                p.step(QStringLiteral("RecebAtividade"), [&] { ATUALIZA_ATIVIDADES_RECEBIMENTOS(c, number, s.cashDate); });
                p.step(QStringLiteral("PlanoMensalidade"), [&] {
                    if (c.exec(QStringLiteral("DELETE FROM PlanoMensalidade WHERE MATRICULA = :MMATRICULA"), key()) == 0)
                        throw db::DbError(QStringLiteral("PlanoMensalidade: nenhuma linha excluída"));
                });
            }
            if (leaving)
                p.step(QStringLiteral("AlunosDependentes"), [&] { PROCURADEPENDENTES(c, number); });
            p.step(QStringLiteral("AlunosDependetes"),
                [&] { ATUALIZA_DEPENDETE(c, number, m.value(QStringLiteral("DESCONTO")).toDouble(), leaving); });
            if (!s.VISITANTE_IMPORTADO.isEmpty())
                deleteImportedVisitor(p, s.VISITANTE_IMPORTADO);
            HistoricoTrancamento(p, m, s.suspension, s.cashDate, receptionist);
        }

        // The ALUNOS copy and the portal.
        p.step(QStringLiteral("Alunos"), [&] {
            if (!deleting) {
                copyToAlunos(c, number);
                return;
            }
            if (!c.scalar(QStringLiteral("SELECT MATRICULA FROM ALUNOS WHERE MATRICULA = :MMATRICULA"), key()).isValid())
                return;
            ZERA_TELEMARKETING(p, number);
            c.exec(QStringLiteral("DELETE FROM ALUNOS WHERE MATRICULA = :MMATRICULA"), key());
        });
        if (!deleting)
            portalWrites.upsertMember(number, textOf(m, "NOME"), textOf(m, "EMAIL"), textOf(m, "CPF"));
        else
            portalWrites.deleteMember(number, textOf(m, "CPF"));

        if (leaving)
            INATIVA_ALUNO(p, number, portalWrites);
        return true;
    });

    switch (result) {
    case db::PostingResult::Committed:
        portalWrites.flush(portal);
        return { SaveOutcome::Saved, {}, false, number, checked.found };
    case db::PostingResult::Refused:
        return { activitiesRefused ? SaveOutcome::Activities : SaveOutcome::Refused, QStringLiteral("BBNPROXIMO"),
            activitiesRefused, {}, checked.found };
    case db::PostingResult::Failed:
        break;
    }
    return { SaveOutcome::Failed, {}, false, {}, {} };
}

} // namespace qv::members
