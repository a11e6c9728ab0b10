# The Windows build's libraries and settings, included by the top CMakeLists.txt in place of the
# desktop's when configuring with cmake/mingw-w64-x86_64.cmake (scripts/build-windows does it
# all). SDL2, SDL2_ttf (with FreeType and HarfBuzz), libpng (with zlib) and giflib are the Debian
# sources built for Windows by scripts/build-windows-deps, found through CMAKE_FIND_ROOT_PATH;
# fontconfig and Xlib are not used. Only the program is built: no tests, no benchmarks
# (configure with -DBUILD_TESTING=OFF -DZARVEL_BENCH=OFF), and the embedding step and the icon
# maker run as built for this machine (-DZARVEL_HOST_EMBED_FORM=PATH,
# -DZARVEL_HOST_MAKE_ICONS=PATH).

include(${PROJECT_SOURCE_DIR}/cmake/cross_build.cmake)
zarvel_import_cached_libraries()
find_package(GIF 5 REQUIRED)

# One program file that needs only Windows' own DLLs: the C and C++ runtimes and the threads
# library linked in, no console window of its own (a GUI program: --help reaches the console it
# was started from, platform/windows), and stripped.
add_link_options(-static -static-libgcc -static-libstdc++ -mwindows -s)
# Windows 10's names for what the platform calls (SHGetKnownFolderPath, AttachConsole).
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE)
# The POSIX calls of the program's file code, in Windows' C runtime's terms: before every source.
add_compile_options(-include ${PROJECT_SOURCE_DIR}/platform/windows/posix_on_windows.h)

# The program's resources: its icon (the fist, 16 to 256 pixels, from the icon maker built for
# this machine), its version information and its manifest, through windres.
enable_language(RC)
zarvel_host_tool(ZARVEL_HOST_MAKE_ICONS zarvel_make_icons)
find_program(ZARVEL_ICOTOOL icotool REQUIRED)

# The program carries the Linux desktop's face for the window's font in its fonts\ folder.
zarvel_carried_font(ZARVEL_WINDOWS_FONT "the program")
# The name platform/windows/carried_font_finder.cpp opens.
set(ZARVEL_WINDOWS_FONT_NAME DejaVuSans.ttf)
# Where the program, its fonts folder, the zip and the installer go.
set(ZARVEL_WINDOWS_DIR "${CMAKE_BINARY_DIR}/windows" CACHE PATH "The folder the Windows program is put in")

# The program's icon, also the installer's.
set(ZARVEL_WINDOWS_ICON ${CMAKE_BINARY_DIR}/app/zarvel.ico)

function(zarvel_windows_program target)
  set(icon_sizes 16 24 32 48 64 128 256)
  set(icon_folder ${CMAKE_CURRENT_BINARY_DIR}/icons)
  set(icon_pngs)
  foreach(size IN LISTS icon_sizes)
    list(APPEND icon_pngs ${icon_folder}/hicolor/${size}x${size}/apps/zarvel.png)
  endforeach()
  set(icon ${ZARVEL_WINDOWS_ICON})
  # The 256-pixel picture stays PNG inside the .ico, as Windows' own icons keep it.
  add_custom_command(OUTPUT ${icon}
    COMMAND ${ZARVEL_HOST_MAKE_ICONS} ${PROJECT_SOURCE_DIR}/media/pesnica2.ico zarvel ${icon_folder} ${icon_sizes}
    COMMAND ${ZARVEL_ICOTOOL} -c -o ${icon} ${icon_pngs}
    DEPENDS ${ZARVEL_HOST_MAKE_ICONS} ${PROJECT_SOURCE_DIR}/media/pesnica2.ico
    COMMENT "Making the program's icon from the white fist"
    VERBATIM)
  set(ZARVEL_ICON_FILE ${icon})
  set(ZARVEL_MANIFEST_FILE ${PROJECT_SOURCE_DIR}/packaging/windows/zarvel.exe.manifest)
  string(REPLACE "." "," ZARVEL_VERSION_COMMAS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/zarvel.rc.in ${CMAKE_CURRENT_BINARY_DIR}/zarvel.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/zarvel.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/zarvel.rc PROPERTIES
    OBJECT_DEPENDS "${icon};${ZARVEL_MANIFEST_FILE}")

  # The program and its fonts folder, as the zip and the installer carry them.
  add_custom_target(zarvel_windows_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZARVEL_WINDOWS_DIR}/fonts
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${ZARVEL_WINDOWS_DIR}/zarvel.exe
    COMMAND ${CMAKE_COMMAND} -E copy ${ZARVEL_WINDOWS_FONT} ${ZARVEL_WINDOWS_DIR}/fonts/${ZARVEL_WINDOWS_FONT_NAME}
    DEPENDS ${target}
    COMMENT "Putting zarvel.exe and its fonts folder in ${ZARVEL_WINDOWS_DIR}"
    VERBATIM)
endfunction()

# Two warnings that only this build gives, about code the Linux build checks with them: the C
# run-time's read and write take an unsigned count and its ftruncate a 32-bit length (the
# program's counts stay far below either), and GCC 12 warns falsely inside its own string
# copies for this target (-Wrestrict, GCC bug 105329).
add_compile_options(-Wno-conversion -Wno-restrict)
