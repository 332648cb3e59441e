/*
 * Fills the desk tables beside the receipts of a generated academy, walking day by day from the
 * first date of the span to its last and passing over Sundays in each daily loop. writeDeskRows
 * turns away an empty member list and hands the rest to a DeskRows, whose go() reads the class
 * groups first, because the accesses look them up, and then writes one subject after another. Each
 * subject has RowWriters of its own and a Batches, which is told of a row before the row is added
 * and is finished once the days are done. The subjects share the connection, the People they draw
 * from and the totals that are returned.
 */
#include "deskrows.h"

#include "toolsupport.h"

#include "core/money.h"
#include "platform/db/transaction.h"

#include <QHash>
#include <algorithm>
#include <memory>

namespace qv::tools {
namespace {

// Commits every so many rows, so that a long run neither holds one huge
// transaction nor pays a commit per row; the writers' gathered rows are
// written before each commit.
class Batches {
public:
    // The writers are borrowed, not owned, so they are declared before the Batches that flushes
    // them and outlive it.
    Batches(db::Connection& c, QList<RowWriter*> writers, int size = 20000)
        : c_(c)
        , writers_(std::move(writers))
        , size_(size)
    {
    }
    // Called before the add it stands for, so that a transaction is open and the new row falls
    // into the one just begun. The first call opens a transaction without counting, as the test
    // stops at the missing tx_; with a size of 20000 the commit then comes at call 20001, after
    // exactly 20000 calls.
    void row()
    {
        if (!tx_ || ++rows_ % size_ == 0) {
            commit();
            tx_ = std::make_unique<db::Transaction>(c_);
        }
    }
    // Commits the last, partly filled batch, which no later row() would do. Without any row()
    // there is no transaction and nothing happens; a row() after this would begin a new one.
    void finish()
    {
        commit();
        tx_.reset();
    }

private:
    // Flushes in the order of the list, then commits. tx_ still points to the committed
    // transaction afterwards, so the caller has to replace it, as row() does, or drop it, as
    // finish() does.
    void commit()
    {
        if (!tx_)
            return;
        for (RowWriter* w : writers_)
            w->flush();
        tx_->commit();
    }
    db::Connection& c_;
    QList<RowWriter*> writers_;
    int size_;
    // Calls of row(), less the one that opened the first transaction. Rows added without a call of
    // their own are not in it.
    qint64 rows_ = 0;
    std::unique_ptr<db::Transaction> tx_;
};

struct Group {
    QString code, descricao;
    int maximo = 30;
    bool evenDays = true; // Monday, Wednesday, Friday; else Tuesday, Thursday, Saturday
};

// Qt numbers the days from Monday as 1 to Sunday as 7, so the "even" days are in fact the odd
// numbers 1, 3 and 5. Sunday belongs to neither set.
bool meets(const Group& g, const QDate& d)
{
    const int w = d.dayOfWeek();
    return g.evenDays ? (w == 1 || w == 3 || w == 5) : (w == 2 || w == 4 || w == 6);
}

// Keeps references to the connection, the members and the People, so these must outlive it; the
// span is copied. The member list must not be empty, because random members are picked with an
// upper bound of size - 1.
class DeskRows {
public:
    DeskRows(db::Connection& c, const std::vector<Trainee>& t, const DeskSpan& s, People& p)
        : c_(c)
        , trainees_(t)
        , span_(s)
        , people_(p)
    {
    }

    QMap<QString, qint64> go()
    {
        readGroups();
        accesses();
        shop();
        visitors();
        followUp();
        finance();
        return counts_;
    }

private:
    QDate dayOf(int index) const { return span_.first.addDays(index); }
    // The index of the last day, itself included: loops run from 0 to lastDay(), which makes
    // lastDay() + 1 days.
    int lastDay() const { return int(span_.first.daysTo(span_.end)); }
    // The receptionist's code, going round "01" to "10" with the day index: day 0 gives "01", day
    // 9 "10" and day 10 "01" again.
    QString op(int day) const { return twoDigits(1 + day % 10); }
    // How many of a day's rows, from..to at full size, for this academy's size.
    int scaled(int from, int to)
    {
        // The fraction left by the scale becomes the chance of one row more, so that a small
        // academy keeps the right average instead of rounding down to nothing. A draw of 15 at
        // scale 0.01 gives 0.15: no row, or one row in 15 of 100 cases.
        const double n = people_.uniform(from, to) * span_.scale;
        const int whole = int(n);
        return whole + (people_.chance(n - whole) ? 1 : 0);
    }
    void count(const char* table, qint64 n) { counts_[QString::fromLatin1(table)] += n; }
    // The last second of a day at which the turnstile let anyone through: on
    // the day the academy is made on, no later than now.
    int lastSecondOf(const QDate& date) const;

