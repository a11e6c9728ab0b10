# The embedding step's tool. It links only the shell (the definition reader) and the media's
# record makers, so that it can be built before the program whose definition it makes.
add_executable(zarvel_embed_form ${CMAKE_CURRENT_LIST_DIR}/embed_form.cpp)
target_link_libraries(zarvel_embed_form PRIVATE zarvel_shell zarvel_media)
