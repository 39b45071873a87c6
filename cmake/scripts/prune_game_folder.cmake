# Removes from the game folder the files an earlier build made that no source makes any more, and
# records what this build made. Run by the game_content target once every file is made:
#   cmake -DGAME_DIR=<game folder> -DMADE_LIST=<list> -P prune_game_folder.cmake
# MADE_LIST names, one a line, the files the build makes now, relative to GAME_DIR. The record is
# GAME_DIR/.built-files in the same form, with '#' comment lines. Only a file that the record of
# the previous build names and MADE_LIST does not is removed: never one the build did not make
# (the saves, the screenshots, a file the user put there), never a folder, never a path outside
# the game folder. Without a record (the first build) nothing is removed.
cmake_minimum_required(VERSION 3.16)

if(NOT GAME_DIR OR NOT MADE_LIST)
  message(FATAL_ERROR "prune_game_folder: give -DGAME_DIR=<folder> and -DMADE_LIST=<file>")
endif()
if(NOT EXISTS "${MADE_LIST}")
  message(FATAL_ERROR "prune_game_folder: ${MADE_LIST} is missing: the record is left as it was")
endif()
set(record "${GAME_DIR}/.built-files")

# The paths of a list file: blank lines and '#' lines skipped. A ';' would split a CMake list, so
# a line holding one is kept out (no file the build makes has one in its name).
function(read_paths file out)
  file(STRINGS "${file}" lines)
  set(paths)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    list(APPEND paths "${line}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

# True for a path this script may remove: relative, inside the folder, not in the folders the
# game itself writes to, not the record.
function(removable path out)
  set(ok TRUE)
  if(IS_ABSOLUTE "${path}" OR path MATCHES "^[A-Za-z]:" OR path MATCHES "\\\\")
    set(ok FALSE)
  endif()
  if(path MATCHES "(^|/)\\.\\.(/|$)" OR path MATCHES "(^|/)\\.(/|$)" OR path MATCHES "//")
    set(ok FALSE)
  endif()
  if(path MATCHES "^(save|screenshots)(/|$)" OR path STREQUAL ".built-files")
    set(ok FALSE)
  endif()
  set(${out} ${ok} PARENT_SCOPE)
endfunction()

read_paths("${MADE_LIST}" made)

if(EXISTS "${record}" AND NOT IS_DIRECTORY "${record}")
  read_paths("${record}" before)
  foreach(path IN LISTS before)
    if(path IN_LIST made)
      continue()
    endif()
    removable("${path}" ok)
    if(NOT ok)
      message(STATUS "Keeping ${path}: not a file the build removes")
      continue()
    endif()
    set(full "${GAME_DIR}/${path}")
    if(IS_SYMLINK "${full}" OR (EXISTS "${full}" AND NOT IS_DIRECTORY "${full}"))
      message(STATUS "Removing ${path}: no source makes it any more")
      file(REMOVE "${full}")
    endif()
  endforeach()
endif()

# The new record, written beside and then moved over the old one, so that a build stopped
# half-way leaves either record whole.
set(text "# The files the last build of game_content made here; the next build removes those no source makes any more.\n")
foreach(path IN LISTS made)
  string(APPEND text "${path}\n")
endforeach()
file(WRITE "${record}.new" "${text}")
file(RENAME "${record}.new" "${record}")
