# The game's tunes: content/music/NAME.tune becomes music/NAME.mid in the game folder.
# Included by content/CMakeLists.txt after GAME_DIR and game_content exist.
if(NOT DEFINED GAME_DIR)
  set(GAME_DIR ${CMAKE_BINARY_DIR}/game)
endif()
if(NOT DEFINED RUN_TOOL)
  set(RUN_TOOL ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
endif()
file(GLOB VALE_TUNE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/music/*.tune)
set(VALE_TUNE_FILES)
foreach(source ${VALE_TUNE_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  set(tune ${GAME_DIR}/music/${name}.mid)
  add_custom_command(OUTPUT ${tune}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${GAME_DIR}/music
    COMMAND ${RUN_TOOL} $<TARGET_FILE:make_tunes> ${source} ${tune}
    DEPENDS make_tunes ${source}
    COMMENT "Writing tune ${name}.mid"
    VERBATIM)
  list(APPEND VALE_TUNE_FILES ${tune})
endforeach()
add_custom_target(game_music DEPENDS ${VALE_TUNE_FILES})
add_dependencies(game_content game_music)
# The tunes are written into the game folder too: after the mark of a build under way.
if(TARGET game_content_started)
  add_dependencies(game_music game_content_started)
endif()
