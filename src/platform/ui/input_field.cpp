/*
 * Edits a UTF-8 string whose caret and selection are counted in characters, turning those counts
 * into byte offsets only where a string is cut. The editing operations build a changed copy of the
 * text, set the caret for that copy and hand it to changeText, which stores it, refreshes the
 * label and placeholder and then notifies listeners. The caret has to be set before that call,
 * because changeText only clamps it. Typing operations return early while the field is unfocused;
 * setText works either way.
 */
#include "platform/ui/input_field.h"

#include <algorithm>

#include "platform/ui/event_system.h"
#include "platform/ui/utf8.h"

namespace habitaro {

namespace {

constexpr std::string_view kMaskCharacter = "\xE2\x80\xA2";  // •

// Filtering single bytes cannot split a character: the bytes of a multi-byte UTF-8 sequence are
// all 0x80 or above and pass the test. "a\tb\n" becomes "ab".
std::string withoutControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
  }
  return out;
}

// A limit of 0 or less leaves the text whole. Otherwise the cut falls where character number
// `limit` starts: "é€a" with limit 2 keeps 2 + 3 = 5 bytes.
std::string cutToCharacters(std::string text, int limit) {
  if (limit > 0) text.resize(utf8Offset(text, static_cast<std::size_t>(limit)));
  return text;
}

}  // namespace

int InputField::length() const {
  return static_cast<int>(utf8Length(text_));
}

void InputField::setText(std::string text) {
  std::string next = cutToCharacters(sanitizeUtf8(text), characterLimit);
  caret_ = static_cast<int>(utf8Length(next));
  changeText(std::move(next));
}

void InputField::selectAll() {
  if (!focused_ || text_.empty()) return;
  selectionAnchor_ = 0;
  caret_ = length();
  ++edits_;
}

std::pair<int, int> InputField::selection() const {
  if (!hasSelection()) return {caret_, caret_};
  return {std::min(selectionAnchor_, caret_), std::max(selectionAnchor_, caret_)};
}

// Edits the caller's copy but already moves the field's own caret and drops the selection, so
// after true the caller must store `text` through changeText. With characters 1 to 3 of "héllo"
// chosen, bytes 1 to 4 go, leaving "hlo" with the caret at 1.
bool InputField::eraseSelection(std::string& text) {
  if (!hasSelection()) return false;
  const auto [first, second] = selection();
  const std::size_t from = utf8Offset(text, static_cast<std::size_t>(first));
  const std::size_t to = utf8Offset(text, static_cast<std::size_t>(second));
  text.erase(from, to - from);
  caret_ = first;
  selectionAnchor_ = -1;
  return true;
}

// Listeners run last, so one that reads the field or sets its text again finds the new state
// complete. Storing an equal text still counts as an edit and drops the selection, but does not
// notify.
void InputField::changeText(std::string text) {
  const bool changed = text != text_;
  ++edits_;
  text_ = std::move(text);
  caret_ = std::clamp(caret_, 0, length());
  selectionAnchor_ = -1;
  forceLabelUpdate();
  if (!changed) return;
  // A copy, so that a listener changing the text does not change what the next one sees.
  const std::string value = text_;
  onValueChanged.invoke(value);
}

// Masks by characters, not bytes: "né" is three bytes long and shows two bullets.
std::string InputField::displayText() const {
  if (contentType != ContentType::Password) return text_;
  std::string masked;
  const std::size_t count = utf8Length(text_);
  masked.reserve(count * kMaskCharacter.size());
  for (std::size_t i = 0; i < count; ++i)
    masked.append(kMaskCharacter);
  return masked;
}

void InputField::forceLabelUpdate() {
  if (Text* label = textComponent.get()) label->text = displayText();
  if (Text* hint = placeholder.get()) hint->setEnabled(text_.empty());
}

void InputField::focus() {
  // Focusing a focused field again does nothing, so a second tap leaves the caret where it is.
  if (!responsive() || focused_) return;
  focused_ = true;
  caret_ = length();
  ++edits_;
  if (EventSystem* events = EventSystem::find(scene())) events->noteFocus(*this);
}

