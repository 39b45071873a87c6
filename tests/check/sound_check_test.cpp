// The checker's reading of sound files: each hostile WAV a line of "sounds.txt" or of "script1"
// names is an error at that line with the reason in an author's words, as the game's own reader
// refuses it; what is not a plain file is said to be so, never to be missing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "check/check_report.hpp"
#include "check/sound_check.hpp"
#include "sound/hostile_wavs.hpp"
#include "support/game_fixture.hpp"

namespace {

namespace fs = std::filesystem;

// Each test puts something at sounds/bell.wav, calls checkBell, and compares the findings with the
// exact text expected. The file has to be in place before checkBell runs, since checkBell writes
// only "sounds.txt".
class SoundCheckTest : public GameTest {
  protected:
    // Puts each finding on a line of its own, such as "sounds.txt:2: error: ...", so that a failed
    // expectation shows what was found and not just a wrong count.
    static std::string describe(const CheckFindings& findings)
    {
        std::string text;
        for (const CheckFinding& f : findings.list)
            text += f.file + ":" + std::to_string(f.line) + ": " + (f.error ? "error: " : "warning: ") + f.text + "\n";
        return text;
    }

    // The findings of "sounds.txt" giving the event hit the sound sounds/bell.wav on its second line.
    CheckFindings checkBell()
    {
        writeFile("sounds.txt", "# the game's sounds\nhit bell\n");
        // A new list for each call, so findings of one case never add to the count of the next.
        CheckFindings findings;
        checkEventSounds(findings);
        return findings;
    }
};

TEST_F(SoundCheckTest, EachHostileSoundIsAnErrorThatNamesTheReason)
{
    for (const wav::Case& c : wav::cases()) {
        SCOPED_TRACE(c.name);
        writeFile("sounds/bell.wav", c.bytes);
        const CheckFindings findings = checkBell();
        // A case without a reason is a sound that must be accepted, so one finding is already a
        // failure.
        if (!c.reason) {
            EXPECT_TRUE(findings.list.empty()) << describe(findings);
            continue;
        }
        // Guards the index below: on an empty list ASSERT_EQ leaves the test before element 0 is
        // read.
        ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
        const CheckFinding& f = findings.list[0];
        EXPECT_EQ(f.file, "sounds.txt");
        EXPECT_EQ(f.line, 2);
        EXPECT_TRUE(f.error);
        // As a std::string the reason is compared by its text; two char pointers would be compared
        // by address.
        const std::string reason = c.reason;
        // This one reason takes a shorter ending, without "the game does not load it"; every other
        // reason takes the longer one.
        const std::string expected = reason == "is not a WAV file the game can play"
                                         ? "sound \"sounds/bell.wav\" " + reason + ": the event hit plays nothing"
                                         : "sound \"sounds/bell.wav\" " + reason +
                                               ": the game does not load it and the event hit plays nothing";
        EXPECT_EQ(f.text, expected);
    }
}

TEST_F(SoundCheckTest, ASoundTooLongOnceConvertedIsAnErrorWithItsSize)
{
    // 10 MB of 8-bit mono at 8,000 Hz: about 220 MB at the 44,100 Hz 16-bit stereo the game asks for.
    const std::string header =
        wav::riff(wav::chunk("fmt ", wav::formatFields(1, 1, 8000, 1, 8))) + "data" + wav::word32(10 * 1024 * 1024);
    writeFile("sounds/bell.wav", header);
    // Lengthens the file with zero bytes to the size the data chunk declares, without building 10
    // MB in memory. Those 10,485,760 one-byte frames last 1,310.72 seconds; at 44,100 frames of 4
    // bytes a second that is 231,211,008 bytes. The file on disk is under 32 MB, so only the
    // converted size can break the limit.
    fs::resize_file(gameDir + "/sounds/bell.wav", header.size() + 10 * 1024 * 1024);
    const CheckFindings findings = checkBell();
    ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
    EXPECT_EQ(findings.list[0].text, "sound \"sounds/bell.wav\" would take 223 MB once converted for the sound device, "
                                     "more than the 32 MB a sound may take: the game does not load it and the event "
                                     "hit plays nothing");
}

TEST_F(SoundCheckTest, WhatIsNotAPlainFileIsSaidToBeSoNotToBeMissing)
{
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below capture nothing and get the path as an
        // argument.
        void (*make)(const std::string& path);
        const char* text;  // nullptr: no finding
    };
    const Case cases[] = {
        {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "sound \"sounds/bell.wav\" is not a plain file: the game does not load it and the event hit plays nothing"},
        {"a folder", [](const std::string& path) { fs::create_directory(path); },
         "sound \"sounds/bell.wav\" is not a plain file: the game does not load it and the event hit plays nothing"},
        {"a link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); },
         "sound \"sounds/bell.wav\" is not a plain file: the game does not load it and the event hit plays nothing"},
        {"a link to nothing", [](const std::string& path) { fs::create_symlink("gone.wav", path); },
         "sound \"sounds/bell.wav\" does not exist: the event hit plays nothing"},
        {"nothing", [](const std::string&) {}, "sound \"sounds/bell.wav\" does not exist: the event hit plays nothing"},
        {"a link to a sound", [](const std::string& path) { fs::create_symlink("good.wav", path); }, nullptr},
    };
    // The last case links to this file by a relative name, which is resolved from the link's own
    // folder, sounds.
    writeFile("sounds/good.wav", wav::pcm(1, 22050, 16, 2205));
    const std::string path = gameDir + "/sounds/bell.wav";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the last case left, as mkfifo and create_symlink fail on a name already
        // taken. A link is removed itself and not followed, so /dev/zero and good.wav stay.
        fs::remove_all(path);
        c.make(path);
        const CheckFindings findings = checkBell();
        if (!c.text) {
            EXPECT_TRUE(findings.list.empty()) << describe(findings);
            continue;
        }
        ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
        EXPECT_EQ(findings.list[0].text, c.text);
        EXPECT_EQ(findings.list[0].line, 2);
    }
}

}  // namespace
