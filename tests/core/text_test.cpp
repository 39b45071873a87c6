// Number conversions and text operations, checked case by case against the rules the
// readers, scripts and menus depend on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/text.hpp"

namespace {

// Checks the conversions between text and numbers and the basic text operations, mostly through
// tables of inputs and expected results. The functions keep no state, so the rows do not depend on
// one another. Positions in text count from 1, and a search that finds nothing gives 0. Text is
// handled as bytes, so NULs and values above 127 are ordinary content.
struct NumberCase {
    std::string text;
    double value;
};

// The longest valid start of the text is read and the rest ignored, without an error: "12abc"
// gives 12, and "0x10" gives 0 because only its first digit counts. Words such as "inf" are not
// numbers here, although strtod accepts them. &HFFFFFFFF stays 4294967295 and does not wrap to -1.
TEST(TextConversions, ParseNumberReadsDecimalAndBasedNumbers)
{
    const NumberCase cases[] = {
        {"", 0},
        {"   ", 0},
        {"abc", 0},
        {"42", 42},
        {"  2.5", 2.5},
        {"-7", -7},
        {"+3", 3},
        {"12abc", 12},
        {"1.5e2", 150},
        {"1.5E-1x", 0.15},
        {"2e", 2},           // an exponent without digits is not part of the number
        {"2e+", 2},
        {".5", 0.5},
        {"5.", 5},
        {"-.25", -0.25},
        {"-", 0},
        {".", 0},
        {" \t 9", 9},        // tabs are skipped only after the leading spaces
        {"1 2", 1},
        {"inf", 0},
        {"nan", 0},
        {"0x10", 0},
        {"&HFF", 255},
        {"&hff", 255},
        {"  &H10", 16},
        {"&O17", 15},
        {"&o777", 511},
        {"&B101", 5},
        {"&b11111111", 255},
        {"&H", 0},
        {"&", 0},
        {"&X12", 0},
        {"&H1G5", 1},        // digits stop at the first character outside the base
        {"&O8", 0},
        {"&B102", 2},
        {"&HFFFFFFFF", 4294967295.0},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, since a value such as 0.15 has no
    // exact binary form.
    for (const NumberCase& c : cases) EXPECT_DOUBLE_EQ(parseNumber(c.text), c.value) << "text: [" << c.text << "]";
}

// A value halfway between two integers goes to the even one: 2.5 gives 2 and 3.5 gives 4.
// Converting a double outside the int32_t range is undefined in C++, so large values and
// infinities must be held at the limits, and NaN must be given a fixed result of 0.
TEST(TextConversions, RoundToIntTiesToEvenAndSaturates)
{
    const struct {
        double value;
        int32_t result;
    } cases[] = {
        {0, 0},           {2.5, 2},          {3.5, 4},          {-0.5, 0},          {-1.5, -2},
        {-2.5, -2},       {0.49999, 0},      {0.50001, 1},      {-0.50001, -1},     {1.4, 1},
        {-1.6, -2},       {2147483646.5, 2147483646},           {2147483647.0, 2147483647},
        {3e9, std::numeric_limits<int32_t>::max()},             {-3e9, std::numeric_limits<int32_t>::min()},
        {-2147483648.0, std::numeric_limits<int32_t>::min()},   {-2147483647.5, std::numeric_limits<int32_t>::min()},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::max()},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<int32_t>::min()},
        {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(roundToInt(c.value), c.result) << "value " << c.value;
    EXPECT_EQ(roundToInt(parseNumber("  2.5")), 2);
}

TEST(TextConversions, FormatIntHasNoLeadingBlank)
{
    EXPECT_EQ(formatInt(0), "0");
    EXPECT_EQ(formatInt(5), "5");
    EXPECT_EQ(formatInt(42), "42");
    EXPECT_EQ(formatInt(-7), "-7");
    // The smallest value has no positive counterpart in 32 bits, so negating it before printing
    // its digits would overflow.
    EXPECT_EQ(formatInt(std::numeric_limits<int32_t>::min()), "-2147483648");
    EXPECT_EQ(formatInt(std::numeric_limits<int32_t>::max()), "2147483647");
}

// At most 16 significant digits are kept. That hides the binary error of 0.1 + 0.2, which 17
// digits would show as 0.30000000000000004. 1e16 needs 17 digits and so switches to the exponent
// form, and negative zero loses its sign.
TEST(TextConversions, FormatRealDropsTrailingZerosAndPoint)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},       {250, "250"},       {12.5, "12.5"},     {-0.75, "-0.75"},
        {0, "0"},         {-0.0, "0"},        {0.1, "0.1"},       {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},                  {1234567890123456.0, "1234567890123456"},
        {1.0 / 3.0, "0.3333333333333333"},                        {1e16, "1e+16"},
        {0.00001, "1e-05"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatReal(c.value), c.text) << "value " << c.value;
}

