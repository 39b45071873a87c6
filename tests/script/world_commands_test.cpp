// Object, person, walking, map and camera commands, run through the executor.
#include <cstring>

#include "script/executor.hpp"
#include "script/script_fixture.hpp"
#include "script/world_commands.hpp"

namespace {

// Map position in pixels: a cell is 40 wide and the offset is added to it. Comparing pixels makes
// a test independent of how a position is divided between cell and offset. The long long factor
// keeps the product from overflowing an int.
long long pixelX(int row)
{
    return 40LL * objects[row].cellX + objects[row].offsetX;
}

long long pixelY(int row)
{
    return 40LL * objects[row].cellY + objects[row].offsetY;
}

TEST_F(ScriptTest, ObjsetSetsAFieldByNumberAndLeavesATrace)
{
    // Rows from -255 to 255 are valid, and both ends are used here.
    runLines("objset 5 3 12\nobjset 3 6 25\nobjset -255 10 4\nobjset 255 1 -9");
    EXPECT_EQ(objects[5].sprite, 12);
    EXPECT_EQ(objects[3].scriptEntry, 25);
    EXPECT_EQ(objects[-255].person, 4);
    EXPECT_EQ(objects[255].cellX, -9);
    EXPECT_EQ(history(), (std::vector<std::string>{"Obj set5312", "Obj set3625", "Obj set-255104", "Obj set2551-9"}));
}

TEST_F(ScriptTest, ObjsetWithABadRowOrFieldDoesNothing)
{
    const auto before = objects;
    // Rows 256 and -256 lie just outside the table, and fields run from 1 to 10. A refused command
    // must not leave a trace in the history either.
    runLines("objset 256 1 5\nobjset -256 1 5\nobjset 1 0 5\nobjset 1 11 5\nobjset 1 -3 5");
    EXPECT_EQ(std::memcmp(&before, &objects, sizeof objects), 0);
    EXPECT_EQ(history(), std::vector<std::string>{});
}

TEST_F(ScriptTest, SetpeopleThenFaceCommandsUseFrameOne)
{
    // The face command goes from the object's row to its person and takes the first frame of that
    // direction, so object 8 shows what was set for person 2.
    objects[8].person = 2;
    runLines("setpeople 2 up 1 17\nfaceup 8");
    EXPECT_EQ(objects[8].sprite, 17);

    struct FaceCase {
        const char* direction;
        const char* face;
        int sprite;
    };
    // The sprites all differ, so a command reading another direction's frame would show up.
    const FaceCase cases[] = {{"down", "facedown", 18}, {"left", "faceleft", 19}, {"right", "faceright", 20},
                              {"special", "special", 21}, {"up", "faceup", 22}};
    for (const FaceCase& c : cases) {
        objects[8].sprite = 0;
        runLines(std::string("setpeople 2 ") + c.direction + " 1 " + std::to_string(c.sprite) + "\n" + c.face + " 8");
        EXPECT_EQ(objects[8].sprite, c.sprite) << c.face;
    }
    runLines("setpeople 2 left 3 33");
    // Frames count from 1 and each direction has three words, so frame 3 is at offset 2.
    EXPECT_EQ(people[2].words[PERSON_LEFT * 3 + 2], 33);
}

TEST_F(ScriptTest, SetpeopleIgnoresOtherDirectionsRowsAndFramesOutsideTheRecord)
{
    const auto before = people;
    // Direction words are case-sensitive and persons run from 1 to 10. The special frames start at
    // word 12: frame 22 would be word 33, one past the record, and frame -13 would be word -2,
    // before it.
    runLines("setpeople 2 Up 1 17\nsetpeople 2 north 1 17\nsetpeople 0 up 1 17\nsetpeople 11 up 1 17\n"
             "setpeople 2 up 0 17\nsetpeople 2 special 22 17\nsetpeople 2 special -13 17");
    EXPECT_EQ(std::memcmp(&before, &people, sizeof people), 0);
}

TEST_F(ScriptTest, SetpeopleFramesBeyondThreeReachTheNextArrayOfTheRecord)
{
    // Only the record's bounds limit a frame. Frame 4 of "up" falls on the first word of "down",
    // and frame 21 of "special" is 12 + 20 = word 32.
    runLines("setpeople 2 up 4 17\nsetpeople 2 left 6 18\nsetpeople 2 special 4 19\nsetpeople 2 special 21 20");
    EXPECT_EQ(people[2].words[PERSON_DOWN * 3], 17);
    EXPECT_EQ(people[2].words[PERSON_RIGHT * 3 + 2], 18);
    EXPECT_EQ(people[2].words[15], 19);  // the first spare word
    EXPECT_EQ(people[2].words[32], 20);  // the last word of the record
}

TEST_F(ScriptTest, FaceCommandsWithABadRowOrPersonDoNothing)
{
    // Persons 11 and 0 lie on either side of the valid range. The sprite must keep its 7 when the
    // lookup is refused.
    objects[4].person = 11;
    objects[4].sprite = 7;
    objects[5].person = 0;
    objects[5].sprite = 7;
    runLines("faceup 4\nfacedown 5\nfaceleft 256\nfaceright -300\nspecial 4");
    EXPECT_EQ(objects[4].sprite, 7);
    EXPECT_EQ(objects[5].sprite, 7);
}

TEST_F(ScriptTest, SpriteundersprisePlacesBelowAndKeepsOffsets)
{
    objects[9].cellX = 10;
    objects[9].cellY = 12;
    objects[4].offsetX = 5;
    objects[4].offsetY = 6;
    // The object goes one cell below row 9, from 12 to 13, without taking over its offsets. The
    // other two lines put the bad row once in each position.
    runLines("spriteundersprite 4 9\nspriteundersprite 4 256\nspriteundersprite -256 9");
    EXPECT_EQ(objects[4].cellX, 10);
    EXPECT_EQ(objects[4].cellY, 13);
    EXPECT_EQ(objects[4].offsetX, 5);
    EXPECT_EQ(objects[4].offsetY, 6);
}

TEST_F(ScriptTest, MoveWalksOneStepPerFrameAndTheCameraFollows)
{
    openScreen();
    objects[5].cellX = 20;
    objects[5].cellY = 20;
    focusObject = 5;
    minimumpx = minimumpy = 0;
    // Camera values are negative map positions, so this very low maximum leaves the camera free to
    // follow without clamping.
    maxpx = maxpy = -100000;
    runLines("move 5 4 10 0");
    EXPECT_EQ(framesPresented(), 4);
    // Four steps of 10 pixels make one whole cell, which is carried into cellX and leaves the
    // offset at 0.
    EXPECT_EQ(objects[5].cellX, 21);
    EXPECT_EQ(objects[5].offsetX, 0);
    EXPECT_EQ(objects[5].cellY, 20);
    // The camera puts the object at 320, 240 on the screen: 21 * 40 = 840 across and 20 * 40 = 800
    // down.
    EXPECT_EQ(PvPVarX, -(840 - 320));
    EXPECT_EQ(PvPVarY, -(800 - 240));
}

TEST_F(ScriptTest, MoveWithNoStepsOrABadRowPresentsNothing)
{
    openScreen();
    objects[5].cellX = 3;
    runLines("move 5 0 10 0\nmove 5 -2 10 0\nmove 256 3 10 0");
    EXPECT_EQ(framesPresented(), 0);
    EXPECT_EQ(objects[5].cellX, 3);
}

TEST_F(ScriptTest, DualmoveWalksBothAndOnlyTheFirstDragsTheCamera)
{
    openScreen();
    objects[5].cellX = objects[6].cellX = 10;
    objects[5].cellY = objects[6].cellY = 10;
    focusObject = 6;
    // These odd values must survive the first walk, because the focus is on the second object and
    // that one does not move the camera.
    PvPVarX = -7;
    PvPVarY = -9;
    runLines("dualmove 5 6 3 0 -10");
    EXPECT_EQ(framesPresented(), 3);
    EXPECT_EQ(pixelY(5), 370);
    EXPECT_EQ(pixelY(6), 370);
    EXPECT_EQ(PvPVarX, -7);
    EXPECT_EQ(PvPVarY, -9);

    focusObject = 5;
    maxpx = maxpy = -100000;
    runLines("dualmove 5 6 1 0 -10\ndualmove 5 300 1 0 -10");
    // Only the valid line moves the object, from 370 to 360. The line with row 300 must not move
    // even its valid first object, or this would be 350.
    EXPECT_EQ(pixelY(5), 360);
    EXPECT_EQ(PvPVarY, -(360 - 240));
}

TEST_F(ScriptTest, RunbesideWalksTheMemberRightOfThePreviousOne)
{
    openScreen();
    party[1].objectRow = 1;
    party[2].objectRow = 2;
    objects[2].cellX = 3;
    objects[2].cellY = 4;
    objects[1].cellX = 6;
    objects[1].cellY = 4;
    objects[1].offsetX = 0;
    runLines("runbeside 2");
    // The goal is one cell right of member 1, at 280 pixels. From 120 that is 160 pixels, or 16
    // steps of 10.
    EXPECT_EQ(framesPresented(), 16);
    EXPECT_EQ(objects[2].cellX, 7);
    EXPECT_EQ(objects[2].offsetX, 0);
    EXPECT_EQ(objects[2].cellY, 4);
    // The follower is the goal's row, 1: its marker stands on it at row 139.
    EXPECT_EQ(objects[139].sprite, 44);
    EXPECT_EQ(objects[139].cellX, 6);
    EXPECT_EQ(objects[139].cellY, 4);
}

TEST_F(ScriptTest, RunbesideFromTheSamePlaceTakesFourStepsAndAKnockedOutFollowerHasNoMarker)
{
    openScreen();
    party[1].objectRow = 1;
    party[2].objectRow = 2;
    party[1].knockedOut = 1;
    objects[1].cellX = objects[2].cellX = 5;
    objects[1].cellY = objects[2].cellY = 5;
    runLines("runbeside 2");
    // The goal is 240 and the start 200, so the 40 pixels take four steps.
    EXPECT_EQ(framesPresented(), 4);
    EXPECT_EQ(pixelX(2), 240);
    EXPECT_EQ(objects[139].sprite, 0);

    // Already beside the goal: no step at all.
    runLines("runbeside 2");
    EXPECT_EQ(framesPresented(), 4);
}

TEST_F(ScriptTest, RunbesideRoundsEveryStep)
{
    openScreen();
    party[0].objectRow = 10;
    party[1].objectRow = 11;
    objects[11].cellX = 0;
    objects[10].cellX = 0;
    objects[10].offsetX = 25;
    objects[10].cellY = 1;
    // From x 0 - 40 = -40 to 25 and y 0 to 40: 105 pixels, 10 steps of (6.5, 4), rounded to (6, 4).
    runLines("runbeside 1");
    EXPECT_EQ(framesPresented(), 10);
    // Ten steps of 6 end at 60, five short of the goal at 65. The walk does not jump the rest of
    // the way.
    EXPECT_EQ(pixelX(11), 60);
    EXPECT_EQ(pixelY(11), 40);
}

TEST_F(ScriptTest, RunbesideWithABadMemberOrRowDoesNothing)
{
    openScreen();
    party[1].objectRow = 300;
    party[3].objectRow = 1;
    objects[1].cellX = 9;
    // Member 2 fails because the member before it has row 300, and member 1 because that row is
    // its own. Member 3 has a valid row, so a wrongly accepted member 4 would find a goal to walk
    // to.
    runLines("runbeside 0\nrunbeside 4\nrunbeside -1\nrunbeside 2\nrunbeside 1");
    EXPECT_EQ(framesPresented(), 0);
    EXPECT_EQ(objects[1].cellX, 9);
}

TEST_F(ScriptTest, ChfileBlanksLoadsTheMapAndCentresOnThePlayer)
{
    openScreen();
    // The map list gives map 4 the name "town", which leads to the grid in town.txt and the
    // objects in town.obf.
    writeFile("maps.txt", "case 4,rows:  3,cols:  2,town\n");
    writeFile("town.txt", "1 2 3\n4 5 6\n7 0 1\n");
    writeFile("town.obf", "5,2,1,0,0,0,0,0,0,0\n");
    objects[1].person = 1;
    people[1].words[0] = 12;
    minimumpx = minimumpy = 1000;
    maxpx = maxpy = -1000;
    runLines("chfile  4");
    EXPECT_EQ(framesPresented(), 34);
    EXPECT_EQ(currentMap, 4);
    EXPECT_EQ(mapGrid[2][1], 3);
    EXPECT_EQ(focusObject, PLAYER_ROW);
    EXPECT_EQ(objects[PLAYER_ROW].sprite, 12);
}

TEST_F(ScriptTest, CameraCommandsStoreMinusTheirValue)
{
    // Only the first number counts, so "7 9" stores -7, and 2.5 rounds to the even 2.
    runLines("pvpx 120\npvpy 30\npminx 0\npminy 7 9\npmaxx 400\npmaxy 2.5");
    EXPECT_EQ(PvPVarX, -120);
    EXPECT_EQ(PvPVarY, -30);
    EXPECT_EQ(minimumpx, 0);
    EXPECT_EQ(minimumpy, -7);
    EXPECT_EQ(maxpx, -400);
    EXPECT_EQ(maxpy, -2);
    // The negative of the smallest 32-bit integer does not fit in 32 bits, and the expected result
    // is that same number again. A word that is no number, or a missing one, counts as 0.
    runLines("pvpx -2147483648\npvpy abc\npmaxx");
    EXPECT_EQ(PvPVarX, -2147483648LL);
    EXPECT_EQ(PvPVarY, 0);
    EXPECT_EQ(maxpx, 0);
}

TEST_F(ScriptTest, FocusClampsToTheLimitsTheScriptGave)
{
    openScreen();
    objects[3].cellX = 2;
    objects[3].offsetX = 20;
    objects[3].cellY = 30;
    focusObject = 3;
    runLines("pminx 0\npmaxx 400\npminy 0\npmaxy 2000\nfocus now please");
    // The object stands at 2 * 40 + 20 = 100, which would put the camera at 220. The minimum of 0
    // holds it back, while -960 on the other axis lies within its limits.
    EXPECT_EQ(PvPVarX, 0);
    EXPECT_EQ(PvPVarY, -(1200 - 240));
    objects[3].cellX = 40;
    runLines("focus");
    // At 40 * 40 + 20 = 1620 the camera would go to -1300, so it stops at the maximum of -400.
    EXPECT_EQ(PvPVarX, -400);
    EXPECT_EQ(focusObject, 3);

    // A focus row outside the table must leave the camera where it was.
    focusObject = 300;
    runLines("focus");
    EXPECT_EQ(PvPVarX, -400);
}

}  // namespace
