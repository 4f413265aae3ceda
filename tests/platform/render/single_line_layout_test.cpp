#include <string>

#include <gtest/gtest.h>

#include "platform/render/font_set.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_shaper.h"

namespace habitaro {
namespace {

constexpr int kSize = 20;

// One-line layouts of input fields; fonts but no GPU.
class SingleLineLayoutTest : public ::testing::Test {
 protected:
  TextLayout layout(const std::string& text, int width,
                    TextAlign alignment = TextAlign::MiddleLeft) {
    return layoutText(*shaper.shape(text, kSize), *shaper.shape("\xE2\x80\xA6", kSize),
                      fonts.main().metrics(kSize), width, 40, alignment, TextFlow::SingleLine);
  }

  // Advance of the whole text, in pixels.
  int widthOf(const std::string& text) {
    int width = 0;
    for (const auto& run : shaper.shape(text, kSize)->paragraphs.at(0).runs) {
      for (const auto& glyph : run.glyphs)
        width += glyph.advance;
    }
    return (width + 32) / 64;
  }

  FontSet fonts{FontSettings{}};
  TextShaper shaper{fonts};
};

TEST_F(SingleLineLayoutTest, NeverWrapsAndPutsEachCaretAtTheGlyphItPrecedes) {
  // Nine characters, each one glyph of its own: the k-th caret is the k-th glyph's pen.
  const std::string text =
      "Gr\xC3\xBC\xC3\x9F"
      "e, \xE2\x82\xAC"
      "5";  // Grüße, €5
  const TextLayout placed = layout(text, 40);
  EXPECT_EQ(placed.lineCount, 1);
  EXPECT_FALSE(placed.truncated);
  ASSERT_EQ(placed.glyphs.size(), 9u);
  ASSERT_EQ(placed.carets.size(), 10u);
  for (std::size_t k = 0; k < placed.glyphs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(placed.carets[k], placed.glyphs[k].x);
    EXPECT_EQ(placed.glyphs[k].y, placed.glyphs[0].y);
  }
  EXPECT_EQ(placed.lineLeft, 0);
  EXPECT_EQ(placed.carets.back(), placed.lineRight);
  EXPECT_NEAR(placed.lineRight, widthOf(text), 1);
  EXPECT_GT(placed.lineRight, 40);  // wider than the rect: the field scrolls it
  const LineMetrics m = fonts.main().metrics(kSize);
  EXPECT_NEAR(placed.lineTop - placed.lineBottom, (m.ascender - m.descender) / 64, 1);
}

TEST_F(SingleLineLayoutTest, CharactersOfOneClusterShareItsAdvance) {
  // "e" and a combining acute are drawn as one glyph; the caret between them still has a place.
  const TextLayout placed = layout("e\xCC\x81x", 300);
  ASSERT_EQ(placed.glyphs.size(), 2u);
  ASSERT_EQ(placed.carets.size(), 4u);
  for (std::size_t k = 1; k < placed.carets.size(); ++k)
    EXPECT_GT(placed.carets[k], placed.carets[k - 1]) << k;
}

TEST_F(SingleLineLayoutTest, RightToLeftCaretsRunFromTheRightEdgeOfTheLine) {
  const TextLayout placed = layout("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", 300);  // שלום
  ASSERT_EQ(placed.carets.size(), 5u);
  EXPECT_EQ(placed.carets.front(), placed.lineRight);
  EXPECT_EQ(placed.carets.back(), placed.lineLeft);
  for (std::size_t k = 1; k < placed.carets.size(); ++k)
    EXPECT_LT(placed.carets[k], placed.carets[k - 1]) << k;
}

TEST_F(SingleLineLayoutTest, AnEmptyLineHasOneCaretWhereTheAlignmentStartsIt) {
  struct Case {
    TextAlign alignment;
    int x;
  };
  for (const Case& c : {Case{TextAlign::MiddleLeft, 0}, Case{TextAlign::MiddleCenter, 100},
                        Case{TextAlign::UpperRight, 200}}) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    const TextLayout placed = layout("", 200, c.alignment);
    ASSERT_EQ(placed.carets.size(), 1u);
    EXPECT_EQ(placed.carets[0], c.x);
    EXPECT_GT(placed.lineTop, placed.lineBottom);
  }
}

}  // namespace
}  // namespace habitaro
