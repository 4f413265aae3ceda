/*
 * Builds the result in one forward pass, copying the text between matches and putting `to` where
 * each match was.
 */
#include "platform/text/replace_all.h"

namespace habitaro {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` would match without moving `start` forward, so the loop would not end.
  if (from.empty()) return std::string(text);
  std::string result;
  result.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos;
       at = text.find(from, start)) {
    result.append(text, start, at - start);
    result.append(to);
    // Continuing after the whole match keeps matches apart: "aaa" with "aa" replaced by "b" gives
    // "ba".
    start = at + from.size();
  }
  result.append(text, start);
  return result;
}

}  // namespace habitaro
