# The embedding step's tool. It links only the definition (its reader) and the media's
# record makers, so that it can be built before the program whose definition it makes.
if(CMAKE_CROSSCOMPILING)
  # A build for another machine (the browser's) runs the tool as built for this one.
  include(${PROJECT_SOURCE_DIR}/cmake/cross_build.cmake)
  zarvel_host_tool(ZARVEL_HOST_EMBED_FORM zarvel_embed_form)
  add_executable(zarvel_embed_form IMPORTED GLOBAL)
  set_target_properties(zarvel_embed_form PROPERTIES IMPORTED_LOCATION "${ZARVEL_HOST_EMBED_FORM}")
else()
  add_executable(zarvel_embed_form ${CMAKE_CURRENT_LIST_DIR}/embed_form.cpp)
  target_link_libraries(zarvel_embed_form PRIVATE zarvel_definition zarvel_media)
endif()
