// The word rule, argument conventions and dispatch of the executor.
#include "core/text.hpp"
#include "script/executor.hpp"
#include "script/script_fixture.hpp"

namespace {

// Checks how a script line is cut into words, read as numbers and matched to a command, first
// through the helpers alone and then by running whole lines. The line tests judge a command by
// what it leaves behind: changed objects, history entries or presented frames. The rule that a
// word beyond the end reads as the last word shapes both halves, since it decides what a missing
// argument means.
struct WordCase {
    const char* text;
    int n;
    const char* word;
};

TEST(WordOf, SplitsAtSpacesAndGivesTheLastWordBeyondTheEnd)
{
    // Runs of spaces count as one separator and a tab stays inside its word. An n below 1 gives
    // the first word, and text without words gives an empty one.
    const WordCase cases[] = {
        {"move  4   2", 2, "4"},   {"move 4 2 3", 5, "3"},      {"move 4 2 3", 4, "3"},
        {"faceup", 2, "faceup"},   {"", 1, ""},                 {"", 3, ""},
        {"   ", 2, ""},            {"  bool 1 = 1  ", 1, "bool"}, {"  bool 1 = 1  ", 4, "1"},
        {"a b", 0, "a"},           {"a b", -7, "a"},            {"a\tb c", 1, "a\tb"},
        {"a\tb c", 2, "c"},        {"if 9 = 1 then end", 6, "end"}, {"x y", 2147483647, "y"},
    };
    for (const WordCase& c : cases) EXPECT_EQ(wordOf(c.text, c.n), c.word) << '"' << c.text << "\" " << c.n;
}

TEST(ArgumentHelpers, NumbersRoundAndRestStartsAfterTheCommandWord)
{
    // Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4; &H marks hexadecimal,
    // and text reads as 0.
    EXPECT_EQ(numberWord("move 2.5 3.5 abc &H10", 2), 2);
    EXPECT_EQ(numberWord("move 2.5 3.5 abc &H10", 3), 4);
    EXPECT_EQ(numberWord("move 2.5 3.5 abc &H10", 4), 0);
    EXPECT_EQ(numberWord("move 2.5 3.5 abc &H10", 5), 16);
    EXPECT_EQ(restOfLine("music  town theme.mid "), "  town theme.mid ");
    EXPECT_EQ(restOfLine("PMINX 40"), " 40");
    EXPECT_EQ(restOfLine("pause"), "");
}

TEST(CommandTable, FindsEveryCommandByItsExactName)
{
    const char* names[] = {"giveitem", "night", "day", "startmenu", "rain", "snow", "norain", "runbeside",
                           "objectshadows", "playersprite", "focus", "fillall", "setexperience", "setpeople",
                           "special", "faceup", "facedown", "faceleft", "faceright", "spriteundersprite",
                           "paragraph", "txtsleep", "gradient", "player", "script", "bool", "if", "enemy",
                           "chgme", "battle", "pscrl", "stpal", "fulsp", "allscreenfullpic", "objset", "steps",
                           "dualmove", "move", "chfile", "pvpx", "pvpy", "pminx", "pminy", "pmaxx", "pmaxy",
                           "drawall", "sleep", "music", "pause", "knockouts", "defeat", "musicloop", "sound"};
    for (const char* name : names) EXPECT_NE(findScriptCommand(name), nullptr) << name;
    // The lookup itself is exact, so "Move" fails here; the executor has to fold the case of the
    // command word before it.
    for (const char* word : {"", "end", "entry", "Move", "mov", "moves", "face", "quit", "exit", "fps"})
        EXPECT_EQ(findScriptCommand(word), nullptr) << word;
    EXPECT_EQ(findScriptCommand("fulsp"), findScriptCommand("allscreenfullpic"));
}

TEST_F(ScriptTest, CommandWordIsCaseFreeAndArgumentsAreNot)
{
    people[2].words[PERSON_UP * 3] = 17;
    objects[3].person = 2;
    // The capital in "Up" keeps the second line from matching the direction, so the 17 is not
    // replaced by 99.
    runLines("FACEUP 3\nSetPeople 2 Up 1 99\nObjSet 4 1 8");
    EXPECT_EQ(objects[3].sprite, 17);
    EXPECT_EQ(people[2].words[PERSON_UP * 3], 17);
    EXPECT_EQ(objects[4].cellX, 8);
}

TEST_F(ScriptTest, LinesThatNameNoCommandDoNothing)
{
    runLines("note: the guard says hello\nend of scene\nmoves 1 2 10 0\nobjsetx 1 1 5\n");
    EXPECT_EQ(objects[1].cellX, 0);
    EXPECT_EQ(history(), std::vector<std::string>{});
}

TEST_F(ScriptTest, MissingArgumentTakesTheLastWord)
{
    openScreen();
    // faceup alone acts on object 0 (the word "faceup" reads as 0).
    people[1].words[PERSON_UP * 3] = 21;
    objects[0].person = 1;
    // dy is missing: the last word, 3, stands in for it.
    objects[4].cellX = 2;
    objects[4].cellY = 2;
    // Object 4 makes 2 steps of 3 pixels on both axes: 2 * 40 + 2 * 3 = 86, with one frame
    // presented per step.
    runLines("faceup\nmove 4 2 3");
    EXPECT_EQ(objects[0].sprite, 21);
    EXPECT_EQ(objects[4].cellX * 40 + objects[4].offsetX, 86);
    EXPECT_EQ(objects[4].cellY * 40 + objects[4].offsetY, 86);
    EXPECT_EQ(framesPresented(), 2);
}

TEST_F(ScriptTest, RefreshViewPresentsOneFrame)
{
    openScreen();
    // The two frames come from the two drawall lines; the other commands present none.
    runLines("drawall\ndrawall\nsteps 1 2 3\ngradient 1 2 3\nstpal 1 2 3\nsleep");
    EXPECT_EQ(framesPresented(), 2);
}

}  // namespace
