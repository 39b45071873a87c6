// The shipped game's story played through the real script in a copy of the built game folder:
// the title menu's Start, the talks and the flags they set, the doors of the two houses, the
// guard at the bridge, the ways between the maps, the mood of each place after a load, Wren
// joining and following, the oath at the well; the hero's party and attack blocks, and the
// battles of the wood fought with nothing but space.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>

#include "battle/attack_blocks.hpp"
#include "battle/battle_commands.hpp"
#include "battle/battle_end.hpp"
#include "content/content_reading.hpp"
#include "core/frame.hpp"
#include "core/input.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "core/text.hpp"
#include "game/main_loop.hpp"
#include "menu/save_file.hpp"
#include "render/image.hpp"
#include "script/executor.hpp"
#include "script/flags.hpp"
#include "script/script_file.hpp"
#include "support/game_fixture.hpp"
#include "world/motion.hpp"

namespace {

// The story's flags, as script1 lists them.
constexpr int TOLD_BY_BOY = 1, ASKED_BY_ELDER = 2, GUARD_STEPPED_ASIDE = 3, FOUND_LETTER = 4, MET_WARDEN = 5,
              OATH_SPOKEN = 6, OPENED_VILLAGE_CHEST = 7, BEEN_IN_WOOD = 8, SWORD_OWNED_UP = 9, AMBUSH_BEATEN = 10,
              WOLVES_BEATEN = 11, WREN_JOINED = 13, BRAMBLES_CUT = 14, STAG_HEALED = 19, BOTH_HALVES = 23;
// Object rows of the village, the wood and the houses (the elder is row 10 at home and at the well).
constexpr int ELDER = 10, GUARD = 12, BOY = 14, VILLAGE_CHEST = 33;
constexpr int GUARDS_WORD = 51;  // the trigger across the bridge that calls the guard
constexpr int WARDEN = 10, HILDAS_CHEST = 11, AMBUSH_TRIGGER = 52, WOLF_TRIGGER_A = 53, WOLF_TRIGGER_B = 54,
              BRAMBLES = 35;
constexpr int WREN = 2;
constexpr int INTO_WOOD = 30, BACK_TO_VILLAGE = 31, OUT_OF_HOME = 33, INTO_ELDERS = 34, OUT_OF_ELDERS = 35,
              INTO_HOLLOW = 36, UP_TO_HEIGHTS = 38;
constexpr int32_t RAIN = 1, SNOW = 2;  // weatherMode after `rain` and `snow`
constexpr int VILLAGE = 1, WOOD = 2, HOME = 3, ELDERS_HOUSE = 4, HOLLOW = 5, HEIGHTS = 6;
constexpr int CHEST_OPEN_SPRITE = 14;
// Frames that the longest talk may take, with space pressed every few frames.
constexpr long long TALK_FRAMES = 1500;
// Frames that a walk into a battle may take: its words, the fight and the words after it.
constexpr long long BATTLE_FRAMES = 8000;
// Frames that the oath, the end card, the credits and the title menu after them may take.
constexpr long long ENDING_FRAMES = 6000;
constexpr long long FAR_AWAY = 10000000;

FrameObserver fixtureObserver = nullptr;
std::function<void()> everyFrame;  // a test's own look at each presented frame
bool tappingSpace = false;
bool spaceDown = false;

void pushSpace(bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLK_SPACE;
    SDL_PushEvent(&event);
    spaceDown = down;
}

// The fixture's own observer first; then, while a talk runs, space goes down on one presented
// frame and up on the next, every fourth frame: each page is turned soon after it waits.
void tapSpaceWhileTalking(long long frame)
{
    if (fixtureObserver) fixtureObserver(frame);
    if (everyFrame) everyFrame();
    if (tappingSpace && frame % 4 == 0) pushSpace(true);
    if (tappingSpace && frame % 4 == 1 && spaceDown) pushSpace(false);
}

bool flag(int n)
{
    return testFlag(n) != 0;
}

long long pixelX(int row)
{
    return 40LL * objects[row].cellX + objects[row].offsetX;
}

long long pixelY(int row)
{
    return 40LL * objects[row].cellY + objects[row].offsetY;
}

}  // namespace

