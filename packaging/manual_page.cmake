# The manual page, section 6 (games), made from --help and --version by help2man each time the
# program is linked: it lists exactly the options the program has, and it is there for an install
# right after building the program alone. Included where the program is defined (a step after
# the link can be added only there); packaging/CMakeLists.txt installs it.
find_program(ZARVEL_HELP2MAN help2man)
if(ZARVEL_HELP2MAN)
  set(man_page ${CMAKE_CURRENT_BINARY_DIR}/zarvel.6)
  # (help2man takes the page's date from SOURCE_DATE_EPOCH when it is set: a reproducible build.)
  add_custom_command(TARGET zarvel POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${ZARVEL_HELP2MAN} --no-info --section=6
            "--name=eight fists bounce, and Space plays a drum"
            --output=${man_page} $<TARGET_FILE:zarvel>
    COMMAND gzip -9nf ${man_page}
    BYPRODUCTS ${man_page}.gz
    COMMENT "Making the manual page from --help"
    VERBATIM)
  set_property(GLOBAL PROPERTY ZARVEL_MAN_PAGE ${man_page}.gz)
else()
  message(WARNING "help2man was not found, so no manual page is made or installed: "
                  "run scripts/install-deps")
endif()
