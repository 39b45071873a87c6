// Pictures written as BMP files whole: to a new temporary name beside the target, synced, then
// renamed over it, so that a full disk or a kill leaves the old file or none, never a cut picture.
// Called by the screenshots (core/window.cpp), the replay runner and the preview.
#pragma once

#include <SDL.h>

#include <string>

// How a target is reached. PICTURE_NO_LINKS: every folder on the way is opened without following
// a link (for names that come from a file a player was given). PICTURE_NEW_ONLY: a name where
// anything stands already is not written (errno EEXIST).
enum PictureRule { PICTURE_FREE_PATH = 0, PICTURE_NO_LINKS = 1, PICTURE_NEW_ONLY = 2 };

// Empty when a picture may be written at path (this system's spelling) under the rules: its
// folder opens, and what stands at the name is a plain file this user may write, or nothing. A
// link, a named pipe, a folder or a device is never a picture's target. Otherwise the reason, with
// the system's error number in errno (ENOENT: a folder on the way is missing).
std::string pictureTargetProblem(const std::string& path, int rules);

// Writes the surface as a BMP picture at path under the rules. Nothing is opened that could wait
// (a named pipe), no link is followed at the name, and the target is replaced only once the whole
// picture is on the disk; on any failure the target is as it was and no temporary file is left.
// Returns false with the reason in error and the system's error number in errno (EEXIST: the
// name is taken, under PICTURE_NEW_ONLY).
bool writePictureFile(SDL_Surface* surface, const std::string& path, int rules, std::string& error);