class ContentStory : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        content::copyBuiltGame(gameDir);
        // start-up as the game does it, without the music device and the endless main loop
        loadFontGlyphs();
        openScreen();
        setFrameRate(60);
        loadPalette();
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
        fixtureObserver = platform.frameObserver;
        platform.frameObserver = tapSpaceWhileTalking;
        tappingSpace = false;
        spaceDown = false;
        everyFrame = nullptr;
        // Start-up's entry and the title menu: space chooses Start, the new game wakes Rowan at
        // home, and he walks out of the door into the village.
        runEntry(0);
        EXPECT_EQ(currentMap, HOME) << "Start begins at home";
        runEntry(OUT_OF_HOME);
    }

    // Runs `run` with space tapped on its frames; afterwards space is up and the queue is empty,
    // so that no tap talks to anybody later. A talk that never ends fails the test.
    void pressingSpace(const std::function<void()>& run, long long frames = TALK_FRAMES)
    {
        stopAtFrame(framesPresented() + frames);
        tappingSpace = true;
        try {
            run();
        } catch (const FrameLimitReached&) {
            ADD_FAILURE() << "a talk still waits after " << frames << " frames";
        }
        tappingSpace = false;
        stopAtFrame(FAR_AWAY);
        if (spaceDown) pushSpace(false);
        pollInput(SDLK_SPACE);
    }

    // Space against object `row`, as the walking view's activation does it.
    void talkTo(int row, long long frames = TALK_FRAMES)
    {
        pressingSpace(
            [row] {
                scriptObject = row;
                runScript(objects[row].scriptEntry);
            },
            frames);
    }

    void runEntry(int entry)
    {
        pressingSpace([entry] { runScript(entry); });
    }

    // Holds an arrow through passes of the main loop until `done`, at most `limit` passes.
    bool walkUntil(int key, const std::function<bool()>& done, int limit = 400)
    {
        pushKey(key, true);
        bool reached = done();
        for (int i = 0; i < limit && !reached; ++i) {
            mainLoopPass();
            reached = done();
        }
        pushKey(key, false);
        mainLoopPass();
        return reached;
    }

    void placeHero(int cellX, int offsetX, int cellY, int offsetY)
    {
        objects[PLAYER_ROW].cellX = cellX;
        objects[PLAYER_ROW].offsetX = offsetX;
        objects[PLAYER_ROW].cellY = cellY;
        objects[PLAYER_ROW].offsetY = offsetY;
        objects[PLAYER_ROW].motion = 0;
        contactObject = 0;
    }
};

