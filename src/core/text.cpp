#include "core/text.hpp"
double parseNumber(const std::string&) { return 0; }
int32_t roundToInt(double) { return 0; }
std::string formatInt(int32_t v) { return std::to_string(v); }
std::string formatReal(double) { return {}; }
std::string trimLeft(const std::string& t) { return t; }
std::string trimRight(const std::string& t) { return t; }
std::string toLowerAscii(const std::string& t) { return t; }
std::string toUpperAscii(const std::string& t) { return t; }
int32_t textLength(const std::string& t) { return static_cast<int32_t>(t.size()); }
std::string midText(const std::string&, int32_t, int32_t) { return {}; }
std::string leftText(const std::string&, int32_t) { return {}; }
int32_t findText(int32_t, const std::string&, const std::string&) { return 0; }
int32_t charCode(const std::string&, int32_t) { return 0; }
