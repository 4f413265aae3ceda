/*
 * Tests text editing directly on an input field, without going through pointer or key events, and
 * the UTF-8 helpers beside it. The fixture wires a focused field to a label and a placeholder and
 * logs every reported change, so a test can check text, caret and notifications together. Carets,
 * limits and lengths count characters, which is why the samples mix characters of one to four
 * bytes.
 */
#include "platform/ui/input_field.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/text.h"
#include "platform/ui/utf8.h"
#include "ui_test_scene.h"

namespace habitaro {
namespace {

// A field with a label and a placeholder, focused and ready for typing.
class InputFieldTest : public ui_test::UiTest {
 protected:
  // The label, placeholder and listener are connected before the first frame, and the focus comes
  // last, because insertText() is ignored without it.
  InputFieldTest() {
    GameObject& object = panel("Field", {0, 0}, {600, 100});
    field = &object.addComponent<InputField>();
    label = &box("Text", {0, 0}, {600, 100}, &object).gameObject().addComponent<Text>();
    hint = &box("Placeholder", {0, 0}, {600, 100}, &object).gameObject().addComponent<Text>();
    field->textComponent = *label;
    field->placeholder = *hint;
    field->onValueChanged.addListener([this](const std::string& text) { changes.push_back(text); });
    scene.runFrame();
    field->focus();
  }

