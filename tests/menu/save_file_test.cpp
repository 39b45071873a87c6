// Save files: the round trip of every listed global, the byte layout on disk, and the files
// that are short, long, sparse, missing or cannot be made.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/state.hpp"
#include "menu/save_file.hpp"
#include "menu/refused_slots.hpp"
#include "support/game_fixture.hpp"

namespace {

// A distinct, sign-mixed value for the n-th word of a table, so that a value landing in the
// wrong place shows.
int32_t pattern(int n)
{
    // Multiplying by an odd number modulo 2^32 maps different n to different words, so two cells
    // filled from different numbers never hold the same value. The arithmetic is unsigned because
    // it has to wrap; n = 0 gives 12345, not 0.
    uint32_t v = static_cast<uint32_t>(n) * 2654435761u + 12345u;
    return static_cast<int32_t>(v);
}

// Every global that a save holds, set to values that differ from each other and from 0.
void fillListedState()
{
    // Index 0 only fills the place of party[0], which the loop from 1 skips. "Ib" is shorter than
    // the name field and so exercises its padding.
    const char* names[] = {"", "Rowanne", "Ib", "Tamsin"};  // "Rowanne": exactly 7 characters
    for (int i = 1; i <= 3; ++i) {
        PartyMember& m = party[i];
        // Sixteen words, so k runs from 0 to 15: member 1 takes patterns 1000 to 1015 and member 3
        // takes 3000 to 3015. The step of 1000 keeps the members' blocks apart.
        int32_t* words[] = {&m.hp, &m.mp, &m.maxHp, &m.maxMp, &m.gauge, &m.gaugeStart, &m.reservedA, &m.attack,
                            &m.defence, &m.knockedOut, &m.present, &m.ready, &m.level, &m.reservedB,
                            &m.reservedC, &m.objectRow};
        int k = 0;
        for (int32_t* w : words) *w = pattern(1000 * i + k++);
        setFixedText(m.name, names[i]);
        // The fraction needs a double's precision, so a value narrowed to a float or an integer on
        // its way through the file no longer compares equal.
        m.experience = 12345.678 * i + 0.1;
    }
    // The number x * 171 + y is also the cell's place in the file's map section, and transposed
    // axes put a different value in every cell off the diagonal.
    for (int x = 0; x <= 170; ++x)
        for (int y = 0; y <= 170; ++y) mapGrid[x][y] = pattern(x * 171 + y);
    for (int w = 0; w <= 512; ++w) flagWords[w] = pattern(50000 + w);
    // With f from 1 to 10, row * 10 + f is unique to each field: the numbers run from 59001 (row
    // -100, field 1) to 61410 (row 140, field 10), clear of the flag words below and the items
    // above.
    for (int row = -100; row <= 140; ++row)
        for (int f = 1; f <= 10; ++f) *objectField(row, f) = pattern(60000 + row * 10 + f);
    // The layout test repeats these scalar values as plain numbers in its table, so a change here
    // needs the same change there.
    lastFocusedObject = 7;
    playState = -1;
    PvPVarX = -123;
    PvPVarY = 456;
    minimumpx = -40;
    minimumpy = -80;
    maxpx = 6000;
    maxpy = 7000;
    scriptObject = 33;
    focusObject = 12;
    useJoystick = 1;
    objectShadows = -1;
    weatherMode = 2;
    for (int r = 0; r <= 30; ++r) {
        // The 19 characters of the text and one digit fill the 20 bytes exactly, leaving no room
        // for an ending zero in the file. The remainder keeps it one digit: row 30 is named like
        // row 0, and its kind and count tell them apart.
        setFixedText(items[r].name, "potion of the vale " + std::to_string(r % 10));  // 20 characters
        items[r].kind = pattern(70000 + r);
        items[r].count = r + 1;
    }
    // The odd words from 15 to 31 are filled too, although a save leaves them out; the comparison
    // passes over them with personWordSaved.
    for (int r = 1; r <= 10; ++r)
        for (int w = 0; w <= 32; ++w) people[r].words[w] = pattern(80000 + r * 33 + w);
}

// Words of a people record that a save holds: 0 to 14 and the even words 16 to 32.
bool personWordSaved(int w)
{
    // That makes 15 + 9 = 24 words a record. Word 15 is left out, 16 is held, 17 is left out, and
    // so on up to 32.
    return w <= 14 || w % 2 == 0;
}

// Compares just what a save holds, so want may differ from got elsewhere. It uses EXPECT
// throughout, so one run reports every field that differs instead of stopping at the first.
void expectListedStateEqual(const GameState& want, const GameState& got)
{
    for (int i = 1; i <= 3; ++i) {
        const PartyMember& a = want.party[i];
        const PartyMember& b = got.party[i];
        SCOPED_TRACE("party " + std::to_string(i));
        EXPECT_EQ(fixedTextValue(a.name), fixedTextValue(b.name));
        // The file holds seven name bytes and no terminator, so the load itself has to set the
        // eighth to zero.
        EXPECT_EQ(b.name.bytes[7], 0);
        EXPECT_EQ(a.experience, b.experience);
        EXPECT_EQ(a.hp, b.hp);
        EXPECT_EQ(a.mp, b.mp);
        EXPECT_EQ(a.maxHp, b.maxHp);
        EXPECT_EQ(a.maxMp, b.maxMp);
        EXPECT_EQ(a.gauge, b.gauge);
        EXPECT_EQ(a.gaugeStart, b.gaugeStart);
        EXPECT_EQ(a.reservedA, b.reservedA);
        EXPECT_EQ(a.attack, b.attack);
        EXPECT_EQ(a.defence, b.defence);
        EXPECT_EQ(a.knockedOut, b.knockedOut);
        EXPECT_EQ(a.present, b.present);
        EXPECT_EQ(a.ready, b.ready);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.reservedB, b.reservedB);
        EXPECT_EQ(a.reservedC, b.reservedC);
        EXPECT_EQ(a.objectRow, b.objectRow);
    }
    // The cells are counted rather than expected one by one, since a shifted map would otherwise
    // print up to 29,241 failures.
    int mapDifferences = 0;
    for (int x = 0; x <= 170; ++x)
        for (int y = 0; y <= 170; ++y) mapDifferences += want.mapGrid[x][y] != got.mapGrid[x][y];
    EXPECT_EQ(mapDifferences, 0);
    for (int w = 0; w <= 512; ++w) EXPECT_EQ(want.flagWords[w], got.flagWords[w]) << "flag word " << w;
    for (int row = -100; row <= 140; ++row)
        EXPECT_EQ(0, std::memcmp(&want.objects[row], &got.objects[row], sizeof(WorldObject))) << "object " << row;
    EXPECT_EQ(want.lastFocusedObject, got.lastFocusedObject);
    EXPECT_EQ(want.playState, got.playState);
    EXPECT_EQ(want.PvPVarX, got.PvPVarX);
    EXPECT_EQ(want.PvPVarY, got.PvPVarY);
    EXPECT_EQ(want.minimumpx, got.minimumpx);
    EXPECT_EQ(want.minimumpy, got.minimumpy);
    EXPECT_EQ(want.maxpx, got.maxpx);
    EXPECT_EQ(want.maxpy, got.maxpy);
    EXPECT_EQ(want.scriptObject, got.scriptObject);
    EXPECT_EQ(want.focusObject, got.focusObject);
    EXPECT_EQ(want.useJoystick, got.useJoystick);
    EXPECT_EQ(want.objectShadows, got.objectShadows);
    EXPECT_EQ(want.weatherMode, got.weatherMode);
    for (int r = 0; r <= 30; ++r) {
        SCOPED_TRACE("item " + std::to_string(r));
        EXPECT_EQ(fixedTextValue(want.items[r].name), fixedTextValue(got.items[r].name));
        EXPECT_EQ(got.items[r].name.bytes[20], 0);
        EXPECT_EQ(want.items[r].kind, got.items[r].kind);
        EXPECT_EQ(want.items[r].count, got.items[r].count);
    }
    for (int r = 1; r <= 10; ++r)
        for (int w = 0; w <= 32; ++w) {
            if (!personWordSaved(w)) continue;
            EXPECT_EQ(want.people[r].words[w], got.people[r].words[w]) << r << "," << w;
        }
}

