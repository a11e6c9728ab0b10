# The page's site: ZARVEL_WEB_PAGE_DIR/site/, the folder of only the files a visitor's browser
# loads (what `make serve` serves and the service worker keeps): the page, the program's .js
# and .wasm, the web app manifest, the fist's icons, the notices of every library and the
# font the page carries, and the service worker, whose cache is named for a digest of the rest.
# Made again each time the program is linked (and when one of the page's own files changes).
# The icons come from the icon tool as built for this machine, like the embedding tool.
# Unless given, it is looked for beside ZARVEL_HOST_EMBED_FORM.
get_filename_component(host_tools "${ZARVEL_HOST_EMBED_FORM}" DIRECTORY)
zarvel_host_tool(ZARVEL_HOST_MAKE_ICONS zarvel_make_icons "${host_tools}/zarvel_make_icons")

# What the page carries, each with the copyright file of the Debian package the browser build's
# copy was built from (the same version as the one installed here, scripts/build-web-deps).
# The caption line comes drawn from the DejaVu font (baked at build time), so its notice stays.
set(ZARVEL_WEB_NOTICES
  "SDL2|/usr/share/doc/libsdl2-2.0-0/copyright"
  "DejaVu fonts (the caption's font, drawn at build time)|/usr/share/doc/fonts-dejavu-core/copyright")

function(zarvel_web_site target)
  set(icons "${CMAKE_BINARY_DIR}/web-icons")
  # 32 for the favicon, 192 and 512 for the manifest: whole multiples of the 32 x 32 fist.
  set(icon_files "${icons}/hicolor/scalable/apps/zarvel.svg")
  foreach(size 32 192 512)
    list(APPEND icon_files "${icons}/hicolor/${size}x${size}/apps/zarvel.png")
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND "${ZARVEL_HOST_MAKE_ICONS}" "${PROJECT_SOURCE_DIR}/media/pesnica2.ico" zarvel "${icons}" 32 192 512
    DEPENDS "${ZARVEL_HOST_MAKE_ICONS}" "${PROJECT_SOURCE_DIR}/media/pesnica2.ico"
    COMMENT "Making the page's icons from the white fist"
    VERBATIM)
  add_custom_target(zarvel_web_icons DEPENDS ${icon_files})
  add_dependencies(${target} zarvel_web_icons)

  set(settings "${CMAKE_BINARY_DIR}/site-settings.cmake")
  file(WRITE "${settings}"
    "set(PAGE [[${ZARVEL_WEB_PAGE_DIR}]])\n"
    "set(SITE [[${ZARVEL_WEB_PAGE_DIR}/site]])\n"
    "set(SOURCE [[${PROJECT_SOURCE_DIR}/web]])\n"
    "set(ICONS [[${icons}/hicolor]])\n"
    "set(NOTICES [[${ZARVEL_WEB_NOTICES}]])\n")
  set(page_files "${PROJECT_SOURCE_DIR}/web/zarvel.html" "${PROJECT_SOURCE_DIR}/web/sw.js.in"
    "${PROJECT_SOURCE_DIR}/web/zarvel.webmanifest" "${PROJECT_SOURCE_DIR}/web/make_site.cmake")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${page_files} ${icon_files})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" "-DSETTINGS=${settings}" -P "${PROJECT_SOURCE_DIR}/web/make_site.cmake"
    COMMENT "Making the page's site folder"
    VERBATIM)
endfunction()
