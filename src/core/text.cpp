// Number conversions and text operations shared by every reader, the scripts and the menus.
// Called by the file readers, the script executor, the console and the menu screens.
#include "core/text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Value of one digit of the given base, or -1 when c is not one.
int digitValue(char c, int base)
{
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    return v < base ? v : -1;
}

// "&H1F", "&O17", "&B101": the digits after the two-character prefix, read to the first
// character that is not a digit of the base ("&H1G" gives 1, "&H" alone gives 0).
double parseBasedInteger(const std::string& text, size_t at, int base)
{
    double value = 0;
    for (size_t i = at; i < text.size(); ++i) {
        int d = digitValue(text[i], base);
        if (d < 0) break;
        value = value * base + d;
    }
    return value;
}

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Optional sign, digits, fraction and exponent, up to the first character that cannot continue
// the number. Only this shape is handed to strtod, so "inf", "nan" and "0x10" read as 0 or 0.
double parseDecimal(const std::string& text, size_t i)
{
    while (i < text.size() && isWhiteSpace(text[i])) ++i;
    size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
        if (e < text.size() && isDigit(text[e])) {
            while (e < text.size() && isDigit(text[e])) ++e;
            i = e;
        }
    }
    std::string number = text.substr(start, i - start);
    return std::strtod(number.c_str(), nullptr);
}

}  // namespace

double parseNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (text.size() - i >= 2 && text[i] == '&') {
        switch (text[i + 1]) {
        case 'H': case 'h': return parseBasedInteger(text, i + 2, 16);
        case 'O': case 'o': return parseBasedInteger(text, i + 2, 8);
        case 'B': case 'b': return parseBasedInteger(text, i + 2, 2);
        default: break;
        }
    }
    return parseDecimal(text, i);
}

int32_t roundToInt(double value)
{
    // NaN gives 0 and values beyond int32 stop at its ends, so content can never make an
    // out-of-range conversion.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    double below = std::floor(value);
    double fraction = value - below;
    double result = below;
    if (fraction > 0.5) result = below + 1;
    else if (fraction == 0.5 && std::fmod(below, 2.0) != 0) result = below + 1;
    return static_cast<int32_t>(result);
}

int32_t clampToInt32(long long value)
{
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

std::string formatInt(int32_t value)
{
    return std::to_string(value);
}

std::string formatReal(double value)
{
    // Very large or very small magnitudes take the exponent form of printf ("1e+16", "1e-05");
    // minus zero prints as 0.
    if (value == 0) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.16g", value);
    return buffer;
}

std::string trimLeft(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return text.substr(i);
}

std::string trimRight(const std::string& text)
{
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\0')) --n;
    return text.substr(0, n);
}

std::string trimBoth(const std::string& text)
{
    return trimLeft(trimRight(text));
}

std::string toLowerAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string toUpperAscii(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

int32_t textLength(const std::string& text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(text.size());
}

std::string midText(const std::string& text, int32_t start, int32_t count)
{
    long long length = static_cast<long long>(text.size());
    if (length == 0 || count == 0 || start < 1 || start > length) return {};
    long long available = length - start + 1;
    long long take = count < 0 || count > available ? available : count;
    return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(take));
}

std::string leftText(const std::string& text, int32_t n)
{
    if (n <= 0) return {};
    return text.substr(0, static_cast<size_t>(n));
}

int32_t findText(int32_t start, const std::string& text, const std::string& pattern)
{
    long long length = static_cast<long long>(text.size());
    if (text.empty() || pattern.empty() || start < 1 || start > length) return 0;
    size_t at = text.find(pattern, static_cast<size_t>(start - 1));
    if (at == std::string::npos) return 0;
    return static_cast<int32_t>(at + 1);
}

int32_t charCode(const std::string& text, int32_t i)
{
    if (i < 1 || static_cast<long long>(i) > static_cast<long long>(text.size())) return 0;
    return static_cast<unsigned char>(text[static_cast<size_t>(i - 1)]);
}
