// The number texts of the kit and the drop files, and reading numbers the way the BBS files
// write them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// The kit's number text: a blank or minus sign, the digits, a trailing blank (" 53 ").
std::string NumberText(double value);
// The decimal number without a leading blank ("-5", "12").
std::string PlainNumber(double value);
// A blank before a number that is not negative (" 12", "-5").
std::string BlankLedNumber(double value);
// A real as its shortest decimal text.
std::string RealText(double value);
// The value of the leading numeric part of a text (blanks before it allowed); 0 without one.
double LeadingNumber(std::string_view text);
// Rounded to the nearest integer, halves to even, and held to the 16-bit range.
std::int16_t WholeNumber(double value);
// The same for 32 bits.
std::int32_t Whole32(double value);
// Holds a wide value to the 16-bit range.
std::int16_t ClampI16(long long value);

// Two digits, with a leading zero.
std::string TwoDigits(int value);

}  // namespace door
