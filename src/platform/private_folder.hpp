// A folder of this process's own under the system's temporary folder, and the copy of a folder's
// plain files into it. Called by the replay runner only, which keeps its private slots there.
#pragma once

#include <string>

// A private folder and the mark of its owner.
struct PrivateFolder {
    std::string path;  // spelled with no link on the way; empty when none is made
    int lockFd = -1;   // the owner file, locked while this process (or a child it forks) lives
};

// Makes a new folder that only this user can open, under $TMPDIR (an absolute one) or "/tmp",
// named `prefix`, this process's id, "-" and six random characters, holding only the file
// ".owner", which this process keeps locked (flock) while it lives. False, with the reason in
// error, when it cannot be made.
bool makePrivateFolder(const std::string& prefix, PrivateFolder& folder, std::string& error);

// Makes the folder `to` and copies into it the plain files at the top of the folder `from` (both
// this system's spelling), with their permission bits and holes. Nothing else is copied: no link
// is followed or made, and named pipes, devices and folders inside are left out. When `from` is
// missing or is not a folder (or a link to one), `to` is not made either. Fails, with the reason
// in error, when the files hold more than dataLimit bytes of data, or a copy cannot be written.
bool copyPlainFiles(const std::string& from, const std::string& to, long long dataLimit, std::string& error);

// Removes the folder and all that is in it, then lets go of its lock; a link inside is removed,
// never followed. The record is empty afterwards.
void removePrivateFolder(PrivateFolder& folder);

// Removes the folders that makePrivateFolder named with `prefix` under the temporary folder and
// that nobody owns any longer: this user's, their owner's process gone and their lock free (a
// replay that was killed). A folder whose owner still runs, or whose lock is held, stays; so does
// every name not made that way. Nothing is followed through a link.
void removeStalePrivateFolders(const std::string& prefix);
