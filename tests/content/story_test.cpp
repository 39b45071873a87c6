// The starter game's story played through the real script in a copy of the built game folder:
// the talks and the flags they set, the guard at the bridge, the two maps and their triggers,
// night in the wood and the rain that the oath brings back; the hero's party and attack blocks,
// and the two battles of the wood fought with nothing but space.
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
              WOLVES_BEATEN = 11;
// Object rows of the village and of the wood.
constexpr int ELDER = 10, GUARD = 12, BOY = 14, VILLAGE_CHEST = 33;
constexpr int WARDEN = 10, HILDAS_CHEST = 11, AMBUSH_TRIGGER = 52, WOLF_TRIGGER_A = 53, WOLF_TRIGGER_B = 54;
constexpr int INTO_WOOD = 30, BACK_TO_VILLAGE = 31;
constexpr int CHEST_OPEN_SPRITE = 14;
// Frames that the longest talk may take, with space pressed every few frames.
constexpr long long TALK_FRAMES = 1500;
// Frames that a walk into a battle may take: its words, the fight and the words after it.
constexpr long long BATTLE_FRAMES = 8000;
constexpr long long FAR_AWAY = 10000000;

FrameObserver fixtureObserver = nullptr;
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
        runScript(0);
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
    void talkTo(int row)
    {
        pressingSpace([row] {
            scriptObject = row;
            runScript(objects[row].scriptEntry);
        });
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
    ASSERT_EQ(currentMap, 1) << "entry 0 loads the village";
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 14);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 13);
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(weatherMode, 0);
    EXPECT_EQ(objects[BOY].scriptEntry, 16);

    // The boy tells the hero about the elder and talks on from another entry since.
    talkTo(BOY);
    EXPECT_TRUE(flag(TOLD_BY_BOY));
    EXPECT_EQ(objects[BOY].scriptEntry, 27);

    // The guard will not move before the elder has sent word.
    talkTo(GUARD);
    EXPECT_FALSE(flag(GUARD_STEPPED_ASIDE));
    EXPECT_EQ(objects[GUARD].cellY, 11);

    talkTo(ELDER);
    EXPECT_TRUE(flag(ASKED_BY_ELDER));
    EXPECT_FALSE(flag(FOUND_LETTER));

    talkTo(GUARD);
    EXPECT_TRUE(flag(GUARD_STEPPED_ASIDE));
    EXPECT_EQ(objects[GUARD].cellX, 27);
    EXPECT_EQ(objects[GUARD].cellY, 13);
    EXPECT_EQ(objects[GUARD].offsetY, 20);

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
    EXPECT_EQ(objects[HILDAS_CHEST].scriptEntry, 34);

    // Back in the village by day, at the top of the east bank, with the guard still aside.
    runEntry(BACK_TO_VILLAGE);
    ASSERT_EQ(currentMap, 1);
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(maxpx, -560);
    EXPECT_EQ(maxpy, -520);
    EXPECT_EQ(objects[PLAYER_ROW].cellX, 27);
    EXPECT_EQ(objects[PLAYER_ROW].cellY, 4);
    EXPECT_EQ(focusObject, PLAYER_ROW);
    EXPECT_EQ(objects[GUARD].cellY, 13);
    EXPECT_EQ(objects[GUARD].offsetY, 20);

    // The wood keeps Hilda's chest open when the hero comes back.
    runEntry(INTO_WOOD);
    EXPECT_EQ(objects[HILDAS_CHEST].sprite, CHEST_OPEN_SPRITE);
    EXPECT_EQ(objects[HILDAS_CHEST].scriptEntry, 34);
    runEntry(BACK_TO_VILLAGE);

    // The chest in the village, and the boy owning up to the sword in it.
    talkTo(VILLAGE_CHEST);
    EXPECT_TRUE(flag(OPENED_VILLAGE_CHEST));
    EXPECT_EQ(objects[VILLAGE_CHEST].sprite, CHEST_OPEN_SPRITE);
    EXPECT_EQ(objects[VILLAGE_CHEST].scriptEntry, 26);
    EXPECT_EQ(objects[BOY].scriptEntry, 16) << "the map was loaded again since the boy's chgme";
    talkTo(BOY);
    EXPECT_TRUE(flag(SWORD_OWNED_UP));

    // The oath at the well brings the rain.
    talkTo(ELDER);
    EXPECT_TRUE(flag(OATH_SPOKEN));
    EXPECT_EQ(weatherMode, 1);
    EXPECT_EQ(objects[ELDER].scriptEntry, 10);

    // Under the pines it stays dry; back home it rains again, and the village stays as it was left.
    runEntry(INTO_WOOD);
    EXPECT_EQ(weatherMode, 0);
    EXPECT_EQ(nightMode, 1);
    runEntry(BACK_TO_VILLAGE);
    EXPECT_EQ(weatherMode, 1);
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(objects[VILLAGE_CHEST].sprite, CHEST_OPEN_SPRITE);
    EXPECT_EQ(objects[VILLAGE_CHEST].scriptEntry, 26);
    EXPECT_EQ(objects[GUARD].cellY, 13);

    EXPECT_EQ(std::filesystem::file_size(gameDir + "/save/save9.sav"), 130942u);
}

