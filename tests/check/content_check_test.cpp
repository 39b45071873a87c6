// The content checker on small game folders: a sound one gives no finding, and each broken file
// is reported at the file and line at fault, as an error or a warning; the checker writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "check/content_check.hpp"
#include "support/game_fixture.hpp"

namespace {

// One object record of the object file: cellX, cellY, sprite, offsetX, offsetY, entry, motion.
struct ObjectRecord {
    int cellX, cellY, sprite, offsetX = 0, offsetY = 0, entry = 0, motion = 0;
};

// The sound folder's objects: the player in the west room, a person who talks, a door in the
// stub of wall at (3, 2) and a trigger on the floor. Row r is on line r + 101 of the object file.
// The door answers a player walking into the stub from the west, from the east and from below:
// a walker stops 1 or 2 pixels short of a wall to his left or above him, flush against one to his
// right, so the door sits 1 pixel right of the stub and 2 below it.
std::map<int, ObjectRecord> soundObjects()
{
    return {
        {1, {2, 4, 1}},
        {10, {5, 6, 2, 0, 0, 5}},
        {11, {3, 2, 50, 1, 2, 5}},
        {13, {2, 6, -30, 0, 0, 5}},
    };
}

std::string objectFile(const std::map<int, ObjectRecord>& records, int lastRow = 140)
{
    std::string text;
    for (int row = -100; row <= lastRow; ++row) {
        ObjectRecord r{0, 0, 0};
        if (auto found = records.find(row); found != records.end()) r = found->second;
        for (int value : {r.cellX, r.cellY, r.sprite, r.offsetX, r.offsetY, r.entry, r.motion, 0, 0})
            text += std::to_string(value) + ",";
        text += "0\n";
    }
    return text;
}

// Twelve rows of sixteen columns (as much as the 640 x 480 screen shows), one row a line: walls
// round the edge, a wall down column 6 that parts a west room (columns 1 to 5) from an east room
// (7 to 14), and a stub of wall at (3, 2): a walker's top edge reaches the stub's foot only from
// beside it. openNorth opens (1, 1) and (2, 1) to row 0, which the file never fills.
std::string tileFile(int rows = 12, bool openNorth = false, int columns = 16)
{
    std::string text;
    for (int y = 1; y <= rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const bool gap = openNorth && y == 1 && (x == 1 || x == 2);
            const bool wall =
                !gap && (y == 1 || y == rows || x == 0 || x == columns - 1 || x == 6 || (x == 3 && y == 2));
            text += std::string(wall ? "8" : "0") + (x < columns - 1 ? "," : "\n");
        }
    }
    return text;
}

// The objects' source as the content build copies it beside the object file: a comment line,
// a blank line, then one object a line in row order, so row r of records stands on line 3 + its place.
std::string objectSource(const std::map<int, ObjectRecord>& records, const std::string& extra = "")
{
    std::string text = "# the objects of map 1\n\n";
    for (const auto& [row, r] : records) {
        text += "  " + std::to_string(row) + " " + std::to_string(r.cellX) + " " + std::to_string(r.cellY) + "  " +
                std::to_string(r.sprite);
        if (r.entry) text += " entry=" + std::to_string(r.entry);
        if (r.motion) text += " motion=" + std::to_string(r.motion);
        if (r.offsetX) text += " ox=" + std::to_string(r.offsetX);
        if (r.offsetY) text += " oy=" + std::to_string(r.offsetY);
        text += extra + "   # row " + std::to_string(row) + "\n";
    }
    return text;
}

std::string numbers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "0\n";
    return text;
}

// script1 with the given lines as the body of entry 5, which starts at line 5.
std::string scriptWith(const std::vector<std::string>& body)
{
    std::string text = "entry 0\nplayer 1 hero\nend\nentry 5\n";
    for (const std::string& line : body) text += line + "\n";
    return text + "end\nthe notes go on after the last entry\n";
}

const char* const SOUND_BATTLES = "hero\nattack 1\nSpark\nhurtthis\nend\nend hero\n";

// A WAV file of a hundred silent 8-bit samples: a sound the game can play.
std::string shortWave()
{
    auto word32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto word16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "RIFF" + word32(36 + 100) + "WAVE" + "fmt " + word32(16) + word16(1) + word16(1) + word32(8000) +
           word32(8000) + word16(1) + word16(8) + "data" + word32(100) + std::string(100, char(128));
}
// A BMP of one blue pixel, 24 bits: a picture SDL loads.
std::string tinyPicture()
{
    auto word32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto word16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    return "BM" + word32(58) + word32(0) + word32(54) + word32(40) + word32(1) + word32(1) + word16(1) + word16(24) +
           word32(0) + word32(4) + word32(2835) + word32(2835) + word32(0) + word32(0) + std::string("\xFF\0\0\0", 4);
}
const char* const MISSING = "\x01missing";

struct BrokenFolderCase {
    const char* name;
    const char* path;  // the file the case replaces
    std::string contents;  // MISSING: the file is not there
    const char* file;  // what the checker must name; nullptr: the folder gives no finding at all
    int line;
    bool error;
    const char* message = nullptr;  // when given: the finding's text, exactly
    std::map<std::string, std::string> more = {};  // other files the case replaces
};

class ContentCheckTest : public GameTest {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        files = {
            {"jrpg.pal", numbers(768)},
            {"data/chars.spr", numbers(354)},
            {"maps.txt", "case 1\nlastrow 12\nlastcol 15\nmaps/one\n"},
            {"maps/one.txt", tileFile()},
            {"maps/one.obf", objectFile(soundObjects())},
            {"script1", scriptWith({"bool 3 = 1"})},
            {"battles1.jss", SOUND_BATTLES},
        };
    }

    void writeFolder()
    {
        writeStartupFiles();
        writeSheet("data/back2x.bmp", 45);
        writeSheet("data/spr2x.bmp", 10);
        for (const auto& [path, contents] : files)
            if (contents != MISSING) writeFile(path, contents);
    }

    static std::string describe(const CheckFindings& findings)
    {
        std::string text;
        for (const CheckFinding& f : findings.list)
            text += f.file + ":" + std::to_string(f.line) + ": " + (f.error ? "error: " : "warning: ") + f.text + "\n";
        return text;
    }

    std::map<std::string, std::string> files;
};

