// Files made durable by a writer thread while the game goes on: the autosave before every script
// entry hands its bytes here and returns. Called by the save files; the process exit waits here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Queues replaceFile(path, bytes, bytes.size(), keepTailFrom) and returns at once; the bytes are
// the job's from now on, so the caller's state may change meanwhile. A write of the same path that
// has not started yet takes these bytes instead and keeps its place in line: the writes of one
// path land in the order they were queued, and only the newest of those waiting is written.
// When removeAfter is not empty, that file is removed once the write has landed, and only then.
// What became of the write is told, under name, by takeBackgroundWriteOutcomes. path and
// removeAfter are this system's spelling; a relative path is taken from the working folder when
// the write runs, so a caller waits (waitForBackgroundWrites) before it changes the working folder.
void writeInBackground(const std::string& path, const std::string& name, std::vector<uint8_t> bytes,
                       long long keepTailFrom, const std::string& removeAfter = std::string());

// A buffer of size bytes for the next writeInBackground, whatever they hold: the bytes of a
// finished job when there is one (a buffer used again costs neither the allocator nor fresh pages
// while the writer is busy), else a new one.
std::vector<uint8_t> backgroundWriteBuffer(size_t size);

// Returns once every queued job has run (written, failed or removed).
void waitForBackgroundWrites();

struct BackgroundWriteOutcome {
    std::string name;   // the name the write was queued with (the newest, when several landed)
    bool landed;        // false: the write failed and the file was left as it was
    bool removedAfter;  // it landed and the removal that waited for it was made
};

// What became of the writes since the last call, oldest first, and the list is emptied. Each
// failed write has an entry of its own; writes that landed one after another share one.
std::vector<BackgroundWriteOutcome> takeBackgroundWriteOutcomes();
