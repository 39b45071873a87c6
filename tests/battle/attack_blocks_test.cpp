// The attack blocks of "battles1.jss": the lookup of a block's lines and the executor's commands,
// with the target pickers driven by key events.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "battle/attack_blocks.hpp"
#include "core/files.hpp"
#include "core/frame.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "support/game_fixture.hpp"

namespace {

// The example file: one member with two blocks.
const std::string HERO_FILE =
    "hero\nattack 1\nFire\naquiretarget\nhurtthis\nend\n"
    "attack 2\nCure\ngethealtarget\nhealthis\nend\nend hero\n";

// Member 1 is "hero" with 10 magic points and its figure in row 3. Tests write "battles1.jss",
// then either look up single lines or run a block and read the outcome from magic points, object
// rows and the return value.
class AttackBlockTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // Must equal the section line that writeBlockOne and most test files open with, since a
        // block is found through the member's stored name.
        setFixedText(party[1].name, "hero");
        // Expected values count down from this 10: a block that runs "drainmana 3" leaves 7.
        party[1].mp = 10;
        // The row spriteonplayer copies its position from; tests of the spare figure place
        // objects[3] for this.
        party[1].objectRow = 3;
    }

    void writeBlocks(const std::string& text) { writeFile("battles1.jss", text); }

    // Block 1 of member 1, "hero", made of the given lines after its name.
    void writeBlockOne(const std::vector<std::string>& lines)
    {
        std::string text = "hero\nattack 1\nSpell\n";
        for (const std::string& line : lines) text += line + "\n";
        writeBlocks(text + "end\nend hero\n");
    }

    int32_t run(int32_t m, int32_t n) { return runBattleScript(m, n); }

    // The lookup with a counter k that it advances first: field k + 1 after the header.
    std::string line(int32_t m, int32_t n, int32_t k) { return battleScriptLine(m, n, k); }

    // Counts the slots not marked FILE_CLOSED. Tests expect 0 after lookups and runs, including
    // those that find no block or reach the end of the file, so each way out has to close its
    // handle.
    int openHandles()
    {
        int n = 0;
        for (const OpenFile& f : openFiles) n += f.kind != FILE_CLOSED;
        return n;
    }
};

