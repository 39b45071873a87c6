# make_tunes: the tune writer. Included by tools/CMakeLists.txt.
add_executable(make_tunes ${CMAKE_CURRENT_LIST_DIR}/make_tunes.cpp)
