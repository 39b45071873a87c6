// Save and load of a slot: the game's one-buffer way against one file call per value, which
// writes and reads the same bytes. Prints how many times faster the game's way is.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/files.hpp"
#include "core/state.hpp"
#include "menu/save_file.hpp"

namespace {

constexpr int SLOT = 1;

// The size of every value of a save file in file order: 32,601 values.
std::vector<int> valueSizes()
{
    // The sizes add up to 130,942 bytes. Both value-by-value loops step through a buffer of
    // SAVE_FILE_SIZE bytes by them, so the sum must not exceed that constant.
    std::vector<int> sizes;
    // Appends n values of four bytes each.
    auto words = [&](int n) { sizes.insert(sizes.end(), n, 4); };
    for (int i = 0; i < 3; ++i) sizes.insert(sizes.end(), {7, 4, 4, 4, 4, 8, 4});  // A
    words(171 * 171);                                                                // B
    words(513);                                                                      // C
    words(241 * 10);                                                                 // D
    words(29);                                                                       // E
    for (int i = 0; i < 31; ++i) sizes.insert(sizes.end(), {20, 4, 4});              // F
    for (int i = 0; i < 3; ++i) {                                                    // G
        words(11);
        sizes.insert(sizes.end(), {7, 4, 8});
        words(4);
    }
    words(10 * 24);  // H
    return sizes;
}

void fillState()
{
    // y stays below 1000, so no two cells hold the same number: cell (2, 5) gets 2005 and cell
    // (170, 170) gets 170170.
    for (int x = 0; x <= 170; ++x)
        for (int y = 0; y <= 170; ++y) mapGrid[x][y] = x * 1000 + y;
    for (int w = 0; w <= 512; ++w) flagWords[w] = w;
    for (int i = 1; i <= 3; ++i) setFixedText(party[i].name, "Member" + std::to_string(i));
}

// The bytes that saveGame wrote.
std::vector<uint8_t> savedBytes()
{
    // Saving first makes sure the slot's file exists and holds the current state before it is read
    // back.
    saveGame(SLOT);
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    FileHandle file = openRecordFile(saveFilePath(SLOT));
    readBytes(file, bytes.data(), SAVE_FILE_SIZE);
    closeFile(file);
    return bytes;
}

void saveOneBuffer(benchmark::State& state)
{
    for (auto _ : state) saveGame(SLOT);
}

void saveValueByValue(benchmark::State& state)
{
    // The bytes and sizes are prepared outside the timed loop; opening and closing the file stay
    // inside it and count towards the cost.
    const std::vector<uint8_t> bytes = savedBytes();
    const std::vector<int> sizes = valueSizes();
    for (auto _ : state) {
        FileHandle file = openRecordFile(saveFilePath(SLOT));
        // The offset restarts with every iteration and grows by each size: the first values, of 7,
        // 4 and 4 bytes, start at 0, 7 and 11.
        size_t at = 0;
        for (int n : sizes) {
            writeBytes(file, bytes.data() + at, n);
            at += n;
        }
        closeFile(file);
    }
    // Counts the write calls of one iteration, without the open and the close.
    state.counters["calls"] = static_cast<double>(sizes.size());
}

void loadOneBuffer(benchmark::State& state)
{
    // The slot must be on disk before the first timed load.
    saveGame(SLOT);
    for (auto _ : state) loadGame(SLOT);
}

void loadValueByValue(benchmark::State& state)
{
    saveGame(SLOT);
    const std::vector<int> sizes = valueSizes();
    std::vector<uint8_t> bytes(SAVE_FILE_SIZE);
    for (auto _ : state) {
        FileHandle file = openRecordFile(saveFilePath(SLOT));
        size_t at = 0;
        for (int n : sizes) {
            readBytes(file, bytes.data() + at, n);
            at += n;
        }
        closeFile(file);
        // Makes the compiler treat the bytes read as used.
        benchmark::DoNotOptimize(bytes.data());
    }
}

BENCHMARK(saveOneBuffer);
BENCHMARK(saveValueByValue);
BENCHMARK(loadOneBuffer);
BENCHMARK(loadValueByValue);

// Prints as usual and keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // Kept in each run's own time unit. The four benchmarks are registered with the same unit, so
    // it cancels out in the ratios.
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // A writable array, because mkdtemp puts the folder's final name in place of the X's.
    char folder[] = "/tmp/vale_bench_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    std::filesystem::current_path(folder);
    std::filesystem::create_directories("save");
    fillState();
    // Stops before measuring if the layout in valueSizes no longer has 32,601 values.
    if (savedBytes().size() != static_cast<size_t>(SAVE_FILE_SIZE) || valueSizes().size() != 32601) return 1;

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char* job : {"save", "load"}) {
        // These names must match the registered functions, which are the keys of times.
        std::string mine = std::string(job) + "OneBuffer", other = std::string(job) + "ValueByValue";
        // A filter on the command line can leave a benchmark out, so both must be present before
        // dividing: 200 against 50 prints 4.0.
        if (reporter.times.count(mine) && reporter.times.count(other) && reporter.times[mine] > 0)
            std::printf("%s: one buffer is %.1f times as fast as one call per value\n", job,
                        reporter.times[other] / reporter.times[mine]);
    }
    // Steps out of the folder before deleting it.
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
