#include "platform/ui/widgets.h"

#include <QApplication>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace glyph_test {

using namespace qv::ui;

namespace {

// The style reads a glyph's pictures afresh each time it is asked: a glyph is
// read once and every button after the first shows the same pictures, as the
// style would have drawn them.
TEST(Glyph, EachGlyphIsReadOnceAndShownAsTheStyleDrawsIt)
{
    const QIcon first = glyph(QStyle::SP_TrashIcon);
    EXPECT_EQ(glyph(QStyle::SP_TrashIcon).cacheKey(), first.cacheKey());
    EXPECT_NE(glyph(QStyle::SP_DialogApplyButton).cacheKey(), first.cacheKey());
    const QIcon styles = QApplication::style()->standardIcon(QStyle::SP_TrashIcon);
    EXPECT_EQ(first.availableSizes(), styles.availableSizes());
    EXPECT_EQ(first.pixmap(16).toImage(), styles.pixmap(16).toImage());
    EXPECT_EQ(first.pixmap(16, QIcon::Disabled).toImage(), styles.pixmap(16, QIcon::Disabled).toImage());

    QWidget window;
    QToolButton* b = glyphButton(&window, QStringLiteral("SBEXCLUIR"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    EXPECT_EQ(b->icon().cacheKey(), first.cacheKey());
    // A window with a style sheet of its own has its glyphs from its own style.
    QWidget styled;
    styled.setStyleSheet(QStringLiteral("QToolButton { color: navy; }"));
    QToolButton* own = glyphButton(&styled, QStringLiteral("SBEXCLUIR"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    EXPECT_FALSE(own->icon().isNull());
    EXPECT_EQ(own->icon().pixmap(16).toImage(), styles.pixmap(16).toImage());
}

// The read-ahead fills the kept glyphs the buttons are then given, and shows nothing.
TEST(Glyph, WarmUpKeepsTheGlyphsTheButtonsShowAndOpensNoWindow)
{
    const qsizetype windows = QApplication::topLevelWidgets().size();
    warmUp();
    const qint64 close = glyph(QStyle::SP_DialogCloseButton).cacheKey();
    warmUp();
    EXPECT_EQ(glyph(QStyle::SP_DialogCloseButton).cacheKey(), close);
    QWidget window;
    QToolButton* b = glyphButton(&window, QStringLiteral("SBSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    EXPECT_EQ(b->icon().cacheKey(), close);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows + 1);
}

} // namespace

} // namespace glyph_test
