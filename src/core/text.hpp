// Number conversions and small text operations; positions are 1-based, as content counts them.
// Called on every floor: the readers, scripts, console, menus, battles, drawing and the checker.
#pragma once

#include <cstdint>
#include <string>

// Decimal number with optional sign, fraction and exponent, or &H/&O/&B integer; 0 when none.
// The digits of an &H/&O/&B number stop at the first character outside the base.
double parseNumber(const std::string& text);

// Nearest integer, ties to even; values beyond int32 saturate and NaN gives 0.
int32_t roundToInt(double value);

// A wide integer held within int32: values beyond it stop at its ends.
int32_t clampToInt32(long long value);

std::string formatInt(int32_t value);

// Up to 16 significant digits without trailing zeros (250, 12.5).
std::string formatReal(double value);

std::string trimLeft(const std::string& text);   // leading spaces only
std::string trimRight(const std::string& text);  // trailing spaces and NUL bytes
std::string trimBoth(const std::string& text);   // both of those
std::string toLowerAscii(const std::string& text);
std::string toUpperAscii(const std::string& text);
int32_t textLength(const std::string& text);

// count bytes from 1-based start; a negative count means to the end.
std::string midText(const std::string& text, int32_t start, int32_t count);
std::string leftText(const std::string& text, int32_t n);

// 1-based position of pattern at or after start; 0 when none.
int32_t findText(int32_t start, const std::string& text, const std::string& pattern);

// Byte value at 1-based index i; 0 outside the text.
int32_t charCode(const std::string& text, int32_t i);
