// Finding entries in "script1": header and terminator rules, the end-of-file exits, the autosave,
// and entries that run entries.
#include <filesystem>

#include "script/executor.hpp"
#include "script/script_fixture.hpp"

namespace {

// One script text, the entry asked for, and whether its body should run.
struct HeaderCase {
    const char* file;
    int entry;
    bool runs;
};

// Prints the text with its line breaks escaped, so that a failing case stays on one line.
void PrintTo(const HeaderCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.file)) << " entry " << c.entry;
}

class ScriptHeaderTest : public ScriptTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ScriptHeaderTest, HeaderMatchesOnlyTheExactText)
{
    writeScript(GetParam().file);
    runScript(GetParam().entry);
    // Field 1 of objset is cellX, which stays 0 unless the body ran.
    EXPECT_EQ(objects[1].cellX, GetParam().runs ? 5 : 0) << GetParam().file;
}

// Spaces before a header are dropped, but a space after the number is not, and the number is
// compared as text, so "07" and "+7" do not match 7. In the last two cases the header is the last
// line: the objset before it must not run, and the call must still return.
INSTANTIATE_TEST_SUITE_P(
    Headers, ScriptHeaderTest,
    ::testing::Values(HeaderCase{"entry 7\nobjset 1 1 5\nend\n\n", 7, true},
                      HeaderCase{"\n\n   entry 7\n\nobjset 1 1 5\nend\n\n", 7, true},
                      HeaderCase{"entry 07\nobjset 1 1 5\nend\n\n", 7, false},
                      HeaderCase{"Entry 7\nobjset 1 1 5\nend\n\n", 7, false},
                      HeaderCase{"entry 7 \nobjset 1 1 5\nend\n\n", 7, false},
                      HeaderCase{"entry +7\nobjset 1 1 5\nend\n\n", 7, false},
                      HeaderCase{"entry  7\nobjset 1 1 5\nend\n\n", 7, false},
                      HeaderCase{"entry -2\nobjset 1 1 5\nend\n\n", -2, true},
                      HeaderCase{"entry -2\nobjset 1 1 5\nend\n\n", 2, false},
                      HeaderCase{"entry 70\nobjset 1 1 5\nend\n\n", 7, false},
                      HeaderCase{"objset 1 1 5\nentry 7", 7, false},
                      HeaderCase{"objset 1 1 5\nentry 7\n", 7, false}));

// A line placed in the middle of a body, and whether it should end that body.
struct TerminatorCase {
    const char* line;
    bool ends;
};

void PrintTo(const TerminatorCase& c, std::ostream* os)
{
    *os << testing::PrintToString(std::string(c.line));
}

class ScriptTerminatorTest : public ScriptTest, public ::testing::WithParamInterface<TerminatorCase> {};

TEST_P(ScriptTerminatorTest, BodyRunsUpToTheFirstTerminator)
{
    // Three fields show how far the run got. cellX is set before the tested line, cellY after it,
    // and sprite after a certain "end". So cellY tells whether the line ended the body, and sprite
    // must stay 0 in either case.
    writeScript(std::string("entry 3\nobjset 1 1 5\n") + GetParam().line + "\nobjset 1 2 6\nend\nobjset 1 3 7\n\n");
    runScript(3);
    EXPECT_EQ(objects[1].cellX, 5);
    EXPECT_EQ(objects[1].cellY, GetParam().ends ? 0 : 6) << GetParam().line;
    EXPECT_EQ(objects[1].sprite, 0) << "a line after the terminator ran";
}

// "end" must be the whole line in any letter case, while lower-case "entry" ends a body as its
// first word, whatever follows. "end, now" counts because the comma splits it and leaves "end"
// alone on its line. A tab is not trimmed as spaces are.
INSTANTIATE_TEST_SUITE_P(Terminators, ScriptTerminatorTest,
                         ::testing::Values(TerminatorCase{"end", true}, TerminatorCase{"END", true},
                                           TerminatorCase{"End", true}, TerminatorCase{"   end   ", true},
                                           TerminatorCase{"end, now", true}, TerminatorCase{"entry", true},
                                           TerminatorCase{"entry 12", true}, TerminatorCase{"entry  x y", true},
                                           TerminatorCase{"end now", false}, TerminatorCase{"end of scene", false},
                                           TerminatorCase{"Entry 9", false}, TerminatorCase{"ENTRY", false},
                                           TerminatorCase{"entryway", false}, TerminatorCase{"ending", false},
                                           TerminatorCase{"end\t", false}));

