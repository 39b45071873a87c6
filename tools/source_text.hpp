// Reading and writing helpers shared by the content tools: numbered source lines, words,
// whole numbers, and the one way a tool stops on a bad source (file and line named, exit 1).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct SourceLine {
    int number;        // 1-based line number in the source file
    std::string text;  // the line without its line break (a CR before it is dropped too)
};

[[noreturn]] inline void failAt(const std::string& path, int line, const std::string& message)
{
    if (line > 0)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", path.c_str(), message.c_str());
    std::exit(1);
}

// Every line of a source file; a file that cannot be read stops the tool.
inline std::vector<SourceLine> readSourceLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) failAt(path, 0, "cannot be read");
    std::vector<SourceLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        lines.push_back({number, text});
    }
    return lines;
}

inline std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A line that holds nothing but blanks, or whose first non-blank character is '#'.
inline bool isCommentOrBlank(const std::string& text)
{
    const std::string t = trimmed(text);
    return t.empty() || t[0] == '#';
}

inline std::vector<std::string> splitWords(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

// A whole decimal number with an optional sign and nothing else.
inline bool parseWhole(const std::string& text, int& value)
{
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > 2147483647LL) return false;
    }
    value = static_cast<int>(text[0] == '-' ? -v : v);
    return true;
}

// Writes a whole output file, making its folder first; a failed write stops the tool.
inline void writeOutputFile(const std::string& path, const std::string& contents)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream out(path, std::ios::binary);
    out << contents;
    out.close();
    if (!out) failAt(path, 0, "cannot be written");
}

// Bytes of each stored row of a 24-bit BMP: three a pixel, padded to four.
inline int bmpRowBytes(int width)
{
    return (width * 3 + 3) / 4 * 4;
}

// The 54-byte header of an uncompressed 24-bit BMP whose rows are stored bottom-up.
inline std::string bmpHeader24(int width, int height)
{
    auto put16 = [](std::string& out, uint32_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    auto put32 = [&put16](std::string& out, uint32_t v) {
        put16(out, v & 0xFFFF);
        put16(out, v >> 16);
    };
    const uint32_t imageBytes = static_cast<uint32_t>(bmpRowBytes(width)) * static_cast<uint32_t>(height);
    std::string out = "BM";
    put32(out, 14 + 40 + imageBytes);
    put32(out, 0);
    put32(out, 14 + 40);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, imageBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    return out;
}
