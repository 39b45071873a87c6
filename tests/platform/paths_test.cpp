// Content names stay inside the game folder: ".." parts, absolute names and drives open nothing,
// whichever loader is given them, and say so under diagnostics.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files.hpp"
#include "core/state.hpp"
#include "platform/paths.hpp"
#include "render/image.hpp"
#include "script/script_fixture.hpp"
#include "world/map_file.hpp"

namespace {

struct NameCase {
    const char* name;
    // True when the name must be refused; the test then also expects platformPath to give an empty
    // string.
    bool leaves;
};

TEST(PathsTest, NamesThatLeaveTheGameFolderAreKnownWhateverTheirSpelling)
{
    // Both slashes separate parts, and ".." counts only as a whole part: "a..b\c.." and "..x" are
    // ordinary names. A ".." part is refused even where the path would end up inside again, as
    // "pics/../x" would.
    const NameCase cases[] = {
        {"script1", false},          {".\\pics\\title.bmp", false}, {"save/save1.sav", false},
        {"a..b\\c..", false},        {"...\\x", false},             {"..x", false},
        {"", false},                 {"..", true},                  {"..\\..\\x", true},
        {".\\pics\\..\\..\\x", true}, {"pics/../x", true},          {"pics\\..", true},
        {"/etc/passwd", true},       {"\\x", true},                 {"C:\\x", true},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(leavesGameFolder(c.name), c.leaves) << c.name;
        if (c.leaves) {
            EXPECT_EQ(platformPath(c.name), "") << c.name;
        }
    }
    EXPECT_EQ(platformPath(".\\pics\\title.bmp"), "./pics/title.bmp");
}

struct SpellingCase {
    const char* name;
    // What platformPath must give, empty for a refused name.
    const char* spelled;
};

TEST(PathsTest, AReplaysSaveFolderTakesTheSlotsWhateverTheirSpelling)
{
    platform.saveFolder = "/tmp/replay/save";
    // Only a whole first part "save", after any "." parts, is replaced, and the rest is kept as
    // spelled, double slash included. "savegame", "pics\save" and "Save" are therefore left alone,
    // while a leading ".." is still refused with the folder set.
    const SpellingCase cases[] = {
        {".\\save\\save1.sav", "/tmp/replay/save/save1.sav"},
        {"save\\save-1.sav", "/tmp/replay/save/save-1.sav"},
        {"./././save/save9.sav", "/tmp/replay/save/save9.sav"},
        {".//save//save2.sav", "/tmp/replay/save//save2.sav"},
        {"save", "/tmp/replay/save"},
        {".\\save\\", "/tmp/replay/save/"},
        {"saves\\save1.sav", "saves/save1.sav"},
        {"savegame", "savegame"},
        {".\\pics\\save\\a.bmp", "./pics/save/a.bmp"},
        {"Save\\save1.sav", "Save/save1.sav"},
        {"..\\save\\save1.sav", ""},
        {"script1", "script1"},
    };
    for (const SpellingCase& c : cases) EXPECT_EQ(platformPath(c.name), c.spelled) << c.name;
    platform.saveFolder.clear();
    EXPECT_EQ(platformPath(".\\save\\save1.sav"), "./save/save1.sav") << "in play the slots are the folder's own";
}

// Moves the game one folder deeper than the base fixture does, so that "..\name" from a test
// reaches a file that really exists. A refusal can then be told from a file that is merely
// missing.
class OutsidePathTest : public ScriptTest {
  protected:
    void SetUp() override
    {
        // Runs first because it provides gameDir and the save and data folders copied below.
        ScriptTest::SetUp();
        // The game folder is a folder inside `outside`, which holds files content must not reach.
        outside = gameDir + "/outside";
        std::filesystem::create_directories(outside + "/game");
        std::filesystem::copy(gameDir + "/save", outside + "/game/save");
        std::filesystem::copy(gameDir + "/data", outside + "/game/data");
        // Relative names resolve against the working directory, so it and gameDir have to move
        // together. gameDir changes last, since the lines above still build on its old value.
        std::filesystem::current_path(outside + "/game");
        gameDir = outside + "/game";
    }

