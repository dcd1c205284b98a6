#pragma once

// The tests' one bridge to SFML: everything that is written differently for
// SFML 2 and SFML 3 lives here, so that test files need no version switch.

#include <SFML/Config.hpp>

namespace qwtest {

// The major version of SFML the engine is built with (2 or 3).
constexpr int SFML_MAJOR = SFML_VERSION_MAJOR;

}  // namespace qwtest