  // These point into objects of the fixture's scene, which owns them; nothing here deletes them.
  InputField* field = nullptr;
  Text* label = nullptr;
  Text* hint = nullptr;
  std::vector<std::string> changes;
};

TEST_F(InputFieldTest, CharacterLimitCountsCharactersNotBytes) {
  field->characterLimit = 3;
  // "héllo" is cut to three characters, which take four bytes because "é" needs two.
  field->setText("héllo");
  EXPECT_EQ(field->text(), "hél");

  field->setText("é");
  field->insertText("€😀x");  // room for two more characters, each several bytes
  EXPECT_EQ(field->text(), "é€😀");
  EXPECT_EQ(field->caret(), 3);
  // The field is full, so nothing is inserted and no change is reported; the log keeps its three
  // entries.
  field->insertText("y");
  EXPECT_EQ(field->text(), "é€😀");
  EXPECT_EQ(changes, (std::vector<std::string>{"hél", "é", "é€😀"}));
}

TEST_F(InputFieldTest, EditingAtTheCaretRemovesWholeCharacters) {
  field->insertText("a€😀b");
  EXPECT_EQ(field->caret(), 4);
  // The caret goes from 4 to 3, between the emoji and "b". The two erasures then take it to 2 and
  // to 1.
  field->moveCaret(-1);
  field->backspace();  // the 4-byte emoji
  EXPECT_EQ(field->text(), "a€b");
  field->backspace();
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(field->caret(), 1);
  field->insertText("ü");
  EXPECT_EQ(field->text(), "aüb");
  field->deleteForward();
  EXPECT_EQ(field->text(), "aü");
  field->deleteForward();  // at the end: nothing
  // A step past the start stops at 0.
  field->moveCaret(-10);
  EXPECT_EQ(field->caret(), 0);
  field->backspace();  // at the start: nothing
  EXPECT_EQ(field->text(), "aü");
  // Two insertions, two backspaces and one forward deletion changed the text; the two attempts at
  // the ends report nothing.
  EXPECT_EQ(changes.size(), 5u);
}

TEST_F(InputFieldTest, LabelShowsDotsForPasswordsAndPlaceholderOnlyWhenEmpty) {
  EXPECT_TRUE(hint->enabled());
  field->contentType = InputField::ContentType::Password;
  // Three characters in seven bytes give three dots.
  field->setText("pä😀");
  EXPECT_EQ(label->text, "•••");
  EXPECT_FALSE(hint->enabled());

  field->contentType = InputField::ContentType::Standard;
  EXPECT_EQ(label->text, "•••");  // redrawn on demand
  field->forceLabelUpdate();
  EXPECT_EQ(label->text, "pä😀");

  field->setText("");
  EXPECT_EQ(label->text, "");
  EXPECT_TRUE(hint->enabled());
}

TEST_F(InputFieldTest, IllFormedTextIsRepairedAndControlsAreNotTyped) {
  // The literal is split because "b" is a hexadecimal digit and would otherwise be read as part of
  // the escape before it.
  field->setText(
      "a\xFF"
      "b\xE2\x82");
  EXPECT_EQ(field->text(),
            "a\uFFFD"
            "b\uFFFD");
  EXPECT_EQ(field->length(), 4);
  field->setText("");
  // Only the newline and the tab are dropped; the rest of the same insertion goes in.
  field->insertText("one\ntwo\t!");
  EXPECT_EQ(field->text(), "onetwo!");
}

TEST(Utf8, SanitizeKeepsValidTextAndReplacesEachBadSequence) {
  struct Case {
    std::string in, out;
  };
  // A byte that can begin or continue no valid sequence gives one replacement each, as in the
  // surrogate's three. A cut-off but valid beginning such as E2 82 gives one for both bytes.
  const std::vector<Case> cases = {
      {"plain", "plain"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // U+1F600
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // a surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\xE2\x82"
       "x",
       "\uFFFDx"},  // truncated, then a letter
      {"\x80", "\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(sanitizeUtf8(c.in), c.out);
  }
  // The characters take 1, 3 and 4 bytes, so the one at index 2 starts at byte 4; an index past
  // the end gives the full 8 bytes.
  EXPECT_EQ(utf8Length("a€😀"), 3u);
  EXPECT_EQ(utf8Offset("a€😀", 2), 4u);
  EXPECT_EQ(utf8Offset("a€😀", 9), 8u);
}

TEST_F(InputFieldTest, SettingTheSameTextIsNoChangeAndUnfocusEndsTheEdit) {
  field->onEndEdit.addListener([this](const std::string& text) { heard.push_back(text); });
  field->setText("same");
  field->setText("same");
  EXPECT_EQ(changes.size(), 1u);

  field->unfocus();
  // The edit is already over, so the second call reports nothing.
  field->unfocus();
  EXPECT_EQ(heard, std::vector<std::string>{"same"});
  field->insertText("ignored");  // typing needs the focus
  EXPECT_EQ(field->text(), "same");

  field->interactable = false;
  field->focus();
  EXPECT_FALSE(field->focused());
  field->interactable = true;
  field->focus();
  field->gameObject().setActive(false);  // hiding the page ends the edit
  EXPECT_FALSE(field->focused());
  // One end came from unfocus() and one from hiding the object; the refused focus() added none.
  EXPECT_EQ(heard.size(), 2u);
}

// Each editing key from the middle of "a€😀b" (caret after the euro sign); keys that are no
// editing key leave the field as it was.
TEST_F(InputFieldTest, EditingKeysEraseMoveTheCaretOrEndTheEdit) {
  struct Case {
    Key key;
    const char* text;
    int caret;
    bool focused;
  };
  for (const Case c : {Case{Key::Backspace, "a😀b", 1, true}, Case{Key::Delete, "a€b", 2, true},
                       Case{Key::Left, "a€😀b", 1, true}, Case{Key::Right, "a€😀b", 3, true},
                       Case{Key::Home, "a€😀b", 0, true}, Case{Key::End, "a€😀b", 4, true},
                       Case{Key::Return, "a€😀b", 2, false}, Case{Key::Escape, "a€😀b", 2, true},
                       Case{Key::A, "a€😀b", 2, true}}) {
    SCOPED_TRACE(static_cast<int>(c.key));
    // The Return case ends the edit, so each round takes the focus anew and resets text and caret.
    field->focus();
    field->setText("a€😀b");
    field->setCaret(2);
    field->applyEditingKey(c.key);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(field->caret(), c.caret);
    EXPECT_EQ(field->focused(), c.focused);
  }
}

}  // namespace
}  // namespace habitaro
