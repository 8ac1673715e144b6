// Two C++20 library pieces the browser build's standard library (libc++ 13) does not have
// yet: std::bit_cast and std::from_chars for floating-point numbers. The web build puts
// this header in front of every unit; native builds never see it.
#pragma once

#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
#endif

namespace stuntline_compat {
// strtod on a terminated copy (the range need not be terminated); the C locale is the only
// one in the browser, so '.' is the decimal point as from_chars wants. Where strtod takes
// more than from_chars' general format (leading space or '+', hexadecimal), the
// difference is cut away first.
template <class T, class Parse>
from_chars_result parse(const char* first, const char* last, T& value, Parse convert) {
  std::string text(first, last);
  if (text.empty() || text[0] == '+' || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r'))
    return {first, errc::invalid_argument};
  const std::size_t digits = text[0] == '-' ? 1 : 0;
  if (text.size() > digits + 1 && text[digits] == '0' && (text[digits + 1] == 'x' || text[digits + 1] == 'X'))
    text.resize(digits + 1);  // "0x..." reads as the 0 before the x
  const char* s = text.c_str();
  char* end = nullptr;
  errno = 0;
  const T v = convert(s, &end);
  if (end == s) return {first, errc::invalid_argument};
  const char* at = first + (end - s);
  if (errno == ERANGE) return {at, errc::result_out_of_range};
  value = v;
  return {at, errc()};
}
}  // namespace stuntline_compat

inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return stuntline_compat::parse(first, last, value,
                                 [](const char* s, char** e) { return std::strtod(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return stuntline_compat::parse(first, last, value,
                                 [](const char* s, char** e) { return std::strtof(s, e); });
}

}  // namespace std
