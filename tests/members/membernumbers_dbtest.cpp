/*
 * Checks the text form of member numbers and the way new numbers are handed out in the database.
 * The text rules are tested without a database, while the other tests run on the fixture's
 * connection and share its AlunosAtivos and MatriculaSequencial tables. A proposal is read from
 * the members table, and the allocation turns it into the final number against the sequence.
 * Allocation needs an open transaction, so number and member row are kept or lost together.
 */
#include "members/membernumbers.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"

#include <QSet>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace membernumbers_dbtest {

using namespace qv;
using namespace qv::members;

namespace {

TEST(MemberNumberText, PaddedValidatedAndTheCardCode)
{
    EXPECT_EQ(formatMemberNumber(1234), QStringLiteral("0000001234"));
    EXPECT_EQ(padMemberNumber(QStringLiteral("57")), QStringLiteral("0000000057"));
    EXPECT_EQ(padMemberNumber(QStringLiteral("0000000057")), QStringLiteral("0000000057"));

    const struct {
        const char* typed;
        bool valid;
    } numbers[] = { { "1", true }, { "0000000001", true }, { "9999999999", true }, { "", false }, { "0", false },
        { "0000000000", false }, { "12a", false }, { "-5", false }, { "12345678901", false }, { " 12 ", true } };
    // Blanks around the digits are accepted, but a value of zero, a sign, a letter or an eleventh
    // digit is not.
    for (const auto& n : numbers)
        EXPECT_EQ(isMemberNumberValid(QString::fromLatin1(n.typed)), n.valid) << n.typed;

    // "0", the client number as "000", then characters 5 to 10 of the number.
    const struct {
        const char* matricula;
        long double client;
        const char* card;
    } cards[] = { { "0000123456", 7, "0007123456" }, { "0000000001", 0, "0000000001" }, { "9876543210", 42, "0042543210" },
        { "0000123456", 1234, "01234123456" }, { "0000123456", 6.5L, "0007123456" } };
    // 9876543210 for client 42 gives 0 + 042 + 543210, so the first four digits are lost. Three
    // digits is only the least width: client 1234 makes an eleven-character card. 6.5 comes out as
    // 007, rounded and not cut off.
    for (const auto& c : cards)
        EXPECT_EQ(MATRICULACLIENTE(QString::fromLatin1(c.matricula), c.client), QString::fromLatin1(c.card)) << c.matricula;
}

class MemberNumbers : public test::DbTest {
protected:
    void addMember(db::Connection& c, const QString& matricula)
    {
        db::insertRow(c, QStringLiteral("AlunosAtivos"), { { QStringLiteral("MATRICULA"), matricula } });
    }
    QVariant sequence() { return db().scalar(QStringLiteral("SELECT MATRICULA FROM MatriculaSequencial")); }
    int sequenceRows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM MatriculaSequencial")).toInt(); }
    // A new member saved as the member window does: number and row in one transaction.
    QString save(db::Connection& c)
    {
        // Opened before the allocation, which throws outside a transaction. If the insert throws,
        // the commit is never reached and the number goes back too.
        db::Transaction tx(c);
        const QString number = allocateMemberNumber(c, proposedMemberNumber(c));
        addMember(c, number);
        tx.commit();
        return number;
    }
};

TEST_F(MemberNumbers, TheProposalIsTheHighestActiveNumberPlusOne)
{
    EXPECT_EQ(proposedMemberNumber(db()), QStringLiteral("0000000001"));
    // The highest number is added in the middle, so taking the last row, 10, would give 11 instead
    // of 58.
    for (const char* m : { "0000000009", "0000000057", "0000000010" })
        addMember(db(), QString::fromLatin1(m));
    EXPECT_EQ(proposedMemberNumber(db()), QStringLiteral("0000000058"));
}

// An empty sequence, or one that holds no number, takes the proposed number;
// afterwards the sequence decides, whatever is proposed.
TEST_F(MemberNumbers, TheSequenceGivesTheNumber)
{
    db::Transaction tx(db());
    EXPECT_EQ(allocateMemberNumber(db(), QStringLiteral("12")), QStringLiteral("0000000012"));
    EXPECT_EQ(sequence().toString(), QStringLiteral("0000000012"));
    EXPECT_EQ(allocateMemberNumber(db(), QStringLiteral("0000000012")), QStringLiteral("0000000013"));
    db().exec(QStringLiteral("UPDATE MatriculaSequencial SET MATRICULA = '0000000057'"));
    EXPECT_EQ(allocateMemberNumber(db(), QStringLiteral("0000000003")), QStringLiteral("0000000058"));
    // The row stays but holds NULL: the proposal 3 is taken again and written into that same row,
    // hence the count of 1 below.
    db().exec(QStringLiteral("UPDATE MatriculaSequencial SET MATRICULA = NULL"));
    EXPECT_EQ(allocateMemberNumber(db(), QStringLiteral("0000000003")), QStringLiteral("0000000003"));
    EXPECT_EQ(sequence().toString(), QStringLiteral("0000000003"));
    EXPECT_EQ(sequenceRows(), 1);
    tx.commit();
}

TEST_F(MemberNumbers, ARolledBackSaveGivesItsNumberBack)
{
    EXPECT_EQ(save(db()), QStringLiteral("0000000001"));
    {
        db::Transaction tx(db());
        EXPECT_EQ(allocateMemberNumber(db(), proposedMemberNumber(db())), QStringLiteral("0000000002"));
        addMember(db(), QStringLiteral("0000000002"));
    } // the save failed further on
    EXPECT_EQ(sequence().toString(), QStringLiteral("0000000001"));
    EXPECT_EQ(save(db()), QStringLiteral("0000000002"));
}

TEST_F(MemberNumbers, WhatCannotBeANumberIsRefused)
{
    EXPECT_THROW(allocateMemberNumber(db(), QStringLiteral("1")), db::DbError) << "outside a transaction";
    db::Transaction tx(db());
    // The sequence is still empty, so the proposal itself is judged. Each refusal must leave the
    // transaction usable, as the statements below run in it.
    EXPECT_THROW(allocateMemberNumber(db(), QStringLiteral("0")), db::DbError);
    db().exec(QStringLiteral("INSERT INTO MatriculaSequencial (MATRICULA) VALUES ('9999999999')"));
    EXPECT_THROW(allocateMemberNumber(db(), QStringLiteral("1")), db::DbError) << "no eleventh digit";
    // Unlike NULL, text that is no number is not replaced by the proposal.
    db().exec(QStringLiteral("UPDATE MatriculaSequencial SET MATRICULA = 'X1'"));
    EXPECT_THROW(allocateMemberNumber(db(), QStringLiteral("1")), db::DbError);
}

// Two workstations saving new members at the same moment, the first of them
// on an empty sequence: every member gets a number of his own, in a row.
TEST_F(MemberNumbers, TwoWorkstationsNeverShareANumber)
{
    constexpr int kEach = 15;
    QStringList numbers[2];
    QString errors[2];
    // Each thread writes only to its own slot of the arrays, so no lock is needed. The error is
    // kept as text because an exception leaving a thread would end the program.
    auto desk = [&](int i) {
        try {
            auto c = openConnection(QStringLiteral("desk%1").arg(i));
            for (int n = 0; n < kEach; ++n)
                numbers[i] << save(*c);
        } catch (const db::DbError& e) {
            errors[i] = e.message();
        }
    };
    std::thread a(desk, 0), b(desk, 1);
    a.join();
    b.join();
    EXPECT_EQ(errors[0], QString());
    EXPECT_EQ(errors[1], QString());
    const QStringList all = numbers[0] + numbers[1];
    EXPECT_EQ(QSet<QString>(all.cbegin(), all.cend()).size(), 2 * kEach);
    // 30 different numbers with the sequence at 30 mean that none was skipped.
    EXPECT_EQ(sequence().toString(), formatMemberNumber(2 * kEach));
    EXPECT_EQ(sequenceRows(), 1);
}

} // namespace

} // namespace membernumbers_dbtest
