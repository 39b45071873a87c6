// Two walkthroughs of the shipped game, played from their replay files by the real replay runner:
// the whole story from the title card to the rain after the oath, read back from its final save,
// and a walk against every object that answers space on both maps, each seen answering on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "content/content_reading.hpp"
#include "core/files.hpp"
#include "core/state.hpp"
#include "game/replay.hpp"
#include "menu/save_file.hpp"
#include "script/flags.hpp"
#include "support/game_fixture.hpp"

namespace {

// The story's flags, as script1 lists them.
constexpr int TOLD_BY_BOY = 1, ASKED_BY_ELDER = 2, GUARD_STEPPED_ASIDE = 3, FOUND_LETTER = 4, MET_WARDEN = 5,
              OATH_SPOKEN = 6, OPENED_VILLAGE_CHEST = 7, BEEN_IN_WOOD = 8, SWORD_OWNED_UP = 9, AMBUSH_BEATEN = 10,
              WOLVES_BEATEN = 11;
constexpr int ELDER = 10;  // village object row
constexpr int RAIN = 1;    // weatherMode after the script's `rain`
constexpr int SAVE_SLOT = 1;
const char* const ANSWERS_FILE = "answers.txt";

const std::string replayDir = content::sourceDir + "/tests/content/replays/";

// What the child of the every-object walk sees through the clock's waits: the objects of each map
// that answer space, as the loaded tables hold them while the hero walks, and for each one that
// answered whether a frame was presented while its entry ran.
using MapRow = std::pair<int, int>;
std::map<MapRow, std::pair<int, int>> answering;  // sprite and entry when first seen
std::map<MapRow, bool> answeredWithAFrame;
long long runStartFrame = -1;

void writeAnswers()
{
    std::ofstream out(ANSWERS_FILE, std::ios::trunc);
    for (const auto& [where, what] : answering)
        out << "object " << where.first << ' ' << where.second << ' ' << what.first << ' ' << what.second << '\n';
    for (const auto& [where, shown] : answeredWithAFrame)
        out << "answered " << where.first << ' ' << where.second << ' ' << (shown ? 1 : 0) << '\n';
}

void recordAnswers(uint32_t)
{
    bool changed = false;
    if (scriptDepth == 0) {
        runStartFrame = -1;
        for (int row = -100; row <= 140; ++row) {
            const WorldObject& o = objects[row];
            if (o.scriptEntry == 0 || o.sprite == 0 || o.sprite == SPRITE_TRIGGER) continue;
            changed = answering.emplace(MapRow{currentMap, row}, std::pair{o.sprite, o.scriptEntry}).second || changed;
        }
    } else if (objects.contains(scriptObject) && scriptObject != 0 && scriptObject == contactObject) {
        // An entry started by space: the object activated is the one the hero touches. (A trigger's
        // entry leaves scriptObject at the last object activated, which the hero no longer touches.)
        const long long frame = platform.framesPresented;
        if (runStartFrame < 0) runStartFrame = frame;
        const auto [at, isNew] = answeredWithAFrame.emplace(MapRow{currentMap, scriptObject}, false);
        changed = isNew;
        if (!at->second && frame > runStartFrame) changed = at->second = true;
    }
    if (changed) writeAnswers();
}

class WalkthroughTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
    }

    int replay(const std::string& name, const std::string& finalPath, DelayObserver observer = nullptr)
    {
        ReplayOptions options;
        options.inputPath = replayDir + name;
        options.finalSavePath = finalPath;
        return exitCodeOf([&] {
            platform.delayObserver = observer;
            replayGame(options);
        });
    }
};

// The hero's experience at the end of a story that fights every battle of the script once: the
// start-up experience plus, for each entry that has a `battle`, the worth of its enemies in the
// fight ((attack + defence) / 2 each, rounded down).
double experienceAfterEveryBattle(const std::string& script)
{
    double experience = 0;
    int battleWorth = 0;
    bool entryHasBattle = false;
    bool inEntry = false;
    double total = 0;
    for (const std::string& line : content::scriptLines(script)) {
        const std::vector<std::string> w = content::wordsOf(line);
        if (w.empty()) continue;
        if (w[0] == "entry" || w[0] == "end") {
            if (entryHasBattle) total += battleWorth;
            battleWorth = 0;
            entryHasBattle = false;
            inEntry = w[0] == "entry";
        } else if (!inEntry) {
            continue;
        } else if (w[0] == "setexperience" && w.size() >= 3 && w[1] == "1") {
            experience = std::stod(w[2]);
        } else if (w[0] == "enemy" && w.size() >= 8 && std::stoi(w[7]) != 0) {
            battleWorth += (std::stoi(w[5]) + std::stoi(w[6])) / 2;
        } else if (w[0] == "battle") {
            entryHasBattle = true;
        }
    }
    return experience + total;
}

}  // namespace

