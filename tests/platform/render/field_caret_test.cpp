#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/render/field_text_drawer.h"
#include "platform/ui/input_field.h"
#include "render_test_scene.h"

namespace habitaro {
namespace {

using render_test::RenderTest;

// Pixels that differ between two frames: where the caret is when it is shown in one and hidden
// in the other.
struct Difference {
  glm::ivec2 min{INT_MAX, INT_MAX};
  glm::ivec2 max{INT_MIN, INT_MIN};  // exclusive
  int count = 0;
};

Difference differenceOf(const Texture& a, const Texture& b) {
  Difference d;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(a.width) +
                             static_cast<std::size_t>(x)) *
                            4;
      bool same = true;
      for (std::size_t c = 0; c < 4; ++c)
        same = same && a.rgba[i + c] == b.rgba[i + c];
      if (same) continue;
      ++d.count;
      d.min = glm::min(d.min, glm::ivec2(x, y));
      d.max = glm::max(d.max, glm::ivec2(x + 1, y + 1));
    }
  }
  return d;
}

// A field of white text on black, its text rect the whole field; a canvas unit is a pixel, so the
// caret is 3 pixels wide. Frames last a quarter of a second: two frames show the caret, the next
// two hide it.
class FieldCaretTest : public RenderTest {
 protected:
  static constexpr glm::ivec2 kMin{50, 100};
  static constexpr glm::ivec2 kSize{200, 50};
  static constexpr int kFontSize = 30;
  static constexpr int kCaretWidth = 3;

  FieldCaretTest() {
    dynamic_cast<SteppedClock&>(scene.clock()).setDelta(0.25);
    GameObject& object = box("Field", kMin, kSize).gameObject();
    field = &object.addComponent<InputField>();
    hint = &label("Placeholder", {0, 0}, kSize, "Email", kFontSize, &object);
    hint->color = Color{0.5f, 0.5f, 0.5f, 1.0f};
    text = &label("Text", {0, 0}, kSize, "", kFontSize, &object);
    for (Text* line : {hint, text})
      line->alignment = TextAlign::MiddleLeft;
    field->textComponent = *text;
    field->placeholder = *hint;
  }

  // The layout the field's text gets, for where its glyphs and carets are.
  std::shared_ptr<const TextLayout> placed() {
    return renderer->ui().text().layout(text->text, kFontSize, kSize.x, kSize.y,
                                        TextAlign::MiddleLeft, TextFlow::SingleLine);
  }

  // Runs the two frames with the caret shown since the last edit, then the two without; leaves
  // `pixels` at the last one and returns the first.
  Texture blinkCycle() {
    frame();
    Texture shown = *pixels;
    frame();
    frame();
    frame();
    return shown;
  }

  // The caret's pixels in the frame before the last blink cycle's hidden frames.
  Difference caretOf(const Texture& shown) const { return differenceOf(shown, *pixels); }

  // The caret as a bar at `x` (pixels from the text rect's left) over the line's box.
  void expectBarAt(const Difference& caret, int x, const TextLayout& line) const {
    EXPECT_EQ(caret.min.x, kMin.x + x);
    EXPECT_EQ(caret.max.x, kMin.x + x + kCaretWidth);
    EXPECT_EQ(caret.min.y, kMin.y + line.lineBottom);
    EXPECT_EQ(caret.max.y, kMin.y + line.lineTop);
  }

  InputField* field = nullptr;
  Text* hint = nullptr;
  Text* text = nullptr;
};

TEST_F(FieldCaretTest, FocusedFieldBlinksItsCaretAfterTheTextAndTypingShowsItAtOnce) {
  field->setText("Sofa");
  frame();
  const Texture unfocused = *pixels;

  field->focus();
  frame();                                       // t = 0.25, the blink starts
  EXPECT_EQ(renderer->stats().shapingCalls, 0);  // the same layout focused or not
  const Texture shown = *pixels;
  const Difference caret = differenceOf(unfocused, shown);
  const auto sofa = placed();
  expectBarAt(caret, sofa->carets.back(), *sofa);
  EXPECT_EQ(caret.count, kCaretWidth * (sofa->lineTop - sofa->lineBottom));  // a solid bar

  frame();  // 0.5: still shown
  EXPECT_EQ(pixels->rgba, shown.rgba);
  frame();  // 0.75: hidden, the frame is the unfocused one
  EXPECT_EQ(pixels->rgba, unfocused.rgba);
  EXPECT_EQ(renderer->stats().shapingCalls, 0);

  // At 1.0 the caret would still be hidden; typing restarts the blink.
  field->insertText("s");
  const Texture typed = blinkCycle();
  const auto sofas = placed();
  expectBarAt(caretOf(typed), sofas->carets.back(), *sofas);

  field->unfocus();
  const Texture hidden = *pixels;
  for (int i = 0; i < 4; ++i) {
    frame();
    EXPECT_EQ(pixels->rgba, hidden.rgba) << "frame " << i << " after unfocusing";
  }
}

