// The fast way of drawing a frame against the reference way (every logical pixel and every cell through SDL): byte for byte.
#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "battle/battle_screen.hpp"
#include "core/files.hpp"
#include "core/random.hpp"
#include "core/state.hpp"
#include "render/image.hpp"
#include "render/map_view.hpp"
#include "render/text.hpp"
#include "render/weather.hpp"
#include "support/game_fixture.hpp"

namespace {

// A screen's depth and size, and whether the layers are blended without the widest vectors the
// processor has.
struct Depth {
    int bits;
    const char* name;
    bool narrow = false;
    int width = 640, height = 480;
};

void PrintTo(const Depth& depth, std::ostream* out)
{
    *out << depth.width << " x " << depth.height << " x " << depth.bits << " screen"
         << (depth.narrow ? ", narrow blending" : "");
}

class FramePixelsTest : public GameTest, public ::testing::WithParamInterface<Depth> {
  protected:
    void SetUp() override
    {
        GameTest::SetUp();
        for (const char* file : {"jrpg.pal", "data/chars.spr", "data/back2x.bmp", "data/spr2x.bmp"})
            std::filesystem::copy_file(std::string(VALE_GAME_DIR) + "/" + file, gameDir + "/" + file,
                                       std::filesystem::copy_options::overwrite_existing);
        SDL_Init(SDL_INIT_VIDEO);
        screenSurface = SDL_SetVideoMode(GetParam().width, GetParam().height, GetParam().bits, SDL_SWSURFACE);
        ASSERT_NE(screenSurface, nullptr) << SDL_GetError();
        ASSERT_EQ(screenSurface->format->BitsPerPixel, GetParam().bits);
        videoReady = 1;
        narrowBlending = GetParam().narrow;
        loadPalette();
        loadFontGlyphs();
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
    }

    // Noise under every frame, so that what a frame leaves alone and what it blends shows too.
    void fillWithNoise()
    {
        seedRandom(99);
        SDL_LockSurface(screenSurface);
        for (int y = 0; y < screenSurface->h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(screenSurface->pixels) + y * screenSurface->pitch;
            for (int x = 0; x < screenSurface->w * screenSurface->format->BytesPerPixel; ++x)
                row[x] = static_cast<uint8_t>(randomUnit() * 256);
        }
        SDL_UnlockSurface(screenSurface);
    }

