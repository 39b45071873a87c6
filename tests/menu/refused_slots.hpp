// Slots that hold no save, made on disk for the tests of every reader of a slot: the in-game
// menu's summary, the title menu's load list, the console's loadgame and loadGame itself.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/state.hpp"

namespace refused_slots {

enum Kind {
    MISSING,
    EMPTY,
    TRUNCATED,       // 50,000 bytes of a save
    ONE_BYTE_SHORT,  // a save without its last byte
    SPARSE,          // 200 MB made long with ftruncate: nothing but a hole
    ZEROS,           // a whole save of zero bytes
    FOLDER,
    FIFO,
    DANGLING_LINK,
    DEVICE_LINK,            // a link to /dev/zero, which would read as endless zeros
    READ_ONLY_FOLDER,       // the slot missing from a save folder that cannot be written
};

struct Case {
    Kind kind;
    const char* what;
};

inline const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {MISSING, "missing"},
        {EMPTY, "empty"},
        {TRUNCATED, "truncated to 50000 bytes"},
        {ONE_BYTE_SHORT, "one byte short"},
        {SPARSE, "sparse 200 MB"},
        {ZEROS, "a whole save of zero bytes"},
        {FOLDER, "a folder"},
        {FIFO, "a FIFO"},
        {DANGLING_LINK, "a dangling link"},
        {DEVICE_LINK, "a link to a device"},
        {READ_ONLY_FOLDER, "missing from a read-only folder"},
    };
    return all;
}

// A save-like run of bytes that is not zero anywhere near its start.
inline std::string saveLikeBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + 1);
    return bytes;
}

// Makes the slot file `slotFile` (a system path inside `saveFolder`) into the kind of slot given.
// False when the kind cannot be made on this machine.
inline bool make(Kind kind, const std::string& saveFolder, const std::string& slotFile)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(saveFolder, fs::perms::all, ignored);
    fs::remove_all(slotFile, ignored);
    auto write = [&slotFile](const std::string& bytes) {
        std::ofstream(slotFile, std::ios::binary | std::ios::trunc) << bytes;
        return true;
    };
    switch (kind) {
    case MISSING: return true;
    case EMPTY: return write("");
    case TRUNCATED: return write(saveLikeBytes(50000));
    case ONE_BYTE_SHORT: return write(saveLikeBytes(SAVE_FILE_SIZE - 1));
    case ZEROS: return write(std::string(SAVE_FILE_SIZE, '\0'));
    case SPARSE: {
        const int fd = ::open(slotFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return false;
        const bool made = ::ftruncate(fd, 200LL << 20) == 0;
        ::close(fd);
        return made;
    }
    case FOLDER: return fs::create_directory(slotFile);
    case FIFO: return ::mkfifo(slotFile.c_str(), 0644) == 0;
    case DANGLING_LINK: fs::create_symlink(saveFolder + "/nowhere.sav", slotFile, ignored); return !ignored;
    case DEVICE_LINK: fs::create_symlink("/dev/zero", slotFile, ignored); return !ignored;
    case READ_ONLY_FOLDER:
        fs::permissions(saveFolder, fs::perms::owner_read | fs::perms::owner_exec, ignored);
        return !ignored;
    }
    return false;
}

// The names and kinds of everything in the folder, to show that nothing was made or changed.
inline std::string listing(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> entries;
    std::error_code ignored;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ignored)) {
        const fs::file_status status = fs::symlink_status(e.path(), ignored);
        std::string entry = e.path().filename().string() + ":" + std::to_string(static_cast<int>(status.type()));
        if (fs::is_regular_file(status)) entry += ":" + std::to_string(fs::file_size(e.path(), ignored));
        entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end());
    std::string all;
    for (const std::string& e : entries) all += e + " ";
    return all;
}

// Gives the folder back its permissions, so that the fixture can remove it.
inline void restore(const std::string& saveFolder)
{
    std::error_code ignored;
    std::filesystem::permissions(saveFolder, std::filesystem::perms::all, ignored);
}

}  // namespace refused_slots