TEST_F(FieldCaretTest, EmptyFocusedFieldShowsTheCaretAtTheStartOverThePlaceholder) {
  field->focus();
  const Texture shown = blinkCycle();
  expectBarAt(caretOf(shown), 0, *placed());
  // The placeholder stays until the first character.
  EXPECT_GT(lit(kMin, kMin + kSize).inside, 100);
  EXPECT_EQ(lit(kMin, kMin + kSize).outside, 0);
}

TEST_F(FieldCaretTest, CaretMovedBackSitsAtTheGlyphOfTheNextCharacter) {
  struct Case {
    std::string text;
    InputField::ContentType type;
    int move;
    std::size_t glyph;  // the glyph whose pen the caret shares
  };
  for (const Case& c : {
           Case{"Sofa", InputField::ContentType::Standard, -2, 2},
           Case{"Gr\xC3\xBC\xC3\x9F"
                "e \xE2\x82\xAC",
                InputField::ContentType::Standard, -3, 4},
           Case{"abcd", InputField::ContentType::Password, -1, 3},  // dots, not letters
       }) {
    SCOPED_TRACE(c.text);
    field->unfocus();
    field->contentType = c.type;
    field->setText(c.text);
    field->focus();
    field->moveCaret(c.move);
    const Texture shown = blinkCycle();
    const auto line = placed();
    ASSERT_GT(line->glyphs.size(), c.glyph);
    expectBarAt(caretOf(shown), line->glyphs[c.glyph].x, *line);
  }
}

TEST_F(FieldCaretTest, LongTextScrollsToKeepTheCaretAndItsNeighboursInsideTheField) {
  field->setText("someone.with.a.long.address@example.com");
  field->focus();
  const Texture atEnd = blinkCycle();
  const Texture endHidden = *pixels;
  const Difference endCaret = caretOf(atEnd);
  // The caret is flush with the right edge and the text's last letter right before it.
  EXPECT_EQ(endCaret.max.x, kMin.x + kSize.x);
  EXPECT_EQ(lit(kMin, kMin + kSize).outside, 0);
  EXPECT_GT(lit({endCaret.min.x - 4, kMin.y}, {endCaret.min.x, kMin.y + kSize.y}).inside, 0);

  // Inside the field the caret moves and the text stays.
  field->moveCaret(-4);
  const Texture moved = blinkCycle();
  EXPECT_EQ(pixels->rgba, endHidden.rgba);
  const auto line = placed();
  const std::size_t n = line->carets.size() - 1;
  EXPECT_EQ(caretOf(moved).min.x - endCaret.min.x, line->carets[n - 4] - line->carets[n]);

  // Back at the start the text's beginning shows again, as it does once unfocused.
  field->setCaret(0);
  const Texture atStart = blinkCycle();
  expectBarAt(caretOf(atStart), 0, *line);
  const Texture startHidden = *pixels;
  field->unfocus();
  frame();
  EXPECT_EQ(pixels->rgba, startHidden.rgba);
  EXPECT_EQ(lit(kMin, kMin + kSize).outside, 0);
}

TEST(ScrollToCaret, KeepsTheCaretInsideMovingTheTextAsLittleAsPossible) {
  struct Case {
    const char* what;
    int previous, caret, lineLeft, lineRight, expected;
  };
  constexpr int kWidth = 200;
  for (const Case& c : {
           Case{"a line that fits stays", 40, 50, 0, 100, 0},
           Case{"the end of a long line with room for the caret", 0, 500, 0, 500, 303},
           Case{"the caret moving inside the field", 303, 400, 0, 500, 303},
           Case{"the caret moving past the left edge", 303, 250, 0, 500, 250},
           Case{"the line shortened at its end", 303, 300, 0, 300, 103},
           Case{"a right-aligned line leaves room for the caret", 0, 200, 100, 200, 3},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(scrollToCaret(c.previous, c.caret, 3, c.lineLeft, c.lineRight, kWidth), c.expected);
  }
}

}  // namespace
}  // namespace habitaro