    void readGroups()
    {
        // Keyed by CODIGO, the value that Trainee::turma holds. SEG decides which of the two sets
        // of weekdays the group meets on.
        db::Query q(c_, QStringLiteral("SELECT CODIGO, DESCRICAO, MAXIMO, SEG FROM Turma ORDER BY CODIGO"));
        q.exec();
        while (q.next())
            groups_.insert(q.text(QStringLiteral("CODIGO")),
                { q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")), q.integer(QStringLiteral("MAXIMO")),
                    q.value(QStringLiteral("SEG")).toBool() });
    }

    // Three or four visits a week of each member while he trains, his class
    // group's days marked present, and the day's accesses for the turnstile.
    void accesses();
    void shop();
    void visitors();
    void followUp();
    void finance();

    db::Connection& c_;
    const std::vector<Trainee>& trainees_;
    DeskSpan span_;
    People& people_;
    QHash<QString, Group> groups_;
    QMap<QString, qint64> counts_;
};

// A collective class of one hour. The code also serves as the activity's code and the teacher's
// number, and the hour must stay below 23, since the end is written as hour + 1.
struct Collective {
    const char* code;
    const char* name;
    const char* activity;
    int hour;
    bool evenDays;
};
// Four classes fall on each set of days, so at scale 1 an open day with visits books 4 times 8 to
// 20 places, 32 to 80 rows. Names are UTF-8 and go through utf8().
const Collective kCollective[] = { { "01", "SPINNING MANHÃ", "SPINNING", 7, true }, { "02", "ZUMBA NOITE", "ZUMBA", 19, true },
    { "03", "YOGA", "YOGA", 9, false }, { "04", "PILATES SOLO", "PILATES", 18, false },
    { "05", "GINÁSTICA LOCAL", "GINÁSTICA", 8, true }, { "06", "BOXE", "BOXE", 20, false },
    { "07", "JUDÔ INFANTIL", "JUDÔ", 16, true }, { "08", "DANÇA DE SALÃO", "DANÇA DE SALÃO", 21, false } };

// The turnstile's hours, in seconds of the day: 06:00:00 to 21:59:59.
constexpr int kOpening = 6 * 3600;
constexpr int kClosing = 22 * 3600 - 1;

int DeskRows::lastSecondOf(const QDate& date) const
{
    // At 09:15:00 on the current day this gives 33300. Before 06:00:00 the result is below
    // kOpening, which callers must test before drawing a time; kClosing itself tells them that the
    // whole day is available.
    return date == span_.now.date() ? std::min(kClosing, span_.now.time().msecsSinceStartOfDay() / 1000) : kClosing;
}

void DeskRows::accesses()
{
    RowWriter classes(c_, QStringLiteral("AulasColetivas"),
        { "Codigo", "Descricao", "Codigo_Atividade", "Atividade", "Maximo_Alunos", "Funcionario", "Usuario", "Recepcionista",
            "Filial", "Cliente", "HORA_INICIAL", "HORA_FINAL", "TOLERANCIA_ENTRADA", "TOLERANCIA_SAIDA" });
    {
        // A transaction of its own, closed with this block before Batches opens the first of the
        // daily ones.
        db::Transaction tx(c_);
        // Only the hour counts in these two values: 1899-12-30 is day zero of OLE dates, the
        // customary date part of a bare time.
        for (const Collective& k : kCollective)
            classes.add({ utf8(k.code), utf8(k.name), utf8(k.code), utf8(k.activity), 20,
                QStringLiteral("PROFESSOR %1").arg(utf8(k.code)), kUser, QStringLiteral("01"), kFilial, 0.0,
                QDateTime(QDate(1899, 12, 30), QTime(k.hour, 0)), QDateTime(QDate(1899, 12, 30), QTime(k.hour + 1, 0)), 15.0,
                15.0 });
        tx.commit();
    }
    // Values are handed to add() by position, so a change to a column list here needs the same
    // change in the matching add() below.
    RowWriter acesso(
        c_, QStringLiteral("Acesso"), { "MATRICULA", "DATA", "HORA", "STATUS", "NOME", "CODIGO_FILIAL" }, kRowsPerInsert);
    RowWriter today(c_, QStringLiteral("AcessoDia"),
        { "MATRICULA", "DATA", "HORA", "STATUS", "NOME", "CODIGO_FILIAL", "DIA_VENCIMENTO" }, kRowsPerInsert);
    RowWriter turma(c_, QStringLiteral("FrequenciaTurma"),
        { "Data", "Turma", "Descricao_Turma", "Matricula", "Maximo_Alunos", "Usuario", "Recepcionista", "Filial" },
        kRowsPerInsert);
    RowWriter aula(c_, QStringLiteral("FrequenciaAula"),
        { "Data", "Codigo_Aula", "Descricao_Aula", "Matricula", "Aluno", "Funcionario", "Atividade", "Maximo_Alunos", "Usuario",
            "Recepcionista", "Filial", "Cliente" },
        kRowsPerInsert);
    // The members in the order they start, so that each day walks only those who may train on it.
    std::vector<int> order(trainees_.size());
    for (int i = 0; i < int(order.size()); ++i)
        order[i] = i;
    // Sorts indexes and leaves the shared member list as it is. Members with the same first day
    // may come out in any order.
    std::sort(order.begin(), order.end(), [this](int a, int b) { return trainees_[a].firstDay < trainees_[b].firstDay; });
    std::vector<int> training;
    std::size_t next = 0;
    Batches batches(c_, { &acesso, &today, &turma, &aula });
    const int last = lastDay();
    Progress progress(QStringLiteral("accesses"), last + 1);
    for (int day = 0; day <= last; ++day) {
        // training holds the members with firstDay <= day <= lastDay. One who trains from day 10
        // to day 12 enters on day 10 and is erased on day 13. As order is sorted, next only moves
        // forward and each member is taken in once.
        while (next < order.size() && trainees_[order[next]].firstDay <= day)
            training.push_back(order[next++]);
        std::erase_if(training, [this, day](int i) { return trainees_[i].lastDay < day; });
        const QDate date = dayOf(day);
        if (date.dayOfWeek() == Qt::Sunday)
            continue;
        // The last day of the span, whatever the clock says: with an end date in the past
        // AcessoDia still gets that day's accesses, spread over the full opening hours.
        const bool isToday = day == last;
        const int lastSecond = lastSecondOf(date);
        const std::vector<int> noneYet;
        std::vector<int> came;
        // On the current day before opening nobody is walked, came stays empty and so no class is
        // booked either. Both branches are vectors that live on, so the choice gives a reference
        // and copies nothing.
        for (int i : lastSecond >= kOpening ? training : noneYet) {
            // Six open days at 0.55 make 3.3 visits a week on average.
            if (!people_.chance(0.55))
                continue;
            const Trainee& t = trainees_[i];
            // A day cut short draws one second between opening and now, 21600 to 33300 at
            // 09:15:00, times 1000 for milliseconds. A full day draws hour, minute and second
            // apart.
            const QDateTime at(date,
                lastSecond == kClosing ? QTime(people_.uniform(6, 21), people_.uniform(0, 59), people_.uniform(0, 59))
                                       : QTime::fromMSecsSinceStartOfDay(people_.uniform(kOpening, lastSecond) * 1000));
            const QString status = people_.chance(0.97) ? QStringLiteral("L") : QStringLiteral("S");
            batches.row();
            acesso.add({ t.matricula, date, at, status, t.nome.left(35), 1.0 });
            if (isToday)
                today.add({ t.matricula, date, at, status, t.nome.left(35), 1.0, int(t.dueDay) });
            came.push_back(i);
            if (!t.turma.isEmpty()) {
                const auto g = groups_.constFind(t.turma);
                // Attendance is marked only for a member who came that day, so he is present on
                // about 0.55 * 0.8 = 44% of his group's days. A group code not found in Turma
                // gives no row.
                if (g != groups_.cend() && meets(*g, date) && people_.chance(0.8)) {
                    batches.row();
                    turma.add({ QDateTime(date, QTime(0, 0)), g->code, g->descricao.left(20), t.matricula, g->maximo, kUser,
                        op(day), kFilial });
                }
            }
        }
        // Some of the day's visitors book a collective class.
        for (const Collective& k : kCollective) {
            // An odd weekday number stands for Monday, Wednesday or Friday here, because Sunday,
            // 7, was passed over above. On a Wednesday YOGA, with evenDays false, is skipped. The
            // check for an empty came protects the draw below, whose upper bound would be -1.
            if ((date.dayOfWeek() % 2 == 1) != k.evenDays || came.empty())
                continue;
            const int booked = scaled(8, 20);
            for (int b = 0; b < booked; ++b) {
                const Trainee& t = trainees_[came[std::size_t(people_.uniform(0, int(came.size()) - 1))]];
                batches.row();
                aula.add({ QDateTime(date, QTime(k.hour, 0)), utf8(k.code), utf8(k.name), t.matricula, t.nome.left(35),
                    QStringLiteral("PROFESSOR %1").arg(utf8(k.code)), utf8(k.activity), 20, kUser, op(day), kFilial, 0.0 });
            }
        }
        progress.step(day + 1);
    }
    batches.finish();
    progress.finish();
    count("AulasColetivas", classes.count());
    count("Acesso", acesso.count());
    count("AcessoDia", today.count());
    count("FrequenciaTurma", turma.count());
    count("FrequenciaAula", aula.count());
}

// A shop of a hundred and twenty products in six groups: about ten sales a
// day of one to five lines, and each product bought in once a month.
void DeskRows::shop()
{
    const char* const groups[] = { "ROUPAS", "ACESSÓRIOS", "SUPLEMENTOS", "BEBIDAS", "LANCHES", "DIVERSOS" };
    RowWriter grupo(c_, QStringLiteral("Grupo"), { "GRUPO", "DESCRICAO" });
    RowWriter produtos(c_, QStringLiteral("Produtos"),
        { "CODIGO", "DESCRICAO", "GRUPO", "PRECO_VENDA", "ULTIMO_CUSTO", "SALDO", "SALDO_INICIAL", "VENDAS", "COMPRAS",
            "ENTRADAS", "SAIDAS", "DIFERENCA_BALANCO" });
    const int productCount = 120;
    std::vector<int> price(productCount);
    db::Transaction catalogue(c_);
    // A group code already in the table keeps its row; only missing ones are added. The codes "01"
    // to "06" must match the p % 6 + 1 given to the products.
    for (int g = 0; g < 6; ++g)
        if (!c_.scalar(QStringLiteral("SELECT GRUPO FROM Grupo WHERE GRUPO = :G"), { { QStringLiteral(":G"), twoDigits(g + 1) } })
                 .isValid())
            grupo.add({ twoDigits(g + 1), utf8(groups[g]) });
    // Thirteen digits, 7890000000000 to 7890000000119, too large for a 32-bit int. Sales and
    // purchases call it again to name the same product.
    auto code = [](int p) { return QStringLiteral("%1").arg(7890000000000LL + p, 13, 10, QLatin1Char('0')); };
    for (int p = 0; p < productCount; ++p) {
        // Whole reais, kept so that every sale of the product uses the catalogue price and every
        // purchase the same 60% cost: 50 sells at 50 and is bought at 30.
        price[p] = people_.uniform(5, 150);
        produtos.add({ code(p), QStringLiteral("%1 %2").arg(utf8(groups[p % 6]).left(12)).arg(p + 1), twoDigits(p % 6 + 1),
            Money::fromReais(price[p]).toVariant(), price[p] * 0.6, 500.0, 100.0, 0.0, 0.0, 0.0, 0.0, 0.0 });
    }
    // Committed before the daily loop, whose Batches opens transactions of its own.
    catalogue.commit();
    RowWriter vendas(c_, QStringLiteral("Vendas"),
        { "NUMEROSEQUENCIAL", "ITEM", "PRODUTO", "DATA_VENDA", "QUANTIDADE", "VALOR_UNITARIO", "DESCONTO", "OPERADOR", "USUARIO",
            "FILIAL", "PDR", "MATRICULA", "RECEPCIONISTA", "COMISSAO_SHOP" },
        kRowsPerInsert);
    RowWriter moves(c_, QStringLiteral("Movimentacao"),
        { "DATA_MOV", "HISTORICO", "EVENTO", "PRODUTO", "QUANTIDADE", "VALOR_UNITARIO", "USUARIO", "FORNECEDOR" },
        kRowsPerInsert);
    Batches batches(c_, { &vendas, &moves });
    // Sale numbers of their own range, apart from the receipts the generator numbered.
    int number = 500000000;
    const int last = lastDay();
    for (int day = 0; day <= last; ++day) {
        const QDate date = dayOf(day);
        if (date.dayOfWeek() == Qt::Sunday)
            continue;
        const int sales = scaled(5, 15);
        for (int s = 0; s < sales; ++s) {
            // One number per sale, the first being 500000001; its lines share it and are told
            // apart by ITEM, from 1 up.
            ++number;
            const int lines = people_.uniform(1, 5);
            // Half the sales go to a member, picked from the whole list whether or not he trains
            // on that day; the rest name no buyer.
            const QString buyer = people_.chance(0.5)
                ? trainees_[std::size_t(people_.uniform(0, int(trainees_.size()) - 1))].matricula
                : QString();
            for (int l = 0; l < lines; ++l) {
                const int p = people_.uniform(0, productCount - 1);
                batches.row();
                vendas.add({ number, l + 1, code(p), QDateTime(date, QTime(people_.uniform(6, 21), 0)),
                    double(people_.uniform(1, 3)), double(price[p]), 0.0, op(day), kUser, kFilial,
                    people_.uniform(1, span_.workstations), buyer, op(day), Money::fromCents(50).toVariant() });
            }
        }
        // When the 1st is a Sunday the loop has passed over it, so the purchases move to Monday
        // the 2nd; without the second test that month would have none. Each time adds 120 rows,
        // one per product.
        if (date.day() == 1 || (date.day() == 2 && date.addDays(-1).dayOfWeek() == Qt::Sunday))
            for (int p = 0; p < productCount; ++p) {
                batches.row();
                moves.add({ QDateTime(date, QTime(10, 0)), QStringLiteral("COMPRA DO MÊS"), QStringLiteral("01"), code(p),
                    double(people_.uniform(10, 40)), price[p] * 0.6, kUser, QStringLiteral("0001") });
            }
    }
    batches.finish();
    count("Produtos", produtos.count());
    count("Vendas", vendas.count());
    count("Movimentacao", moves.count());
}

// About eight visitors a day, most of whom come in once or twice.
void DeskRows::visitors()
{
    RowWriter visitantes(c_, QStringLiteral("Visitantes"),
        { "MATRICULA", "NOME", "SEXO", "ENDERECO", "BAIRRO", "CIDADE", "ESTADO", "CEP", "TELEFONE", "DATA_CADASTRADO", "FILIAL",
            "USUARIO", "RECEPCIONISTA", "DATA_NASCIMENTO", "EMAIL", "CPF" },
        kRowsPerInsert);
    RowWriter acessos(
        c_, QStringLiteral("AcessoVisitantes"), { "DATA", "HORA", "USUARIO", "FILIAL", "MATRICULA", "NOME" }, kRowsPerInsert);
    Batches batches(c_, { &visitantes, &acessos });
    int number = 0;
    const int last = lastDay();
    for (int day = 0; day <= last; ++day) {
        const QDate date = dayOf(day);
        if (date.dayOfWeek() == Qt::Sunday)
            continue;
        const int n = scaled(4, 12);
        for (int v = 0; v < n; ++v) {
            const People::Person p = people_.next(span_.end);
            // Counts on across all days, so each visitor has a number of his own, from
            // "0000000001".
            const QString matricula = QStringLiteral("%1").arg(++number, 10, 10, QLatin1Char('0'));
            // One call covers the visitor and his one or two accesses, which keeps them in the
            // same transaction.
            batches.row();
            visitantes.add({ matricula, p.nome.left(35), p.sexo, p.endereco.left(45), p.bairro.left(20), p.cidade.left(20),
                p.estado, p.cep, p.celular, date, kFilial, kUser, op(day), p.nascimento, p.email, p.cpf });
            const int visits = people_.uniform(1, 2);
            // A second visit comes on the following day and is dropped when that lies past the end
            // of the span.
            for (int k = 0; k < visits && day + k <= last; ++k) {
                const QDate on = date.addDays(k);
                const int lastSecond = lastSecondOf(on);
                if (lastSecond < kOpening)
                    continue; // the turnstile has not opened yet today
                const QTime at = lastSecond == kClosing
                    ? QTime(people_.uniform(6, 21), 0)
                    : QTime::fromMSecsSinceStartOfDay(people_.uniform(kOpening, lastSecond) * 1000);
                acessos.add({ on, QDateTime(on, at), kUser, kFilial, matricula, p.nome.left(35) });
            }
        }
    }
    batches.finish();
    count("Visitantes", visitantes.count());
    count("AcessoVisitantes", acessos.count());
}

// About twenty calls a day to absent, returning, dropped and defaulting members.
void DeskRows::followUp()
{
    const char* const tables[] = { "TeleAusentes", "TeleRetornos", "TeleEvasao", "TeleInadimplentes" };
    // Held by pointer because all keeps the writers' addresses while this vector grows; writers
    // stored by value would move when it reallocates.
    std::vector<std::unique_ptr<RowWriter>> writers;
    QList<RowWriter*> all;
    for (const char* t : tables) {
        // The list type is spelled out because make_unique cannot deduce it from bare braces.
        writers.push_back(std::make_unique<RowWriter>(c_, QString::fromLatin1(t),
            QStringList {
                "MATRICULA", "MOTIVO", "ATENDIMENTO", "RETORNO", "Data", "STATUS", "Filial", "Usuario", "RECEPCIONISTA" },
            kRowsPerInsert));
        all << writers.back().get();
    }
    Batches batches(c_, all);
    const char* const statuses[] = { "LIGAÇÃO EFETUADA", "NÃO ATENDEU", "RETORNAR", "NÚMERO ERRADO" };
    const int last = lastDay();
    for (int day = 0; day <= last; ++day) {
        const QDate date = dayOf(day);
        if (date.dayOfWeek() == Qt::Sunday)
            continue;
        const int calls = scaled(10, 30);
        for (int k = 0; k < calls; ++k) {
            const Trainee& t = trainees_[std::size_t(people_.uniform(0, int(trainees_.size()) - 1))];
            batches.row();
            // Member and table are drawn independently, about five calls a day per table at scale
            // 1. The bounds of 3 must follow the lengths of tables and statuses.
            writers[std::size_t(people_.uniform(0, 3))]->add({ t.matricula, QStringLiteral("SEM TEMPO"), QStringLiteral("BOM"),
                people_.chance(0.3) ? QStringLiteral("SIM") : QStringLiteral("NÃO"),
                QDateTime(date, QTime(people_.uniform(8, 20), 0)), utf8(statuses[people_.uniform(0, 3)]), kFilial, kUser,
                op(day) });
        }
    }
    batches.finish();
    // Relies on writers having been filled in the order of tables.
    for (std::size_t i = 0; i < writers.size(); ++i)
        count(tables[i], writers[i]->count());
}

// The back office: about eight bills and two receivables a day, paid or
// received a few days later, the last month's still open.
void DeskRows::finance()
{
    // Code first, description second. The draws below use the fixed bounds 7 and 2, to be changed
    // together with these lists.
    const char* const payable[][2] = { { "01", "ALUGUEL" }, { "02", "ENERGIA" }, { "03", "ÁGUA" }, { "04", "FOLHA" },
        { "05", "MANUTENÇÃO" }, { "06", "FORNECEDORES" }, { "07", "IMPOSTOS" }, { "08", "MARKETING" } };
    const char* const receivable[][2] = { { "01", "CONVÊNIOS" }, { "02", "ALUGUEL DE SALA" }, { "03", "PATROCÍNIO" } };
    RowWriter tipoApagar(c_, QStringLiteral("TipoApagar"), { "TIPO", "DESCRICAO", "FILIAL", "Investimento" });
    RowWriter tipoAreceber(c_, QStringLiteral("TipoAreceber"), { "TIPO", "DESCRICAO", "FILIAL" });
    db::Transaction chart(c_);
    for (const auto& t : payable)
        tipoApagar.add({ utf8(t[0]), utf8(t[1]), kFilial, false });
    for (const auto& t : receivable)
        tipoAreceber.add({ utf8(t[0]), utf8(t[1]), kFilial });
    chart.commit();
    RowWriter apagar(c_, QStringLiteral("Apagar"),
        { "LANCAMENTO", "DATA", "HISTORICO", "NCONTA", "BANCO", "AGENCIA", "NCHEQUE", "VALOR", "USUARIO", "TIPO", "FILIAL",
            "DATA_PAGO", "VALOR_PAGO" },
        kRowsPerInsert);
    RowWriter areceber(c_, QStringLiteral("Areceber"),
        { "LANCAMENTO", "DATA", "HISTORICO", "VALOR", "USUARIO", "TIPO", "FILIAL", "DATA_RECEBIDO", "VALOR_RECEBIDO" },
        kRowsPerInsert);
    Batches batches(c_, { &apagar, &areceber });
    // A null value for the payment columns: date and amount are either both set or both null.
    const QVariant none;
    int entry = 0;
    const int last = lastDay();
    for (int day = 0; day <= last; ++day) {
        const QDate date = dayOf(day);
        if (date.dayOfWeek() == Qt::Sunday)
            continue;
        // The last 30 day indexes: with last = 100, days 71 to 100 are open. Day 70 is settled at
        // the latest 15 days on, on day 85, so no payment is dated after the end. A span of 30
        // days or fewer is open throughout.
        const bool open = day > last - 30;
        // Counts down so that scaled(), which draws at random, is called once and not at every
        // turn.
        for (int k = scaled(4, 12); k > 0; --k) {
            const auto& t = payable[people_.uniform(0, 7)];
            // In cents: 50.00 to 5,000.00.
            const Money v = Money::fromCents(people_.uniform(5000, 500000));
            const QDate paid = date.addDays(people_.uniform(0, 10));
            batches.row();
            // Payables and receivables share the counter. It is cut to five digits, so entry
            // 100001 is written as "00001".
            apagar.add({ QStringLiteral("%1").arg(++entry % 100000, 5, 10, QLatin1Char('0')), date, utf8(t[1]), kAccount,
                QStringLiteral("341"), QStringLiteral("1234"), QString::number(people_.uniform(100000, 999999)), v.toVariant(),
                kUser, utf8(t[0]), kFilial, open ? none : QVariant(paid), open ? none : v.toVariant() });
        }
        for (int k = scaled(0, 4); k > 0; --k) {
            const auto& t = receivable[people_.uniform(0, 2)];
            const Money v = Money::fromCents(people_.uniform(10000, 300000));
            batches.row();
            areceber.add({ QStringLiteral("%1").arg(++entry % 100000, 5, 10, QLatin1Char('0')), date, utf8(t[1]), v.toVariant(),
                kUser, utf8(t[0]), kFilial, open ? none : QVariant(date.addDays(people_.uniform(0, 15))),
                open ? none : v.toVariant() });
        }
    }
    batches.finish();
    count("Apagar", apagar.count());
    count("Areceber", areceber.count());
}

} // namespace

QMap<QString, qint64> writeDeskRows(db::Connection& c, const std::vector<Trainee>& trainees, const DeskSpan& span, People& people)
{
    // With no members to pick from nothing at all is written, not even the catalogue or the bills.
    if (trainees.empty())
        return {};
    return DeskRows(c, trainees, span, people).go();
}

} // namespace qv::tools
