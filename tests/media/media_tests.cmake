# Additions to the media test program: it runs the built media generator, so it needs its path
# and must be built after it.
if(TARGET zarvel_tests_media AND TARGET zarvel_make_media)
  add_dependencies(zarvel_tests_media zarvel_make_media)
  target_compile_definitions(zarvel_tests_media PRIVATE
    ZARVEL_MAKE_MEDIA="$<TARGET_FILE:zarvel_make_media>")
endif()
