/*
 * Formats a double from the shortest round-trip scientific text of std::to_chars: the text is
 * split into its significant digits and decimal exponent, and these are laid out as plain decimals
 * or in exponent notation depending on where the decimal point falls.
 */
#include "json/float_format.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace olvane::json {

std::string format_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The sign comes from signbit, so -0.0 gives "-0.0"; the digits below are made from the
  // magnitude.
  std::string out = std::signbit(value) ? "-" : "";
  if (value == 0) return out + "0.0";

  // Shortest round-trip digits and exponent, e.g. "1.2345e+21".
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific)
          .ptr;
  const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e_pos = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, e_pos)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  const std::string_view exponent_text = scientific.substr(e_pos + 1);
  std::from_chars(exponent_text.data() + (exponent_text.front() == '+' ? 1 : 0),
                  exponent_text.data() + exponent_text.size(), exponent);

  // value = digits x 10^k; kk is where the decimal point falls.
  const int length = static_cast<int>(digits.size());
  // Example: 1234.5 gives "1.2345e+03", digits "12345", exponent 3, kk 4, k -1; the second branch
  // writes "1234.5".
  const int kk = exponent + 1;
  const int k = kk - length;
  // Example: 2.0 gives digits "2" and kk 1, k 0, written as "2.0"; 1e20 has kk 21 > 16 and falls
  // to exponent form, "1e20".
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits.front();
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

}  // namespace olvane::json