TEST_F(ScriptTest, BlankLinesAreNotCountedAndCommasSplitLines)
{
    // The comma line is two script lines; blank lines are none. The lookup and the executor must
    // agree on both, or the range would be shifted onto the wrong lines.
    writeScript("objset 1 4 1, objset 1 5 2\n\n\nentry 4\n\nobjset 1 1 5, objset 1 2 6\n\n"
                "END\nobjset 1 3 7\n\n");
    // The two commands before the header would set the offsets and the one after END the sprite.
    // These three staying 0 while both cell fields are set shows that exactly the body ran.
    runScript(4);
    EXPECT_EQ(objects[1].offsetX, 0);
    EXPECT_EQ(objects[1].offsetY, 0);
    EXPECT_EQ(objects[1].cellX, 5);
    EXPECT_EQ(objects[1].cellY, 6);
    EXPECT_EQ(objects[1].sprite, 0);
}

TEST_F(ScriptTest, QuotesAreRemovedAndKeepTheirComma)
{
    scriptObject = 2;
    // Text between a closing quote and the next comma is dropped, so the first command becomes
    // "objset 1 1 5". The comma inside the second pair of quotes does not split the line, and
    // chgme receives "8, more" whole.
    writeScript("entry 1\nobjset 1 1 \"5\" this part is skipped, objset 1 2 6\nchgme \"8, more\"\nend\n\n");
    runScript(1);
    EXPECT_EQ(objects[1].cellX, 5);
    EXPECT_EQ(objects[1].cellY, 6);
    // The objset trace joins row, field and value without spaces, so 1, 1, 5 reads "115". The 2
    // after "Change me" is scriptObject.
    EXPECT_EQ(history(), (std::vector<std::string>{"Obj set115", "Obj set126", "Change me :2 8, more", "Result:8"}));
}

TEST_F(ScriptTest, OnlyTheFirstOfTwoEqualHeadersIsFound)
{
    writeScript("entry 4\nobjset 1 1 1\nend\nentry 4\nobjset 1 1 2\nend\n\n");
    runScript(4);
    EXPECT_EQ(objects[1].cellX, 1);
}

TEST_F(ScriptTest, AnEntryOfHeaderAndTerminatorChangesNothing)
{
    writeScript("entry 3\nend\n\n");
    runScript(3);
    EXPECT_EQ(history(), std::vector<std::string>{});
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, MissingScriptFileOrEntryRunsNothing)
{
    // The first call is made before any script file exists, the second asks for an entry that the
    // file does not hold.
    runScript(0);
    writeScript("entry 1\nobjset 1 1 5\nend\n\n");
    runScript(2);
    EXPECT_EQ(objects[1].cellX, 0);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, AutosaveIsWrittenEvenForAMissingEntry)
{
    writeScript("entry 1\nend\n\n");
    runScript(5);
    ASSERT_TRUE(fileExists(".\\save\\save9.sav"));
    // The full size shows that the save was written to its end.
    EXPECT_EQ(std::filesystem::file_size(gameDir + "/save/save9.sav"), static_cast<uintmax_t>(SAVE_FILE_SIZE));
}

TEST_F(ScriptTest, AutosaveHoldsTheStateFromBeforeTheEntryRan)
{
    // 77 is odd, and the bool command clears the lowest bit of this word, leaving 76. The save
    // must still hold 77, which proves that it was written before the body ran.
    flagWords[3] = 77;
    writeScript("entry 1\nbool 45 = 0\nend\n\n");
    runScript(1);
    EXPECT_EQ(flagWords[3], 77 & ~1);
    // Flag words start at byte 117069 of a save, 4 bytes each.
    std::string save = readFile(".\\save\\save9.sav");
    ASSERT_EQ(save.size(), static_cast<size_t>(SAVE_FILE_SIZE));
    // Word 3 starts at 117069 + 12 = 117081. The value 77 fits in the low byte, which comes first.
    EXPECT_EQ(static_cast<unsigned char>(save[117069 + 4 * 3]), 77);
}

using ScriptEndOfFileDeathTest = ScriptTest;

