/*
 * Builds and compares byte strings for the program. Counts, codes and lengths are checked before a
 * result is made, and a bad one goes to RaiseError; no state is kept between calls.
 */
#include "values/strings.h"

#include "errors/error_numbers.h"
#include "errors/error_stop.h"

std::string StripLeadingBlanks(std::string_view text) {
  std::size_t start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string() : std::string(text.substr(start));
}

std::string CharFromCode(int code) {
  if (code < 0 || code > 255) RaiseError(kIllegalFunctionCall);
  return std::string(1, static_cast<char>(code));
}

int FirstCharCode(std::string_view text) {
  if (text.empty()) RaiseError(kIllegalFunctionCall);
  // The cast keeps bytes 128 to 255 from coming out negative where char is signed.
  return static_cast<unsigned char>(text.front());
}

bool StringsEqual(std::string_view a, std::string_view b) {
  return a == b;
}

std::string RepeatChar(int count, std::string_view text) {
  if (count < 0 || static_cast<std::size_t>(count) > kMaxStringLength || text.empty()) {
    RaiseError(kIllegalFunctionCall);
  }
  return std::string(static_cast<std::size_t>(count), text.front());
}

std::string LeftPart(std::string_view text, int count) {
  // Unchecked, -1 would turn into a huge size_t and substr would return the whole text.
  if (count < 0) RaiseError(kIllegalFunctionCall);
  return std::string(text.substr(0, static_cast<std::size_t>(count)));
}

std::string Concat(std::string_view first, std::string_view second, CallSite site) {
  if (first.size() + second.size() > kMaxStringLength) RaiseError(kIllegalFunctionCall, site);
  std::string joined;
  joined.reserve(first.size() + second.size());
  joined.append(first).append(second);
  return joined;
}