TEST_F(ContentCheckTest, SoundFolderGivesNoFinding)
{
    writeFolder();
    const CheckFindings findings = checkGameFolder();
    EXPECT_TRUE(findings.list.empty()) << describe(findings);
}

TEST_F(ContentCheckTest, EachBrokenFileIsNamedAtItsLine)
{
    auto withObject = [](int row, ObjectRecord record) {
        std::map<int, ObjectRecord> records = soundObjects();
        records[row] = record;
        return objectFile(records);
    };
    auto withSource = [](int row, ObjectRecord record) {
        std::map<int, ObjectRecord> records = soundObjects();
        records[row] = record;
        return objectSource(records);
    };
    const std::vector<BrokenFolderCase> cases = {
        // script1: commands, text, entries
        {"unknown command word", "script1", scriptWith({"paragrph Hello"}), "script1", 5, true},
        {"comma cuts text", "script1", scriptWith({"paragraph Hello, world"}), "script1", 5, true},
        {"script runs a missing entry", "script1", scriptWith({"script 9"}), "script1", 5, true},
        {"if runs a missing entry", "script1", scriptWith({"bool 3 = 1", "if 3 = 1 then script 9"}), "script1", 6, true},
        {"chgme names a missing entry", "script1", scriptWith({"chgme 9"}), "script1", 5, true},
        {"objset gives a missing entry", "script1", scriptWith({"objset 10 6 9"}), "script1", 5, true},
        {"startmenu without entry 1", "script1", scriptWith({"startmenu"}), "script1", 5, true},
        {"entry defined twice", "script1", "entry 0\nplayer 1 hero\nend\nentry 5\nend\nentry 5\nend\nnotes\n", "script1",
         6, false},
        {"entry without terminator", "script1", "entry 0\nplayer 1 hero\nend\nentry 5\nbool 3 = 1\n", "script1", 4, true},
        {"terminator last in the file", "script1", "entry 0\nplayer 1 hero\nend\nentry 5\nbool 3 = 1\nend", "script1", 6,
         true},
        {"header last in the file", "script1", "entry 0\nplayer 1 hero\nscript 5\nend\nentry 5", "script1", 3, true},
        {"entry nothing runs", "script1", "entry 0\nplayer 1 hero\nend\nentry 5\nend\nentry 90\nbool 3 = 1\nend\nnotes\n",
         "script1", 6, false, "entry 90 is never run: no object, trigger or line of an entry names it"},
        {"start entry missing", "script1", "entry 5\nbool 3 = 1\nend\nnotes\n", "script1", 1, true},
        // script1: arguments out of their tables
        {"object row outside the table", "script1", scriptWith({"faceup 300"}), "script1", 5, true},
        {"move of a row outside the table", "script1", scriptWith({"bool 3 = 1", "move -256 2 1 0"}), "script1", 6, true},
        {"object field outside the record", "script1", scriptWith({"objset 10 11 4"}), "script1", 5, true},
        {"people row outside the table", "script1", scriptWith({"setpeople 11 up 1 3"}), "script1", 5, true},
        {"people frame outside the record", "script1", scriptWith({"setpeople 2 up 0 3"}), "script1", 5, true},
        {"people direction in capitals", "script1", scriptWith({"setpeople 1 Up 1 3"}), "script1", 5, true},
        {"flag outside the table", "script1", scriptWith({"bool 8258 = 1"}), "script1", 5, true},
        {"negative flag", "script1", scriptWith({"if -1 = 1 then end"}), "script1", 5, true},
        {"party member outside the table", "script1", scriptWith({"setexperience 4 100"}), "script1", 5, true},
        {"runbeside of member 0", "script1", scriptWith({"runbeside 0"}), "script1", 5, true},
        {"enemy slot outside the table", "script1", scriptWith({"enemy 4 Slime 12 30 5 2 1 0 20 0"}), "script1", 5,
         true},
        {"map not in the index", "script1", scriptWith({"chfile 4"}), "script1", 5, true},
        {"missing picture", "script1", scriptWith({"fulsp gone.bmp"}), "script1", 5, true},
        {"missing tune", "script1", scriptWith({"music gone.mid"}), "script1", 5, true},
        {"missing tune of musicloop", "script1", scriptWith({"musicloop gone.mid"}), "script1", 5, true,
         "tune \"music/gone.mid\" does not exist: the music stays silent"},
        {"missing sound", "script1", scriptWith({"sound gone"}), "script1", 5, true,
         "sound \"sounds/gone.wav\" does not exist: this line plays nothing"},
        {"sound that is no WAV", "script1", scriptWith({"sound bell"}), "script1", 5, true,
         "sound \"sounds/bell.wav\" is not a WAV file the game can play: this line plays nothing",
         {{"sounds/bell.wav", "not a sound"}}},
        {"sound larger than the game loads", "script1", scriptWith({"sound bell"}), "script1", 5, true,
         "sound \"sounds/bell.wav\" is larger than 16 MB or not a plain file: the game does not load it and this "
         "line plays nothing",
         {{"sounds/bell.wav", shortWave() + std::string(16 * 1024 * 1024, '\0')}}},
        {"sound and musicloop that exist", "script1", scriptWith({"sound bell", "musicloop tune.mid"}), nullptr, 0, false,
         nullptr, {{"sounds/bell.wav", shortWave()}, {"music/tune.mid", "MThd"}}},
        // sounds.txt: an unknown event only leaves itself out; a missing sound is a mistake
        {"unknown event in sounds.txt", "sounds.txt", "cursor bell\nthunder bell\n", "sounds.txt", 2, false,
         "unknown event \"thunder\" is skipped (the events: cursor, confirm, cancel, hit, miss, heal, defeated, "
         "victory, levelup, typewriter)",
         {{"sounds/bell.wav", shortWave()}}},
        {"event without a sound in sounds.txt", "sounds.txt", "# notes\nhit\n", "sounds.txt", 2, false},
        {"missing sound in sounds.txt", "sounds.txt", "# notes\n\nHIT gone\n", "sounds.txt", 3, true,
         "sound \"sounds/gone.wav\" does not exist: the event HIT plays nothing"},
        {"sounds.txt whose sounds exist", "sounds.txt", "# notes\ncursor bell\ntypewriter bell\n", nullptr, 0, false,
         nullptr, {{"sounds/bell.wav", shortWave()}}},
        {"if that never holds", "script1", scriptWith({"if 3 = 2 then end"}), "script1", 5, false},
        // A paragraph's text is one field: a double quote is dropped and a second one ends the text.
        {"double quote in a paragraph", "script1", scriptWith({"paragraph Ada: \"Mind the well,\" she said."}),
         "script1", 5, true,
         "a double quote in this text: the game drops it and cuts the text at the next one, which never shows (write ' "
         "instead)"},
        // Notes after an entry that lost its end run as its lines up to the next header.
        {"entry whose end is missing before notes", "script1",
         "entry 0\nplayer 1 hero\nscript 6\nend\nentry 5\nbool 3 = 1\nthe guard's talk comes next\nand then his "
         "walk\nentry 6\nbool 4 = 1\nend\nnotes\n",
         "script1", 7, true,
         "unknown command word \"the\": entry 5 (line 5) has no end before this line, so the game runs this line and "
         "those after it until line 9 as part of entry 5; end the entry with a line \"end\""},
        {"last entry whose end is missing before notes", "script1",
         "entry 0\nplayer 1 hero\nend\nentry 5\nbool 3 = 1\nthe notes go on\n", "script1", 6, true,
         "unknown command word \"the\": entry 5 (line 4) has no end before this line, so the game runs this line and "
         "those after it until the end of the file as part of entry 5; end the entry with a line \"end\""},
        // Flags past the words a save writes are lost by a save and a load.
        {"last flag a save keeps", "script1", scriptWith({"bool 7687 = 1"}), nullptr, 0, false},
        {"flag past those a save keeps", "script1", scriptWith({"bool 7688 = 1"}), "script1", 5, false,
         "flag 7688 is past the flags a save keeps (0 to 7687): a game saved and loaded again has it clear; use a flag "
         "from that range"},
        {"if on a flag past those a save keeps", "script1", scriptWith({"bool 8000 = 1", "if 8000 = 1 then end"}),
         "script1", 6, false,
         "flag 8000 is past the flags a save keeps (0 to 7687): a game saved and loaded again has it clear; use a flag "
         "from that range"},
        // Only a bool line of an entry with a value other than 0 sets a flag.
        {"if on a flag nothing sets", "script1", scriptWith({"if 13 = 1 then end"}), "script1", 5, false,
         "no line of an entry sets flag 13 (bool 13 = 1): this if always finds it clear, so it never holds"},
        {"if on a clear flag nothing sets", "script1", scriptWith({"bool 13 = 0", "if 13 = 0 then end"}), "script1", 6,
         false, "no line of an entry sets flag 13 (bool 13 = 1): this if always finds it clear, so it always holds"},
        {"if on a flag set outside any entry", "script1",
         "entry 0\nplayer 1 hero\nend\nbool 13 = 1\nentry 5\nif 13 = 1 then end\nend\nnotes\n", "script1", 6, false,
         "no line of an entry sets flag 13 (bool 13 = 1): this if always finds it clear, so it never holds"},
        {"if on a flag another entry sets", "script1",
         "entry 0\nplayer 1 hero\nbool 13 = 1\nend\nentry 5\nif 13 = 1 then end\nend\nnotes\n", nullptr, 0, false},
        // An object given a sprite the sheet lacks is drawn as nothing: an enemy nobody sees.
        {"objset of a sprite past the sheet", "script1", scriptWith({"objset 20 3 11"}), "script1", 5, true,
         "objset gives object 20 sprite 11, outside the sprite sheet (1 to 10): the game draws nothing for it"},
        {"objset of a sprite below the sheet", "script1", scriptWith({"objset 20 3 -4"}), "script1", 5, true,
         "objset gives object 20 sprite -4, outside the sprite sheet (1 to 10): the game draws nothing for it"},
        {"objset of the last sprite, a touch object or none", "script1",
         scriptWith({"objset 20 3 10", "objset 21 3 50", "objset 22 3 -30", "objset 23 3 0"}), nullptr, 0, false},
        {"if with a misspelt action", "script1", scriptWith({"if 13 = 1 then scrpit 5"}), "script1", 5, true,
         "action \"scrpit\" is neither script nor end: this if does nothing, whatever flag 13 holds"},
        // maps
        {"map index without its fields", "maps.txt", "case 1\nlastrow 8\n", "maps.txt", 1, true},
        {"rows beyond the grid", "maps.txt", "case 1\nlastrow 200\nlastcol 15\nmaps/one\n", "maps.txt", 2, true},
        {"map with 0 rows", "maps.txt", "case 1\nlastrow 0\nlastcol 15\nmaps/one\n", "maps.txt", 2, true,
         "map 1 has 0 rows: 1 to 170 fit"},
        {"tile file missing", "maps/one.txt", MISSING, "maps.txt", 4, true},
        {"object file missing", "maps/one.obf", MISSING, "maps.txt", 4, true},
        {"tile file a row short", "maps/one.txt", tileFile(11), "maps/one.txt", 11, true},
        {"tile file a row long", "maps/one.txt", tileFile(13), "maps/one.txt", 13, true},
        {"object file a record short", "maps/one.obf", objectFile(soundObjects(), 139), "maps/one.obf", 240, true},
        {"object outside the grid", "maps/one.obf", withObject(12, {16, 3, 2}), "maps/one.obf", 113, true},
        {"object above the first row", "maps/one.obf", withObject(12, {2, 0, 2}), "maps/one.obf", 113, true},
        {"sprite past the sheet", "maps/one.obf", withObject(12, {2, 5, 11}), "maps/one.obf", 113, true},
        {"blinking sprite past the sheet", "maps/one.obf", withObject(12, {2, 5, 10, 0, 0, 0, 60}), "maps/one.obf",
         113, true},
        {"object runs a missing entry", "maps/one.obf", withObject(12, {2, 6, 2, 0, 0, 9}), "maps/one.obf", 113, true},
        {"trigger runs a missing entry", "maps/one.obf", withObject(12, {5, 6, -30, 0, 0, 9}), "maps/one.obf", 113,
         true},
        {"door in the other room", "maps/one.obf", withObject(12, {9, 3, 50, 0, 0, 5}), "maps/one.obf", 113, true},
        {"door on the far side of a wall", "maps/one.obf", withObject(12, {7, 4, 50, 0, 0, 5}), "maps/one.obf", 113,
         true},
        {"trigger in the other room", "maps/one.obf", withObject(12, {9, 3, -30, 0, 0, 5}), "maps/one.obf", 113, true},
        // The top of a walker never comes closer than 2 pixels to a wall above it: a door in a
        // north wall is reached only from a strip along the wall that is open above.
        {"door flush in a straight wall", "maps/one.obf", withObject(12, {2, 1, 50, 0, 0, 5}), "maps/one.obf", 113,
         true},
        {"map edge open to the walker", "maps/one.txt", tileFile(12, true), "maps/one.txt", 1, false},
        // A door in a wall must answer a player who walks straight into it, wherever he stops:
        // the error names the objects' source and the offset that fixes it.
        {"door in a north wall without oy", "maps/one.obf", withObject(12, {1, 1, 50, 0, 0, 5}), "maps/one.objects",
         6, true,
         "touch object 12 at (1, 1): a player walking up into it stops 2 pixels short and space does nothing; move "
         "it 2 pixels toward him with oy=2",
         {{"maps/one.objects", withSource(12, {1, 1, 50, 0, 0, 5})}}},
        {"door in a north wall with oy=2", "maps/one.obf", withObject(12, {1, 1, 50, 0, 2, 5}), nullptr, 0, false,
         nullptr, {{"maps/one.objects", withSource(12, {1, 1, 50, 0, 2, 5})}}},
        {"door on the east side of a wall without ox", "maps/one.obf", withObject(12, {0, 5, 50, 0, 0, 5}),
         "maps/one.objects", 6, true,
         "touch object 12 at (0, 5): a player walking left into it stops 2 pixels short and space does nothing; "
         "move it 2 pixels toward him with ox=2",
         {{"maps/one.objects", withSource(12, {0, 5, 50, 0, 0, 5})}}},
        // Reached from both sides of the stub, the door may move only as far as keeps it in reach
        // of the side that reaches it now.
        {"door on a stub reached from both sides", "maps/one.obf", withObject(11, {3, 2, 50, 0, 2, 5}),
         "maps/one.objects", 5, true,
         "touch object 11 at (3, 2): a player walking left into it stops 2 pixels short and space does nothing; "
         "move it 1 pixel toward him with ox=1",
         {{"maps/one.objects", withSource(11, {3, 2, 50, 0, 2, 5})}}},
        // A person or thing that answers space must answer a player who walks into it a little off
        // its line: a lone wall tile beside it stops him first, flush against it.
        {"person below a lone wall tile", "maps/one.obf", withObject(12, {3, 3, 2, 0, 0, 5}), "maps/one.objects", 6,
         true, "object 12 at (3, 3): a player walking right into it 2 pixels above its line is stopped against it by "
               "the map and space does nothing; clear the tiles beside it or move it",
         {{"maps/one.objects", withSource(12, {3, 3, 2, 0, 0, 5})}}},
        {"person in the open", "maps/one.obf", withObject(12, {4, 5, 2, 0, 0, 5}), nullptr, 0, false, nullptr,
         {{"maps/one.objects", withSource(12, {4, 5, 2, 0, 0, 5})}}},
        {"map smaller than the screen", "maps/one.txt", tileFile(8, false, 12), "maps/one.txt", 1, false,
         "map 1 is 12 x 8 tiles, smaller than the 640 x 480 screen: its bottom right corner sits in the screen's, "
         "with strips above row 1 and left of column 0 that are not part of the map; 16 x 12 tiles (lastcol 15, "
         "lastrow 12) is the smallest that fills it",
         {{"maps.txt", "case 1\nlastrow 8\nlastcol 11\nmaps/one\n"}}},
        {"map files no map loads", "maps/old.txt", tileFile(), "maps/old.txt", 1, false,
         "\"maps/old.txt\" belongs to no map of \"maps.txt\": no map loads it"},
        // battles1.jss
        {"party name without a section", "battles1.jss", "heroine\nattack 1\nSpark\nhurtthis\nend\nend heroine\n",
         "script1", 2, true},
        {"blocks with a gap", "battles1.jss", "hero\nattack 2\nSpark\nhurtthis\nend\nend hero\n", "battles1.jss", 2,
         true},
        {"second block numbered 3", "battles1.jss",
         "hero\nattack 1\nSpark\nhurtthis\nend\nattack 3\nBlaze\nhurtthis\nend\nend hero\n", "battles1.jss", 6, true},
        {"unknown block command", "battles1.jss", "hero\nattack 1\nSpark\nhurtthat\nend\nend hero\n", "battles1.jss", 4,
         true},
        {"block line cut by commas", "battles1.jss", "hero\nattack 1\nSpark\nflash -1, -1, -1, 2\nhurtthis\nend\nend hero\n",
         "battles1.jss", 4, true,
         "\"flash -1\" is cut by a comma: the game reads each comma as the end of a line; write \"flash -1 -1 -1 2\""},
        {"section without its end", "battles1.jss", "hero\nattack 1\nSpark\nhurtthis\nend\n", "battles1.jss", 1, false},
        {"block sound that is missing", "battles1.jss", "hero\nattack 1\nSpark\nsound Zap\nhurtthis\nend\nend hero\n",
         "battles1.jss", 4, true,
         "sound \"sounds/zap.wav\" does not exist: this block line (read in lower case) plays nothing",
         {{"sounds/Zap.wav", shortWave()}}},
        {"block sound that exists", "battles1.jss", "hero\nattack 1\nSpark\nsound Zap\nhurtthis\nend\nend hero\n",
         nullptr, 0, false, nullptr, {{"sounds/zap.wav", shortWave()}}},
        // the start-up files
        // the mark of a content build that did not finish
        {"content build that did not finish", ".build-unfinished", "", ".build-unfinished", 1, true,
         "the last content build of this folder did not finish (a tool failed or the build was stopped): what is "
         "checked here may be older than its sources; mend what the build reported and build again"},
        {"palette a number short", "jrpg.pal", numbers(767), "jrpg.pal", 767, true},
        {"font a number long", "data/chars.spr", numbers(355), "data/chars.spr", 355, true},
        {"unknown configuration key", "config.cfg", "xres, 640\nyres, 480\nfullscreen\n", "config.cfg", 3, false},
        {"width without height", "config.cfg", "depth\n16\nxres\n800\n", "config.cfg", 3, true},
        {"screen depth of 12", "config.cfg", "xres, 320\nyres, 240\ndepth, 12\n", "config.cfg", 3, false},
        {"picture scaled twice", "config.cfg", "xres, 640\nyres, 480\nscale, 2\n", nullptr, 0, false},
        {"scale past four", "config.cfg", "xres, 640\nyres, 480\nscale, 9\n", "config.cfg", 3, false,
         "scale 9 is not 1 to 4: the game shows the picture unscaled"},
        // knock-outs, the defeat entry and an enemy's worth
        {"knockouts neither on nor off", "script1", scriptWith({"knockouts yes"}), "script1", 5, true},
        {"knockouts without a word", "script1", scriptWith({"knockouts"}), "script1", 5, true},
        {"defeat runs a missing entry", "script1", scriptWith({"defeat 9"}), "script1", 5, true},
        {"entry run only as the defeat entry", "script1",
         "entry 0\nplayer 1 hero\ndefeat 90\nknockouts on\nend\nentry 5\nend\nentry 90\nbool 3 = 1\nend\nnotes\n",
         nullptr, 0, false},
        {"enemy worth that is not a number", "script1", scriptWith({"enemy 1 Slime 12 30 5 2 1 0 20 0 lots"}),
         "script1", 5, true},
        {"enemy worth below zero", "script1", scriptWith({"enemy 1 Slime 12 30 5 2 1 0 20 0 -4"}), "script1", 5,
         false},
        // an enemy's own attack blocks
        {"enemy section that the battle file lacks", "script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 thorns"}),
         "script1", 5, true,
         "enemy section \"thorns\" is not in \"battles1.jss\" (its first line must be the name in lower case): the enemy "
         "makes plain attacks only"},
        {"enemy section in capitals in the battle file", "script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 Thorns"}),
         "script1", 5, true, nullptr,
         {{"battles1.jss", std::string(SOUND_BATTLES) + "Thorns\nattack 1\nThorn Storm\nhurtthis\nend\nend thorns\n"}}},
        {"enemy section without attack 1", "script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 thorns"}), "script1",
         5, true, "enemy section \"thorns\" of \"battles1.jss\" has no attack 1: the enemy makes plain attacks only",
         {{"battles1.jss", std::string(SOUND_BATTLES) + "thorns\nattack 2\nThorn Storm\nhurtthis\nend\nend thorns\n"}}},
        {"enemy section with attack 1", "script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 Thorns"}), nullptr, 0,
         false, nullptr,
         {{"battles1.jss", std::string(SOUND_BATTLES) + "thorns\nattack 1\nThorn Storm\naquiretarget\nhurtthis\nend\n"
                                                         "end thorns\n"}}},
        {"enemy section none", "script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 none"}), nullptr, 0, false},
        {"enemy section name past 20 characters", "script1",
         scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 abcdefghijklmnopqrstu"}), "script1", 5, true},
        {"unknown command in an enemy block", "battles1.jss",
         std::string(SOUND_BATTLES) + "thorns\nattack 1\nThorn Storm\nhurtall\nend\nend thorns\n", "battles1.jss", 10,
         true, "unknown block command \"hurtall\" in a block of thorns",
         {{"script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 thorns"})}}},
        {"enemy block without its end", "battles1.jss",
         std::string(SOUND_BATTLES) + "thorns\nattack 1\nThorn Storm\nhurtthis\n", "battles1.jss", 7, true,
         "the last block of thorns has no end before the end of the file",
         {{"script1", scriptWith({"enemy 1 Stag 12 30 5 2 1 0 20 0 0 thorns"})}}},
        // the words a game opts into
        {"afterload runs a missing entry", "script1", scriptWith({"afterload 9"}), "script1", 5, true,
         "afterload runs entry 9, which \"script1\" does not define"},
        {"afterload 0 runs nothing", "script1", scriptWith({"afterload 0"}), nullptr, 0, false},
        {"entry run only after loads", "script1",
         "entry 0\nplayer 1 hero\nafterload 7\nend\nentry 5\nbool 3 = 1\nend\nentry 7\nnight\nend\nnotes\n", nullptr, 0,
         false},
        {"waitrelease and continue given", "config.cfg", "xres, 640\nyres, 480\nwaitrelease, 1\ncontinue, 0\n", nullptr, 0,
         false},
        {"waitrelease of 2", "config.cfg", "xres, 640\nyres, 480\nwaitrelease, 2\n", "config.cfg", 3, false,
         "\"waitrelease\" is \"2\", not 0 or 1: it stays off"},
        {"continue of yes", "config.cfg", "xres, 640\nyres, 480\ncontinue, yes\n", "config.cfg", 3, false,
         "\"continue\" is \"yes\", not 0 or 1: it stays off"},
        {"continue without a value", "config.cfg", "xres, 640\nyres, 480\nContinue\n", "config.cfg", 3, false,
         "\"continue\" has no value after it: it stays off"},
        {"raincolour and hideemptyitems given", "config.cfg", "xres, 640\nyres, 480\nraincolour, 103\nhideemptyitems, 1\n",
         nullptr, 0, false},
        {"raincolour past the palette", "config.cfg", "xres, 640\nyres, 480\nraincolour, 256\n", "config.cfg", 3, false,
         "\"raincolour\" is \"256\", not a palette colour 1 to 255: the rain stays black"},
        {"raincolour of 0", "config.cfg", "xres, 640\nyres, 480\nraincolour, 0\n", "config.cfg", 3, false,
         "\"raincolour\" is \"0\", not a palette colour 1 to 255: the rain stays black"},
        {"raincolour without a value", "config.cfg", "xres, 640\nyres, 480\nraincolour\n", "config.cfg", 3, false,
         "\"raincolour\" has no value after it: the rain stays black"},
        {"hideemptyitems of 2", "config.cfg", "xres, 640\nyres, 480\nhideemptyitems, 2\n", "config.cfg", 3, false,
         "\"hideemptyitems\" is \"2\", not 0 or 1: it stays off"},
        {"the menu words and standafterwin given", "config.cfg",
         "xres, 640\nyres, 480\ncontinue, 1\ncontinuefirst, 1\nsavesalike, 1\nexitanswers, 1\nstandafterwin, 25\n", nullptr,
         0, false},
        {"continuefirst without continue", "config.cfg", "xres, 640\nyres, 480\ncontinuefirst, 1\n", "config.cfg", 3, false,
         "\"continuefirst\" without \"continue, 1\" does nothing: there is no Continue to put first"},
        {"savesalike of 2", "config.cfg", "xres, 640\nyres, 480\nsavesalike, 2\n", "config.cfg", 3, false,
         "\"savesalike\" is \"2\", not 0 or 1: it stays off"},
        {"standafterwin past a hundred", "config.cfg", "xres, 640\nyres, 480\nstandafterwin, 150\n", "config.cfg", 3, false,
         "\"standafterwin\" is \"150\", not a percent 1 to 100: knocked-out members stay down"},
        {"standafterwin without a value", "config.cfg", "xres, 640\nyres, 480\nstandafterwin\n", "config.cfg", 3, false,
         "\"standafterwin\" has no value after it: knocked-out members stay down"},
        {"battlewait and battlecues given", "config.cfg", "xres, 640\nyres, 480\nbattlewait, 1\nbattlecues, 0\n", nullptr, 0,
         false},
        {"battlecues of on", "config.cfg", "xres, 640\nyres, 480\nbattlecues, on\n", "config.cfg", 3, false,
         "\"battlecues\" is \"on\", not 0 or 1: it stays off"},
        {"startmenu with a backdrop that is not there", "script1",
         "entry 0\nplayer 1 hero\nend\nentry 1\nstartmenu gone.bmp\nend\nnotes\n", "script1", 5, true,
         "backdrop \"pics/gone.bmp\" does not exist or is not a BMP the game can load: the title menu shows without it"},
        {"startmenu with a backdrop that is no picture", "script1",
         "entry 0\nplayer 1 hero\nend\nentry 1\nstartmenu menu.bmp\nend\nnotes\n", "script1", 5, true,
         "backdrop \"pics/menu.bmp\" does not exist or is not a BMP the game can load: the title menu shows without it",
         {{"pics/menu.bmp", "BM not a picture"}}},
        {"startmenu with a backdrop that loads", "script1",
         "entry 0\nplayer 1 hero\nend\nentry 1\nstartmenu menu.bmp\nend\nentry 5\nend\nnotes\n", nullptr, 0, false, nullptr,
         {{"pics/menu.bmp", tinyPicture()}}},
    };
    for (const BrokenFolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& item : std::filesystem::directory_iterator(gameDir)) std::filesystem::remove_all(item.path());
        std::filesystem::create_directories(gameDir + "/data");
        std::map<std::string, std::string> saved = files;
        files[c.path] = c.contents;
        for (const auto& [path, contents] : c.more) files[path] = contents;
        writeFolder();
        files = saved;

        const CheckFindings findings = checkGameFolder();
        if (!c.file) {
            EXPECT_TRUE(findings.list.empty()) << describe(findings);
            continue;
        }
        bool named = false;
        for (const CheckFinding& f : findings.list)
            named = named || (f.file == c.file && f.line == c.line && f.error == c.error && (!c.message || f.text == c.message));
        EXPECT_TRUE(named) << "wanted " << c.file << ":" << c.line << (c.error ? " error" : " warning")
                           << (c.message ? std::string(": ") + c.message : std::string()) << ", got:\n"
                           << describe(findings);
        if (!c.error) {
            for (const CheckFinding& f : findings.list) EXPECT_FALSE(f.error) << describe(findings);
        }
    }
}