TEST_F(ScriptEndOfFileDeathTest, TerminatorThatEndsTheFileEndsTheGame)
{
    // Entry 2 ends with more lines behind it and returns normally. The "end" of entry 3 is the
    // last line, and the single line break after it is not enough to keep the game running.
    writeScript("entry 2\nfaceup 1\nEND\nentry 3\nend\n");
    runScript(2);  // its terminator is followed by more lines
    EXPECT_EXIT(runScript(3), ::testing::ExitedWithCode(0), "");
    // The exit happens in a child process, so the script is rewritten inside the tested statement
    // and run there.
    EXPECT_EXIT(
        {
            writeScript("entry 3\nend");
            runScript(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptEndOfFileDeathTest, OneMoreBlankLineAfterTheLastTerminatorRunsNormally)
{
    // The second line break adds an empty line after the terminator. This is why the fixture's
    // runLines closes its body with "end" and two breaks.
    writeScript("entry 3\nobjset 1 1 4\nend\n\n");
    runScript(3);
    EXPECT_EQ(objects[1].cellX, 4);
}

TEST_F(ScriptEndOfFileDeathTest, HeaderWithoutTerminatorEndsTheGame)
{
    // Neither "Entry 6" nor "end now" is a terminator, so the search for the end of the body runs
    // into the end of the file.
    writeScript("entry 5\nobjset 1 1 5\nEntry 6\nend now\n\n");
    EXPECT_EXIT(runScript(5), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScriptTest, NestedEntryRunsInTheMiddleAndTheOuterGoesOnWithItsOwnHandle)
{
    // The values 1, 2 and 3 number the commands in the order they should run, and the history
    // keeps that order.
    writeScript("entry 1\nobjset 1 1 1\nscript 2\nobjset 1 3 3\nend\n"
                "entry 2\nobjset 1 2 2\nend\n\n");
    runScript(1);
    EXPECT_EQ(history(), (std::vector<std::string>{"Obj set111", "Obj set122", "Obj set133"}));
    EXPECT_EQ(scriptDepth, 0);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, SelfRunningEntryStopsAtTheDepthBound)
{
    openScreen();
    // Each level presents one frame and then runs itself again; the run past the bound is dropped.
    writeScript("entry 5\npscrl 0 0 0 0\nscript 5\nobjset 1 1 9\nend\n\n");
    runScript(5);
    EXPECT_EQ(framesPresented(), MAX_SCRIPT_DEPTH);
    // A dropped run is not an error for its caller: the levels above go on with their next line
    // and set cellX.
    EXPECT_EQ(objects[1].cellX, 9);
    EXPECT_EQ(scriptDepth, 0);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, EntriesRunningEachOtherStopAtTheDepthBound)
{
    openScreen();
    // The two entries share one depth count. A separate count for each would present twice as many
    // frames.
    writeScript("entry 1\npscrl 0 0 0 0\nscript 2\nend\nentry 2\npscrl 0 0 0 0\nscript 1\nend\n\n");
    runScript(1);
    EXPECT_EQ(framesPresented(), MAX_SCRIPT_DEPTH);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, AnEntryRunningItselfTwiceStopsAtTheRunBudget)
{
    openScreen();
    // Each run that gets past the depth bound presents one frame: without a budget the depth bound
    // alone allows 2^32 runs.
    writeScript("entry 500\npscrl 0 0 0 0\nscript 500\nscript 500\nend\n\n");
    debugOutput = true;
    testing::internal::CaptureStdout();
    runScript(500);
    // This is the whole output of the run, so the message must appear once and not again for
    // further dropped runs.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Script runs past 1000 dropped from entry 500\n");
    // More frames than the depth bound prove that the runs branched and did not stop after a
    // single chain.
    EXPECT_GT(framesPresented(), MAX_SCRIPT_DEPTH);
    EXPECT_LT(framesPresented(), MAX_SCRIPT_RUNS);
    EXPECT_EQ(scriptDepth, 0);
    EXPECT_EQ(openHandles(), 0);

    // The next activation has the whole budget again.
    writeScript("entry 1\npscrl 0 0 0 0\nend\n\n");
    const long long before = framesPresented();
    runScript(1);
    // The frame counter goes on from the earlier run, hence the comparison with the value taken
    // before.
    EXPECT_EQ(framesPresented(), before + 1);
}

}  // namespace

TEST_F(ScriptTest, AnEntryFarIntoALongFileRunsItsOwnLinesAndAnEditedFileIsReadAgain)
{
    // Many 8192-byte blocks of entries whose lines mix commas, quotes and CR LF breaks, so that
    // the place where the search found the header is no simple count of lines.
    auto script = [](int shift) {
        // The shift changes the values but not the entry numbers, so both scripts have the same
        // headers with different bodies.
        std::string text;
        for (int entry = 1; entry <= 3000; ++entry) {
            const std::string n = std::to_string(entry + shift);
            // After splitting, this gives objset for fields 1 and 2, a line "rest", and objset for
            // field 3. The carriage return must be removed from the header line, as "entry 2999"
            // has to match exactly.
            text += "entry " + std::to_string(entry) + "\r\nobjset 1 1 " + n + ", \"objset 1 2 " + n +
                    "\" skipped, rest\n\n  objset 1 3 " + n + "\nend\r\n";
        }
        return text;
    };
    writeScript(script(0));
    runScript(2999);
    EXPECT_EQ(objects[1].cellX, 2999);
    EXPECT_EQ(objects[1].cellY, 2999);
    EXPECT_EQ(objects[1].sprite, 2999);

    // The same entry after an author added lines before it: its new lines run.
    writeScript("story so far, \"with a comma, quoted\"\n\n" + script(100000));
    // The prefix moves each header further into the file, and its quoted comma must not count as a
    // split. A position or text kept from the first run would give 2999 or the wrong lines instead
    // of 100000 + 2999.
    runScript(2999);
    EXPECT_EQ(objects[1].cellX, 102999);
    EXPECT_EQ(objects[1].cellY, 102999);
    EXPECT_EQ(objects[1].sprite, 102999);
    EXPECT_EQ(openHandles(), 0);
}
