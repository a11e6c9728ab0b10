# The browser build's libraries and settings, included by the top CMakeLists.txt in place of the
# desktop's when configuring with emcmake (scripts/build-web does it all). SDL2 is Debian's
# source built for WebAssembly by scripts/build-web-deps, found through CMAKE_FIND_ROOT_PATH;
# fontconfig, Xlib, giflib and libpng are not used, nor SDL_ttf and FreeType: the caption line
# comes baked (platform/web/CMakeLists.txt).
# Only the program is built: no tests, no benchmarks (configure with -DBUILD_TESTING=OFF
# -DZARVEL_BENCH=OFF), and the embedding step runs the desktop's own tool
# (-DZARVEL_HOST_EMBED_FORM=PATH).

# Only SDL2 of the cached libraries: no libpng (nor zlib), since the page takes no --screenshot
# and its picture keys would save into the page's own memory, where no visitor can open them
# (the pixels room writes no PNG then), and no SDL_ttf (nor FreeType), since the caption comes
# baked.
include(${PROJECT_SOURCE_DIR}/cmake/cross_build.cmake)
zarvel_import_cached_libraries(SDL2)

# C++ exceptions carry the program's errors to its error boxes, as on the desktop: emscripten
# leaves catching them out unless asked. These are WebAssembly's own exceptions (which every
# browser of the last years runs), far lighter than emscripten's JavaScript-based ones, which
# wrap every call that may throw in a call out to JavaScript and back. The main loop's start
# leaves main() by a JavaScript exception, which runs the clean-ups of the C++ frames it passes:
# main() keeps what the loop uses outside its frame (app/main.cpp).
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The page is downloaded before it draws: everything is optimised for size, across the program
# and the libraries (built as LLVM bitcode by scripts/build-web-deps) at link time.
add_compile_options(-Oz -flto)
add_link_options(-Oz -flto)
# WebAssembly's 128-bit vectors (which every browser of the last years runs), and SSE2's
# intrinsics on them through emscripten's emmintrin.h, so that the title's rows take the same
# 16 bytes at a time as on the desktop.
add_compile_options(-msimd128 -msse2)
add_link_options(-msimd128)
# And the JavaScript through Closure Compiler, when scripts/install-web-deps has installed it
# (scripts/web-env names it to emcc): without it the page works the same, its JavaScript half
# as heavy again.
if(DEFINED ENV{EM_CLOSURE_COMPILER})
  add_link_options("SHELL:--closure 1")
else()
  message(WARNING "no Closure Compiler (run scripts/install-web-deps and build with scripts/build-web): "
    "the page's JavaScript is left unminified by it")
endif()
# What every page of ours links with. EXIT_RUNTIME: the run's end reaches the page (onExit) and
# flushes the output streams. ENVIRONMENT=web: no code for Node.js or workers. emmalloc: the
# small allocator (the program allocates at its start, not in its frames). SDL's audio and
# joystick code call two of emscripten's JavaScript helpers that only emscripten's own SDL port
# asks for otherwise; they are named in a file (@FILE), since a "$" in a link option does not
# survive CMake's Makefiles.
set(ZARVEL_WEB_LINK_OPTIONS -sEXIT_RUNTIME=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sMALLOC=emmalloc
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/web/sdl-javascript-helpers.json")

# The caption line is baked with the desktop's face for the window's font, so that its ink is
# the desktop's.
zarvel_carried_font(ZARVEL_WEB_FONT "the page's caption")
# Where the page's files go: the page itself and the program's .js and .wasm.
set(ZARVEL_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "The folder the page is made in")

# The caption line is the window's only text: the page carries it drawn (baked at build time)
# instead of a font and the libraries that draw one.
file(STRINGS "${PROJECT_SOURCE_DIR}/scene/scene.h" caption_definition REGEX "kCaptionLine = \"")
string(REGEX REPLACE ".*kCaptionLine = \"([^\"]*)\".*" "\\1" caption_text "${caption_definition}")
if(caption_text STREQUAL "" OR caption_text STREQUAL caption_definition)
  message(FATAL_ERROR "scene/scene.h holds no kCaptionLine = \"...\" to bake for the page")
endif()
set(ZARVEL_WEB_CAPTION_FILE "${CMAKE_BINARY_DIR}/window-caption.txt")
file(CONFIGURE OUTPUT "${ZARVEL_WEB_CAPTION_FILE}" CONTENT "${caption_text}" @ONLY)

# The program as a page: zarvel.js and zarvel.wasm beside our own zarvel.html.
function(zarvel_web_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZARVEL_WEB_PAGE_DIR}")
  # emcc's HTML shell minifier fails with Debian's Python 3.11, and the page is our own anyway.
  target_link_options(${target} PRIVATE ${ZARVEL_WEB_LINK_OPTIONS})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${PROJECT_SOURCE_DIR}/web/sdl-javascript-helpers.json")
  configure_file("${PROJECT_SOURCE_DIR}/web/zarvel.html" "${ZARVEL_WEB_PAGE_DIR}/zarvel.html" COPYONLY)
  zarvel_web_site(${target})
endfunction()

# The web tests' peers (tests/e2e/web/peers/), in a folder of their own beside the page's: an
# SDL2 hello built with the same libraries and flags as the program, and a plain canvas page
# that puts its pixels with putImageData. The page's weight, first frame and work a second are
# measured beside theirs.
set(ZARVEL_WEB_PEER_DIR "${CMAKE_BINARY_DIR}/peers" CACHE PATH "The folder the web tests' peer pages are made in")
add_executable(zarvel_web_peer_sdl_hello "${PROJECT_SOURCE_DIR}/tests/e2e/web/peers/sdl_hello.cpp")
target_link_libraries(zarvel_web_peer_sdl_hello PRIVATE SDL2::SDL2)
set_target_properties(zarvel_web_peer_sdl_hello PROPERTIES OUTPUT_NAME sdl-hello
  RUNTIME_OUTPUT_DIRECTORY "${ZARVEL_WEB_PEER_DIR}")
target_link_options(zarvel_web_peer_sdl_hello PRIVATE ${ZARVEL_WEB_LINK_OPTIONS})
foreach(peer_page sdl-hello.html put-image-data.html)
  configure_file("${PROJECT_SOURCE_DIR}/tests/e2e/web/peers/${peer_page}" "${ZARVEL_WEB_PEER_DIR}/${peer_page}" COPYONLY)
endforeach()
include(${PROJECT_SOURCE_DIR}/web/site.cmake)