// Little-endian readers over the bytes of a file.
int32_t wordAt(const std::string& bytes, size_t at)
{
    // Building the word from shifted bytes gives the same result on a machine of either byte
    // order. The cast to uint8_t matters: a char of 0xFF may be negative and would fill the higher
    // bytes with ones. An offset past the end makes at() throw instead of reading stray memory.
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes.at(at + i))) << (8 * i);
    return static_cast<int32_t>(v);
}

// Gathers the eight bytes as wordAt does, then copies the bits into a double; a plain conversion
// would turn the bit pattern into a huge number instead.
double realAt(const std::string& bytes, size_t at)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes.at(at + i))) << (8 * i);
    double d;
    std::memcpy(&d, &v, 8);
    return d;
}

using SaveFileTest = GameTest;

TEST_F(SaveFileTest, SlotPathsUseTheSaveFolderAndTheSlotNumber)
{
    EXPECT_EQ(saveFilePath(1), ".\\save\\save1.sav");
    EXPECT_EQ(saveFilePath(0), ".\\save\\save0.sav");
    EXPECT_EQ(saveFilePath(9), ".\\save\\save9.sav");
    EXPECT_EQ(saveFilePath(-1), ".\\save\\save-1.sav");

    // Slot numbers are not clamped to one digit or to positive values: -1 and 12 each get a file
    // of their own.
    saveGame(-1);
    saveGame(12);
    EXPECT_TRUE(fileExists("save/save-1.sav"));
    EXPECT_TRUE(fileExists("save/save12.sav"));
}