// The game reads each comma of "battles1.jss" as the end of a line: a cut block line is one error
// at its line, not an unknown command for each piece; pieces that are commands run as lines would.
TEST_F(ContentCheckTest, BlockLineCutByCommasIsOneErrorAtItsLine)
{
    struct CutCase {
        const char* blockLine;
        const char* report;
    };
    const std::vector<CutCase> cases = {
        {"flash -1, -1, -1, 2",
         "battles1.jss:4: error: \"flash -1\" is cut by a comma: the game reads each comma as the end of a line; "
         "write \"flash -1 -1 -1 2\"\n"},
        {"  drainmana 3 ,hurt him", "battles1.jss:4: error: \"drainmana 3\" is cut by a comma: the game reads each comma "
                                    "as the end of a line; write \"drainmana 3 hurt him\"\n"},
        {"hurtthis, pause", ""},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.blockLine);
        files["battles1.jss"] = std::string("hero\nattack 1\nSpark\n") + c.blockLine + "\nhurtthis\nend\nend hero\n";
        writeFolder();
        EXPECT_EQ(describe(checkGameFolder()), c.report);
    }
}

// Every way the game runs an entry counts: the start (0), startmenu's new game (1), objects and
// triggers (also one without a sprite yet), script, if ... then script, chgme and objset ROW 6.
TEST_F(ContentCheckTest, EntriesRunAnyWayAreNotWarnedAbout)
{
    std::map<int, ObjectRecord> records = soundObjects();
    records[20] = {4, 4, 0, 0, 0, 20};
    files["maps/one.obf"] = objectFile(records);
    std::string script = "entry 0\nplayer 1 hero\nstartmenu\nscript 6\nbool 3 = 1\nif 3 = 1 then script 7\nchgme 8\n"
                         "objset 10 6 9\nend\n";
    for (int entry : {1, 5, 6, 7, 8, 9, 20}) script += "entry " + std::to_string(entry) + "\nbool 4 = 1\nend\n";
    files["script1"] = script + "notes\n";
    writeFolder();
    const CheckFindings findings = checkGameFolder();
    EXPECT_TRUE(findings.list.empty()) << describe(findings);
}

