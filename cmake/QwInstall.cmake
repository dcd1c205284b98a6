# Install rules: the engine (libqw.a and its public headers), the CMake
# package qw (find_package(qw) gives qw::qw), qw.pc for pkg-config, the
# sprite tool and the reference of the API.
#   cmake --install build --prefix <prefix>
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QW_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qw)

install(TARGETS qw qw_flat_includes EXPORT qwTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${QW_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qw)
install(FILES ${QW_DETAIL_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/qw/detail)
install(EXPORT qwTargets NAMESPACE qw:: DESTINATION ${QW_CMAKE_DIR})

configure_package_config_file(cmake/qwConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/qwConfig.cmake
  INSTALL_DESTINATION ${QW_CMAKE_DIR})
# Before 1.0 a new minor version may change the interface.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(QW_VERSION_COMPATIBILITY SameMinorVersion)
else()
  set(QW_VERSION_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/qwConfigVersion.cmake
  COMPATIBILITY ${QW_VERSION_COMPATIBILITY})
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/qwConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/qwConfigVersion.cmake
  DESTINATION ${QW_CMAKE_DIR})

# qw.pc finds the prefix from its own place, so the installed tree can move.
# libqw.a is static: what it links privately is in Requires, so that a plain
# `pkg-config --cflags --libs qw` links. The bounds on sfml-graphics refuse
# the other major version of SFML, should its .pc files come first.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  message(FATAL_ERROR "qw.pc needs a CMAKE_INSTALL_LIBDIR relative to the prefix")
endif()
file(RELATIVE_PATH QW_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QW_PC_TO_PREFIX "${QW_PC_TO_PREFIX}")
if(QW_SFML_MAJOR EQUAL 3)
  set(QW_PC_SFML "sfml-graphics >= 3.0, sfml-graphics < 4, sfml-window, sfml-system, sfml-audio")
  set(QW_PC_PRIVATE "sndfile, gl, x11, xrandr, x11-xcb, xcb, xcb-shm")
else()
  set(QW_PC_SFML "sfml-graphics >= 2.5, sfml-graphics < 3, sfml-window, sfml-system, sfml-audio")
  set(QW_PC_PRIVATE "sndfile, gl, x11, xrandr, x11-xcb, xcb, xcb-shm, openal")
endif()
configure_file(cmake/qw.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qw.pc @ONLY)
# qw-flat: qw with the old include spelling, #include "GameManager.h".
configure_file(cmake/qw-flat.pc.in ${CMAKE_CURRENT_BINARY_DIR}/qw-flat.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/qw.pc ${CMAKE_CURRENT_BINARY_DIR}/qw-flat.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(TARGET qw-sprite)
  install(TARGETS qw-sprite RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The reference of the API, when the build made it: share/doc/qw/html/index.html.
if(QW_REFERENCE_BUILT)
  install(DIRECTORY ${QW_REFERENCE_DIR}/html DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qw)
endif()

# The engine's font, which a game loads when its working directory has none.
# The engine looks for it where the configured prefix puts it: say so when
# installing elsewhere (cmake --install --prefix ...).
if(QW_FONT_FILE)
  install(FILES ${QW_FONT_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/qw)
  install(CODE "
    if(NOT CMAKE_INSTALL_PREFIX STREQUAL \"${CMAKE_INSTALL_PREFIX}\")
      message(STATUS \"Games load the engine's font from ${QW_INSTALLED_FONT_FILE} \"
        \"(the prefix configured), not from \${CMAKE_INSTALL_PREFIX}: configure with \"
        \"-DCMAKE_INSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX} to install there\")
    endif()")
endif()
