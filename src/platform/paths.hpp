// Path spelling: content names files with backslashes; this system separates with '/'.
#pragma once

#include <string>

// The path as this system spells it: every backslash becomes '/'. Called by every open.
std::string platformPath(const std::string& gamePath);