// With the objects' source beside the object file, an object's finding names the source's line;
// a source that no longer makes the object file beside it (stale, or one the tool would refuse)
// is not trusted, and the object file's own line (row + 101) is named.
TEST_F(ContentCheckTest, ObjectFindingsNameTheSourceLineWhenTheSourceMakesTheFile)
{
    struct SourceCase {
        const char* name;
        ObjectRecord record;  // row 12
        std::string source;   // empty: the source of the object file with row 12, ending each line with extra
        const char* file;
        int line;
        const char* extra = "";
    };
    std::map<int, ObjectRecord> without = soundObjects();
    std::map<int, ObjectRecord> stale = without;
    stale[12] = {9, 3, 50, 0, 0, 6};
    const std::vector<SourceCase> cases = {
        {"door in the other room", {9, 3, 50, 0, 0, 5}, "", "maps/one.objects", 6},
        {"object runs a missing entry", {2, 6, 2, 0, 0, 9}, "", "maps/one.objects", 6},
        {"sprite past the sheet", {2, 5, 11, 0, 0, 0, 0}, "", "maps/one.objects", 6},
        {"source without the row", {9, 3, 50, 0, 0, 5}, objectSource(without), "maps/one.obf", 113},
        {"source with another entry", {9, 3, 50, 0, 0, 5}, objectSource(stale), "maps/one.obf", 113},
        {"source the tool refuses", {9, 3, 50, 0, 0, 5}, "", "maps/one.obf", 113, " depth=3"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, ObjectRecord> records = soundObjects();
        records[12] = c.record;
        files["maps/one.obf"] = objectFile(records);
        files["maps/one.objects"] = c.source.empty() ? objectSource(records, c.extra) : c.source;
        writeFolder();
        const CheckFindings findings = checkGameFolder();
        ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
        EXPECT_EQ(findings.list[0].file, c.file);
        EXPECT_EQ(findings.list[0].line, c.line);
        EXPECT_TRUE(findings.list[0].error);
    }
}

// With the map's drawing and the legend beside the tile file, a finding about the tiles names
// the drawing's line; a drawing that no longer makes the tile file is not trusted.
TEST_F(ContentCheckTest, TileFindingsNameTheMapSourceLineWhenTheSourceMakesTheFile)
{
    // The drawing of tileFile(rows, true): '#' lines and a blank one above, one row a line.
    auto drawing = [](int rows, char changed) {
        std::string text = "# map 1\n\n";
        std::string tiles = tileFile(rows, true);
        for (char c : tiles) {
            if (c == ',') continue;
            text += c == '8' ? 'W' : c == '0' ? changed : c;
        }
        return text;
    };
    struct Case {
        const char* name;
        int rows;                // of the tile file
        std::string source;      // empty: no drawing
        const char* file;
        int line;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"edge open, drawing beside", 12, drawing(12, ','), "maps/one.map", 3,
         "the player can walk off map 1 at cell (1, 0): its edge is open"},
        {"edge open, no drawing", 12, "", "maps/one.txt", 1, "the player can walk off map 1 at cell (1, 0): its edge is open"},
        {"edge open, stale drawing", 12, drawing(12, '.'), "maps/one.txt", 1,
         "the player can walk off map 1 at cell (1, 0): its edge is open"},
        {"a row more than maps.txt gives", 13, drawing(13, ','), "maps/one.map", 15,
         "the map has 13 rows of 16 tiles (208); maps.txt gives it 12 rows of 16 columns"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& item : std::filesystem::directory_iterator(gameDir)) std::filesystem::remove_all(item.path());
        std::filesystem::create_directories(gameDir + "/data");
        files["maps/one.txt"] = tileFile(c.rows, true);
        if (!c.source.empty()) {
            files["maps/one.map"] = c.source;
            files["maps/tiles.legend"] = "# character code name\n, 0 grass\n. 4 floor\nW 8 wall\n";
        } else {
            files.erase("maps/one.map");
            files.erase("maps/tiles.legend");
        }
        writeFolder();
        const CheckFindings findings = checkGameFolder();
        bool named = false;
        for (const CheckFinding& f : findings.list) named = named || (f.file == c.file && f.line == c.line && f.text == c.text);
        EXPECT_TRUE(named) << "wanted " << c.file << ":" << c.line << ": " << c.text << ", got:\n" << describe(findings);
    }
    files.erase("maps/one.map");
    files.erase("maps/tiles.legend");
    files["maps/one.txt"] = tileFile();
}

