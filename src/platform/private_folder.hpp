// A folder of this process's own under the system's temporary folder, and the copy of a folder's
// plain files into it. The replay runner keeps its private slots there.
#pragma once

#include <string>

// Makes a new, empty folder that only this user can open, under $TMPDIR (an absolute one) or
// "/tmp", named `prefix` and six random characters. Returns its path with no link on the way;
// the empty path, with the reason in error, when it cannot be made.
std::string makePrivateFolder(const std::string& prefix, std::string& error);

// Makes the folder `to` and copies into it the plain files at the top of the folder `from` (both
// this system's spelling), with their permission bits and holes. Nothing else is copied: no link
// is followed or made, and named pipes, devices and folders inside are left out. When `from` is
// missing or is not a folder (or a link to one), `to` is not made either. Fails, with the reason
// in error, when the files hold more than dataLimit bytes of data, or a copy cannot be written.
bool copyPlainFiles(const std::string& from, const std::string& to, long long dataLimit, std::string& error);

// Removes the folder and all that is in it; a link inside is removed, never followed.
void removePrivateFolder(const std::string& path);
