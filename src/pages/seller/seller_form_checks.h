#pragma once

#include <optional>
#include <string_view>

namespace habitaro {

// What the new-store form holds when the seller taps save, texts as typed.
struct NewStoreInputs {
  std::string_view name;
  std::string_view email;
  std::string_view phone;
  std::string_view address;
  std::string_view description;
  bool imagePicked = false;
};

// The new-store form's checks in their fixed order; the message of the first that fails, none when
// all pass. Lengths count UTF-16 code units of the text as typed, without trimming: a name needs
// 2, a phone number 10 (of any characters), an address 3 and a description 2; the e-mail passes
// isValidEmail; a picture must have been picked.
std::optional<std::string_view> firstNewStoreProblem(const NewStoreInputs& inputs);

// What the new-article form holds when the seller taps save.
struct NewArticleInputs {
  std::string_view name;
  std::string_view description;
  bool anyImagePicked = false;
};

// The new-article form's checks in their order: a name of 2 UTF-16 code units, a description of
// 2, at least one picture. The price is not checked.
std::optional<std::string_view> firstNewArticleProblem(const NewArticleInputs& inputs);

}  // namespace habitaro