TEST_F(ContentStory, TheStoryPlaysThroughItsFlagsFromTheBoyToTheRain)
{
    ASSERT_EQ(currentMap, VILLAGE) << "the door of Rowan's home leads into the village";
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 4);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 10);
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(weatherMode, 0);
    EXPECT_EQ(objects[BOY].scriptEntry, 16);
    EXPECT_EQ(objects[ELDER].sprite, 0) << "the elder is at home, not by the well";

    // The boy tells the hero about the elder and talks on from another entry since.
    talkTo(BOY);
    EXPECT_TRUE(flag(TOLD_BY_BOY));
    EXPECT_EQ(objects[BOY].scriptEntry, 27);

    // The guard will not let the hero pass before the elder has sent word: his word stays across
    // the bridge.
    talkTo(GUARD);
    EXPECT_FALSE(flag(GUARD_STEPPED_ASIDE));
    EXPECT_EQ(objects[GUARDS_WORD].sprite, SPRITE_TRIGGER);

    runEntry(INTO_ELDERS);
    ASSERT_EQ(currentMap, ELDERS_HOUSE);
    talkTo(ELDER);
    EXPECT_TRUE(flag(ASKED_BY_ELDER));
    EXPECT_FALSE(flag(FOUND_LETTER));
    runEntry(OUT_OF_ELDERS);
    ASSERT_EQ(currentMap, VILLAGE);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 14) << "the hero comes out below the elder's door";
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 6);

    // Now he lets him pass: his word leaves the bridge, and he stays beside the road.
    talkTo(GUARD);
    EXPECT_TRUE(flag(GUARD_STEPPED_ASIDE));
    EXPECT_EQ(objects[GUARDS_WORD].sprite, 0);
    EXPECT_EQ(objects[GUARD].cellX, 22);
    EXPECT_EQ(objects[GUARD].cellY, 9);

    // Into the old wood: night, its own camera limits, a word on the first visit.
    runEntry(INTO_WOOD);
    ASSERT_EQ(currentMap, 2);
    EXPECT_EQ(nightMode, 1);
    EXPECT_EQ(maxpx, -240);
    EXPECT_EQ(maxpy, -200);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 12);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 13);
    EXPECT_TRUE(flag(BEEN_IN_WOOD));

    talkTo(WARDEN);
    EXPECT_TRUE(flag(MET_WARDEN));
    talkTo(HILDAS_CHEST);  // shows pics/letter.bmp: a missing picture would end the game here
    EXPECT_TRUE(flag(FOUND_LETTER));
    EXPECT_EQ(objects[HILDAS_CHEST].sprite, CHEST_OPEN_SPRITE);
    EXPECT_EQ(objects[HILDAS_CHEST].scriptEntry, 114);

    // Only half of the oath: the warden cuts the brambles before the Hollow and Wren joins.
    ASSERT_NE(objects[BRAMBLES].sprite, 0);
    talkTo(WARDEN);
    EXPECT_TRUE(flag(WREN_JOINED));
    EXPECT_TRUE(flag(BRAMBLES_CUT));
    EXPECT_EQ(objects[BRAMBLES].sprite, 0);
    EXPECT_EQ(fixedTextValue(party[2].name), "wren");
    EXPECT_EQ(party[2].objectRow, WREN);
    EXPECT_EQ(party[2].level, 2);
    EXPECT_EQ(objects[WREN].motion, 100);
    EXPECT_EQ(objects[WREN].target, PLAYER_ROW);

    // Back in the village by day, at the top of the east bank, with the guard's word still gone.
    runEntry(BACK_TO_VILLAGE);
    ASSERT_EQ(currentMap, 1);
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(maxpx, -560);
    EXPECT_EQ(maxpy, -520);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 27);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 4);
    EXPECT_EQ(focusObject, PLAYER_ROW);
    EXPECT_EQ(objects[GUARDS_WORD].sprite, 0);

    EXPECT_EQ(objects[WREN].motion, 100) << "Wren follows the hero into the village";
    EXPECT_NE(objects[WREN].sprite, 0);

    // The wood keeps Hilda's chest open and the brambles cut when the hero comes back.
    runEntry(INTO_WOOD);
    EXPECT_EQ(objects[HILDAS_CHEST].sprite, CHEST_OPEN_SPRITE);
    EXPECT_EQ(objects[HILDAS_CHEST].scriptEntry, 114);
    EXPECT_EQ(objects[BRAMBLES].sprite, 0);
    runEntry(BACK_TO_VILLAGE);

    // The chest in the village, and the boy owning up to the sword in it.
    talkTo(VILLAGE_CHEST);
    EXPECT_TRUE(flag(OPENED_VILLAGE_CHEST));
    EXPECT_EQ(objects[VILLAGE_CHEST].sprite, CHEST_OPEN_SPRITE);
    EXPECT_EQ(objects[VILLAGE_CHEST].scriptEntry, 26);
    EXPECT_EQ(objects[BOY].scriptEntry, 16) << "the map was loaded again since the boy's chgme";
    talkTo(BOY);
    EXPECT_TRUE(flag(SWORD_OWNED_UP));

    // With both halves the elder waits by the well, and the oath there brings the rain; then the
    // end card, the credits and the title menu, where space chooses Continue (the moment before
    // the talk). What the talk did is read on its frames.
    setFlag(BOTH_HALVES, 1);
    setFlag(STAG_HEALED, 1);
    runEntry(BACK_TO_VILLAGE);
    ASSERT_NE(objects[ELDER].sprite, 0) << "the elder waits by the well";
    bool rained = false;
    everyFrame = [&rained] { rained = rained || (testFlag(OATH_SPOKEN) != 0 && weatherMode == 1); };
    talkTo(ELDER, ENDING_FRAMES);
    everyFrame = nullptr;
    EXPECT_TRUE(rained) << "the oath brought the rain";
    // Without start-up's reading of config.cfg the title menu offers no Continue: space chooses
    // Start, and a new game begins at home with the story's flags cleared.
    EXPECT_EQ(currentMap, HOME);
    EXPECT_FALSE(flag(OATH_SPOKEN));
    EXPECT_FALSE(flag(WREN_JOINED));

    EXPECT_EQ(std::filesystem::file_size(gameDir + "/save/save9.sav"), 130942u);
}

