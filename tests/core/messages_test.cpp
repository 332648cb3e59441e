/*
 * Checks what the program says and reads as text: message boxes, the numbered message table,
 * globals of fixed width, and dates as typed, shown and keyed. The box tests call MENSAGEM and
 * then read the recorder behind messages(), which keeps the boxes shown and hands out queued
 * answers. An answer has to be queued before the question that uses it. The other tests compare
 * results directly, the globals one under a GlobalsOverride.
 */
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "support/messages.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace messages_test {

namespace {

using qv::test::messages;

TEST(Messages, InformationBoxCarriesTheDetailAfterLfCr)
{
    EXPECT_EQ(MENSAGEM(QStringLiteral("!"), MENSAGENS(10), QStringLiteral("Atividades")), qv::IDOK);
    ASSERT_EQ(messages().shown().size(), 1);
    const qv::MessageRequest& r = messages().shown().first();
    EXPECT_FALSE(r.isQuestion());
    EXPECT_EQ(r.caption, QStringLiteral("Quorvale"));
    EXPECT_EQ(r.boxText, QStringLiteral("Tabela vazia !\n\rAtividades"));
}

TEST(Messages, QuestionReturnsTheButtonPressed)
{
    // Answers are used in the order they are queued: the first question gets IDYES, the second
    // IDNO.
    messages().answer(qv::IDYES);
    messages().answer(qv::IDNO);
    EXPECT_EQ(MENSAGEM(QStringLiteral("?"), MENSAGENS(90)), qv::IDYES);
    EXPECT_EQ(MENSAGEM(QStringLiteral("?"), MENSAGENS(90), QString()), qv::IDNO);
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_TRUE(messages().shown()[0].isQuestion());
    EXPECT_EQ(messages().shown()[0].boxText, QStringLiteral("Realmente deseja Excluir ?"));
}

TEST(Messages, StandardTable)
{
    int used = 0;
    for (int n = 0; n <= 97; ++n)
        used += MENSAGENS(n).isEmpty() ? 0 : 1;
    // 0 to 97 makes 98 numbers; 95 with a text leave three empty, and the loop below names them,
    // so a new gap or a filled one fails here.
    EXPECT_EQ(used, 95);
    for (int unused : { 7, 19, 83 })
        EXPECT_TRUE(MENSAGENS(unused).isEmpty()) << unused;
    EXPECT_EQ(MENSAGENS(4), MENSAGENS(21));
    EXPECT_EQ(MENSAGENS(0), QStringLiteral("Registro já alocado"));
    EXPECT_EQ(MENSAGENS(65), QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(MENSAGENS(69), QStringLiteral("Problema ao enviar e-mail ! \r Verifique seu Provedor."));
    EXPECT_EQ(MENSAGENS(97), QStringLiteral("Agendamento de Aula"));
    EXPECT_TRUE(MENSAGENS(98).isEmpty());
    EXPECT_TRUE(MENSAGENS(-1).isEmpty());
}

TEST(LoginState, FixedWidthTextsAreCutAndOnlySimIsOn)
{
    qv::GlobalsOverride fresh;
    qv::globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA DE GINÁSTICA E MUSCULAÇÃO DO BAIRRO ALTO");
    // Cut at 35 characters, counted as characters and not as UTF-8 bytes; the blank in position 35
    // stays.
    EXPECT_EQ(qv::globals().NOME_ACADEMIA.str(), QStringLiteral("ACADEMIA DE GINÁSTICA E MUSCULAÇÃO "));
    qv::globals().USUARIO_ATUAL = QStringLiteral("123");
    EXPECT_EQ(qv::globals().USUARIO_ATUAL.str(), QStringLiteral("12"));
    EXPECT_TRUE(qv::isSim(QStringLiteral("Sim")));
    for (const QString& off :
        { QStringLiteral("sim"), QStringLiteral("SIM"), QStringLiteral("Sim "), QString(), QStringLiteral("") })
        EXPECT_FALSE(qv::isSim(off)) << off.toStdString();
}

TEST(Dates, TypedAndShown)
{
    EXPECT_EQ(qv::parseDate(QStringLiteral("05/03/2026")), QDate(2026, 3, 5));
    EXPECT_EQ(qv::parseDate(QStringLiteral("5/3/2026")), QDate(2026, 3, 5));
    // A day the month lacks is refused, not moved to 28/02.
    EXPECT_FALSE(qv::parseDate(QStringLiteral("31/02/2026")).isValid());
    EXPECT_FALSE(qv::parseDate(QStringLiteral("  /  /    ")).isValid());
    EXPECT_FALSE(qv::parseDate(QStringLiteral("2026-03-05")).isValid());
    EXPECT_EQ(qv::formatDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
    EXPECT_EQ(qv::formatDate(QDate()), QString());
    EXPECT_EQ(qv::dateKey(QDate(2026, 3, 5)), QStringLiteral("20260305"));
}

} // namespace

} // namespace messages_test
