#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/input.h"
#include "platform/ref.h"
#include "platform/ui/control.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// A single-line text entry. The text is UTF-8 and counted in characters (code points): the
// limit, the caret and deletions never split a multi-byte sequence, and ill-formed input is
// stored with U+FFFD in place of the bad bytes. Control characters (line breaks, tabs) are
// dropped from typed text.
//
// textComponent shows displayText(); placeholder is enabled only while the text is empty. Both
// are refreshed on every change and by forceLabelUpdate() (after contentType was switched, say).
//
// Typing (insertText, backspace, deleteForward, moveCaret) only acts while the field is focused.
// A tap focuses it through the event system, which also unfocuses it on a tap elsewhere, routes
// the editing keys to it and takes typed text (EventSystem::typeText). Only one field is focused
// per scene: focusing one unfocuses the one before. Losing focus, also by being disabled, fires
// onEndEdit.
class InputField : public Control {
 public:
  enum class ContentType { Standard, Password };

  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;
  Ref<Text> placeholder;
  int characterLimit = 0;  // characters; 0: no limit
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  // Cut to characterLimit; fires onValueChanged when the text changes. The caret goes to the end.
  void setText(std::string text);
  // The text, or one "•" per character for a password.
  std::string displayText() const;
  void forceLabelUpdate();

  bool focused() const { return focused_; }
  // No effect when not interactable or not active; puts the caret at the end.
  void focus();
  void unfocus();

  // Inserts at the caret as much of `utf8` as the limit allows and moves the caret past it.
  void insertText(std::string_view utf8);
  void backspace();
  void deleteForward();
  int caret() const { return caret_; }
  // The whole text, chosen: what is typed next replaces it, Backspace or Delete erase it, a caret
  // move lets it go. Only while focused, and only when there is text.
  void selectAll();
  bool hasSelection() const { return selectionAnchor_ >= 0 && selectionAnchor_ != caret_; }
  // The chosen characters [first, second); both the caret without a selection.
  std::pair<int, int> selection() const;
  void moveCaret(int delta);
  void setCaret(int caret);
  int length() const;
  // What an editing key does here: Backspace and Delete erase (the selection, if any),
  // Left/Right move the caret by one, Home/End put it at either end, Return ends the edit. Other
  // keys do nothing.
  void applyEditingKey(Key key);
  // Counts focusing, text changes and caret moves, so that a view can tell the field was edited
  // since it last looked (the caret's blink starts afresh).
  std::uint64_t edits() const { return edits_; }

  void tap() override { focus(); }
  // A copy of a focused field starts unfocused: the focus belongs to the original.
  void awake() override { focused_ = false; }
  void onEnable() override { forceLabelUpdate(); }
  void start() override { forceLabelUpdate(); }
  void onDisable() override { unfocus(); }
  void remapRefs(const EntityRemap& remap) override;

 private:
  // Stores the new text (already sanitised and within the limit), notifies and redraws.
  void changeText(std::string text);
  // Takes the chosen characters out of `text` and puts the caret where they were; false when none
  // were chosen.
  bool eraseSelection(std::string& text);

  std::string text_;
  int caret_ = 0;
  int selectionAnchor_ = -1;  // -1: nothing chosen
  bool focused_ = false;
  std::uint64_t edits_ = 0;
};

}  // namespace habitaro