// The bridge is two tiles tall, so a walker crosses it anywhere from 440 to 480 pixels down.
// Half a cell down, the guard stops him at every one of them until he steps aside.
// Night, snow and the tune are not in a save the way the story sets them: entry 0 names the mood
// entry with afterload, and a game saved in each place comes back with that place's mood,
// whichever was showing before.
TEST_F(ContentStory, AGameLoadedInEachPlaceComesBackWithThatPlacesMood)
{
    setFlag(AMBUSH_BEATEN, 1);  // no fights on the way in
    setFlag(BEEN_IN_WOOD, 1);
    struct Place {
        int way;  // the entry that goes there
        int map;
        int32_t night, weather;
    };
    const Place places[] = {
        {INTO_WOOD, WOOD, 1, 0},     {INTO_HOLLOW, HOLLOW, 1, 0}, {UP_TO_HEIGHTS, HEIGHTS, 0, SNOW},
        {INTO_ELDERS, ELDERS_HOUSE, 0, 0}, {OUT_OF_ELDERS, VILLAGE, 0, 0},
    };
    int slot = 0;
    for (const Place& p : places) {
        setFlag(15, 1);  // the Hollow's and the heights' fights are beaten: nothing springs
        setFlag(16, 1);
        setFlag(18, 1);
        runEntry(p.way);
        ASSERT_EQ(currentMap, p.map) << "entry " << p.way;
        EXPECT_EQ(nightMode, p.night) << "map " << p.map;
        EXPECT_EQ(weatherMode, p.weather) << "map " << p.map;
        ASSERT_TRUE(saveGame(slot++));
    }
    // Each load after a place with another mood: the day village, then the night wood.
    slot = 0;
    for (const Place& p : places) {
        nightMode = 1 - p.night;
        weatherMode = p.weather == 0 ? RAIN : 0;
        ASSERT_TRUE(loadGame(slot++));
        mainLoopPass();
        EXPECT_EQ(nightMode, p.night) << "loaded on map " << p.map;
        EXPECT_EQ(weatherMode, p.weather) << "loaded on map " << p.map;
    }
}

// Wherever on the road the hero walks onto the bridge, the guard's word stops him and steps him
// back off it until the guard lets him pass; then he crosses. The guard himself stands beside the
// road, in nobody's way.
TEST_F(ContentStory, TheGuardsWordHoldsTheWholeBridgeUntilHeLetsTheHeroPass)
{
    for (const int offsetY : {0, 10, 20, 30, 40}) {
        for (const bool aside : {false, true}) {
            if (aside) {
                setFlag(GUARD_STEPPED_ASIDE, 1);
                runScript(41);
            }
            placeHero(20, 0, 11, offsetY);
            pressingSpace([this] { walkUntil(SDLK_RIGHT, [] { return false; }, 200); }, BATTLE_FRAMES);
            if (aside) {
                // the hero walks on to the border trees: his left edge stops a cell short of them
                EXPECT_EQ(pixelX(PLAYER_ROW), 28 * 40) << "offset " << offsetY << ": the hero crosses to the bank";
            } else {
                // the planks begin at column 23: his right edge never gets onto them
                EXPECT_LE(pixelX(PLAYER_ROW), 22 * 40) << "offset " << offsetY << ": the guard's word stops the hero";
                EXPECT_FALSE(flag(GUARD_STEPPED_ASIDE));
            }
            EXPECT_EQ(pixelY(PLAYER_ROW), 11 * 40 + offsetY);
            setFlag(GUARD_STEPPED_ASIDE, 0);
            runScript(BACK_TO_VILLAGE);
        }
    }
}

// The triggers sit across the paths between the maps: wherever the walker stands on the path, he
// cannot walk past them.
TEST_F(ContentStory, TheTriggersTakeTheHeroBetweenTheMapsFromAnywhereOnThePath)
{
    setFlag(BEEN_IN_WOOD, 1);  // no word on the first visit: nobody presses space here
    setFlag(AMBUSH_BEATEN, 1);  // and no fight where the hero comes in
    for (const int offsetX : {0, 10, 20, 30, 40}) {
        ASSERT_EQ(currentMap, 1);
        placeHero(27, offsetX, 6, 0);
        EXPECT_TRUE(walkUntil(SDLK_UP, [] { return currentMap == 2; })) << "village path, offset " << offsetX;
        EXPECT_EQ(objects[PLAYER_ROW].cellX, 12) << "the hero starts at the bottom of the forest path";
        runScript(BACK_TO_VILLAGE);
    }
    // The footprint spans the object's cell and the next, whatever the offset: on the path out
    // of the wood (columns 11 to 13) a walker stands in cell 11 or 12, 440 to 520 pixels in.
    for (const auto& [cellX, offsetX] : {std::pair{11, 0}, {11, 20}, {11, 40}, {12, 20}, {12, 40}}) {
        runScript(INTO_WOOD);
        ASSERT_EQ(currentMap, 2);
        placeHero(cellX, offsetX, 12, 0);
        EXPECT_TRUE(walkUntil(SDLK_DOWN, [] { return currentMap == 1; }))
            << "wood path at x " << 40 * cellX + offsetX;
        EXPECT_EQ(objects[PLAYER_ROW].cellX, 27) << "the hero comes out at the top of the east bank";
        EXPECT_EQ(objects[PLAYER_ROW].cellY, 4);
    }
}