TEST_F(AttackBlockTest, ExampleFileGivesBlocksByNumberAndTheirLines)
{
    writeBlocks(HERO_FILE);
    EXPECT_EQ(attackName(1, 1), "Fire");
    EXPECT_EQ(attackName(1, 2), "Cure");
    // A number without a header, here 3 and 0, gives the end marker rather than an error or a
    // neighbouring block.
    EXPECT_EQ(attackName(1, 3), END_OF_BLOCK);
    EXPECT_EQ(attackName(1, 0), END_OF_BLOCK);

    // The counter is passed by reference and advanced before reading: 1 becomes 2, and field 2
    // after "attack 1" is "aquiretarget", because field 1 is the name "Fire".
    int32_t k = 1;
    EXPECT_EQ(battleScriptLine(1, 1, k), "aquiretarget");
    EXPECT_EQ(k, 2);
    EXPECT_EQ(battleScriptLine(1, 1, k), "hurtthis");
    EXPECT_EQ(k, 3);
    EXPECT_EQ(battleScriptLine(1, 1, k), END_OF_BLOCK);  // the block's "end"
    EXPECT_EQ(line(1, 2, 2), "healthis");
    EXPECT_EQ(line(1, 2, 3), END_OF_BLOCK);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(AttackBlockTest, LookupReadsTheFileAfreshEveryTime)
{
    writeBlocks(HERO_FILE);
    EXPECT_EQ(attackName(1, 1), "Fire");
    // The new text also drops block 2, so a result kept from the first file would show up as
    // "Cure" in the last check.
    writeBlocks("hero\nattack 1\nBlaze\nend\nend hero\n");
    EXPECT_EQ(attackName(1, 1), "Blaze");
    EXPECT_EQ(attackName(1, 2), END_OF_BLOCK);
}

TEST_F(AttackBlockTest, HeadersAreMatchedTrimmedInAnyCase)
{
    writeBlocks("hero\nATTACK 1\nFirst\nend\n attack 2\nSecond\nend\nAttack 3  \nThird\nend\n"
                "attack 04\nFourth\nend\nattack  5\nFifth\nend\nend hero\n");
    EXPECT_EQ(attackName(1, 1), "First");
    EXPECT_EQ(attackName(1, 2), "Second");
    EXPECT_EQ(attackName(1, 3), "Third");
    // The number is compared as text: "04" and a double blank are other headers.
    EXPECT_EQ(attackName(1, 4), END_OF_BLOCK);
    EXPECT_EQ(attackName(1, 5), END_OF_BLOCK);
}

// One field placed directly after a block's name, with what the lookup must return for it: the
// field itself, or the end marker.
struct BlockLineCase {
    const char* field;
    const char* answer;  // what the lookup gives for the field as the block's line 1
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the case in failure
// messages, in place of the struct's raw bytes.
void PrintTo(const BlockLineCase& c, std::ostream* os)
{
    *os << "'" << c.field << "'";
}

class BlockLineTest : public AttackBlockTest, public ::testing::WithParamInterface<BlockLineCase> {};

TEST_P(BlockLineTest, LookupEndsAtEndWordsAndHeadersOnly)
{
    const BlockLineCase& c = GetParam();
    // "last" stands behind the field under test, so a lookup that skipped the field would return
    // "last" and fail the comparison.
    writeBlocks(std::string("hero\nattack 1\nSpell\n") + c.field + "\nlast\nend\nend hero\n");
    EXPECT_EQ(line(1, 1, 1), c.answer);
}

// The lookup distinguishes case. "end" ends a block alone or before a blank, so "endless" is an
// ordinary line, while "attack" ends it as a mere prefix, as "attacks" shows. Returned lines keep
// their trailing blanks.
INSTANTIATE_TEST_SUITE_P(
    Fields, BlockLineTest,
    ::testing::Values(BlockLineCase{"end", "Out of Bounds"}, BlockLineCase{"end hero", "Out of Bounds"},
                      BlockLineCase{"end of it", "Out of Bounds"}, BlockLineCase{"attack 2", "Out of Bounds"},
                      BlockLineCase{"attacks", "Out of Bounds"}, BlockLineCase{"End", "End"},
                      BlockLineCase{"endless", "endless"}, BlockLineCase{"Attack 2", "Attack 2"},
                      BlockLineCase{"Drainmana 3  ", "Drainmana 3  "}, BlockLineCase{"hero", "hero"}));

TEST_F(AttackBlockTest, StoredNameMatchesItsSectionWithCaseAndOnlyLowerCaseEndsIt)
{
    writeBlocks("hero\nattack 1\nLower\nend\nend hero\n"
                "Hero\nattack 1\nUpper\nend\nend hero\n"
                "bob\nattack 2\nBolt\nend\nend bob\n");
    // Differs from the first section in its capital only, so the search has to pass over "hero"
    // and begin at the second section.
    setFixedText(party[2].name, "Hero");
    EXPECT_EQ(attackName(2, 1), "Upper");
    // "end hero" does not end the search for "Hero": block 2 comes from the next section.
    EXPECT_EQ(attackName(2, 2), "Bolt");
    // The search runs on through bob's section to the end of the file without meeting a third
    // header.
    EXPECT_EQ(attackName(2, 3), END_OF_BLOCK);

    EXPECT_EQ(attackName(1, 1), "Lower");
    // For "hero" the line "end hero" does close the section, so bob's block 2 is out of reach
    // here, unlike for "Hero" above.
    EXPECT_EQ(attackName(1, 2), END_OF_BLOCK);

    // Blanks around the stored name are trimmed before the comparison, but its case is kept, so
    // "HERO" below matches no section.
    setFixedText(party[3].name, " bob ");
    EXPECT_EQ(attackName(3, 2), "Bolt");
    setFixedText(party[3].name, "HERO");
    EXPECT_EQ(attackName(3, 1), END_OF_BLOCK);
}

TEST_F(AttackBlockTest, HeaderOrNameAsTheLastFieldGivesNoBlock)
{
    // A header counts only when another field follows it to serve as the name; here the file stops
    // right after the header.
    writeBlocks("hero\nattack 1");
    EXPECT_EQ(attackName(1, 1), END_OF_BLOCK);
    writeBlocks("hero");
    EXPECT_EQ(attackName(1, 1), END_OF_BLOCK);
    writeBlocks("");
    EXPECT_EQ(attackName(1, 1), END_OF_BLOCK);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(AttackBlockTest, MissingFileGivesNoBlockAndRunsNothing)
{
    party[1].mp = 7;
    // Row numbers of spare figures are negative. This value is set beforehand so that the clearing
    // at the end of the run can be seen.
    objects[-99].scriptEntry = 4;
    EXPECT_EQ(attackName(1, 1), END_OF_BLOCK);
    EXPECT_EQ(line(1, 1, 5), END_OF_BLOCK);
    // A missing block counts as finished, not as cancelled: 0 is the result of a failed
    // prerequisite or a cancelled picker.
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(party[1].mp, 7);
    EXPECT_EQ(objects[-99].scriptEntry, 0);  // the spare row is cleared all the same
    EXPECT_EQ(framesPresented(), 0);
    EXPECT_EQ(openHandles(), 0);
}

struct TerminatorCase {
    const char* field;
};

void PrintTo(const TerminatorCase& c, std::ostream* os)
{
    *os << "'" << c.field << "'";
}

class BlockTerminatorTest : public AttackBlockTest, public ::testing::WithParamInterface<TerminatorCase> {};

TEST_P(BlockTerminatorTest, RunningBlockStopsThereAfterRunningTheLinesBefore)
{
    // The block's name is never run, though it reads like a command.
    writeBlocks(std::string("hero\nattack 1\ndrainmana 50\ndrainmana 3\n") + GetParam().field +
                "\ndrainmana 100\nend\nend hero\n");
    // From 10 points, the 3 before the terminator leave 7. Running the name as well would give
    // -43, and running on past the terminator -93.
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(party[1].mp, 7);
}

// The executor stops at more than the lookup does: "End", "Attack 2" and the member's name in
// capitals come back from the lookup as plain lines, yet end a running block. The end marker's own
// text, written in the file in any case, does so too.
INSTANTIATE_TEST_SUITE_P(Fields, BlockTerminatorTest,
                         ::testing::Values(TerminatorCase{"end"}, TerminatorCase{"End"}, TerminatorCase{"END now"},
                                           TerminatorCase{"end hero"}, TerminatorCase{"attack 2"},
                                           TerminatorCase{"Attack 2"}, TerminatorCase{"HERO"},
                                           TerminatorCase{"out of BOUNDS"}));

TEST_F(AttackBlockTest, BlockWithoutEndAtTheEndOfTheFileRunsItsLastLineOnce)
{
    writeBlocks("hero\nattack 1\nSpell\ndrainmana 1\ndrainmana 2");
    // Past the end of the file the lookup keeps giving the last field.
    EXPECT_EQ(line(1, 1, 2), "drainmana 2");
    EXPECT_EQ(line(1, 1, 9), "drainmana 2");
    // Because the lookup repeats the last field for ever larger counters, the executor has to
    // notice the end of the file itself. One pass gives 10 - 1 - 2 = 7; a repeated last line would
    // drain 2 more each time.
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(party[1].mp, 7);
    EXPECT_EQ(openHandles(), 0);
}

TEST_F(AttackBlockTest, BlockWithoutEndStopsAtTheNextHeader)
{
    writeBlocks("hero\nattack 1\nSpell\ndrainmana 1\nattack 2\nOther\ndrainmana 4\nend\nend hero\n");
    EXPECT_EQ(run(1, 1), 1);
    // Block 1 takes 1 point and stops at "attack 2" without an "end". Block 2 then starts from the
    // 9 left and takes 4, which gives 5.
    EXPECT_EQ(party[1].mp, 9);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_EQ(party[1].mp, 5);
}

// The member's points before the run, the line under test, the block's return value (0 for
// cancelled) and the points afterwards.
struct ManaCase {
    int32_t mp;
    const char* line;
    int32_t result;
    int32_t mpAfter;
};

void PrintTo(const ManaCase& c, std::ostream* os)
{
    *os << "mp " << c.mp << ", '" << c.line << "'";
}

class ManaLineTest : public AttackBlockTest, public ::testing::WithParamInterface<ManaCase> {};

TEST_P(ManaLineTest, PrerequisiteTestsAndDrainmanaTakesMagicPoints)
{
    const ManaCase& c = GetParam();
    party[1].mp = c.mp;
    // The line after the tested one shows whether the block went on.
    writeBlockOne({c.line, "drainmana 1000"});
    EXPECT_EQ(run(1, 1), c.result);
    EXPECT_EQ(party[1].mp, c.mpAfter);
}

// A result of 1 includes the 1000 points taken by the following line. Equality passes: 5 points
// meet "prerequisite 5" and end at 5 - 1000 = -995. A missing amount counts as 0, and a negative
// drain adds points: 4 + 3 - 1000 = -993.
INSTANTIATE_TEST_SUITE_P(
    Lines, ManaLineTest,
    ::testing::Values(ManaCase{4, "prerequisite 5", 0, 4}, ManaCase{5, "prerequisite 5", 1, -995},
                      ManaCase{4, "prerequisite 4.5", 0, 4},  // the amount is not rounded
                      ManaCase{-1, "prerequisite 0", 0, -1}, ManaCase{0, "prerequisite", 1, -1000},
                      ManaCase{4, "drainmana 10", 1, -1006}, ManaCase{4, "drainmana 2.5", 1, -998},
                      ManaCase{4, "drainmana -3", 1, -993}, ManaCase{4, "DrainMana 1", 1, -997}));

TEST_F(AttackBlockTest, DrainmanaLeavesMagicPointsBelowZero)
{
    party[1].mp = 4;
    writeBlockOne({"drainmana 10"});
    // There is no floor at zero and no check against the points held: 4 - 10 gives -6 and the
    // block still finishes with 1. Blocks that need enough points must test with prerequisite
    // first.
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(party[1].mp, -6);
}

TEST_F(AttackBlockTest, CancelledBlockKeepsTheSpareFigureOnTheMember)
{
    WorldObject& figure = objects[3];
    figure.cellX = 4;
    figure.cellY = 5;
    figure.offsetX = 7;
    figure.offsetY = -3;
    figure.sprite = 2;
    // A non-zero sprite marks a row as in use, so the search for a free spare row moves from -99
    // to -98.
    objects[-99].sprite = 9;  // taken: the block's spare row is the next one
    party[1].mp = 4;
    // With 4 points the prerequisite fails, so the last command is not reached and the sprite
    // stays at 34 instead of becoming 1. Cancelling also skips the clearing of the spare row,
    // which is why the figure can be inspected.
    writeBlockOne({"spriteonplayer", "setsparespritenumber 33.5", "prerequisite 5", "setsparespritenumber 1"});
    EXPECT_EQ(run(1, 1), 0);
    const WorldObject& spare = objects[-98];
    EXPECT_EQ(spare.cellX, 4);
    EXPECT_EQ(spare.cellY, 5);
    EXPECT_EQ(spare.offsetX, 7);
    EXPECT_EQ(spare.offsetY, -3);
    EXPECT_EQ(spare.sprite, 34);  // 33.5 rounds to the even 34
    EXPECT_EQ(objects[-99].sprite, 9);
}

TEST_F(AttackBlockTest, FinishedBlockClearsTheFirstSevenFieldsOfItsSpareRow)
{
    objects[3].cellX = 4;
    objects[3].cellY = 5;
    objects[3].offsetX = 7;
    // The sprite is left at 0, so the row still counts as free although its other fields hold
    // values.
    WorldObject& spare = objects[-99];
    spare.scriptEntry = 12;
    spare.motion = 3;
    spare.target = 5;
    spare.counter = 6;
    spare.person = 2;
    writeBlockOne({"spriteonplayer", "setsparespritenumber 30"});
    EXPECT_EQ(run(1, 1), 1);
    // Fields are numbered from 1 here. Those behind the seventh, such as target, counter and
    // person, keep the values set above.
    for (int field = 1; field <= 7; ++field) EXPECT_EQ(*objectField(-99, field), 0) << "field " << field;
    EXPECT_EQ(spare.target, 5);
    EXPECT_EQ(spare.counter, 6);
    EXPECT_EQ(spare.person, 2);
}

TEST_F(AttackBlockTest, SpareFigureCommandsDoNothingWhenNoRowIsFree)
{
    // Every spare row gets a sprite, so the block finds none to use.
    for (int row = FIRST_SPARE_ROW; row <= LAST_SPARE_ROW; ++row) objects[row].sprite = 1;
    objects[3].cellX = 4;
    // Copies the whole table by value, so that the comparison below covers every row, negative
    // ones included, and would reveal a write through a row number that was not found.
    const auto before = objects;
    writeBlockOne({"spriteonplayer", "setsparespritenumber 30", "drainmana 2"});
    EXPECT_EQ(run(1, 1), 1);
    // The drain after the two figure commands shows that they were passed over without ending the
    // block: 10 - 2 = 8.
    EXPECT_EQ(party[1].mp, 8);
    EXPECT_EQ(std::memcmp(&before, &objects, sizeof objects), 0);
}

TEST_F(AttackBlockTest, LaterLinesActForTheMemberHighlightedDuringAnAnimation)
{
    openScreen();
    // Both members share the name, so the same section serves whichever of them is highlighted,
    // and only the member acted for changes.
    setFixedText(party[2].name, "hero");
    party[2].mp = 20;
    party[1].ready = 1;
    party[2].ready = 1;
    selectedMember = 1;
    writeBlockOne({"drainmana 1", "flash 0 0 0 0", "drainmana 5"});
    pressKeyAt(0, KEY_RIGHT);  // read by the flash's animation frame
    // Passes selectedMember itself, where the helper run would pass a copy. The first drain hits
    // member 1 (10 - 1 = 9); the key during the flash moves the highlight, so the second hits
    // member 2 (20 - 5 = 15).
    EXPECT_EQ(runBattleScript(selectedMember, 1), 1);
    EXPECT_EQ(selectedMember, 2);
    EXPECT_EQ(party[1].mp, 9);
    EXPECT_EQ(party[2].mp, 15);
}

// Sets the file's modification time ten seconds back, as for a file edited a while ago: the
// lookup then keeps where its sections and headers lie.
void settleFile(const std::string& path)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    now.tv_sec -= 10;
    const timespec times[2] = {now, now};
    // A fatal assertion returns from this function only; the calling test would carry on with an
    // unsettled file, though marked as failed.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct Lookup {
    int32_t n, k;  // k as passed in: 0 gives the block's name
    const char* answer;
};

// The lookups run in the listed order against one file, so a case can ask for a later block before
// an earlier one and test what was kept along the way.
struct OddFileCase {
    const char* name;
    std::string file;
    const char* member;  // the name stored for member 1
    std::vector<Lookup> lookups;
};

void PrintTo(const OddFileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string manyBlocks(int count)
{
    std::string text = "hero\n";
    for (int i = 1; i <= count; ++i) text += "attack " + std::to_string(i) + "\nName " + std::to_string(i) + "\nend\n";
    return text + "end hero\n";
}

class OddFileTest : public AttackBlockTest, public ::testing::WithParamInterface<OddFileCase> {};

// Every lookup gives what a reading from the start gives: for a file just written, and for a
// settled one whose sections and headers the lookup keeps, the first time and after.
TEST_P(OddFileTest, LookupsOfASettledFileGiveWhatAFreshReadingGives)
{
    const OddFileCase& c = GetParam();
    setFixedText(party[1].name, c.member);
    writeBlocks(c.file);
    for (const char* pass : {"just written", "settled", "settled, known"}) {
        SCOPED_TRACE(pass);
        // The time is set back once, before the second pass. The third pass leaves the file
        // untouched and so meets whatever the second one kept.
        if (std::string(pass) == "settled") settleFile("battles1.jss");
        for (const Lookup& l : c.lookups)
            EXPECT_EQ(line(1, l.n, l.k), l.answer) << "block " << l.n << ", k " << l.k;
    }
    EXPECT_EQ(openHandles(), 0);
}

// A counter of -1 advances to field 0, the header itself, and the largest int32_t gives the header
// too. A section starts at the first field equal to the name, even inside another member's block,
// hence "X". "Hero" is not closed by "end hero", so block 2 behind it is found, while "hero" loses
// it.
INSTANTIATE_TEST_SUITE_P(
    Files, OddFileTest,
    ::testing::Values(
        OddFileCase{"example", HERO_FILE, "hero",
                    {{1, 0, "Fire"}, {2, 0, "Cure"}, {3, 0, "Out of Bounds"}, {0, 0, "Out of Bounds"},
                     {1, 1, "aquiretarget"}, {1, 2, "hurtthis"}, {1, 3, "Out of Bounds"}, {2, 2, "healthis"},
                     {1, -1, "attack 1"}, {1, 2147483647, "attack 1"}}},
        OddFileCase{"capitals",
                    "hero\nattack 1\nLower\nend\nend hero\nHero\nattack 1\nUpper\nend\nend hero\n"
                    "bob\nattack 2\nBolt\nend\nend bob\n",
                    "Hero",
                    {{1, 0, "Upper"}, {2, 0, "Bolt"}, {3, 0, "Out of Bounds"}, {2, 1, "Out of Bounds"}}},
        OddFileCase{"no end at the end of the file", "hero\nattack 1\nSpell\ndrainmana 1\ndrainmana 2", "hero",
                    {{1, 1, "drainmana 1"}, {1, 2, "drainmana 2"}, {1, 9, "drainmana 2"}, {1, 0, "Spell"}}},
        OddFileCase{"header last", "notes\nhero\nattack 1", "hero", {{1, 0, "Out of Bounds"}, {1, 1, "Out of Bounds"}}},
        OddFileCase{"name last", "notes\nhero", "hero", {{1, 0, "Out of Bounds"}}},
        OddFileCase{"blank lines after the header", "hero\nattack 1\n\n\n", "hero", {{1, 0, ""}, {1, 1, ""}, {1, 5, ""}}},
        OddFileCase{"the same header twice", "hero\nattack 1\nFirst\nend\nattack 1\nSecond\nend\nend hero\n", "hero",
                    {{1, 0, "First"}, {2, 0, "Out of Bounds"}}},
        OddFileCase{"headers in any case",
                    "hero\nATTACK 1\nFirst\nend\n attack 2\nSecond\nend\nattack 04\nFourth\nend\nend hero\n", "hero",
                    {{2, 0, "Second"}, {1, 0, "First"}, {4, 0, "Out of Bounds"}}},
        OddFileCase{"a member without a name", "attack 1\nFirst\nend\nend \n", "", {{1, 0, "First"}, {2, 0, "Out of Bounds"}}},
        OddFileCase{"more blocks than the index lists", manyBlocks(300), "hero",
                    {{1, 0, "Name 1"}, {256, 0, "Name 256"}, {257, 0, "Name 257"}, {300, 0, "Name 300"},
                     {301, 0, "Out of Bounds"}, {257, 1, "Out of Bounds"}}},
        OddFileCase{"notes before the section and a header after its end",
                    "notes\nmore notes\nhero\nattack 1\nA\nend\nend hero\nattack 2\nB\nend\n", "hero",
                    {{1, 0, "A"}, {2, 0, "Out of Bounds"}}},
        OddFileCase{"a section that never ends", "Hero\nattack 1\nA\nend\nend hero\nattack 2\nB\nend\n", "Hero",
                    {{2, 0, "B"}, {1, 0, "A"}, {3, 0, "Out of Bounds"}}},
        OddFileCase{"commas cut lines", "hero,attack 1,Fire,hurtthis,end,end hero\n", "hero",
                    {{1, 0, "Fire"}, {1, 1, "hurtthis"}, {1, 2, "Out of Bounds"}}},
        OddFileCase{"the member's name inside another's block",
                    "bo\nattack 1\nhero\nattack 1\nX\nend\nend bo\nhero\nattack 1\nY\nend\nend hero\n", "hero",
                    {{1, 0, "X"}, {1, 1, "Out of Bounds"}}}));

struct OddRunCase {
    const char* name;
    std::string file;
    int32_t result, mp;
};

void PrintTo(const OddRunCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each line takes one point, so the number of lines run can be read off the points: 1000 lines
// take 10 down to -990.
std::string longBlock(int lines)
{
    std::string text = "hero\nattack 1\nLong\n";
    for (int i = 0; i < lines; ++i) text += "drainmana 1\n";
    return text + "end\nend hero\n";
}

class OddRunTest : public AttackBlockTest, public ::testing::WithParamInterface<OddRunCase> {};

// Blocks run the same lines from a file just written and from a settled one.
TEST_P(OddRunTest, BlockRunsTheSameLinesFromASettledFile)
{
    const OddRunCase& c = GetParam();
    for (bool settle : {false, true}) {
        SCOPED_TRACE(settle ? "settled" : "just written");
        // The first pass has already drained the member, so both passes need the same starting
        // points. The file is written again as well, which gives it a new modification time.
        party[1].mp = 10;
        writeBlocks(c.file);
        if (settle) settleFile("battles1.jss");
        EXPECT_EQ(run(1, 1), c.result);
        EXPECT_EQ(party[1].mp, c.mp);
    }
    EXPECT_EQ(openHandles(), 0);
}

// A failed prerequisite does not give back what earlier lines took: 10 - 1 = 9 stays, with result
// 0. A missing block gives 1 and leaves all 10 points. Blank lines at the end of the file change
// nothing and do not keep the block running.
INSTANTIATE_TEST_SUITE_P(
    Files, OddRunTest,
    ::testing::Values(
        OddRunCase{"no end at the end of the file", "hero\nattack 1\nSpell\ndrainmana 1\ndrainmana 2", 1, 7},
        OddRunCase{"blank lines at the end of the file", "hero\nattack 1\nSpell\ndrainmana 2\n\n\n", 1, 8},
        OddRunCase{"next header ends it", "hero\nattack 1\nSpell\ndrainmana 1\nattack 2\nOther\ndrainmana 4\nend\n", 1, 9},
        OddRunCase{"End in capitals", "hero\nattack 1\ndrainmana 50\ndrainmana 3\nEnd\ndrainmana 100\nend\nend hero\n", 1, 7},
        OddRunCase{"the name in capitals", "hero\nattack 1\ndrainmana 50\ndrainmana 3\nHERO\ndrainmana 100\nend\n", 1, 7},
        OddRunCase{"a failed prerequisite", "hero\nattack 1\nSpell\ndrainmana 1\nprerequisite 50\ndrainmana 1\nend\n", 0, 9},
        OddRunCase{"a missing block", "hero\nattack 2\nSpell\ndrainmana 1\nend\nend hero\n", 1, 10},
        OddRunCase{"a thousand lines", longBlock(1000), 1, -990}));

// Whether the file is set back in time before the first cast and after the edit.
struct EditCase {
    const char* name;
    bool settledBefore, settledAfter;
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class EditBetweenCastsTest : public AttackBlockTest, public ::testing::WithParamInterface<EditCase> {};

// The file is read again for the next cast after an edit, also one that keeps its size and is
// written within the same tick of the file system's clock.
TEST_P(EditBetweenCastsTest, SecondCastSeesTheEditedFile)
{
    const EditCase& c = GetParam();
    writeBlocks("notes\nhero\nattack 1\nSpell\ndrainmana 3\nend\nend hero\n");
    if (c.settledBefore) settleFile("battles1.jss");
    EXPECT_EQ(attackName(1, 1), "Spell");
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(party[1].mp, 7);

    // Swapping "notes" and "hero" moves the section's start from byte 6 to byte 0 while the header
    // stays at the same offset. Name and amount also keep their lengths, so neither the size nor
    // the header's position betrays the edit.
    writeBlocks("hero\nnotes\nattack 1\nSpelt\ndrainmana 5\nend\nend hero\n");  // the same size
    if (c.settledAfter) settleFile("battles1.jss");
    EXPECT_EQ(attackName(1, 1), "Spelt");
    EXPECT_EQ(run(1, 1), 1);
    // Points carry over from the first cast: 7 - 5 = 2. The old text would have given 7 - 3 = 4.
    EXPECT_EQ(party[1].mp, 2);

    // After removal nothing kept from the earlier file may answer: no block is found and the
    // points stay at 2.
    std::remove("battles1.jss");
    EXPECT_EQ(attackName(1, 1), END_OF_BLOCK);
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(party[1].mp, 2);
}

INSTANTIATE_TEST_SUITE_P(Edits, EditBetweenCastsTest,
                         ::testing::Values(EditCase{"just written both times", false, false},
                                           EditCase{"settled then rewritten", true, false},
                                           EditCase{"settled both times", true, true}));

TEST_F(AttackBlockTest, HighlightMovedToAnotherMemberReadsOnInThatMembersBlock)
{
    openScreen();
    setFixedText(party[2].name, "bo");
    party[2].mp = 20;
    party[1].ready = 1;
    party[2].ready = 1;
    selectedMember = 1;
    // The two blocks differ in their third line, so the amount drained there tells whose block was
    // read.
    writeBlocks("hero\nattack 1\nSpell\ndrainmana 1\nflash 0 0 0 0\ndrainmana 5\nend\nend hero\n"
                "bo\nattack 1\nBolt\ndrainmana 1\nflash 0 0 0 0\ndrainmana 7\nend\nend bo\n");
    pressKeyAt(0, KEY_RIGHT);  // read by the flash's animation frame
    EXPECT_EQ(runBattleScript(selectedMember, 1), 1);
    EXPECT_EQ(selectedMember, 2);
    EXPECT_EQ(party[1].mp, 9);
    EXPECT_EQ(party[2].mp, 13);
}

// Per presented frame: 'B' when the screen is black, 'M' when it shows the map.
std::string frameLog;
// The observer installed before logFrame took its place; logFrame passes each frame on to it, so
// the fixture's own handling of frames continues.
FrameObserver fixtureObserver = nullptr;

void logFrame(long long frame)
{
    // One pixel stands for the whole screen: colour 0 counts as black, anything else as the map.
    frameLog += surfacePixel(screenSurface, 20, 20) == 0 ? 'B' : 'M';
    fixtureObserver(frame);
}

struct FlashCase {
    const char* line;
    const char* frames;
};

void PrintTo(const FlashCase& c, std::ostream* os)
{
    *os << "'" << c.line << "'";
}

class FlashLineTest : public AttackBlockTest, public ::testing::WithParamInterface<FlashCase> {};

TEST_P(FlashLineTest, FlashShowsTheSceneThenBlankAndPlainFramesBySign)
{
    const FlashCase& c = GetParam();
    openScreen();
    useTestPalette();
    // The map needs a sheet with non-black pixels at the sampled point, otherwise a scene frame
    // would be logged as 'B'.
    writeSheet("data/back2x.bmp", 60);
    backSheet = loadImage("data/back2x.bmp");
    rememberedPvPVarX = rememberedPvPVarY = 1;
    updateVisibleRange();
    // The log is a global shared by all cases, so it has to be emptied before each run.
    frameLog.clear();
    // Must be saved before the next line overwrites it; in the other order logFrame would call
    // itself without end.
    fixtureObserver = platform.frameObserver;
    platform.frameObserver = logFrame;
    writeBlockOne({c.line});
    EXPECT_EQ(run(1, 1), 1);
    // The strings read as one scene frame, then two runs of the fourth number plus 1 frames.
    // "flash 1 0 0 2" gives M, three plain M and three blank B; "flash 0 0 -1 2" blanks in the
    // first run already, so all six are B. "newscreenSurface" presents no frame.
    EXPECT_EQ(frameLog, c.frames);
}

// A plain frame presents the screen as it stands, so after blank frames it stays black.
INSTANTIATE_TEST_SUITE_P(Lines, FlashLineTest,
                         ::testing::Values(FlashCase{"flash 0 0 -1 2", "MBBBBBB"},
                                           FlashCase{"flash 1 0 0 2", "MMMMBBB"},
                                           FlashCase{"flash 0 0 0 0", "MMM"},
                                           FlashCase{"flash 1 -1 -0.5 1", "MMMMM"},  // -0.5 rounds to 0
                                           FlashCase{"flash -1 0 0.4 0", "MBB"},
                                           FlashCase{"newscreenSurface", ""}));

// Blocks with target pickers: a map, three members and three enemies on it, keys per frame.
class BlockPickerTest : public AttackBlockTest {
  protected:
    void SetUp() override
    {
        // The base set-up comes first because the loop below replaces part of it: member 1 keeps
        // the name "hero", but its figure moves from row 3 to row 1.
        AttackBlockTest::SetUp();
        openScreen();
        useTestPalette();
        setFrameRate(60);
        writeStartupFiles();
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
        rememberedPvPVarX = rememberedPvPVarY = 1;
        updateVisibleRange();
        for (int m = 1; m <= 3; ++m) {
            PartyMember& member = party[m];
            if (m > 1) setFixedText(member.name, m == 2 ? "bo" : "cy");
            member.objectRow = m;
            member.present = 1;
            // One point against a maximum of 9999 leaves room for heals to show their exact
            // amount.
            member.hp = 1;
            member.maxHp = 9999;
            // Different attacks of 10, 20 and 30 let a test tell from the damage which member
            // struck.
            member.attack = 10 * m;
            objects[m].cellX = 2 * m + 1;
            objects[m].cellY = 5;
            objects[m].sprite = 2;
        }
        for (int e = 1; e <= 3; ++e) {
            Enemy& enemy = enemies[e];
            // Enemies use rows 10 to 12, clear of the members' rows 1 to 3.
            enemy.objectRow = 9 + e;
            enemy.hp = 1000;
            enemy.defence = 5;
            enemy.alive = 1;
            objects[9 + e].cellX = 3 * e;
            objects[9 + e].cellY = 1;
            objects[9 + e].sprite = 3;
        }
    }

    // Repeats the strike's formula and uses up one random number. With 0.5 an attack of 10 rolls
    // 10 + 10 = 20, and defence 5 then leaves 15 damage.
    static int32_t roll(int32_t attack) { return roundToInt(attack + randomUnit() * attack * 2.0); }
};

TEST_F(BlockPickerTest, AquiretargetAndHurtthisStrikeTheChosenLivingEnemy)
{
    enemies[1].alive = 0;  // the picker starts on enemy 2
    writeBlocks(HERO_FILE);
    seedRandom(11);
    const int32_t expected = 1000 - (roll(10) - 5);
    // Seeding again makes the strike draw the same number that the expectation used. An additional
    // draw before it, in the picker for instance, would break the match.
    seedRandom(11);
    tapKeyAt(2, KEY_SPACE);
    EXPECT_EQ(run(1, 1), 1);
    EXPECT_EQ(enemies[2].hp, expected);
    EXPECT_EQ(enemies[3].hp, 1000);
    EXPECT_EQ(enemies[1].hp, 1000);
    EXPECT_EQ(objects[CURSOR_ROW].sprite, 0);
}

TEST_F(BlockPickerTest, HurtthisActsForTheRunningMemberOnTheMovedChoice)
{
    writeBlocks("cy\nattack 1\nBolt\naquiretarget\nhurtthis\nend\nend cy\n");
    seedRandom(5);
    // The roll uses member 3's attack of 30, so acting for any other member would give another
    // figure.
    const int32_t expected = 1000 - (roll(30) - 5);
    seedRandom(5);
    // The presses lie on separate frames so that each moves the choice by one enemy before the
    // space bar confirms it.
    tapKeyAt(1, KEY_UP);     // enemy 2
    tapKeyAt(3, KEY_UP);     // enemy 3
    tapKeyAt(5, KEY_SPACE);  // chosen
    EXPECT_EQ(run(3, 1), 1);
    EXPECT_EQ(enemies[3].hp, expected);
    EXPECT_EQ(enemies[1].hp, 1000);
    EXPECT_EQ(enemies[2].hp, 1000);
}

TEST_F(BlockPickerTest, SparespritegotoTakesTheFigureToTheChosenEnemy)
{
    objects[1].cellX = 3;
    objects[10].cellX = 3;  // straight above member 1: the glide is exact
    // The prerequisite closing this block cannot be met with 10 points. It cancels the block on
    // purpose, because a finished block would clear the spare row before its position could be
    // checked.
    writeBlockOne({"spriteonplayer", "setsparespritenumber 30", "aquiretarget", "sparespritegoto",
                   "prerequisite 99999"});
    tapKeyAt(1, KEY_SPACE);
    EXPECT_EQ(run(1, 1), 0);
    const WorldObject& spare = objects[-99];
    // Cell and offset are added up in pixels, 40 to a cell, so the check holds however the glide
    // splits the position. The target is x = 120 and y = 50, ten pixels below the top of the
    // enemy's cell.
    EXPECT_EQ(spare.cellX * 40 + spare.offsetX, 3 * 40);
    EXPECT_EQ(spare.cellY * 40 + spare.offsetY, 1 * 40 + 10);
    EXPECT_EQ(spare.sprite, 30);
}

class CancelKeyTest : public BlockPickerTest, public ::testing::WithParamInterface<int> {};

TEST_P(CancelKeyTest, CancelledPickerEndsTheBlockWithZeroAndKeepsTheSpareFigure)
{
    writeBlockOne({"setsparespritenumber 30", "aquiretarget", "drainmana 5"});
    tapKeyAt(2, GetParam());
    EXPECT_EQ(run(1, 1), 0);
    EXPECT_EQ(party[1].mp, 10);
    EXPECT_EQ(objects[-99].sprite, 30);
    EXPECT_EQ(objects[CURSOR_ROW].sprite, 0);
    // The table also holds entries the set-up left unused; they have row 0 and no hit points, so
    // the expected value depends on the row.
    for (const Enemy& e : enemies) EXPECT_EQ(e.hp, e.objectRow == 0 ? 0 : 1000);

    writeBlockOne({"gethealtarget", "drainmana 5"});
    // The frame count runs on from the first block, so the key is timed relative to it; a plain 2
    // would already lie in the past.
    tapKeyAt(framesPresented() + 2, GetParam());
    EXPECT_EQ(run(1, 1), 0);
    EXPECT_EQ(party[1].mp, 10);
}

INSTANTIATE_TEST_SUITE_P(Keys, CancelKeyTest, ::testing::Values(KEY_ESCAPE, KEY_BACKSPACE));

TEST_F(BlockPickerTest, GethealtargetAndHealthisHealTheChosenMemberTwice)
{
    party[2].knockedOut = 1;  // skipped: up from member 1 lands on member 3
    writeBlocks(HERO_FILE);
    seedRandom(3);
    int32_t hp = 1;
    // Both gethealtarget and healthis heal, each with its own random number, so the expectation
    // draws twice in the same order.
    for (int heal = 1; heal <= 2; ++heal) {
        const double r = randomUnit();
        // The heal divides by the random number: 0.25 gives 10 / 0.5 = 20, and smaller numbers
        // give more. Zero would divide by zero, so it stands for an amount large enough to reach
        // the maximum.
        const long long amount = r == 0.0 ? 1LL << 40 : roundToInt(10 / (r * 2.0));
        // The sum is formed in long long, so a huge amount cannot overflow before it is capped at
        // 9999.
        hp = hp + amount >= 9999 ? 9999 : static_cast<int32_t>(hp + amount);
    }
    seedRandom(3);
    tapKeyAt(1, KEY_UP);
    tapKeyAt(3, KEY_SPACE);
    EXPECT_EQ(run(1, 2), 1);
    EXPECT_EQ(party[3].hp, hp);
    EXPECT_EQ(party[1].hp, 1);
    EXPECT_EQ(party[2].hp, 1);
}

}  // namespace
