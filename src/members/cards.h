#pragma once
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <memory>

// Member and employee ID cards: the card type, the card and key-ring queries,
// the count of cards issued, and the layouts of every card type.

namespace qv::members {

// The installation's card type (Sacvar.CARTEIRATIPO): any type beginning
// "Paisagem" is a landscape card, "Paisagem 5.5 x 7.5" the smaller one;
// anything neither landscape nor "Retrato" is a key-ring tag.
enum class CardType { Landscape, Landscape55x75, Portrait, KeyRing };
CardType cardType(const QString& carteiraTipo);

// The options ticked in the member card window.
struct CardOptions {
    bool nomeReduzido = false; // portrait: the name wrapped in larger type
    bool modalidade = false; // the fee or plan description
    bool limpaVencimento = false; // no day of payment
    bool quadro = false; // the twelve month boxes on the back
    bool quadroAtividades = false; // activities, classes, renewal and month boxes
    bool observacaoCadastro = false; // the member's own observation, not the academy's
};

// What every card takes from the settings rows.
struct CardSettings {
    QImage logo; // LOGOACADEMIA1
    QImage portraitBackground; // LOGORETRATO1
    QImage landscapeBackground; // LOGOPAISAGEM1
    QString observacao; // OBSERVACAOCARTEIRA
    QString academia;
    QString endereco; // ENDERACADEMIA
    QString complemento; // COMPLEMENTO1
    bool coded = false; // Sacvar2.CARTEIRACODIFICADA 'Sim': the barcode carries MATRICULACLIENTE
};
// Throws db::DbError. An unreadable picture is left empty.
CardSettings readCardSettings(db::Connection& c);

// Rows read for a few cards, held so that they can be counted and then laid out.
struct CardRows {
    QStringList columns;
    QList<QVariantList> rows;
    QStringList numbers() const; // MATRICULA of each row
};

// The members of the five edits (an empty edit names nobody) that have a
// photo row and a fee type or plan, with its description; in number order.
// Throws db::DbError.
CardRows memberCards(db::Connection& c, const QStringList& numbers);
// The key-ring tags of a range of ALUNOS, read as they are printed.
std::unique_ptr<db::Query> memberKeyRings(db::Connection& c, const QString& first, const QString& last);

// One more card issued (NUMEROVIAS, an empty count becoming 1) for each
// active member named, or of the range; all in one transaction. Throws
// db::DbError with nothing counted.
void AtualizaCarteira(db::Connection& c, const QStringList& matriculas);
void AtualizaCarteiraChaveiro(db::Connection& c, const QString& first, const QString& last);

// The back of the "Atividades + Turma + Renovação" cards: the first two
// activities and classes of the member.
struct CardBackLines {
    QString atividade1, atividade2, turma1, turma2;
};
CardBackLines cardBackLines(db::Connection& c, const QString& matricula);
// "06:00 a 07:00  Seg  Qua" for a class.
QString classTimes(const QTime& from, const QTime& to, const bool weekdays[7]);

// The member card layouts: the landscape types, the portrait one and the
// key-ring tag; memberCardReport picks the one of a type. back holds the
// lines of the "Atividades" layouts by member number; today dates the
// renewal line.
std::unique_ptr<report::Report> TFRMIMPCARTALUN(CardType type, const CardOptions& options, const CardSettings& settings,
    const QHash<QString, CardBackLines>& back, const QDate& today);
std::unique_ptr<report::Report> TFRMIMPCARTALUNRETRATO(
    const CardOptions& options, const CardSettings& settings, const QHash<QString, CardBackLines>& back, const QDate& today);
std::unique_ptr<report::Report> TFRMIMPCARTALUNCHAVEIRO(const CardSettings& settings);
std::unique_ptr<report::Report> memberCardReport(CardType type, const CardOptions& options, const CardSettings& settings,
    const QHash<QString, CardBackLines>& back, const QDate& today);

// Employees: the five codes (taken as typed) with a photo row, and a range
// of codes for the key-ring tags.
CardRows employeeCards(db::Connection& c, const QStringList& numbers);
std::unique_ptr<db::Query> employeeKeyRings(db::Connection& c, const QString& first, const QString& last);
// The employee card layouts, as the members' ones.
std::unique_ptr<report::Report> TFRMREIMPCARTFUNC(CardType type, const CardSettings& settings);
std::unique_ptr<report::Report> TFRMREIMPFUNCCARTRET(const CardSettings& settings);
std::unique_ptr<report::Report> TFRMIMPCARTFUNCCHAVEIRO(const CardSettings& settings);
std::unique_ptr<report::Report> employeeCardReport(CardType type, const CardSettings& settings);

} // namespace qv::members