// Entry 0 sets up the party: the hero alone (the empty places named "none"), at level 3, so that
// he may use two of his blocks from the start. Each block does what its name says when it runs
// for real: Mend outside a fight, as the menu runs it; Fire; and Rush once level 4 allows it.
TEST_F(ContentStory, TheHeroStartsAloneAtLevelThreeAndHisBlocksWork)
{
    EXPECT_EQ(fixedTextValue(party[1].name), "rowan");
    EXPECT_EQ(party[1].objectRow, PLAYER_ROW);
    EXPECT_EQ(party[1].present, 1);
    EXPECT_EQ(party[1].level, 3);
    EXPECT_EQ(party[1].hp, party[1].maxHp);
    EXPECT_EQ(party[1].mp, party[1].maxMp);
    for (const int place : {2, 3}) {
        EXPECT_EQ(party[place].present, 0) << "place " << place;
        EXPECT_EQ(party[place].knockedOut, 1) << "place " << place;
    }
    for (int block = 1; block <= 4; ++block) EXPECT_NE(attackName(1, block), END_OF_BLOCK) << "block " << block;
    EXPECT_EQ(attackName(1, 5), END_OF_BLOCK);
    EXPECT_EQ(countUsableAttacks(1), 2);

    seedRandom(11);
    int32_t member = 1;
    party[1].hp = 1;
    int32_t mp = party[1].mp;
    pressingSpace([&] { EXPECT_EQ(runBattleScript(member, 1), 1) << "block 1 picks its target on the map"; });
    EXPECT_GT(party[1].hp, 1) << attackName(1, 1);
    EXPECT_LT(party[1].mp, mp) << attackName(1, 1);

    // A target for the other two: a slime beside the hero in the village, tough enough to stand.
    constexpr int SLIME = 120;
    objects[SLIME].cellX = objects[PLAYER_ROW].cellX + 2;
    objects[SLIME].cellY = objects[PLAYER_ROW].cellY;
    objects[SLIME].sprite = 34;
    enemies[1].objectRow = SLIME;
    enemies[1].hp = 1000;
    enemies[1].defence = 0;
    enemies[1].alive = 1;
    for (int block = 2; block <= 4; ++block) {
        if (block >= 3) {
            // Level 4 opens the third block, level 5 the fourth.
            double experience = party[1].experience;
            while (levelFor(experience) < block + 1) experience += 1;
            party[1].experience = experience;
            recomputeLevels();
            party[1].mp = party[1].maxMp;
            ASSERT_EQ(countUsableAttacks(1), block) << "level " << block + 1;
        }
        const int32_t hp = enemies[1].hp;
        mp = party[1].mp;
        pressingSpace([&] { EXPECT_EQ(runBattleScript(member, block), 1) << attackName(1, block); });
        EXPECT_LE(enemies[1].hp, hp - 2 * party[1].attack) << attackName(1, block) << " strikes more than once";
        EXPECT_LT(party[1].mp, mp) << attackName(1, block);
        for (int row = -99; row <= 0; ++row) EXPECT_EQ(objects[row].sprite, 0) << "the spare figure is cleared";
    }
}

