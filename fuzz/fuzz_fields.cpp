// The field reader and the number parser, with the text helpers that take their fields apart.
#include "core/files.hpp"
#include "core/text.hpp"
#include "fuzz_support.hpp"
#include "script/executor.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::prepareGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeGameFile("fields.txt", data, size);
    // runBounded takes a plain function pointer, so the lambda captures nothing and the input
    // reaches it through the file.
    fuzz::runBounded({1, 1, nullptr, 0}, [] {
        FileHandle file = openTextFile("fields.txt");
        // The cap ends the loop even if a read makes no progress.
        for (int32_t i = 0; i < 100000 && !atEndOfFile(file); ++i) {
            // Every third field goes through the integer reader.
            std::string field = i % 3 == 2 ? formatInt(readIntField(file)) : readTextField(file);
            const double value = parseNumber(field);
            const std::string spelled = formatReal(value) + formatInt(roundToInt(value));
            const std::string word = wordOf(field, i % 5 + 1);
            const std::string lower = toLowerAscii(trimLeft(trimRight(field)));
            const int32_t at = findText(i % 4, lower, word);
            const std::string middle = midText(field, at, i % 9);
            // A broken rule crashes the process, which the fuzzer reports.
            if (textLength(middle) > textLength(field) || charCode(spelled, i % 3) < -1) __builtin_trap();
            // Counts run from -1 to 5.
            leftText(toUpperAscii(word), i % 7 - 1);
            // Converting a double outside long long's range is undefined, so larger magnitudes
            // become 0.
            clampToInt32(static_cast<long long>(value > 9e18 || value < -9e18 ? 0 : value));
        }
        closeFile(file);
    });
    return 0;
}
