// Findings of the content checker and the field reader with line numbers beneath its checks.
#include "check/check_report.hpp"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "core/files.hpp"
#include "platform/paths.hpp"

namespace {

bool isFieldGap(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string rawBytes(const std::string& gamePath)
{
    std::ifstream in(platformPath(gamePath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void addError(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text)
{
    findings.push_back({file, line, true, text});
}

void addWarning(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text)
{
    findings.push_back({file, line, false, text});
}

FieldsOfFile readFieldsWithLines(const std::string& path, bool numbers)
{
    FieldsOfFile result;
    FileHandle handle = openTextFile(path);
    if (handle == 0) return result;
    result.opened = true;
    const std::string raw = rawBytes(path);

    // Lines are counted as the reads move on: a field read never goes back.
    size_t counted = 0;
    int32_t line = 1;
    auto lineAt = [&](size_t position) {
        for (; counted < position && counted < raw.size(); ++counted) {
            const char c = raw[counted];
            if (c == '\n' || (c == '\r' && (counted + 1 >= raw.size() || raw[counted + 1] != '\n'))) ++line;
        }
        return line;
    };

    while (!atEndOfFile(handle)) {
        // The byte the next read starts from; the reader skips blanks and line breaks first.
        size_t start = static_cast<size_t>(filePosition(handle));
        while (start < raw.size() && isFieldGap(raw[start])) ++start;
        if (start >= raw.size()) break;
        FieldAt field;
        field.line = lineAt(start);
        if (numbers)
            field.value = readIntField(handle);
        else
            field.text = readTextField(handle);
        field.endAfter = atEndOfFile(handle);
        result.fields.push_back(field);
    }
    closeFile(handle);
    size_t last = raw.size();
    while (last > 0 && isFieldGap(raw[last - 1])) --last;
    result.lastLine = lineAt(last > 0 ? last - 1 : 0);
    return result;
}

std::string reportName(const std::string& gamePath)
{
    std::string name = gamePath;
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.size() > 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
    return name;
}

bool gameFileExists(const std::string& gamePath)
{
    const std::string name = platformPath(gamePath);
    struct stat info {};
    return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