// The first step in the old wood springs the ambush; a player who only presses space (Attack,
// then a target) wins it with hit points to spare, and its experience brings level 4, as the
// words after the fight promise. The ambush never comes again.
TEST_F(ContentStory, TheFirstStepInTheWoodSpringsTheAmbushAndSpaceAloneWinsIt)
{
    seedRandom(3);
    runEntry(INTO_WOOD);
    ASSERT_EQ(currentMap, 2);
    ASSERT_EQ(objects[AMBUSH_TRIGGER].sprite, SPRITE_TRIGGER);
    const int32_t hpBefore = party[1].hp;
    pressingSpace([this] { walkUntil(SDLK_UP, [] { return flag(AMBUSH_BEATEN); }, 5); }, BATTLE_FRAMES);
    ASSERT_TRUE(flag(AMBUSH_BEATEN));
    EXPECT_EQ(objects[AMBUSH_TRIGGER].sprite, 0);
    for (int slot = 1; slot <= 3; ++slot) {
        EXPECT_EQ(enemies[slot].alive, 0) << "slot " << slot;
        ASSERT_TRUE(objects.contains(enemies[slot].objectRow));
        EXPECT_EQ(objects[enemies[slot].objectRow].sprite, 0) << "slot " << slot << ": beaten enemies vanish";
    }
    EXPECT_EQ(party[1].level, 4);
    EXPECT_EQ(countUsableAttacks(1), 3);
    EXPECT_GT(party[1].hp, hpBefore / 2);

    runEntry(BACK_TO_VILLAGE);
    runEntry(INTO_WOOD);
    EXPECT_EQ(objects[AMBUSH_TRIGGER].sprite, 0) << "the wood remembers the fight";
}

// On the way home from the heights two wolves wait where the path leaves the wood: the hero
// walking out meets them wherever he walks on the path (440 to 520 pixels in), beats them with
// space alone and walks on home; they are gone for good. Before the stag is healed they are not
// there.
TEST_F(ContentStory, TheWolvesWaitOnThePathOutOnTheWayHomeAndSpaceAloneBeatsThem)
{
    seedRandom(5);
    for (const int f : {BEEN_IN_WOOD, AMBUSH_BEATEN, MET_WARDEN, FOUND_LETTER}) setFlag(f, 1);
    runEntry(INTO_WOOD);
    EXPECT_NE(objects[WOLF_TRIGGER_A].sprite, SPRITE_TRIGGER) << "no wolves before the stag is healed";
    setFlag(STAG_HEALED, 1);
    // Rowan as he comes home from the heights: level 6 after the stag (the story's fights give
    // 10802 experience in all); alone here, the harder test.
    party[1].experience = 10802;
    for (const auto& [cellX, offsetX] : {std::pair{11, 0}, {12, 40}}) {
        SCOPED_TRACE("path at x " + std::to_string(40 * cellX + offsetX));
        setFlag(WOLVES_BEATEN, 0);
        recomputeLevels();
        party[1].hp = party[1].maxHp;
        ASSERT_EQ(party[1].level, 6);
        runEntry(INTO_WOOD);
        ASSERT_EQ(objects[WOLF_TRIGGER_A].sprite, SPRITE_TRIGGER);
        ASSERT_EQ(objects[WOLF_TRIGGER_B].sprite, SPRITE_TRIGGER);
        const double experience = party[1].experience;
        // Walking down the path; the arrow is let go while the wolves come out, as a player would.
        placeHero(cellX, offsetX, 12, 0);
        releaseKeyAt(framesPresented() + 3, SDLK_DOWN);
        pressingSpace([this] { walkUntil(SDLK_DOWN, [] { return flag(WOLVES_BEATEN); }, 5); }, BATTLE_FRAMES);
        ASSERT_TRUE(flag(WOLVES_BEATEN));
        EXPECT_EQ(currentMap, 2) << "the wolves stop the hero before the way out";
        EXPECT_GT(party[1].experience, experience);
        EXPECT_EQ(enemies[3].alive, 0) << "the third slot is not in this fight";
        EXPECT_GT(party[1].hp, 0);
        EXPECT_EQ(objects[WOLF_TRIGGER_A].sprite, 0);
        EXPECT_EQ(objects[WOLF_TRIGGER_B].sprite, 0);

        // The lunges of the fight work the hero's cell out afresh, which at the path's right edge
        // leaves him a pixel off the way out: lined up again, he walks home without another fight.
        placeHero(12, 0, 12, 0);
        EXPECT_TRUE(walkUntil(SDLK_DOWN, [] { return currentMap == 1; }));
        runEntry(INTO_WOOD);
        EXPECT_EQ(objects[WOLF_TRIGGER_A].sprite, 0) << "the wood remembers the fight";
        EXPECT_EQ(objects[WOLF_TRIGGER_B].sprite, 0);
    }
}