// The bridge is two tiles tall, so a walker crosses it anywhere from 440 to 480 pixels down.
// Half a cell down, the guard stops him at every one of them until he steps aside.
// Night is not in a save: entry 0 names the mood entry with afterload, and a game saved in the
// old wood comes back at night, one saved in the village by day, whichever was showing before.
TEST_F(ContentStory, AGameLoadedInTheOldWoodIsNightAgainAndOneInTheVillageIsDay)
{
    runEntry(INTO_WOOD);
    ASSERT_EQ(nightMode, 1);
    ASSERT_TRUE(saveGame(3));
    runEntry(BACK_TO_VILLAGE);
    ASSERT_EQ(nightMode, 0);
    ASSERT_TRUE(saveGame(4));

    ASSERT_TRUE(loadGame(3));
    mainLoopPass();
    EXPECT_EQ(nightMode, 1);
    EXPECT_EQ(weatherMode, 0);

    ASSERT_TRUE(loadGame(4));
    mainLoopPass();
    EXPECT_EQ(nightMode, 0);
    EXPECT_EQ(weatherMode, 0);
}

TEST_F(ContentStory, TheGuardHoldsTheWholeBridgeUntilHeStepsAside)
{
    for (const int offsetY : {0, 10, 20, 30, 40}) {
        for (const bool aside : {false, true}) {
            if (aside) {
                setFlag(GUARD_STEPPED_ASIDE, 1);
                runScript(41);
            }
            placeHero(22, 0, 11, offsetY);
            walkUntil(SDLK_RIGHT, [] { return false; }, 200);
            if (aside) {
                // the hero walks on to the border trees: his left edge stops a cell short of them
                EXPECT_EQ(pixelX(PLAYER_ROW), 28 * 40) << "offset " << offsetY << ": the hero crosses to the bank";
            } else {
                EXPECT_EQ(pixelX(PLAYER_ROW), 26 * 40) << "offset " << offsetY << ": the guard stops the hero";
                EXPECT_EQ(contactObject, GUARD) << "offset " << offsetY;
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
    for (int block = 1; block <= 3; ++block) EXPECT_NE(attackName(1, block), END_OF_BLOCK) << "block " << block;
    EXPECT_EQ(attackName(1, 4), END_OF_BLOCK);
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
    for (int block = 2; block <= 3; ++block) {
        if (block == 3) {
            double experience = party[1].experience;
            while (levelFor(experience) < 4) experience += 1;
            party[1].experience = experience;
            recomputeLevels();
            ASSERT_EQ(countUsableAttacks(1), 3) << "level 4 opens the third block";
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

// With the letter, two wolves wait where the path leaves the wood: the hero walking out meets
// them wherever he walks on the path (440 to 520 pixels in), beats them with space alone and
// walks on home; they are gone for good.
TEST_F(ContentStory, TheWolvesWaitOnThePathOutWithTheLetterAndSpaceAloneBeatsThem)
{
    seedRandom(5);
    for (const int f : {BEEN_IN_WOOD, AMBUSH_BEATEN, MET_WARDEN}) setFlag(f, 1);
    runEntry(INTO_WOOD);
    talkTo(HILDAS_CHEST);
    ASSERT_TRUE(flag(FOUND_LETTER));
    for (const auto& [cellX, offsetX] : {std::pair{11, 0}, {12, 40}}) {
        SCOPED_TRACE("path at x " + std::to_string(40 * cellX + offsetX));
        setFlag(WOLVES_BEATEN, 0);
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
