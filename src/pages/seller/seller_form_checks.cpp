/*
 * Validates the input of the seller's two forms: each function returns at its first failing check,
 * so the order of the lines decides which message the seller sees.
 */
#include "pages/seller/seller_form_checks.h"

#include "pages/accounts/email_check.h"
#include "pages/accounts/registration_checks.h"

namespace habitaro {

std::optional<std::string_view> firstNewStoreProblem(const NewStoreInputs& inputs) {
  // Code units are not characters: an emoji outside the Basic Multilingual Plane counts as 2 and
  // passes as a name, while the single letter "A" counts as 1 and fails.
  if (utf16Length(inputs.name) < 2) return "Invalid store name!";
  if (!isValidEmail(inputs.email)) return "Please use a valid email!";
  if (utf16Length(inputs.phone) < 10) return "Please use a valid phone number!";
  if (utf16Length(inputs.address) < 3) return "Please use a valid address!";
  if (utf16Length(inputs.description) < 2) return "Please use a valid store description!";
  if (!inputs.imagePicked) return "Please provide a store image!";
  return std::nullopt;
}

std::optional<std::string_view> firstNewArticleProblem(const NewArticleInputs& inputs) {
  if (utf16Length(inputs.name) < 2) return "Invalid article name!";
  if (utf16Length(inputs.description) < 2) return "Please use a valid article description!";
  if (!inputs.anyImagePicked) return "Please provide at least one article image!";
  return std::nullopt;
}

}  // namespace habitaro
