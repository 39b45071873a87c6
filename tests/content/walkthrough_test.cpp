// Walkthroughs of the shipped game, played from their replay files by the real replay runner: the
// whole story from the title menu to the oath, the end and the title menu again, read back from its
// final save, with a screenshot of every place; a fight lost on purpose, the defeat scene and the
// way back through Continue; and a walk straight into every object that answers space, on every
// map and from every side the hero can reach, each seen answering on screen.
#include <SDL.h>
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
              WOLVES_BEATEN = 11, WOOD_CHEST = 12, WREN_JOINED = 13, BRAMBLES_CUT = 14, SPIDERS_BEATEN = 15,
              WISPS_BEATEN = 16, HOLLOW_CHEST = 17, IMPS_BEATEN = 18, STAG_HEALED = 19, HOME_CHEST = 21,
              GOT_SALTS = 22, BOTH_HALVES = 23, HEIGHTS_CHEST = 26, HILDA_SPOKE = 27;
constexpr int ELDER = 10;  // village object row
constexpr int MILLERS_DOOR = 42;  // village object row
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

    // Plays a walkthrough that loses the ambush and ends on the game Continue brings back, and
    // loads its final state: the wood before the fight, the party standing. It loses by a bad
    // choice, the shipped game's rules as they stand: the hero only ever defends.
    void loseTheAmbushAndContinue(const std::string& name)
    {
        const std::string slotFile = gameDir + "/save/save" + std::to_string(SAVE_SLOT) + ".sav";
        ASSERT_EQ(replay(name, slotFile), 0);
        loadGame(SAVE_SLOT);
        EXPECT_EQ(testFlag(AMBUSH_BEATEN), 0);
        EXPECT_NE(testFlag(20), 0) << "the hero is in the old wood";
        EXPECT_EQ(party[1].knockedOut, 0) << "the party stands again";
        EXPECT_GT(party[1].hp, 0);
    }
};

// The hero's experience at the end of a story that fights every battle of the script once: the
// new game's experience plus, for each entry that has a `battle`, the worth of its enemies in the
// fight (the twelfth word of `enemy`, else (attack + defence) / 2, rounded down).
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
            battleWorth += w.size() >= 12 ? std::stoi(w[11]) : (std::stoi(w[5]) + std::stoi(w[6])) / 2;
        } else if (w[0] == "battle") {
            entryHasBattle = true;
        }
    }
    return experience + total;
}

}  // namespace

TEST_F(WalkthroughTest, TheStoryReplayGoesFromTheTitleMenuThroughEveryFlagToTheEndAndBack)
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
        {OPENED_VILLAGE_CHEST, "the wooden sword was taken"},
        {BEEN_IN_WOOD, "the hero was in the old wood"},
        {SWORD_OWNED_UP, "the boy owned up to the sword"},
        {AMBUSH_BEATEN, "the ambush was beaten"},
        {WOLVES_BEATEN, "the wolves were beaten"},
        {WREN_JOINED, "Wren joined"},
        {BRAMBLES_CUT, "the brambles were cut"},
        {SPIDERS_BEATEN, "the spiders were beaten"},
        {WISPS_BEATEN, "the wisps were beaten"},
        {HOLLOW_CHEST, "the Hollow's chest was opened"},
        {IMPS_BEATEN, "the imps were beaten"},
        {STAG_HEALED, "the Blight Stag was healed"},
        {HOME_CHEST, "Rowan's chest was opened"},
        {GOT_SALTS, "Ada gave the salts"},
        {BOTH_HALVES, "the second half was copied"},
        {HEIGHTS_CHEST, "the chest on the heights was opened"},
        {HILDA_SPOKE, "Hilda's ghost spoke"},
    };
    for (const auto& [flag, what] : story) EXPECT_NE(testFlag(flag), 0) << "flag " << flag << ": " << what;
    EXPECT_EQ(testFlag(WOOD_CHEST), 0) << "the walk leaves the little chest of the wood alone";

    // Every fight won, and nothing else fought: the hero's experience is the new game's plus theirs.
    EXPECT_DOUBLE_EQ(party[1].experience, experienceAfterEveryBattle(content::readWhole(gameDir + "/script1")));
    EXPECT_EQ(fixedTextValue(party[2].name), "wren");
    // The items given on the way: the keepsakes kept, the rest kept or used up in the fights (the
    // plans drink potions and the elixir when someone is low), never more than was given.
    std::map<std::string, int> held;
    for (const InventoryItem& item : items) held[fixedTextValue(item.name)] += item.count;
    const std::pair<const char*, int> kept[] = {{"sword", 1}, {"letter", 1}, {"rubbing", 1}};
    for (const auto& [name, count] : kept) EXPECT_EQ(held[name], count) << name;
    const std::pair<const char*, int> given[] = {{"potion", 3}, {"salts", 1}, {"tonic", 1}, {"elixir", 1}};
    for (const auto& [name, count] : given) {
        EXPECT_LE(held[name], count) << name;
    }

    // The ending: it rains in the vale, and the hero stands at the elder by the well, the last one
    // he spoke to; the game went on to the title menu (the replay's last step waited for it).
    EXPECT_EQ(weatherMode, RAIN);
    EXPECT_EQ(scriptObject, ELDER);
    const long long dx = 40LL * (objects[PLAYER_ROW].cellX - objects[ELDER].cellX) +
                         objects[PLAYER_ROW].offsetX - objects[ELDER].offsetX;
    const long long dy = 40LL * (objects[PLAYER_ROW].cellY - objects[ELDER].cellY) +
                         objects[PLAYER_ROW].offsetY - objects[ELDER].offsetY;
    EXPECT_LE(std::abs(dx), 40) << "the hero ends beside the elder";
    EXPECT_LE(std::abs(dy), 40) << "the hero ends beside the elder";

    // A screenshot of every place, for the eye: each a whole 640 x 480 picture of the game.
    for (const char* shot : {"area-home", "area-village", "area-elders-house", "area-wood", "area-hollow",
                             "area-heights", "area-shrine", "area-oath", "end-credits", "end-title"}) {
        const std::string path = gameDir + "/" + shot + ".bmp";
        ASSERT_TRUE(std::filesystem::exists(path)) << shot;
        SDL_Surface* picture = SDL_LoadBMP(path.c_str());
        ASSERT_NE(picture, nullptr) << shot;
        EXPECT_EQ(picture->w, 640) << shot;
        EXPECT_EQ(picture->h, 480) << shot;
        SDL_FreeSurface(picture);
    }
}