// The content's source folder is no game folder: one error says so and names the folder to check,
// instead of one for every file the build has not made there.
TEST_F(ContentCheckTest, TheSourceFolderIsToldToCheckTheBuiltFolderInstead)
{
    const std::string said =
        ":1: error: this is the content's source folder, not a game folder: the build makes the game folder from it; "
        "check that one instead (build/game in the repository: build/oath --check build/game)\n";
    writeFile("maps/one.objects", objectSource(soundObjects()));
    writeFile("maps/one.map", "# map 1\nWWW\n");
    writeFile("script1", scriptWith({"bool 3 = 1"}));
    testing::internal::CaptureStdout();
    int code = runContentCheck(gameDir);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(out, "maps/one.map" + said + "1 errors, 0 warnings\n");

    // The repository's own content folder.
    testing::internal::CaptureStdout();
    code = runContentCheck(std::string(VALE_SOURCE_DIR) + "/content");
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find(".map" + said + "1 errors, 0 warnings\n"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST_F(ContentCheckTest, MissingSheetIsAnError)
{
    writeFolder();
    std::filesystem::remove(gameDir + "/data/spr2x.bmp");
    const CheckFindings findings = checkGameFolder();
    ASSERT_EQ(findings.list.size(), 1u) << describe(findings);
    EXPECT_EQ(findings.list[0].file, "data/spr2x.bmp");
    EXPECT_TRUE(findings.list[0].error);
}

// The report closes with the count and the exit code says whether there was an error; the folder
// is left exactly as it was, although the game itself would write an autosave for every entry run.
TEST_F(ContentCheckTest, ReportClosesWithCountsAndWritesNothing)
{
    files["script1"] = scriptWith({"paragrph Hello", "if 3 = 2 then end"});
    writeFolder();
    auto listing = [&] {
        std::map<std::string, std::filesystem::file_time_type> seen;
        for (const auto& item : std::filesystem::recursive_directory_iterator(gameDir))
            seen[item.path().string()] = std::filesystem::last_write_time(item.path());
        return seen;
    };
    const auto before = listing();

    testing::internal::CaptureStdout();
    const int code = runContentCheck(gameDir);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(code, 1);
    EXPECT_NE(out.find("script1:5: error: unknown command word \"paragrph\"\n"), std::string::npos) << out;
    EXPECT_NE(out.find("script1:6: warning: "), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "1 errors, 1 warnings\n") << out;
    EXPECT_EQ(listing(), before);
}

TEST_F(ContentCheckTest, SoundFolderExitsWithZero)
{
    writeFolder();
    testing::internal::CaptureStdout();
    const int code = runContentCheck(gameDir);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "0 errors, 0 warnings\n");
}

// Garbage in every file the checker reads: it reports and ends, whatever it finds.
TEST_F(ContentCheckTest, GarbageFolderIsReportedWithoutCrashing)
{
    std::string garbage;
    for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
    for (auto& [path, contents] : files) contents = garbage;
    files["config.cfg"] = garbage;
    files["maps.txt"] = "case 1,lastrow 999999999999,lastcol -5,maps/one\ncase 2,x,y\n";
    writeFolder();
    writeFile("data/back2x.bmp", garbage);
    const CheckFindings findings = checkGameFolder();
    bool anyError = false;
    for (const CheckFinding& f : findings.list) anyError = anyError || f.error;
    EXPECT_TRUE(anyError) << describe(findings);
}

// The depths the game opens: 0 (SDL chooses), 8, 15, 16, 24 and 32, by the game's own rule. Any
// other is warned about at its value's line; without a size the game takes its default mode.
TEST_F(ContentCheckTest, ScreenDepthTheGameDoesNotOpenIsWarnedAbout)
{
    struct DepthCase {
        const char* config;
        int line;  // 0: no finding
        int depth;
    };
    const std::vector<DepthCase> cases = {
        {"xres, 320\nyres, 240\ndepth, 9\n", 3, 9},
        {"xres, 320\nyres, 240\ndepth, 31\n", 3, 31},
        {"xres, 320\nyres, 240\ndepth, 33\n", 3, 33},
        {"depth\n-8\nxres\n640\nyres\n480\n", 2, -8},
        {"xres, 320\nyres, 240\ndepth, 16\ndepth, 12\n", 4, 12},  // the last value wins
        {"xres, 320\nyres, 240\ndepth, 12\ndepth, 24\n", 0, 0},
        {"xres, 320\nyres, 240\ndepth, 0\n", 0, 0},
        {"xres, 320\nyres, 240\ndepth, 15\n", 0, 0},
        {"xres, 320\nyres, 240\ndepth, 8\n", 0, 0},
        {"xres, 320\nyres, 240\ndepth, 16\n", 0, 0},
        {"xres, 320\nyres, 240\ndepth, 24\n", 0, 0},
        {"xres, 320\nyres, 240\ndepth, 32.2\n", 0, 0},
        {"xres, 320\nyres, 240\n", 0, 0},
        {"depth, 15\nsdl_doublebuf\n", 0, 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.config);
        files["config.cfg"] = c.config;
        writeFolder();
        const CheckFindings findings = checkGameFolder();
        if (c.line == 0) {
            EXPECT_TRUE(findings.list.empty()) << describe(findings);
            continue;
        }
        EXPECT_EQ(describe(findings), "config.cfg:" + std::to_string(c.line) + ": warning: depth " +
                                          std::to_string(c.depth) +
                                          " is not 0, 8, 15, 16, 24 or 32: the game does not open its window\n");
    }
}

// A file full of the same mistake lists the first hundred errors and warnings of the file, then
// one line with how many more were found; the closing count and the exit code take in them all.
TEST_F(ContentCheckTest, RepeatedFindingsOfAFileAreListedAHundredTimesAndCounted)
{
    std::string config = "xres, 640\nyres, 480\n";
    for (int i = 0; i < 200000; ++i) config += "fullscreen\n";  // about 2 MB
    files["config.cfg"] = config;
    files["script1"] = scriptWith(std::vector<std::string>(150, "paragrph Hello"));
    writeFolder();

    testing::internal::CaptureStdout();
    const int code = runContentCheck(gameDir);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(code, 1);
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(": warning: unknown key \"fullscreen\" is skipped\n"), 100u);
    EXPECT_EQ(count("config.cfg:102: warning: unknown key"), 1u);
    EXPECT_EQ(count("config.cfg:103: warning: unknown key"), 0u);
    EXPECT_EQ(count("config.cfg:103: warning: 199900 more warnings of this file are left out (the first 100 are listed)\n"),
              1u)
        << out.substr(0, 400);
    EXPECT_EQ(count(": error: unknown command word \"paragrph\"\n"), 100u);
    EXPECT_EQ(count("script1:105: error: 50 more errors of this file are left out (the first 100 are listed)\n"), 1u);
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1), "150 errors, 200000 warnings\n");
    EXPECT_LT(out.size(), 40000u);
}