// The state is filled, copied, saved and reset before the load, so a value equal to the copy can
// only have come from the file. Values planted outside the saved ranges after the reset show
// whether the load writes too far.
TEST_F(SaveFileTest, RoundTripRestoresEveryListedGlobalAndNothingElse)
{
    fillListedState();
    auto saved = std::make_unique<GameState>(gameState);
    saveGame(0);

    resetGameState();
    // State outside the file, which a load must leave as it is.
    party[0].hp = 77;
    setFixedText(party[0].name, "leader");
    currentMap = 4;
    nightMode = -1;
    enemies[1].hp = 300;
    keyState[32] = -1;
    // Flag words 0 to 512 are saved, so -1 and 513 are the direct neighbours that a loop one step
    // too long would overwrite. Object rows -101 and 141 do the same for the range -100 to 140.
    flagWords[-1] = 11;
    flagWords[513] = 513;
    flagWords[550] = 550;
    objects[-101].cellX = 5;
    objects[141].cellY = 6;
    objects[-255].person = 7;
    // Words 15 and 31 are the first and last that a people record leaves out of the file.
    people[4].words[15] = 15;
    people[4].words[31] = 31;
    party[2].name.bytes[7] = 'Z';  // a load ends every name again

    loadGame(0);

    expectListedStateEqual(*saved, gameState);
    EXPECT_EQ(fixedTextValue(party[1].name), "Rowanne");
    EXPECT_EQ(fixedTextValue(items[0].name), "potion of the vale 0");
    EXPECT_EQ(party[0].hp, 77);
    EXPECT_EQ(fixedTextValue(party[0].name), "leader");
    EXPECT_EQ(currentMap, 4);
    EXPECT_EQ(nightMode, -1);
    EXPECT_EQ(enemies[1].hp, 300);
    EXPECT_EQ(keyState[32], -1);
    EXPECT_EQ(flagWords[-1], 11);
    EXPECT_EQ(flagWords[513], 513);
    EXPECT_EQ(flagWords[550], 550);
    EXPECT_EQ(objects[-101].cellX, 5);
    EXPECT_EQ(objects[141].cellY, 6);
    EXPECT_EQ(objects[-255].person, 7);
    EXPECT_EQ(people[4].words[15], 15);
    EXPECT_EQ(people[4].words[31], 31);
}

