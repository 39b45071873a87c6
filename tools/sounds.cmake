# make_sound: the sound-effect writer. Included by tools/CMakeLists.txt.
add_executable(make_sound ${CMAKE_CURRENT_LIST_DIR}/make_sound.cpp)
target_include_directories(make_sound PRIVATE ${CMAKE_CURRENT_LIST_DIR})
