/*
 * Checks how a composed message request becomes a message box, first by reading the properties of
 * boxes that are built but never shown, then by clicking through real ones. The kind passed as "!"
 * or "?" decides the icon and buttons, while the presenter turns the clicked button into the
 * answer code.
 */
#include "platform/ui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace messagebox_test {

namespace {

TEST(MessageBox, InformationHasOkOnly)
{
    auto box = qv::ui::buildMessageBox(qv::composeMessage(QStringLiteral("!"), MENSAGENS(10), QStringLiteral("Atividades")));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Quorvale"));
    // The text and the third argument are joined by "\n\r", in that order, so a "\r\n" would fail
    // here.
    EXPECT_EQ(box->text(), QStringLiteral("Tabela vazia !\n\rAtividades"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST(MessageBox, BoxesOfThePrinterLayersKeepTheirCaptionAndIcon)
{
    qv::MessageRequest r = qv::composeMessage(QStringLiteral("!"), QStringLiteral("Pouco papel"), QString());
    // Changed after composing, so the box must take both from the request itself.
    r.caption = QStringLiteral("Atenção");
    r.icon = qv::MessageIcon::Warning;
    auto box = qv::ui::buildMessageBox(r);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Atenção"));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
}

TEST(MessageBox, QuestionAnswersYesOrNo)
{
    auto box = qv::ui::buildMessageBox(qv::composeMessage(QStringLiteral("?"), MENSAGENS(90), QString()));
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);

    // The real box, answered by a click while it is shown.
    qv::ui::QtMessagePresenter presenter;
    // The int casts give both pairs one type, which the braced list needs.
    for (auto [button, expected] :
        { std::pair { QMessageBox::Yes, int(qv::IDYES) }, std::pair { QMessageBox::No, int(qv::IDNO) } }) {
        // Queued before present() blocks, so the click runs inside the box's own event loop.
        QTimer::singleShot(0, [button = button] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            shown->button(button)->click();
        });
        EXPECT_EQ(presenter.present(qv::composeMessage(QStringLiteral("?"), MENSAGENS(90), QString())), expected);
    }
}

} // namespace

} // namespace messagebox_test
