# The game's sound effects: content/sounds/NAME.sound becomes sounds/NAME.wav in the game folder,
# and content/sounds.txt, which gives the engine's events their sounds, is copied beside script1.
# Included by content/CMakeLists.txt before game_content is made, so that GAME_FILES (and with it
# the list of what the build made, which the pruning of stale files reads) holds them.
file(GLOB VALE_SOUND_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sounds/*.sound)
foreach(source ${VALE_SOUND_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  add_custom_command(OUTPUT ${GAME_DIR}/sounds/${name}.wav
    COMMAND ${RUN_TOOL} $<TARGET_FILE:make_sound> ${source} ${GAME_DIR}/sounds/${name}.wav
    DEPENDS make_sound ${source}
    COMMENT "Writing the sound sounds/${name}.wav"
    VERBATIM)
  list(APPEND GAME_FILES ${GAME_DIR}/sounds/${name}.wav)
endforeach()

add_custom_command(OUTPUT ${GAME_DIR}/sounds.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_LIST_DIR}/sounds.txt ${GAME_DIR}/sounds.txt
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/sounds.txt
  COMMENT "Copying sounds.txt"
  VERBATIM)
list(APPEND GAME_FILES ${GAME_DIR}/sounds.txt)
