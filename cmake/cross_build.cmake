# What the builds for another machine (the browser's, web/web_build.cmake, and Windows',
# packaging/windows/windows_build.cmake) share: the import of the libraries their scripts build
# from Debian's sources and cache (found through CMAKE_FIND_ROOT_PATH), the font the build
# carries, and the tools it runs as built for this machine.
include_guard(GLOBAL)

# SDL2, SDL2_ttf and libpng (or only those named: SDL2, SDL2_ttf, PNG), under the names the
# rooms link them by on the desktop. A macro: the found packages' variables are the including
# file's.
macro(zarvel_import_cached_libraries)
  set(zarvel_wanted_libraries ${ARGN})
  if(NOT zarvel_wanted_libraries)
    set(zarvel_wanted_libraries SDL2 SDL2_ttf PNG)
  endif()
  find_package(SDL2 CONFIG REQUIRED)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
  endif()
  if("SDL2_ttf" IN_LIST zarvel_wanted_libraries)
    find_package(SDL2_ttf CONFIG REQUIRED)
    if(NOT TARGET SDL2_ttf::SDL2_ttf)
      add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
    endif()
  endif()
  if("PNG" IN_LIST zarvel_wanted_libraries)
    find_package(PNG REQUIRED)
    add_library(PkgConfig::LIBPNG INTERFACE IMPORTED GLOBAL)
    set_target_properties(PkgConfig::LIBPNG PROPERTIES INTERFACE_LINK_LIBRARIES PNG::PNG)
  endif()
endmacro()

# The cache's VARIABLE: the font file CARRIER ("the page", "the program") carries. Unless given,
# the face the desktop's fontconfig gives for the window's font ('MS Sans Serif', the stored
# Font.Name), so that the caption's ink is the desktop's.
function(zarvel_carried_font variable carrier)
  set(${variable} "" CACHE FILEPATH
    "The font file ${carrier} carries (default: fontconfig's match for the window's font)")
  if(NOT ${variable})
    execute_process(COMMAND fc-match -f "%{file}" "MS Sans Serif"
      OUTPUT_VARIABLE matched_font RESULT_VARIABLE match_result ERROR_QUIET)
    if(NOT match_result EQUAL 0 OR NOT EXISTS "${matched_font}")
      message(FATAL_ERROR "fontconfig names no font file for 'MS Sans Serif': install "
        "fonts-dejavu-core or give -D${variable}=FILE")
    endif()
    set(${variable} "${matched_font}" CACHE FILEPATH "The font file ${carrier} carries" FORCE)
  endif()
endfunction()

# The cache's VARIABLE: the tool TOOL (zarvel_embed_form, zarvel_make_icons) as built for this
# machine, which this build runs; when it is not given, the optional third argument is where to
# look for it. A missing tool ends the configuration, saying what builds it.
function(zarvel_host_tool variable tool)
  set(${variable} "" CACHE FILEPATH "${tool} as built for the build machine")
  set(path "${${variable}}")
  if(NOT path AND ARGC GREATER 2)
    set(path "${ARGV2}")
    set(${variable} "${path}" PARENT_SCOPE)
  endif()
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${variable} names no tool: '${path}' "
      "(build ${tool} natively first; scripts/build-web and scripts/build-windows do)")
  endif()
endfunction()
