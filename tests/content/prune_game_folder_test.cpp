// The content build's clean-up of the game folder, cmake/scripts/prune_game_folder.cmake, run as
// the game_content target runs it on a folder of its own: it removes what the last build made and
// no source makes now, keeps everything else, and records what this build made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/game_fixture.hpp"

namespace {

class PruneGameFolderTest : public GameTest {
  protected:
    // Runs the script on gameDir/game with the list of files made now; its exit status.
    int prune(const std::string& made)
    {
        writeFile("made.list", made);
        const std::string command = std::string("\"") + VALE_CMAKE_COMMAND + "\" -DGAME_DIR=" + gameDir +
                                    "/game -DMADE_LIST=" + gameDir + "/made.list -P \"" + VALE_SOURCE_DIR +
                                    "/cmake/scripts/prune_game_folder.cmake\" > " + gameDir + "/prune.out 2>&1";
        return std::system(command.c_str());
    }

    // The record's paths, without its comment lines.
    std::vector<std::string> recorded()
    {
        std::vector<std::string> paths;
        std::string text = readFile("game/.built-files"), line;
        for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
            line = text.substr(at, text.find('\n', at) - at);
            if (!line.empty() && line[0] != '#') paths.push_back(line);
            if (text.find('\n', at) == std::string::npos) break;
        }
        return paths;
    }
};

// A map, a picture and a tune taken out of the content since the last build: their files go, and
// nothing the build did not make is touched, saves and screenshots least of all.
TEST_F(PruneGameFolderTest, FilesNoSourceMakesAnyMoreAreRemovedAndNothingElse)
{
    const std::vector<std::string> made = {"data/chars.spr", "maps/village.txt", "maps/village.obf",
                                           "maps/village.objects", "pics/title.bmp", "music/title.mid"};
    const std::vector<std::string> gone = {"maps/cave.txt", "maps/cave.obf", "maps/cave.objects", "pics/old.bmp",
                                           "music/old.mid"};
    const std::vector<std::string> others = {"save/slot1.sav", "screenshots/shot1.bmp", "notes.txt",
                                             "maps/mine.txt", "config.cfg"};
    std::string before = "# made last time\n", now;
    for (const std::string& path : made) before += path + "\n", now += path + "\n";
    for (const std::string& path : gone) before += path + "\n";
    for (const auto* list : {&made, &gone, &others})
        for (const std::string& path : *list) writeFile("game/" + path, "x");
    writeFile("game/.built-files", before);

    ASSERT_EQ(prune(now), 0) << readFile("prune.out");

    for (const std::string& path : gone) EXPECT_FALSE(fileExists("game/" + path)) << path;
    for (const std::string& path : made) EXPECT_TRUE(fileExists("game/" + path)) << path;
    for (const std::string& path : others) EXPECT_TRUE(fileExists("game/" + path)) << path;
    EXPECT_EQ(recorded(), made);
    EXPECT_NE(readFile("prune.out").find("Removing maps/cave.obf: no source makes it any more"), std::string::npos)
        << readFile("prune.out");
}

// A record that names what the build never makes -- outside the folder, a folder, the saves, the
// screenshots, the record itself -- removes none of it.
TEST_F(PruneGameFolderTest, RecordNamingWhatTheBuildNeverMakesRemovesNothing)
{
    writeFile("outside.txt", "x");
    writeFile("game/save/slot1.sav", "x");
    writeFile("game/screenshots/shot1.bmp", "x");
    writeFile("game/maps/village.txt", "x");
    const std::string record = "../outside.txt\n" + gameDir + "/outside.txt\ngame/../../outside.txt\n./notes.txt\n"
                               "save/slot1.sav\nscreenshots/shot1.bmp\nsave\nmaps\n.built-files\nmaps//village.txt\n";
    writeFile("game/notes.txt", "x");
    writeFile("game/.built-files", record);

    ASSERT_EQ(prune("maps/other.txt\n"), 0) << readFile("prune.out");

    for (const char* path : {"outside.txt", "game/save/slot1.sav", "game/screenshots/shot1.bmp", "game/notes.txt",
                             "game/maps/village.txt"})
        EXPECT_TRUE(fileExists(path)) << path;
    EXPECT_TRUE(std::filesystem::is_directory(gameDir + "/game/maps"));
    EXPECT_EQ(recorded(), std::vector<std::string>{"maps/other.txt"});
}

// The first build with the clean-up has no record: it removes nothing and starts one.
TEST_F(PruneGameFolderTest, FirstBuildRemovesNothingAndStartsTheRecord)
{
    writeFile("game/maps/cave.txt", "x");
    ASSERT_EQ(prune("maps/village.txt\n\n# a note\n"), 0) << readFile("prune.out");
    EXPECT_TRUE(fileExists("game/maps/cave.txt"));
    EXPECT_EQ(recorded(), std::vector<std::string>{"maps/village.txt"});
}

// Without the list of what the build makes, the script fails and leaves files and record alone.
TEST_F(PruneGameFolderTest, MissingListFailsAndKeepsTheRecord)
{
    writeFile("game/maps/cave.txt", "x");
    writeFile("game/.built-files", "maps/cave.txt\n");
    const std::string command = std::string("\"") + VALE_CMAKE_COMMAND + "\" -DGAME_DIR=" + gameDir +
                                "/game -DMADE_LIST=" + gameDir + "/none.list -P \"" + VALE_SOURCE_DIR +
                                "/cmake/scripts/prune_game_folder.cmake\" > /dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(fileExists("game/maps/cave.txt"));
    EXPECT_EQ(readFile("game/.built-files"), "maps/cave.txt\n");
}

}  // namespace
