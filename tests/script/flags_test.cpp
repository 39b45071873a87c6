// Story flags and the control-flow commands bool, if, script and chgme, run through the executor.
#include "script/flags.hpp"
#include "script/script_fixture.hpp"

namespace {

// Checks how story flags are packed into words and how scripts set, test and act on them. Most
// tests run lines or numbered entries through the executor and then compare flags, objects and the
// history, whose order shows which command finished first. Flags are shared by nested entries, so
// a change made inside one is visible to its caller. The objset lines serve as markers that tell
// whether execution got that far.
struct FlagCase {
    int flag, word, bit;
};

TEST_F(ScriptTest, BoolSetsTheRoundedWordAndBit)
{
    // The word is flag / 15 rounded and the bit is flag mod 15. Flag 22 gives 1.47, so word 1 bit
    // 7; flag 23 gives 1.53, so word 2 bit 8. Word n thus holds flags 15n - 7 to 15n + 7, and 8257
    // is the last one of word 550.
    const FlagCase cases[] = {{0, 0, 0},   {7, 0, 7},   {8, 1, 8},   {14, 1, 14},     {15, 1, 0},
                              {22, 1, 7},  {23, 2, 8},  {121, 8, 1}, {8257, 550, 7}, {7688, 513, 8}};
    for (const FlagCase& c : cases) {
        for (int32_t& w : flagWords) w = 0;
        runLines("bool " + std::to_string(c.flag) + " = 1");
        for (int w = flagWords.first; w <= flagWords.last; ++w)
            EXPECT_EQ(flagWords[w], w == c.word ? 1 << c.bit : 0) << "flag " << c.flag << " word " << w;
        EXPECT_EQ(testFlag(c.flag), -1) << c.flag;
    }
}

TEST_F(ScriptTest, FlagsOutsideTheTableAreIgnored)
{
    runLines("bool -1 = 1\nbool 8258 = 1\nbool 99999999 = 1\nbool -8 = 1\nif 8258 = 0 then script 1\n"
             "if -1 = 0 then end\nobjset 1 1 5");
    for (int32_t w : flagWords) EXPECT_EQ(w, 0);
    EXPECT_EQ(testFlag(-1), 0);
    EXPECT_EQ(testFlag(8258), 0);
    EXPECT_EQ(objects[1].cellX, 5);
    // Both conditions compare with 0, which is what testFlag returns for these flags, yet neither
    // branch is taken and no IF trace is written.
    EXPECT_EQ(history(), std::vector<std::string>{"Obj set115"});
}

TEST_F(ScriptTest, ClearingAFlagKeepsTheOthersOfItsWord)
{
    flagWords[2] = 0x7FFF;
    runLines("bool 30 = 1\nbool 30 = 0");
    EXPECT_EQ(flagWords[2], 0x7FFE);
    // Bits 15 and up hold no flag; a clear drops them.
    flagWords[2] = 0x18001;
    // Flag 31 is bit 1 of word 2 and already clear, so the change from 0x18001 to 1 comes from
    // dropping bits 15 and 16.
    runLines("bool 31 = 0");
    EXPECT_EQ(flagWords[2], 1);
}

TEST_F(ScriptTest, AnyRoundedNonZeroValueSets)
{
    // The value is the fourth word; the third is not checked, so "x" does as well as "=".
    runLines("bool 9 x 2");
    EXPECT_EQ(testFlag(9), -1);
    runLines("bool 9 x 0.4");
    EXPECT_EQ(testFlag(9), 0);
    runLines("bool 9 x -1");
    EXPECT_EQ(testFlag(9), -1);
    runLines("bool 9 x abc");
    EXPECT_EQ(testFlag(9), 0);
}

TEST_F(ScriptTest, IfEndStopsTheEntryWithoutTrace)
{
    setFlag(9, 1);
    runLines("if 9 = 1 then end\nobjset 1 1 5");
    EXPECT_EQ(objects[1].cellX, 0);
    EXPECT_EQ(history(), std::vector<std::string>{});
    // Leaving an entry early must still close the script file.
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, IfThatFailsLeavesATraceAndGoesOn)
{
    runLines("if 9 = 1 then end\nobjset 1 1 5");
    // The trace joins the wanted value, the flag and its reading: 1, 9 and 0 give 190.
    EXPECT_EQ(history(), (std::vector<std::string>{"IF encounter:190", "Obj set115"}));

    // The magnitude of the result is compared: -1 never holds.
    clearHistory();
    setFlag(9, 1);
    // The second condition holds, but JUMP is neither end nor script, so the line leaves a trace
    // and the entry goes on.
    runLines("if 9 = -1 then end\nIF 9 = 1 THEN JUMP 4\nobjset 1 1 6");
    EXPECT_EQ(history(), (std::vector<std::string>{"IF encounter:19-1", "IF encounter:19-1", "Obj set116"}));
}

TEST_F(ScriptTest, IfScriptRunsTheEntryThenWritesBothTraces)
{
    setFlag(9, 1);
    writeScript("entry 1\nif 9 = 1 then script 12\nobjset 1 1 5\nend\n"
                "entry 12\nobjset 1 2 7\nbool 9 = 0\nend\n\n");
    runScript(1);
    // The trace reads the flag after the nested entry cleared it.
    EXPECT_EQ(history(),
              (std::vector<std::string>{"Obj set127", "Script12", "IF encounter:190", "Obj set115"}));
}

TEST_F(ScriptTest, IfWithoutItsEntryWordRunsEntryZero)
{
    // The missing seventh word falls back to the last one, "script", which reads as 0.
    writeScript("entry 0\nobjset 1 2 3\nend\nentry 1\nif 5 = 0 then script\nend\n\n");
    runScript(1);
    EXPECT_EQ(history(), (std::vector<std::string>{"Obj set123", "Script0", "IF encounter:050"}));
}

TEST_F(ScriptTest, IfEndInANestedEntryEndsOnlyThatEntry)
{
    writeScript("entry 1\nscript 2\nobjset 1 1 5\nend\n"
                "entry 2\nif 3 = 0 then end\nobjset 1 2 6\nend\n\n");
    runScript(1);
    EXPECT_EQ(objects[1].cellX, 5);
    // The nested entry would have set cellY to 6 had its end not stopped it.
    EXPECT_EQ(objects[1].cellY, 0);
    EXPECT_EQ(scriptDepth, 0);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(ScriptTest, NestedFlagsAreSeenByTheOuterEntry)
{
    writeScript("entry 1\nscript 2\nif 100 = 1 then end\nobjset 1 1 5\nend\n"
                "entry 2\nbool 100 = 1\nend\n\n");
    runScript(1);
    EXPECT_EQ(objects[1].cellX, 0);
}

TEST_F(ScriptTest, ChgmeRepointsTheActivatedObject)
{
    scriptObject = 6;
    objects[6].scriptEntry = 3;
    runLines("chgme 14");
    EXPECT_EQ(objects[6].scriptEntry, 14);
    EXPECT_EQ(history(), (std::vector<std::string>{"Change me :6 14", "Result:14"}));
}

TEST_F(ScriptTest, ChgmeBeforeAnyActivationUsesRowZeroAndABadRowDoesNothing)
{
    // The trace keeps the rest of the line with both its spaces, while the entry number is 2.6
    // rounded to 3.
    runLines("chgme  2.6 extra");
    EXPECT_EQ(objects[0].scriptEntry, 3);
    EXPECT_EQ(history(), (std::vector<std::string>{"Change me :0  2.6 extra", "Result:3"}));

    clearHistory();
    scriptObject = 256;
    runLines("chgme 14");
    EXPECT_EQ(history(), std::vector<std::string>{});
}

}  // namespace
