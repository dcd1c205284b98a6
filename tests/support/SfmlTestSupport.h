#pragma once

// The tests' one bridge to SFML: everything that is written differently for
// SFML 2 and SFML 3 lives here, so that test files need no version switch.

#include <SFML/Audio/Music.hpp>
#include <SFML/Audio/Sound.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Audio/SoundSource.hpp>
#include <SFML/Config.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

namespace qwtest {

// The major version of SFML the engine is built with (2 or 3).
constexpr int SFML_MAJOR = SFML_VERSION_MAJOR;

// --- Input ---------------------------------------------------------------

// Keys and buttons whose names differ between versions.
extern const sf::Keyboard::Key KEY_GRAVE;       // ` (Tilde before 2.6)
extern const sf::Keyboard::Key KEY_APOSTROPHE;  // ' (Quote before 2.6)
extern const sf::Mouse::Button BUTTON_EXTRA1;   // XButton1 before 3
extern const sf::Mouse::Button BUTTON_EXTRA2;
// How many key and button codes there are (one past the last).
extern const int KEY_COUNT;
extern const int BUTTON_COUNT;

// The X window id of a window.
unsigned long windowId(const sf::RenderWindow& window);

// --- Audio ---------------------------------------------------------------

// The buffer a voice plays (null for a voice without one).
const sf::SoundBuffer* bufferOf(const sf::Sound& voice);
bool isPaused(sf::SoundSource::Status status);
bool isLooping(const sf::Music& music);

}  // namespace qwtest
