# Finds SFML for the engine: SFML 3 when it is there, else SFML 2.5 or later.
# QW_SFML picks one: AUTO (default), 2 or 3. Sets QW_SFML_MAJOR (2 or 3) and
# QW_SFML_LIBRARIES (the graphics, window, system and audio targets).
# An SFML 3 built by tools/build-sfml3.sh is found with
#   -DCMAKE_PREFIX_PATH=$PWD/.deps/sfml3
set(QW_SFML AUTO CACHE STRING "SFML major version to build with: AUTO, 2 or 3")
set_property(CACHE QW_SFML PROPERTY STRINGS AUTO 2 3)

if(NOT QW_SFML MATCHES "^(AUTO|2|3)$")
  message(FATAL_ERROR "QW_SFML must be AUTO, 2 or 3, not '${QW_SFML}'")
endif()

unset(QW_SFML_MAJOR)
if(QW_SFML STREQUAL "3")
  find_package(SFML 3 REQUIRED COMPONENTS Graphics Window System Audio)
  set(QW_SFML_MAJOR 3)
elseif(QW_SFML STREQUAL "AUTO")
  find_package(SFML 3 QUIET COMPONENTS Graphics Window System Audio)
  if(SFML_FOUND)
    set(QW_SFML_MAJOR 3)
  endif()
endif()
if(NOT QW_SFML_MAJOR)
  find_package(SFML 2.5 REQUIRED COMPONENTS graphics window system audio)
  if(SFML_VERSION_MAJOR AND SFML_VERSION_MAJOR GREATER_EQUAL 3)
    message(FATAL_ERROR "QW_SFML=2 but SFML ${SFML_VERSION} was found")
  endif()
  set(QW_SFML_MAJOR 2)
endif()

if(QW_SFML_MAJOR EQUAL 3)
  set(QW_SFML_LIBRARIES SFML::Graphics SFML::Window SFML::System SFML::Audio)
else()
  set(QW_SFML_LIBRARIES sfml-graphics sfml-window sfml-system sfml-audio)
endif()
message(STATUS "Quillwing builds on SFML ${SFML_VERSION} (QW_SFML=${QW_SFML})")