void InputField::unfocus() {
  if (!focused_) return;
  // Cleared before the event, so a listener that calls unfocus() again returns at once and
  // onEndEdit is not fired twice.
  focused_ = false;
  selectionAnchor_ = -1;
  const std::string value = text_;
  onEndEdit.invoke(value);
}

void InputField::insertText(std::string_view utf8) {
  if (!focused_) return;
  std::string inserted = withoutControls(sanitizeUtf8(utf8));
  // Input made only of control characters stops here, before it could erase the selection.
  if (inserted.empty()) return;
  std::string next = text_;
  // The selection goes first so that its characters free room: with limit 5 and "hello" all
  // chosen, typing "abc" finds room for 5 and gives "abc".
  const bool replaced = eraseSelection(next);
  if (characterLimit > 0) {
    const int room = characterLimit - static_cast<int>(utf8Length(next));
    // Must not fall through with no room, since cutToCharacters takes 0 as no limit. An erased
    // selection is still stored, because eraseSelection has already moved the caret; this happens
    // when the text was longer than a limit lowered later.
    if (room <= 0) {
      if (replaced) changeText(std::move(next));
      return;
    }
    inserted = cutToCharacters(std::move(inserted), room);
  }
  const int added = static_cast<int>(utf8Length(inserted));
  next.insert(utf8Offset(next, static_cast<std::size_t>(caret_)), inserted);
  caret_ += added;
  changeText(std::move(next));
}

void InputField::backspace() {
  if (!focused_) return;
  if (std::string next = text_; eraseSelection(next)) {
    changeText(std::move(next));
    return;
  }
  if (caret_ == 0) return;
  const std::size_t from = utf8Offset(text_, static_cast<std::size_t>(caret_ - 1));
  const std::size_t to = utf8Offset(text_, static_cast<std::size_t>(caret_));
  std::string next = text_;
  next.erase(from, to - from);
  // Moved by hand, as the clamp in changeText would leave a caret in mid-text one character too
  // far right.
  --caret_;
  changeText(std::move(next));
}

void InputField::deleteForward() {
  if (!focused_) return;
  if (std::string next = text_; eraseSelection(next)) {
    changeText(std::move(next));
    return;
  }
  // At the end there is nothing to delete. Elsewhere the caret stays put, since the following text
  // closes up to it.
  if (caret_ >= length()) return;
  const std::size_t from = utf8Offset(text_, static_cast<std::size_t>(caret_));
  const std::size_t to = utf8Offset(text_, static_cast<std::size_t>(caret_ + 1));
  std::string next = text_;
  next.erase(from, to - from);
  changeText(std::move(next));
}

void InputField::moveCaret(int delta) {
  if (!focused_) return;
  caret_ = std::clamp(caret_ + delta, 0, length());
  // A move drops the selection even when the clamp keeps the caret in place. From "abc" all
  // chosen, one step left puts the caret at 2.
  selectionAnchor_ = -1;
  ++edits_;
}

void InputField::setCaret(int caret) {
  if (!focused_) return;
  caret_ = std::clamp(caret, 0, length());
  selectionAnchor_ = -1;
  ++edits_;
}

void InputField::applyEditingKey(Key key) {
  switch (key) {
    case Key::Backspace:
      backspace();
      break;
    case Key::Delete:
      deleteForward();
      break;
    case Key::Left:
      moveCaret(-1);
      break;
    case Key::Right:
      moveCaret(1);
      break;
    case Key::Home:
      setCaret(0);
      break;
    case Key::End:
      setCaret(length());
      break;
    case Key::Return:
      unfocus();
      break;
    default:
      break;
  }
}

void InputField::remapRefs(const EntityRemap& remap) {
  textComponent.remap(remap);
  placeholder.remap(remap);
  onValueChanged.remapRefs(remap);
  onEndEdit.remapRefs(remap);
}

}  // namespace habitaro
