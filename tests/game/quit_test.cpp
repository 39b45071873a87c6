// The window's close request, SIGINT and SIGTERM end the game with exit code 0 from the walking
// view and from every loop nested in it.
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/console.hpp"
#include "core/files.hpp"
#include "core/state.hpp"
#include "game/main_loop.hpp"
#include "render/image.hpp"
#include "script/script_fixture.hpp"

namespace {

// Puts a quit request in SDL's queue, or sends a signal to a running game, and expects exit code
// 0. The queued requests are tested inside EXPECT_EXIT, whose child process may end without ending
// the test run; reaching std::exit(3) there means the loop came back without quitting. The signal
// tests start the real executable in a temporary copy of the game folder.
void pushQuitRequest()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct QuitCase {
    const char* name;
    const char* lines;  // the body of the entry that runs when the request waits
};

// Each body must keep its loop busy until the request is noticed; one that finished first would
// reach std::exit(3) and fail.
const QuitCase QUIT_CASES[] = {
    {"Dialogue", "paragraph Nobody will ever press space for this one."},
    {"Pause", "pause 1000000000"},
    {"Walk", "objset 3 3 2\nmove 3 100000 1 0"},
    {"BlankFrames", "pscrl -1 -1 -1 100000000"},
    {"Battle", "player 1 hero\nplayer 2 none\nplayer 3 none\nplayersprite 1 1\n"
               "enemy 1 slime 5 30 1 1 1 0 1000000 0\nenemy 2 none 0 0 0 0 0 0 0 0\n"
               "enemy 3 none 0 0 0 0 0 0 0 0\nbattle"},
};

class QuitTest : public ScriptTest, public ::testing::WithParamInterface<QuitCase> {
  protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        openScreen();
        useTestPalette();
        writeSheet("data/back2x.bmp", 60);
        writeSheet("data/spr2x.bmp", 60, 49);
        // The sheets are read back from the paths just written, so the writeSheet calls have to
        // come first.
        backSheet = loadImage("data/back2x.bmp");
        spriteSheet = loadImage("data/spr2x.bmp");
    }
};

TEST_P(QuitTest, AQuitRequestEndsTheLoopAndTheGame)
{
    EXPECT_EXIT(
        {
            pushQuitRequest();
            runLines(GetParam().lines);
            std::exit(3);  // the loop returned: the request was not seen
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Loops, QuitTest, ::testing::ValuesIn(QUIT_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

using QuitMainLoopTest = QuitTest;

TEST_F(QuitMainLoopTest, AQuitRequestEndsTheWalkingView)
{
    EXPECT_EXIT(
        {
            for (int pass = 0; pass < 100; ++pass) {
                // Passes 0 to 4 run undisturbed; the request then has passes 5 to 99 in which to
                // be seen.
                if (pass == 5) pushQuitRequest();
                mainLoopPass();
            }
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(QuitMainLoopTest, AQuitRequestEndsTheOpenConsole)
{
    EXPECT_EXIT(
        {
            pushQuitRequest();
            runDeveloperConsole();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

// The real game in the shipped game folder, on the dummy video driver, stopped by a signal while
// its opening entry shows the title card.
int exitAfterSignal(int signal)
{
    const std::string folder = std::filesystem::temp_directory_path() / ("vale_quit_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::copy(VALE_GAME_DIR, folder, std::filesystem::copy_options::recursive);
    pid_t child = fork();
    if (child == 0) {
        // _exit skips the exit handlers and buffered output inherited from the test process. Codes
        // 4 and 5 tell a failed chdir from a failed execl.
        if (chdir(folder.c_str()) != 0) _exit(4);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A leak report at exit would replace the game's own exit code.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(VALE_GAME_EXE, VALE_GAME_EXE, static_cast<char*>(nullptr));
        _exit(5);
    }
    // Gives the game time to start. A signal that came before its handler was installed would kill
    // the process, and the result would be -1.
    sleep(2);
    kill(child, signal);
    int status = 0;
    for (int waited = 0; waited < 100 && waitpid(child, &status, WNOHANG) == 0; ++waited) usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0 && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(QuitProcessTest, SigtermAndSigintEndTheGameWithCodeZero)
{
    EXPECT_EQ(exitAfterSignal(SIGTERM), 0);
    EXPECT_EQ(exitAfterSignal(SIGINT), 0);
}

}  // namespace