    void writeOutside(const std::string& name, const std::string& contents)
    {
        std::ofstream(outside + "/" + name, std::ios::binary) << contents;
    }

    std::string outside;
};

TEST_F(OutsidePathTest, TextAndRecordFilesOutsideTheFolderOpenNothing)
{
    writeOutside("secret.txt", "a,b,c\n");
    debugOutput = 1;
    testing::internal::CaptureStdout();
    const char* names[] = {"..\\secret.txt", "../secret.txt", ".\\pics\\..\\..\\secret.txt"};
    for (const char* name : names) {
        EXPECT_EQ(openTextFile(name), 0) << name;
        EXPECT_EQ(openRecordFile(name), 0) << name;
    }
    const std::string absolute = outside + "/secret.txt";
    EXPECT_EQ(openTextFile(absolute), 0);
    // This file does not exist yet, so the check at the end also shows that a refused open creates
    // nothing.
    EXPECT_EQ(openRecordFile(outside + "/made.sav"), 0);
    const std::string said = testing::internal::GetCapturedStdout();
    // The message quotes the name as the caller spelled it, backslashes included.
    EXPECT_NE(said.find("Refused a path outside the game folder: ..\\secret.txt\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Refused a path outside the game folder: " + absolute + "\n"), std::string::npos) << said;
    EXPECT_FALSE(std::filesystem::exists(outside + "/made.sav"));
}

TEST_F(OutsidePathTest, MapBaseNamesOutsideTheFolderLoadNoCells)
{
    // The same map beside the game folder and inside it: only the one inside loads.
    writeOutside("far.txt", "7\n");
    writeOutside("far.obf", "");
    writeFile("near.txt", "7\n");
    const struct {
        std::string base;
        int32_t cell;
    } cases[] = {{"near", 7}, {"..\\far", 0}, {"../far", 0}, {outside + "/far", 0}};
    for (const auto& c : cases) {
        writeFile("maps.txt", "case 1,rows = 1,cols = 0," + c.base + "\n");
        // 3 is neither expected result, so a cell left untouched by the load fails the test. A
        // refused map has to leave 0 here, although currentMap still changes to 1.
        mapGrid[0][1] = 3;
        loadMap(1);
        EXPECT_EQ(currentMap, 1) << c.base;
        EXPECT_EQ(mapGrid[0][1], c.cell) << c.base;
    }
}

TEST_F(OutsidePathTest, PictureOutsideTheFolderTakesTheImageFailurePath)
{
    openScreen();
    // A real picture outside: refused before SDL reads it, so the game ends as for a missing one.
    SDL_Surface* picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 24, 0, 0, 0, 0);
    ASSERT_EQ(SDL_SaveBMP(picture, (outside + "/pic.bmp").c_str()), 0);
    SDL_FreeSurface(picture);
    debugOutput = 1;
    auto showOutside = [this]() {
        // The death test matches only the child's stderr, so stdout is pointed there. Flushing
        // first keeps text buffered earlier out of the matched output.
        std::fflush(stdout);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        runLines("fulsp ..\\..\\pic.bmp");
    };
    // The script's name is looked up under .\pics\, so the first ".." undoes pics and the second
    // leaves the game folder. The refusal comes first, then the ordinary load failure, and the
    // process exits with 0.
    EXPECT_EXIT(showOutside(), ::testing::ExitedWithCode(0),
                "Refused a path outside the game folder: \\.\\\\pics\\\\\\.\\.\\\\\\.\\.\\\\pic\\.bmp\n"
                "\\.\\\\pics\\\\\\.\\.\\\\\\.\\.\\\\pic\\.bmp\\.bmp failed to load!");
}

TEST_F(OutsidePathTest, TuneOutsideTheFolderIsNotOpened)
{
    writeOutside("tune.mid", "MThd");
    debugOutput = 1;
    testing::internal::CaptureStdout();
    runLines("music ..\\..\\tune.mid");
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("Refused a path outside the game folder: .\\music\\..\\..\\tune.mid"), std::string::npos)
        << said;
    EXPECT_TRUE(platform.openTuneAlias.empty());
}

}  // namespace