// Pins the offsets and byte order on disk, which a round trip cannot do: a save and a load that
// changed together would still agree with each other while older files became unreadable.
TEST_F(SaveFileTest, FileLayoutMatchesTheRecordByteForByte)
{
    fillListedState();
    setFixedText(party[1].name, "Abcdefg");
    // Four different bytes make the byte order visible: on disk they must stand as 04 03 02 01.
    party[1].hp = 0x01020304;
    party[1].maxHp = 101;
    party[1].mp = 102;
    party[1].maxMp = 103;
    party[1].experience = 2.5;
    party[1].level = 104;
    setFixedText(party[2].name, "Bo");
    party[3].level = 305;
    saveGame(2);

    std::string f = readFile("save/save2.sav");
    // The sections add up to this: 105 for the party, 116964 map, 2052 flags, 9640 objects, 116
    // scalars, 868 items, 237 whole party records and 960 people.
    ASSERT_EQ(f.size(), 130942u);

    // Section A, member 1 field by field, and the positions of members 2 and 3.
    EXPECT_EQ(f.substr(0, 7), "Abcdefg");
    // The word starts at byte 7, right behind the name, so the record has no alignment padding. A
    // member takes 7 + 4 * 4 + 8 + 4 = 35 bytes, which puts member 2 at 35 and member 3 at 70.
    EXPECT_EQ(static_cast<uint8_t>(f[7]), 0x04);
    EXPECT_EQ(static_cast<uint8_t>(f[8]), 0x03);
    EXPECT_EQ(static_cast<uint8_t>(f[9]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(f[10]), 0x01);
    EXPECT_EQ(wordAt(f, 11), 101);
    EXPECT_EQ(wordAt(f, 15), 102);
    EXPECT_EQ(wordAt(f, 19), 103);
    EXPECT_EQ(f.substr(23, 8), std::string("\0\0\0\0\0\0\x04\x40", 8));  // 2.5
    EXPECT_EQ(wordAt(f, 31), 104);
    EXPECT_EQ(f.substr(35, 7), std::string("Bo\0\0\0\0\0", 7));
    EXPECT_EQ(f.substr(70, 7), "Tamsin" + std::string(1, '\0'));
    EXPECT_EQ(realAt(f, 93), party[3].experience);
    EXPECT_EQ(wordAt(f, 101), 305);

    // Section B: columns of 171 rows.
    EXPECT_EQ(wordAt(f, 105), mapGrid[0][0]);
    EXPECT_EQ(wordAt(f, 109), mapGrid[0][1]);
    // Cell x, y lies at 105 + 4 * (x * 171 + y): a step in y moves 4 bytes and a step in x moves
    // 684, hence 789 here.
    EXPECT_EQ(wordAt(f, 789), mapGrid[1][0]);
    EXPECT_EQ(wordAt(f, 117065), mapGrid[170][170]);

    // Section C.
    EXPECT_EQ(wordAt(f, 117069), flagWords[0]);
    EXPECT_EQ(wordAt(f, 119117), flagWords[512]);

    // Section D: rows -100 to 140.
    EXPECT_EQ(wordAt(f, 119121), objects[-100].cellX);
    EXPECT_EQ(wordAt(f, 119157), objects[-100].person);
    // An object takes ten words, 40 bytes, with person last at offset 36. Row 0 is the 101st, at
    // 119121 + 100 * 40 = 123121.
    EXPECT_EQ(wordAt(f, 119161), objects[-99].cellX);
    EXPECT_EQ(wordAt(f, 123121), objects[0].cellX);
    EXPECT_EQ(wordAt(f, 128757), objects[140].person);

    // Section E: scalar words by number, reserved words 0.
    const struct {
        // Counted from 1, so word 8 lies at 128761 + 4 * 7 = 128789.
        int number;
        int32_t value;
    } scalars[] = {{1, 0},           {2, 7},           {3, 0},           {4, 0},           {5, -1},   {6, 0},
                   {7, 0},           {8, -123},        {9, 456},         {10, 0},          {13, 0},   {14, -40},
                   {15, -80},        {16, 6000},       {17, 7000},       {18, 0},          {21, 0},   {22, 33},
                   {23, 0},          {24, 12},         {25, 0},          {26, 0},          {27, 1},   {28, -1},
                   {29, 2}};
    for (const auto& s : scalars) EXPECT_EQ(wordAt(f, 128761 + 4 * (s.number - 1)), s.value) << "word " << s.number;

    // Section F: 28 bytes a row.
    EXPECT_EQ(f.substr(128877, 20), "potion of the vale 0");
    EXPECT_EQ(wordAt(f, 128897), items[0].kind);
    EXPECT_EQ(wordAt(f, 128901), items[0].count);
    EXPECT_EQ(f.substr(128905, 20), "potion of the vale 1");
    // The last count is at 128877 + 30 * 28 + 24 = 129741, behind the 20 name bytes and the kind
    // of row 30.
    EXPECT_EQ(wordAt(f, 129741), items[30].count);

    // Section G: whole records of 79 bytes.
    EXPECT_EQ(wordAt(f, 129745), party[1].hp);
    EXPECT_EQ(wordAt(f, 129749), party[1].mp);
    EXPECT_EQ(wordAt(f, 129753), party[1].maxHp);
    EXPECT_EQ(wordAt(f, 129785), party[1].present);
    EXPECT_EQ(f.substr(129789, 7), "Abcdefg");
    EXPECT_EQ(wordAt(f, 129796), party[1].ready);
    EXPECT_EQ(realAt(f, 129800), 2.5);
    EXPECT_EQ(wordAt(f, 129808), party[1].level);
    EXPECT_EQ(wordAt(f, 129820), party[1].objectRow);
    EXPECT_EQ(wordAt(f, 129824), party[2].hp);
    EXPECT_EQ(wordAt(f, 129978), party[3].objectRow);

    // Section H: frame k of the five directions, then the even spare words.
    const int h = 129982;
    // Words 0 to 14 are five groups of three; the file takes the first word of each group, then
    // the second, then the third. Slot 6 is thus word 4, and from slot 15 on come the even words
    // from 16.
    const int order[24] = {0, 3, 6, 9, 12, 1, 4, 7, 10, 13, 2, 5, 8, 11, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(wordAt(f, h + 4 * i), people[1].words[order[i]]) << "slot " << i;
    // Each record takes 24 words, 96 bytes, so the last word of person 10 is at 129982 + 9 * 96 +
    // 92 = 130938.
    EXPECT_EQ(wordAt(f, h + 96), people[2].words[0]);
    EXPECT_EQ(wordAt(f, 130938), people[10].words[32]);
}

TEST_F(SaveFileTest, SavingOverALongerFileRewritesItsStartAndKeepsItsTail)
{
    // The filler is not zero, so the zeros found later in the reserved words prove that the save
    // wrote them and did not skip over them.
    std::string old(130942 + 100, '\xAA');
    writeFile("save/save4.sav", old);
    fillListedState();
    saveGame(4);

    std::string f = readFile("save/save4.sav");
    ASSERT_EQ(f.size(), 130942u + 100u);
    EXPECT_EQ(f.substr(130942), std::string(100, '\xAA'));
    EXPECT_EQ(f.substr(0, 7), "Rowanne");
    EXPECT_EQ(wordAt(f, 128761), 0);      // reserved word 1
    EXPECT_EQ(wordAt(f, 128761 + 88), 0);  // reserved word 23

    resetGameState();
    loadGame(4);
    EXPECT_EQ(fixedTextValue(party[1].name), "Rowanne");
    // The last word of the save part, at the border with the kept tail.
    EXPECT_EQ(people[10].words[32], pattern(80000 + 10 * 33 + 32));
}

// Each kind of slot must be refused by both readers without touching the state or the folder.
// Opening a FIFO for plain reading waits for a writer, so a reader that does not look at the
// file's type first can hang here.
TEST_F(SaveFileTest, ASlotThatHoldsNoSaveLoadsNothingCreatesNothingAndKeepsEveryGlobal)
{
    const std::string folder = gameDir + "/save";
    for (const refused_slots::Case& c : refused_slots::cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(refused_slots::make(c.kind, folder, folder + "/save3.sav"));
        fillListedState();
        flagWords[513] = 9;
        nightMode = -1;
        // Written beside the save folder, not in it: the folder is read-only in one case, and a
        // new file there would change the listing.
        ASSERT_TRUE(writeSaveFile(gameDir + "/before.bin"));
        const std::string before = readFile("before.bin");
        auto listed = std::make_unique<GameState>(gameState);
        const std::string files = refused_slots::listing(folder);

        EXPECT_FALSE(loadGame(3));
        std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
        EXPECT_FALSE(readSaveSlot(3, bytes.data()));

        ASSERT_TRUE(writeSaveFile(gameDir + "/after.bin"));
        EXPECT_TRUE(readFile("after.bin") == before);  // the whole listed state, byte for byte
        // The byte comparison covers whatever a save writes, and this one names the field when
        // something differs.
        expectListedStateEqual(*listed, gameState);
        EXPECT_EQ(flagWords[513], 9);
        EXPECT_EQ(nightMode, -1);
        EXPECT_EQ(refused_slots::listing(folder), files);  // nothing made, nothing changed
        // Later cases and the fixture's cleanup need the folder writable again.
        refused_slots::restore(folder);
    }
}

TEST_F(SaveFileTest, AWholeSaveWithAHollowTailLoadsItsHead)
{
    // Only the save part is judged: a long file whose tail is a hole is a save.
    fillListedState();
    ASSERT_TRUE(saveGame(5));
    auto saved = std::make_unique<GameState>(gameState);
    // Growing a file this way writes no data; the new part reads as zeros.
    ASSERT_EQ(::truncate((gameDir + "/save/save5.sav").c_str(), 200LL << 20), 0);
    resetGameState();
    EXPECT_TRUE(loadGame(5));
    expectListedStateEqual(*saved, gameState);
}

TEST_F(SaveFileTest, SavingOverAHugeSparseSlotKeepsItsHolesAndItsData)
{
    // Two slots of 300 MB, almost all hole, with a few bytes of data 200 MB in; one ends with
    // data, the other with a hole.
    constexpr off_t LENGTH = 300LL << 20;
    constexpr off_t MARK_AT = 200LL << 20;
    const std::string mark = "written by other means";
    struct Case {
        int slot;
        // With a hole at the end, the file's length cannot come from writing its last bytes; it
        // has to be set explicitly.
        bool endsWithData;
    };
    for (const Case c : {Case{6, true}, Case{7, false}}) {
        SCOPED_TRACE(c.slot);
        const std::string path = gameDir + "/save/save" + std::to_string(c.slot) + ".sav";
        const int made = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(made, 0);
        ASSERT_EQ(::ftruncate(made, LENGTH), 0);
        ASSERT_EQ(::pwrite(made, mark.data(), mark.size(), MARK_AT), static_cast<ssize_t>(mark.size()));
        if (c.endsWithData) {
            ASSERT_EQ(::pwrite(made, "end", 3, LENGTH - 3), 3);
        }
        ::close(made);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // st_blocks counts units of 512 bytes. The file needs only a few blocks of data, so more
        // than 16 MB on disk means the holes were stored in full and the check below would say
        // nothing.
        if (info.st_blocks * 512LL > (16LL << 20)) {
            GTEST_SKIP() << "this file system keeps no holes";
        }

        fillListedState();
        ASSERT_TRUE(writeSaveFile(gameDir + "/state.bin"));
        // Each save starts from the file the one before it left, so damage that builds up over
        // several saves shows as well.
        for (int save = 0; save < 3; ++save) ASSERT_TRUE(saveGame(c.slot));  // the autosave runs often

        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_size, LENGTH);
        EXPECT_LT(info.st_blocks * 512LL, 16LL << 20) << "the holes were filled";
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        std::string head(SAVE_FILE_SIZE, '\0');
        EXPECT_EQ(::pread(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
        EXPECT_TRUE(head == readFile("state.bin"));
        // One byte more on either side of the mark shows that the hole next to it still reads as
        // zero. The buffers start as 'x', so zeros in them must come from the file.
        std::string kept(mark.size() + 2, 'x');
        EXPECT_EQ(::pread(fd, kept.data(), kept.size(), MARK_AT - 1), static_cast<ssize_t>(kept.size()));
        EXPECT_EQ(kept, std::string(1, '\0') + mark + std::string(1, '\0'));
        std::string end(3, 'x');
        EXPECT_EQ(::pread(fd, end.data(), 3, LENGTH - 3), 3);
        EXPECT_EQ(end, c.endsWithData ? std::string("end") : std::string(3, '\0'));
        std::string between(4096, 'x');
        EXPECT_EQ(::pread(fd, between.data(), between.size(), 250LL << 20), 4096);
        EXPECT_EQ(between, std::string(4096, '\0'));
        ::close(fd);
        // Removed at once so that two files of this length never stand side by side.
        std::filesystem::remove(path);
    }
}

TEST_F(SaveFileTest, WithoutTheSaveFolderNothingIsWrittenOrRead)
{
    std::filesystem::remove_all(gameDir + "/save");
    fillListedState();
    auto before = std::make_unique<GameState>(gameState);

    saveGame(1);
    EXPECT_FALSE(fileExists("save"));

    resetGameState();
    fillListedState();
    // The filler gives the same values every time, so without these two changes a load that
    // brought back the earlier state would go unnoticed.
    party[1].hp = 999;
    mapGrid[3][4] = -5;
    loadGame(1);
    EXPECT_FALSE(fileExists("save"));
    EXPECT_EQ(party[1].hp, 999);
    EXPECT_EQ(mapGrid[3][4], -5);
    // The copy dates from before the two changes, so it gets them too and then describes the state
    // expected after the refused load.
    before->party[1].hp = 999;
    before->mapGrid[3][4] = -5;
    expectListedStateEqual(*before, gameState);
}

}  // namespace
