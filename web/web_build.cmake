# The browser build's libraries and settings, included by the top CMakeLists.txt in place of the
# desktop's when configuring with emcmake (scripts/build-web does it all). SDL2, SDL2_ttf (with
# FreeType and HarfBuzz) and libpng (with zlib) are the Debian sources built for WebAssembly by
# scripts/build-web-deps, found through CMAKE_FIND_ROOT_PATH; fontconfig and Xlib are not used.
# Only the program is built: no tests, no benchmarks (configure with -DBUILD_TESTING=OFF
# -DZARVEL_BENCH=OFF), and the embedding step runs the desktop's own tool
# (-DZARVEL_HOST_EMBED_FORM=PATH).

find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()
find_package(PNG REQUIRED)
# The name the pixels room links libpng by on the desktop.
add_library(PkgConfig::LIBPNG INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::LIBPNG PROPERTIES INTERFACE_LINK_LIBRARIES PNG::PNG)

# C++ exceptions carry the program's errors to its error boxes, as on the desktop: emscripten
# leaves catching them out unless asked. These are its JavaScript-based exceptions: the main
# loop's start leaves main() by a JavaScript exception that must pass through C++ frames without
# running their clean-ups (WebAssembly's own exceptions would run them).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The face the desktop's fontconfig gives for the window's font ('MS Sans Serif', the stored
# Font.Name): the page carries the same file, so the caption's ink is the same.
set(ZARVEL_WEB_FONT "" CACHE FILEPATH "The font file the page carries (default: fontconfig's match for the window's font)")
if(NOT ZARVEL_WEB_FONT)
  execute_process(COMMAND fc-match -f "%{file}" "MS Sans Serif"
    OUTPUT_VARIABLE matched_font RESULT_VARIABLE match_result ERROR_QUIET)
  if(NOT match_result EQUAL 0 OR NOT EXISTS "${matched_font}")
    message(FATAL_ERROR "fontconfig names no font file for 'MS Sans Serif': install fonts-dejavu-core "
      "or give -DZARVEL_WEB_FONT=FILE")
  endif()
  set(ZARVEL_WEB_FONT "${matched_font}" CACHE FILEPATH "The font file the page carries" FORCE)
endif()
# Where the page's files go: the page itself, the program's .js and .wasm, and the font (.data).
set(ZARVEL_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "The folder the page is made in")

# The program as a page: zarvel.js and zarvel.wasm beside our own zarvel.html, the font packed in
# zarvel.data at the path the browser's font finder opens (platform/web/web_font_finder.cpp).
function(zarvel_web_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZARVEL_WEB_PAGE_DIR}")
  # EXIT_RUNTIME: the run's end reaches the page (onExit) and flushes the output streams.
  # ENVIRONMENT=web: no code for Node.js or workers. SDL's audio and joystick code call two of
  # emscripten's JavaScript helpers that only emscripten's own SDL port asks for otherwise; they
  # are named in a file (@FILE), since a "$" in a link option does not survive CMake's Makefiles.
  # emcc's HTML shell minifier fails with Debian's Python 3.11, and the page is our own anyway.
  target_link_options(${target} PRIVATE
    -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/sdl-javascript-helpers.json"
    "SHELL:--preload-file ${ZARVEL_WEB_FONT}@/fonts/window.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${ZARVEL_WEB_FONT}" "${PROJECT_SOURCE_DIR}/web/sdl-javascript-helpers.json")
  configure_file("${PROJECT_SOURCE_DIR}/web/zarvel.html" "${ZARVEL_WEB_PAGE_DIR}/zarvel.html" COPYONLY)
  zarvel_web_site(${target})
endfunction()
include(${PROJECT_SOURCE_DIR}/web/site.cmake)