TEST(TextOperations, TrimAndCase)
{
    EXPECT_EQ(trimLeft("  a b  "), "a b  ");
    EXPECT_EQ(trimLeft("\t a"), "\t a");
    EXPECT_EQ(trimLeft("    "), "");
    EXPECT_EQ(trimRight("  a b  "), "  a b");
    // The length is given explicitly because the literal contains NULs. trimRight removes NULs as
    // well as spaces, but keeps tabs.
    EXPECT_EQ(trimRight(std::string("ab \0 \0\0", 7)), "ab");
    EXPECT_EQ(trimRight("ab\t"), "ab\t");
    EXPECT_EQ(trimRight(""), "");
    EXPECT_EQ(trimLeft(""), "");

    // The characters @ [ ` and { sit directly beside the letter ranges and catch a bound that is
    // off by one. The two bytes above 127 must stay as they are.
    std::string mixed = "Hello, World! Z@[`{ \xC4\xE4";
    EXPECT_EQ(toLowerAscii(mixed), "hello, world! z@[`{ \xC4\xE4");
    EXPECT_EQ(toUpperAscii(mixed), "HELLO, WORLD! Z@[`{ \xC4\xE4");
    EXPECT_EQ(textLength(""), 0);
    EXPECT_EQ(textLength(std::string("a\0b", 3)), 3);
}

// A negative count means up to the end of the text. A start below 1 gives an empty result and is
// not moved up to 1. With start 2 and the largest count, start + count would overflow, so the
// count has to be clipped against what is left.
TEST(TextOperations, MidAndLeftClipToTheText)
{
    const struct {
        const char* text;
        int32_t start, count;
        const char* result;
    } mids[] = {
        {"abcdef", 1, 3, "abc"},   {"abcdef", 4, 10, "def"},  {"abcdef", 2, -1, "bcdef"},
        {"abcdef", 6, 1, "f"},     {"abcdef", 7, 1, ""},      {"abcdef", 0, 2, ""},
        {"abcdef", -3, 2, ""},     {"abcdef", 3, 0, ""},      {"", 1, 1, ""},
        {"abcdef", 1, -5, "abcdef"},                          {"rows-at 25", 8, -1, " 25"},
        {"abc", 2, std::numeric_limits<int32_t>::max(), "bc"},
        {"abc", std::numeric_limits<int32_t>::max(), 1, ""},
    };
    for (const auto& c : mids)
        EXPECT_EQ(midText(c.text, c.start, c.count), c.result) << c.text << " " << c.start << " " << c.count;

    EXPECT_EQ(leftText("abcdef", 3), "abc");
    EXPECT_EQ(leftText("abc", 10), "abc");
    EXPECT_EQ(leftText("abc", 0), "");
    // Unlike in midText, a negative count here gives nothing.
    EXPECT_EQ(leftText("abc", -2), "");
    EXPECT_EQ(leftText("", 4), "");
}

// The result counts from the beginning of the text, not from start: searching "abcabc" from 3
// finds "bc" at 5. A start outside the text gives 0, and so does an empty pattern, which
// std::string::find would report as found.
TEST(TextOperations, FindTextAndCharCode)
{
    const struct {
        int32_t start;
        const char* text;
        const char* pattern;
        int32_t position;
    } finds[] = {
        {1, "abcabc", "bc", 2},   {3, "abcabc", "bc", 5},   {5, "abcabc", "bc", 5},
        {6, "abcabc", "bc", 0},   {1, "abcabc", "x", 0},    {0, "abcabc", "a", 0},
        {-1, "abcabc", "a", 0},   {7, "abcabc", "c", 0},    {1, "", "a", 0},
        {1, "abc", "", 0},        {1, "abc", "abcd", 0},    {1, "a b", " ", 2},
        {1, "Abc", "a", 0},
    };
    for (const auto& c : finds)
        EXPECT_EQ(findText(c.start, c.text, c.pattern), c.position) << c.start << " [" << c.text << "] [" << c.pattern << "]";

    std::string text = std::string("A\xFF", 2) + std::string(1, '\0');
    EXPECT_EQ(charCode(text, 1), 65);
    // The byte must be read as unsigned, or it would come out as -1 where char is signed.
    EXPECT_EQ(charCode(text, 2), 255);
    // A NUL inside the text gives 0, the same as a position outside it, so the result alone does
    // not tell the two apart.
    EXPECT_EQ(charCode(text, 3), 0);
    EXPECT_EQ(charCode(text, 4), 0);
    EXPECT_EQ(charCode(text, 0), 0);
    EXPECT_EQ(charCode(text, -1), 0);
    EXPECT_EQ(charCode("", 1), 0);
}

}  // namespace
