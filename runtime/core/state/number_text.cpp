#include "number_text.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

namespace rt {

namespace {

template <class Integer>
program_string decimal_text(Integer value) {
  char text[24] = {' '};
  const char* end = std::to_chars(text + 1, text + sizeof text, value).ptr;
  const char* begin = value < 0 ? text + 1 : text;
  return program_string(begin, end);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Hexadecimal digits up to the first other character. The value is gathered as a double,
// so that a text of more digits than 64 bits hold grows large instead of wrapping.
double hex_digits_value(std::string_view digits) {
  double value = 0;
  for (const char c : digits) {
    const int digit = hex_digit_value(c);
    if (digit < 0) break;
    value = value * 16 + digit;
  }
  return value;
}

std::size_t skip_digits(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

bool is_exponent_letter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }

// Where the decimal point stands relative to the first significant digit: 3 for "123.4",
// 0 for "0.5", -2 for ".005". Only its sign matters, for a number beyond a double's range.
std::int64_t decimal_order(std::string_view mantissa) {
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first_significant = mantissa.find_first_not_of("0.");
  if (first_significant == std::string_view::npos) return 0;
  if (first_significant < point) return static_cast<std::int64_t>(point - first_significant);
  return -static_cast<std::int64_t>(first_significant - point - 1);
}

// The decimal number at the start of `text`, without its sign: digits, a point and digits
// (at least one digit in all), then an exponent (E or D, a sign, digits). It ends at the
// first character that does not fit; an exponent letter without a digit after it is not
// part of the number. No digit at all gives 0.
double unsigned_decimal_value(std::string_view text) {
  const std::size_t integer_end = skip_digits(text, 0);
  std::size_t end = integer_end;
  std::size_t fraction_digits = 0;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fraction_end = skip_digits(text, end + 1);
    fraction_digits = fraction_end - end - 1;
    end = fraction_end;
  }
  if (integer_end == 0 && fraction_digits == 0) return 0;
  const std::string_view mantissa = text.substr(0, end);
  std::string number(mantissa);

  bool exponent_negative = false;
  std::int64_t exponent = 0;
  if (end < text.size() && is_exponent_letter(text[end])) {
    std::size_t digits_start = end + 1;
    if (digits_start < text.size() && (text[digits_start] == '+' || text[digits_start] == '-')) {
      exponent_negative = text[digits_start] == '-';
      ++digits_start;
    }
    const std::size_t exponent_end = skip_digits(text, digits_start);
    if (exponent_end > digits_start) {
      number += 'e';
      number += text.substr(end + 1, exponent_end - end - 1);
      for (std::size_t at = digits_start; at < exponent_end; ++at) {
        exponent = std::min<std::int64_t>(exponent * 10 + (text[at] - '0'), 1'000'000'000);
      }
      if (exponent_negative) exponent = -exponent;
    }
  }

  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond a double's range: the nearest double is infinity or zero.
    value = decimal_order(mantissa) + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

}  // namespace

program_string int32_to_text(std::int32_t value) { return decimal_text(value); }

program_string int64_to_text(std::int64_t value) { return decimal_text(value); }

program_string number_to_hex(std::int64_t value) {
  const bool fits_32_bits = value >= std::numeric_limits<std::int32_t>::min();
  const std::uint64_t bits = value < 0 && fits_32_bits
                                 ? static_cast<std::uint32_t>(value)
                                 : static_cast<std::uint64_t>(value);
  constexpr std::string_view hex_digits = "0123456789ABCDEF";
  char digits[16];
  char* first = std::end(digits);
  std::uint64_t rest = bits;
  do {
    *--first = hex_digits[rest & 15];
    rest >>= 4;
  } while (rest != 0);
  return program_string(first, std::end(digits));
}

double text_to_number(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return 0;
  text.remove_prefix(start);

  if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
    return hex_digits_value(text.substr(2));
  }
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  const double value = unsigned_decimal_value(text);
  return negative ? -value : value;
}

}  // namespace rt