TEST_F(WalkthroughTest, TheStoryReplayReachesTheRainWithEveryFlagOfTheStory)
{
    // The final state goes into a slot of this game folder and is loaded the way the menus load one.
    const std::string slotFile = gameDir + "/save/save" + std::to_string(SAVE_SLOT) + ".sav";
    ASSERT_EQ(replay("story.replay", slotFile), 0);
    ASSERT_EQ(std::filesystem::file_size(slotFile), static_cast<uintmax_t>(SAVE_FILE_SIZE));
    loadGame(SAVE_SLOT);

    const std::pair<int, const char*> story[] = {
        {TOLD_BY_BOY, "the farm boy told the hero about the elder"},
        {ASKED_BY_ELDER, "the elder asked for the oath"},
        {GUARD_STEPPED_ASIDE, "the guard stepped aside"},
        {FOUND_LETTER, "Hilda's letter was found"},
        {MET_WARDEN, "the warden spoke"},
        {OATH_SPOKEN, "the oath was spoken"},
        {OPENED_VILLAGE_CHEST, "the village chest was opened"},
        {BEEN_IN_WOOD, "the hero was in the old wood"},
        {SWORD_OWNED_UP, "the boy owned up to the sword"},
        {AMBUSH_BEATEN, "the ambush was beaten"},
        {WOLVES_BEATEN, "the wolves were beaten"},
    };
    for (const auto& [flag, what] : story) EXPECT_NE(testFlag(flag), 0) << "flag " << flag << ": " << what;

    // Both fights won, and nothing else fought: the experience is the start's plus theirs.
    EXPECT_DOUBLE_EQ(party[1].experience, experienceAfterEveryBattle(content::readWhole(gameDir + "/script1")));
    // The elder's potion, kept.
    int potions = 0;
    for (const InventoryItem& item : items)
        if (fixedTextValue(item.name) == "potion") potions += item.count;
    EXPECT_EQ(potions, 1);

    // The ending: it rains in the vale, and the hero stands at the elder, the last one he spoke to.
    EXPECT_EQ(weatherMode, RAIN);
    EXPECT_EQ(scriptObject, ELDER);
    const long long dx = 40LL * (objects[PLAYER_ROW].cellX - objects[ELDER].cellX) +
                         objects[PLAYER_ROW].offsetX - objects[ELDER].offsetX;
    const long long dy = 40LL * (objects[PLAYER_ROW].cellY - objects[ELDER].cellY) +
                         objects[PLAYER_ROW].offsetY - objects[ELDER].offsetY;
    EXPECT_LE(std::abs(dx), 40) << "the hero ends beside the elder";
    EXPECT_LE(std::abs(dy), 40) << "the hero ends beside the elder";
}

TEST_F(WalkthroughTest, EveryObjectThatAnswersSpaceOnBothMapsAnswersTheWalk)
{
    answering.clear();
    answeredWithAFrame.clear();
    runStartFrame = -1;
    ASSERT_EQ(replay("every_object.replay", "", recordAnswers), 0);

    std::map<int, std::set<int>> rowsOfMap;
    std::map<MapRow, std::string> described;
    std::map<MapRow, int> answered;
    std::istringstream in(readFile(ANSWERS_FILE));
    std::string word;
    while (in >> word) {
        int map = 0, row = 0;
        in >> map >> row;
        if (word == "object") {
            int sprite = 0, entry = 0;
            in >> sprite >> entry;
            rowsOfMap[map].insert(row);
            described[{map, row}] = "map " + std::to_string(map) + " row " + std::to_string(row) + " (sprite " +
                                    std::to_string(sprite) + ", entry " + std::to_string(entry) + ")";
        } else {
            in >> answered[{map, row}];
        }
    }

    // Every map of maps.txt was walked, and each has objects that answer.
    std::set<int> listedMaps;
    std::istringstream mapsFile(readFile("maps.txt"));
    std::string line;
    while (std::getline(mapsFile, line))
        if (line.rfind("case ", 0) == 0) listedMaps.insert(std::stoi(line.substr(5)));
    std::set<int> walkedMaps;
    for (const auto& [map, rows] : rowsOfMap) walkedMaps.insert(map);
    EXPECT_EQ(walkedMaps, listedMaps);

    std::string silent;
    for (const auto& [map, rows] : rowsOfMap) {
        EXPECT_FALSE(rows.empty()) << "map " << map;
        for (const int row : rows) {
            const auto it = answered.find({map, row});
            if (it == answered.end())
                silent += "\n  " + described[{map, row}] + ": never seen answering";
            else if (it->second != 1)
                silent += "\n  " + described[{map, row}] + ": its entry ran without showing a frame";
        }
    }
    EXPECT_TRUE(silent.empty()) << "objects that did not answer the walk:" << silent;
}