// A fight lost on purpose: the defeat scene and the title menu, where Load and Continue go back
// to the moment before the fight. The replay checks each of those on the spot (its steps wait for
// the title menu, the wood, the cell at the foot of the path and the ambush's flag still clear).
TEST_F(WalkthroughTest, ALostFightShowsTheDefeatSceneAndContinueGoesBackToBeforeIt)
{
    loseTheAmbushAndContinue("defeat.replay");
    EXPECT_TRUE(std::filesystem::exists(gameDir + "/defeat-title.bmp"));
}

// The habit the fights teach: space at once on the title menu after a lost fight goes back to the
// moment before the fight; a new game begun there by mistake leaves Continue on that moment. The
// replay checks each on the spot (the wood, the cell at the foot of the path, the ambush's flag
// still clear, after the first defeat and after the new game).
TEST_F(WalkthroughTest, SpaceAtOnceAfterALostFightAndANewGameBegunByMistakeBothLeaveContinueBeforeTheFight)
{
    loseTheAmbushAndContinue("space_after_defeat.replay");
    EXPECT_NE(testFlag(GUARD_STEPPED_ASIDE), 0) << "the game from before the fight, not the new one";
}

// Every door of the village's houses takes the hero through when he walks into it, and coming out
// never sends him straight back in: the replay waits for each map on the spot. The miller's locked
// door gives its note and steps him back: he ends below it, clear of the door, after a step along
// the wall that brought nothing.
TEST_F(WalkthroughTest, EveryDoorTakesTheHeroThroughWhenHeWalksIntoItAndTheLockedOneStepsHimBack)
{
    const std::string slotFile = gameDir + "/save/save" + std::to_string(SAVE_SLOT) + ".sav";
    ASSERT_EQ(replay("doors.replay", slotFile), 0);
    loadGame(SAVE_SLOT);
    const WorldObject& hero = objects[PLAYER_ROW];
    const WorldObject& door = objects[MILLERS_DOOR];
    ASSERT_EQ(door.sprite, SPRITE_TRIGGER) << "the village's objects, where the replay ended";
    const long long heroY = 40LL * hero.cellY + hero.offsetY, doorY = 40LL * door.cellY + door.offsetY;
    const long long heroX = 40LL * hero.cellX + hero.offsetX, doorX = 40LL * door.cellX + door.offsetX;
    EXPECT_LT(std::abs(heroX - doorX), 40) << "the hero stands below the miller's door";
    // Stopped against the wall below the door he stood 40 pixels below its trigger, where a step
    // up meets it; stepped back, he stands lower, where no step along the wall meets it.
    EXPECT_GT(heroY - doorY, 40 + 2) << "the hero stepped back from the locked door";
}

// The nook at the foot of the old wood's west side, below Wren by the warden's fire, once let a
// walker in past her and never out again: the hero walks in, along it, and out. The game starts
// in the wood, west of the forest path, clear of the ambush at its foot.
TEST_F(WalkthroughTest, TheHeroWalksIntoTheNookBelowWrenInTheWoodAndOutAgain)
{
    const std::string path = gameDir + "/script1";
    std::string script = content::readWhole(path);
    const std::string menu = "startmenu menu.bmp\n";
    const size_t at = script.find(menu, script.find("entry 0\n"));
    ASSERT_NE(at, std::string::npos);
    script.replace(at, menu.size(),
                   "pminx 0\npminy 40\npmaxx 240\npmaxy 200\nchfile 2\nobjset 1 1 6\nobjset 1 2 10\nfocus\ndrawall\n");
    std::ofstream(path, std::ios::binary | std::ios::trunc) << script;
    ASSERT_EQ(replay("wood_pocket.replay", ""), 0);
}

TEST_F(WalkthroughTest, EveryObjectThatAnswersSpaceAnswersAWalkStraightIntoItFromEverySide)
{
    answering.clear();
    answeredWithAFrame.clear();
    runStartFrame = -1;
    ASSERT_EQ(replay("every_side.replay", "", recordAnswers), 0);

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