// A file larger than the checker reads gives one error at its line 1 and nothing else: it is not
// read, and the checks that would need it do not report what they cannot see.
TEST_F(ContentCheckTest, FileOverTheSizeLimitGivesOneErrorAndIsNotRead)
{
    for (const char* path :
         {"config.cfg", "jrpg.pal", "data/chars.spr", "maps.txt", "maps/one.txt", "maps/one.obf", "script1", "battles1.jss"}) {
        SCOPED_TRACE(path);
        for (const auto& item : std::filesystem::directory_iterator(gameDir)) std::filesystem::remove_all(item.path());
        std::filesystem::create_directories(gameDir + "/data");
        writeFolder();
        if (std::string(path) == "config.cfg") writeFile(path, "xres, 640\nyres, 480\n");
        // Zeros past the file's own text, without disk blocks.
        std::filesystem::resize_file(gameDir + "/" + path, CHECKED_FILE_LIMIT + 1);

        const CheckFindings findings = checkGameFolder();
        EXPECT_EQ(describe(findings), std::string(path) + ":1: error: the file holds " +
                                          std::to_string(CHECKED_FILE_LIMIT + 1) +
                                          " bytes, more than the 16 MB the checker reads: it is not checked\n");
    }
}

// A file of exactly the limit is read to its end.
TEST_F(ContentCheckTest, FileOfExactlyTheSizeLimitIsRead)
{
    std::string config = "xres, 640\nyres, 480\ndepth, 12\n";
    config += std::string(static_cast<size_t>(CHECKED_FILE_LIMIT) - config.size() - 7, '\n') + "wide\n\n\n";
    ASSERT_EQ(static_cast<long long>(config.size()), CHECKED_FILE_LIMIT);
    files["config.cfg"] = config;
    writeFolder();
    const CheckFindings findings = checkGameFolder();
    const int wideLine = static_cast<int>(std::count(config.begin(), config.end() - 7, '\n')) + 1;
    EXPECT_EQ(describe(findings), "config.cfg:" + std::to_string(wideLine) +
                                      ": warning: unknown key \"wide\" is skipped\nconfig.cfg:3: warning: depth 12 is not 0, "
                                      "8, 15, 16, 24 or 32: the game does not open its window\n");
}

}  // namespace
