# The media generator: built with the program, run by hand (zarvel_make_media <out-dir>) to
# make the files in media/ again. The build never runs it; media/ is kept in the tree.
add_executable(zarvel_make_media ${CMAKE_CURRENT_LIST_DIR}/make_media.cpp)
# The standard colours and the little-endian writing are the program's own.
target_link_libraries(zarvel_make_media PRIVATE zarvel_media zarvel_pixels)
