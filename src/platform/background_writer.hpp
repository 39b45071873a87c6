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
// path land in the order they were queued, and only the newest of those waiting is written. When
// the write fails, name is kept for takeFailedBackgroundWrites. path is this system's spelling;
// a relative path is taken from the working folder when the write runs, so a caller waits
// (waitForBackgroundWrites) before it changes the working folder.
void writeInBackground(const std::string& path, const std::string& name, std::vector<uint8_t> bytes,
                       long long keepTailFrom);

// A buffer of size bytes for the next writeInBackground, whatever they hold: the bytes of a
// finished job when there is one (a buffer used again costs neither the allocator nor fresh pages
// while the writer is busy), else a new one.
std::vector<uint8_t> backgroundWriteBuffer(size_t size);

// Queues the removal of the file at path, after every job queued before it.
void removeInBackground(const std::string& path);

// Returns once every queued job has run (written, failed or removed).
void waitForBackgroundWrites();

// The names of the writes that failed since the last call, oldest first; the list is emptied.
std::vector<std::string> takeFailedBackgroundWrites();
