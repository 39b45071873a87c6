// Findings of the content checker, and how it opens the files its checks read field by field.
// Called by every part of the checker (content_check, config, map, script, battle and sound checks).
#include "check/check_report.hpp"

#include <sys/stat.h>

#include "core/state.hpp"
#include "core/text.hpp"
#include "platform/paths.hpp"

namespace {

// Errors and warnings have separate caps, so a flood of warnings cannot crowd errors out of the
// list. The totals grow before the cap is tested, so they also count findings that are left out.
void addFinding(CheckFindings& findings, const std::string& file, int32_t line, bool error, const std::string& text)
{
    // Creates a zeroed tally at a file's first finding. The key is the name exactly as passed, so
    // two spellings of one path would be capped separately.
    FileTally& tally = findings.tallies[file];
    const int kind = error ? 1 : 0;
    (error ? findings.errors : findings.warnings) += 1;
    if (tally.listed[kind] < FINDINGS_LISTED_PER_FILE) {
        ++tally.listed[kind];
        findings.list.push_back({file, line, error, text});
        return;
    }
    // Must run before the increment below: a zero count is what marks this finding as the first
    // one left out.
    if (tally.leftOut[kind] == 0) tally.firstLeftOut[kind] = line;
    ++tally.leftOut[kind];
}

}  // namespace

void addError(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text)
{
    addFinding(findings, file, line, true, text);
}

void addWarning(CheckFindings& findings, const std::string& file, int32_t line, const std::string& text)
{
    addFinding(findings, file, line, false, text);
}

void closeFindings(CheckFindings& findings)
{
    // Closing lines go straight into the list: through addFinding the full cap would swallow them
    // and the totals would count them as problems. With 130 errors in a file, 100 are listed and
    // the closing line reports 30 more.
    for (auto& [file, tally] : findings.tallies) {
        for (int kind = 1; kind >= 0; --kind) {
            if (tally.leftOut[kind] == 0) continue;
            const char* what = kind == 1 ? " more errors" : " more warnings";
            findings.list.push_back({file, tally.firstLeftOut[kind], kind == 1,
                                     std::to_string(tally.leftOut[kind]) + what + " of this file are left out (the first " +
                                         formatInt(FINDINGS_LISTED_PER_FILE) + " are listed)"});
            // Cleared so that a second call would not repeat the line.
            tally.leftOut[kind] = 0;
        }
    }
}

void openFieldReader(FieldReader& reader, const std::string& gamePath, bool numbers, CheckFindings& findings)
{
    // Drops whatever an earlier file left in the reader, since the early return below sets no
    // state itself.
    reader = FieldReader{};
    reader.numbers = numbers;
    const std::string name = platformPath(gamePath);
    struct stat info {};
    if (name.empty() || stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (static_cast<long long>(info.st_size) > CHECKED_FILE_LIMIT) {
        reader.state = CHECKED_FILE_TOO_LARGE;
        addError(findings, reportName(gamePath), 1,
                 "the file holds " + std::to_string(static_cast<long long>(info.st_size)) + " bytes, more than the " +
                     std::to_string(CHECKED_FILE_LIMIT / (1024 * 1024)) + " MB the checker reads: it is not checked");
        return;
    }
    openFieldLines(reader, gamePath, numbers, CHECKED_FILE_LIMIT);
}

FieldsOfFile readFirstFields(const std::string& gamePath, bool numbers, size_t keep, CheckFindings& findings)
{
    FieldsOfFile result;
    FieldReader reader;
    openFieldReader(reader, gamePath, numbers, findings);
    result.state = reader.state;
    result.opened = reader.state == CHECKED_FILE_OPEN;
    FieldAt field;
    while (nextField(reader, field)) {
        if (result.fields.size() < keep) result.fields.push_back(field);
        ++result.count;
    }
    // Asked while the reader is still open, after the loop has gone through every field, including
    // those past `keep`.
    if (result.opened) result.lastLine = lastLineOf(reader);
    closeFieldReader(reader);
    return result;
}

std::string reportName(const std::string& gamePath)
{
    std::string name = gamePath;
    for (char& c : name)
        if (c == '\\') c = '/';
    while (name.size() > 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
    // Backslashes are turned first, so ".\maps\a" also loses its prefix and becomes "maps/a". The
    // size test leaves a bare "./" as it is rather than emptying the name.
    return name;
}

bool gameFileExists(const std::string& gamePath)
{
    const std::string name = platformPath(gamePath);
    struct stat info {};
    return !name.empty() && stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool spriteIsOnSheet(int32_t sprite, bool twoSprites, int32_t spriteCells)
{
    if (sprite == SPRITE_TOUCH || sprite == SPRITE_TRIGGER) return true;
    // Widened to 64 bits so that adding 1 to the largest sprite number cannot overflow. On a sheet
    // of 50 cells, sprite 50 passes alone but fails with twoSprites, as 51 is needed.
    const long long last = static_cast<long long>(sprite) + (twoSprites ? 1 : 0);
    return sprite >= 1 && last <= spriteCells;
}

std::string spriteOffSheetText(int32_t sprite, bool twoSprites, int32_t spriteCells)
{
    return "sprite " + formatInt(sprite) + (twoSprites ? " (and the next one)" : "") + ", outside the sprite sheet (1 to " +
           formatInt(spriteCells) + ")";
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}
