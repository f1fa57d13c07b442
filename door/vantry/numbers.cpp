// Number texts shared by the kit, the drop files and the game.
#include "door/vantry/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace door {

std::string RealText(double value) {
  if (std::isnan(value)) return "0";
  if (std::isinf(value)) return value > 0 ? "1E+308" : "-1E+308";
  if (value == 0) return "0";
  std::array<char, 64> buffer{};
  auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return std::string(buffer.data(), result.ptr);
}

std::string PlainNumber(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  return RealText(value);
}

std::string BlankLedNumber(double value) {
  std::string text = PlainNumber(value);
  return text[0] == '-' ? text : " " + text;
}

std::string NumberText(double value) { return BlankLedNumber(value) + " "; }

double LeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  std::size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j, ++exp_digits;
    if (exp_digits > 0) end = j;
  }
  std::string number(text.substr(start, end - start));
  for (char& c : number) {
    if (c == 'D' || c == 'd') c = 'E';
  }
  if (number[0] == '+') number.erase(0, 1);
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value
                              : (value > 0 ? std::numeric_limits<double>::max()
                                           : std::numeric_limits<double>::lowest());
}

std::int16_t ClampI16(long long value) {
  if (value > std::numeric_limits<std::int16_t>::max())
    return std::numeric_limits<std::int16_t>::max();
  if (value < std::numeric_limits<std::int16_t>::min())
    return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(value);
}

namespace {
double RoundHalfEven(double value) { return std::nearbyint(value); }  // default rounding mode
}  // namespace

std::int16_t WholeNumber(double value) {
  double rounded = RoundHalfEven(value);
  if (rounded >= 32767) return 32767;
  if (rounded <= -32768) return -32768;
  return static_cast<std::int16_t>(rounded);
}

std::int32_t Whole32(double value) {
  double rounded = RoundHalfEven(value);
  if (rounded >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (rounded <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(rounded);
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace door
