#include <string>

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "platform/ui/utf8.h"
#include "render_test_scene.h"

namespace habitaro {
namespace {

using render_test::RenderTest;

class TextRenderTest : public RenderTest {
 protected:
  static constexpr glm::ivec2 kMin{50, 100};
  static constexpr glm::ivec2 kSize{300, 60};
};

TEST_F(TextRenderTest, ScriptsDrawInsideTheirRectAndNowhereElse) {
  for (const std::string text : {
           "Habitaro Sofa",                                      // Latin
           "\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD",  // Hebrew
           "\u0645\u0631\u062D\u0628\u0627",                     // Arabic
           "\u0928\u092E\u0938\u094D\u0924\u0947 Sofa",          // Devanagari: not in the main font
       }) {
    SCOPED_TRACE(text);
    Text& shown = label("Label", kMin, kSize, text, 32.0f);
    shown.alignment = TextAlign::MiddleCenter;
    frame();
    const auto count = lit(kMin, kMin + kSize);
    EXPECT_GT(count.inside, 150);
    EXPECT_EQ(count.outside, 0);
    scene.destroyImmediate(shown.gameObject());
  }
}

TEST_F(TextRenderTest, OverflowingTextIsClippedToItsRect) {
  struct Case {
    const char* text;
    glm::ivec2 size;
    float fontSize;
    TextAlign alignment;
  };
  for (const Case& c : {
           // Many lines in a short rect: cut off with an ellipsis.
           Case{"a long description of a chair that never fits in here",
                {120, 40},
                30,
                TextAlign::UpperLeft},
           // A line higher than its rect, centred: ascenders and descenders would poke out.
           Case{"Hgjpqy", {200, 16}, 40, TextAlign::MiddleLeft},
           // One word wider than the rect.
           Case{"WWWWWWWWWWWW", {40, 60}, 40, TextAlign::LowerRight},
       }) {
    SCOPED_TRACE(c.text);
    Text& shown = label("Label", kMin, c.size, c.text, c.fontSize);
    shown.alignment = c.alignment;
    frame();
    const auto count = lit(kMin, kMin + c.size);
    EXPECT_GT(count.inside, 20);
    EXPECT_EQ(count.outside, 0);
    scene.destroyImmediate(shown.gameObject());
  }
}

TEST_F(TextRenderTest, TextColourAlphaFadesTheGlyphs) {
  Text& shown = label("Toast", kMin, kSize, "Saved", 40.0f);
  const auto brightest = [&] {
    int most = 0;
    for (int y = kMin.y; y < kMin.y + kSize.y; ++y) {
      for (int x = kMin.x; x < kMin.x + kSize.x; ++x)
        most = std::max(most, at(x, y).g);
    }
    return most;
  };
  frame();
  EXPECT_GE(brightest(), 250);
  shown.color.a = 0.5f;
  frame();
  EXPECT_NEAR(brightest(), 128, 8);
  shown.color.a = 0.0f;
  frame();
  EXPECT_EQ(brightest(), 0);
}

TEST_F(TextRenderTest, AFrameWithUnchangedTextsShapesAndRasterisesNothing) {
  label("Title", {10, 200}, {380, 60}, "Armchair \u05DB\u05D5\u05E8\u05E1\u05D0");
  Text& price = label("Price", {10, 100}, {380, 60}, "120,00 \xE2\x82\xAC");
  frame();
  EXPECT_GT(renderer->stats().shapingCalls, 0);
  EXPECT_GT(renderer->stats().glyphUploads, 0);

  frame();
  EXPECT_EQ(renderer->stats().shapingCalls, 0);
  EXPECT_EQ(renderer->stats().glyphUploads, 0);
  EXPECT_GT(renderer->stats().quads, 10);

  price.text = "99,00 \xE2\x82\xAC";
  frame();
  EXPECT_EQ(renderer->stats().shapingCalls, 1);  // only the changed label, one run
}

// A label of megabytes (an article name from a hostile answer) lays out its first few thousand
// characters and an ellipsis, so a frame costs what a long label costs; texts that fit the cap
// are laid out whole.
TEST_F(TextRenderTest, AHugeLabelLaysOutOnlyItsHeadEllipsised) {
  std::string huge;
  for (int i = 0; huge.size() < (20u << 20); ++i)
    huge += "\xC3\xA9t\xC3\xA9 ";  // two-byte characters, so the cut falls between bytes too
  label("Name", kMin, kSize, huge, 20.0f);
  frame();
  const auto count = lit(kMin, kMin + kSize);
  EXPECT_GT(count.inside, 100);
  EXPECT_EQ(count.outside, 0);

  TextDrawer& drawer = renderer->ui().text();
  const std::size_t cap = TextDrawer::kMaxLabelCharacters;
  const auto wide = drawer.layout(huge, 20, 1 << 20, 1 << 20, TextAlign::UpperLeft);
  // One glyph a character here, and the ellipsis: nothing past the cap was placed.
  EXPECT_EQ(wide->glyphs.size(), cap + 1);
  const std::string fits(cap, 'a');
  EXPECT_EQ(drawer.layout(fits, 20, 1 << 20, 1 << 20, TextAlign::UpperLeft)->glyphs.size(), cap);
}

TEST_F(TextRenderTest, ALabelGivenOnlyTheShownPartOfAHugeTextLaysOutTheSame) {
  TextDrawer& drawer = renderer->ui().text();
  const std::size_t cap = Text::kMaxShownCharacters;
  const std::string letters = "abc";
  EXPECT_EQ(Text::shownPart(letters), letters);
  // One-, two- and four-byte characters: the head is cut between characters, much shorter than
  // the text, and still ellipsised exactly as the whole text would be.
  for (const std::string unit : {"a", "\xC3\xA9", "\xF0\x9F\xAA\x91"}) {
    std::string huge;
    while (huge.size() < (4u << 20))
      huge += unit;
    const std::string head = Text::shownPart(huge);
    EXPECT_LT(head.size(), 20000u);
    EXPECT_EQ(sanitizeUtf8(head), head);
    EXPECT_EQ(huge.compare(0, head.size(), head), 0);
    const auto whole = drawer.layout(huge, 20, 1 << 20, 1 << 20, TextAlign::UpperLeft);
    const auto shown = drawer.layout(head, 20, 1 << 20, 1 << 20, TextAlign::UpperLeft);
    EXPECT_EQ(shown->glyphs.size(), cap + 1) << unit.size() << "-byte characters";
    EXPECT_EQ(shown->glyphs.size(), whole->glyphs.size());
  }
}

}  // namespace
}  // namespace habitaro