    std::vector<uint8_t> screenBytes()
    {
        std::vector<uint8_t> bytes;
        SDL_LockSurface(screenSurface);
        const size_t rowBytes = static_cast<size_t>(screenSurface->w) * screenSurface->format->BytesPerPixel;
        for (int y = 0; y < screenSurface->h; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(screenSurface->pixels) + y * screenSurface->pitch;
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
        SDL_UnlockSurface(screenSurface);
        return bytes;
    }

    // Draws the frame the reference way and the fast way from the same state and noise, and
    // compares the screens; the reference frame must differ from the noise it was drawn on.
    void expectSamePixels(const std::function<void()>& draw)
    {
        const Table<Particle, 1, PARTICLE_COUNT> particlesBefore = particles;
        const uint32_t randomBefore = randomState;
        auto drawOnce = [&](bool reference) {
            particles = particlesBefore;
            randomState = randomBefore;
            rememberedPvPVarX = rememberedPvPVarY = 1;  // the visible range is worked out again
            referenceDrawing = reference;
            fillWithNoise();
            const std::vector<uint8_t> noise = screenBytes();
            draw();
            referenceDrawing = false;
            return std::make_pair(noise, screenBytes());
        };
        const auto [noise, reference] = drawOnce(true);
        const auto [noiseAgain, fast] = drawOnce(false);
        ASSERT_EQ(noise, noiseAgain);
        ASSERT_NE(reference, noise) << "the frame drew nothing";
        ASSERT_EQ(reference.size(), fast.size());
        const int bytesPerPixel = screenSurface->format->BytesPerPixel;
        size_t differing = 0, first = reference.size();
        for (size_t i = 0; i < reference.size(); ++i)
            if (reference[i] != fast[i] && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << "first difference at pixel (" << (first / bytesPerPixel) % screenSurface->w << ", "
                                 << first / bytesPerPixel / screenSurface->w << ")";
    }

    // Tiles from every tile cell, a camera whose cells are cut by all four edges, 200 objects
    // including ones partly off each edge, at negative positions, with cells past the sheet's end
    // and with wrapped cell positions.
    void placeWorld(int32_t cameraX, int32_t cameraY)
    {
        for (int i = 0; i < MAP_DIMENSION; ++i)
            for (int j = 0; j < MAP_DIMENSION; ++j) mapGrid[i][j] = (i * 7 + j * 3) % 55;
        mapGrid[20][10] = 60;    // cell 96: past the sheet's last cell
        mapGrid[21][10] = -40;   // cell -4: a negative source position
        mapGrid[22][10] = 800;   // cell 836: a source position that wraps
        PvPVarX = cameraX;
        PvPVarY = cameraY;
        updateVisibleRange();
        const int32_t column = -cameraX / CELL_SIZE, row = -cameraY / CELL_SIZE;
        for (int k = 0; k < 200; ++k) {
            WorldObject& o = objects[k - 99];
            o.cellX = column + k % 17 - 1;
            o.cellY = row + (k / 17) % 13 - 1;
            o.offsetX = (k * 37) % 61 - 30;
            o.offsetY = (k * 53) % 47 - 23;
            o.sprite = 1 + (k * 11) % 136;
        }
        objects[-99].sprite = 140;    // past the sheet
        objects[-98].sprite = 901;    // wraps the 16-bit source position
        objects[-97].cellX = column;  // at a negative screen position, partly on screen
        objects[-97].offsetX = -5;
        objects[PLAYER_ROW] = WorldObject{column + 8, row + 6, 5, 0, 0, 0, 0, 0, 0, 0};
    }

    // 1500 particles in rain's black, snow's colour and others, some on each edge and beyond.
    void placeParticles()
    {
        int k = 0;
        for (Particle& p : particles) {
            p.active = 1;
            p.x = (k * 13) % 323 - 1;
            p.y = (k * 7) % 243 - 1;
            p.colour = k % 5 == 0 ? 31 : k % 5 == 1 ? -1 : k % 5 == 2 ? (k % 300) : k % 5 == 3 ? 0 : 1 + k % 255;
            p.drift = 1 + k % 4;
            p.life = 300;
            ++k;
        }
        weatherMode = 1;
    }

    void drawWorstFrame()
    {
        drawMap();
        drawObjects();
        applyWeather();
        drawDialoguePanel();
        const char* rows[] = {"THE RAIN HAS NOT STOPPED FOR THREE DAYS NOW,", "AND THE RIVER IS RISING. 0123456789!?.,'",
                              "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLM", "~ {} [] | \\ ^ _ ` @ # $ % & * ( ) - + =",
                              "NOPQRSTUVWXYZ"};
        for (int r = 0; r < 5; ++r) {
            std::string text = rows[r];
            int32_t colour = 0;
            drawTextLine(14 + r, text, colour);
        }
    }
};

TEST_P(FramePixelsTest, TheDensestWalkingFrameIsTheSame)
{
    nightMode = 1;
    placeWorld(-1234, -567);
    placeParticles();
    expectSamePixels([&] { drawWorstFrame(); });

    // The fast way kept what it draws with: the sheets' cells run-length encoded, the panel.
    ASSERT_FALSE(sheetCells[1].cells.empty());
    ASSERT_FALSE(sheetCells[2].cells.empty());
    EXPECT_EQ(static_cast<int>(sheetCells[1].cells.size()), backSheet->w / CELL_SIZE);
    EXPECT_TRUE(sheetCells[1].cells[40]->flags & SDL_RLEACCEL);
    EXPECT_NE(panelSurface, nullptr);
}

TEST_P(FramePixelsTest, FramesWithTheCameraAtEachCornerOfTheMapAreTheSame)
{
    nightMode = 1;
    placeParticles();
    struct Camera {
        int32_t x, y;
    };
    for (Camera c : {Camera{0, 0}, Camera{-19, -21}, Camera{-6200, -6400}, Camera{-6201, -6399}, Camera{45, 37}}) {
        SCOPED_TRACE(::testing::Message() << "camera " << c.x << ", " << c.y);
        placeWorld(c.x, c.y);
        expectSamePixels([&] { drawWorstFrame(); });
    }
}

TEST_P(FramePixelsTest, AFrameInsideAClipRectangleIsTheSame)
{
    nightMode = 1;
    placeWorld(-1234, -567);
    placeParticles();
    SDL_Rect clip{37, 23, 501, 399};
    SDL_SetClipRect(screenSurface, &clip);
    expectSamePixels([&] { drawWorstFrame(); });
    expectSamePixels([&] {
        fillBackground();
        drawTranslucentPanel(-10, 300, 5, 230);
    });
    SDL_SetClipRect(screenSurface, nullptr);
}

TEST_P(FramePixelsTest, ABattleFrameIsTheSame)
{
    placeWorld(-800, -400);
    weatherMode = 2;
    for (int i = 0; i <= 10; ++i) battleLog[i] = "Log line " + std::to_string(i) + " took 12 damage";
    for (int m = 1; m <= 3; ++m) {
        PartyMember& member = party[m];
        setFixedText(member.name, "Member" + std::to_string(m));
        member.present = 1;
        member.hp = 10 * m;
        member.maxHp = 40;
        member.mp = m;
        member.maxMp = 9;
        member.gauge = 35 * m - 30;
        member.ready = m == 2;
        member.objectRow = m + 1;
        objects[m + 1] = WorldObject{20 + m, 12, 3 + m, 0, 0, 0, 0, 0, 0, 0};
    }
    selectedMember = 2;
    selectedCommand = 3;
    seedRandom(5);
    expectSamePixels([&] {
        redrawScene();
        drawDialoguePanel();
        drawBattleStates();
        drawCommandMenu();
    });
}

TEST_P(FramePixelsTest, ABlankFrameAndAMenuPanelAreTheSame)
{
    expectSamePixels([&] {
        fillBackground();
        drawTranslucentPanel(30, 290, 30, 210);
        int32_t y = 40;
        drawText(y, 40, "STATS  ITEMS  MAGIC  SAVE  EXIT", 24);
        drawBar(-3, 100, 400, 100, 37, 5, 9);
        drawBar(300, 238, 40, 100, 100, 2, 31);
    });
}

INSTANTIATE_TEST_SUITE_P(Depths, FramePixelsTest,
                         ::testing::Values(Depth{32, "Bits32"}, Depth{32, "Bits32Narrow", true}, Depth{16, "Bits16"},
                                           Depth{32, "Bits32At800x600", false, 800, 600}),
                         [](const ::testing::TestParamInfo<Depth>& info) { return std::string(info.param.name); });

}  // namespace
