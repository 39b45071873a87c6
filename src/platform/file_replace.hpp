// Replacing a file whole, so that a kill or a power cut leaves the old contents or the new ones,
// never a mix. Called by the save files.
#pragma once

#include <cstddef>
#include <string>

// Writes head to a temporary file beside path, followed by the bytes of the present file from
// byte keepTailFrom on (when it is longer), flushes it to the disk and renames it over path.
// The holes of a sparse tail stay holes: only its data is copied, so the cost follows what the
// file holds, not its length.
// Returns false, leaving path as it was, when the folder is missing, path exists but cannot be
// written or is no plain file (a symbolic link included), a folder on the way is a link, or
// any step fails. path is spelled as this system spells it.
bool replaceFile(const std::string& path, const void* head, size_t headSize, long long keepTailFrom);

// Opens the folder that holds path, one part at a time, refusing any part that is a symbolic
// link; leaf receives the last part. Returns the folder's descriptor, or -1.
int openFolderWithoutLinks(const std::string& path, std::string& leaf);
