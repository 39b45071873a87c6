// The child-process replay of the replay tool's tests.
#include "game/replay_child.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "content/content_reading.hpp"
#include "game/replay.hpp"
#include "menu/save_file.hpp"
#include "support/game_fixture.hpp"

namespace fs = std::filesystem;

// The child's changes to the tables and its environment end with it, so the parent learns the
// outcome only from the exit code and the files left behind.
ChildReplay replayInChild(const std::string& gameDir, const std::string& recording, const std::string& steps,
                          int stateSlot, const std::function<void()>& inChild,
                          const std::function<void()>& afterReplay)
{
    std::ofstream(gameDir + "/" + recording, std::ios::trunc) << "oath replay 2\nseed 3\n" << steps;
    fs::create_directories(gameDir + "/tmp");
    const std::string out = gameDir + "/replay.out", err = gameDir + "/replay.err", final = gameDir + "/final.sav";
    // A final state left by an earlier replay in this folder would otherwise pass for this run's.
    fs::remove(final);
    ReplayOptions options;
    options.inputPath = recording;
    options.finalSavePath = final;
    const int code = exitCodeOf([&] {
        setenv("TMPDIR", (gameDir + "/tmp").c_str(), 1);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(98);
        if (inChild) inChild();
        const int refused = replayGame(options);
        if (afterReplay) afterReplay();
        // _exit does not flush stdio buffers, so without these calls buffered notes would be
        // missing from the files read below.
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(refused);
    });
    if (code == 0 && fs::exists(final)) {
        fs::copy_file(final, gameDir + "/save/save" + std::to_string(stateSlot) + ".sav",
                      fs::copy_options::overwrite_existing);
        EXPECT_TRUE(loadGame(stateSlot));
    }
    return {code, content::readWhole(out), content::readWhole(err)};
}
