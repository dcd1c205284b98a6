#include "InputManager.h"

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <array>
#include <utility>

#include "DisplayManager.h"
#include "GameManager.h"
#include "LogManager.h"
#include "WorldManager.h"

namespace qw {

namespace {

// Indexed by the window library's key code; keys not listed stay undefined.
using KeyTable = std::array<Keyboard::Key, sf::Keyboard::KeyCount>;

KeyTable makeKeyTable() {
  const std::pair<sf::Keyboard::Key, Keyboard::Key> known[] = {
      {sf::Keyboard::A, Keyboard::A},
      {sf::Keyboard::B, Keyboard::B},
      {sf::Keyboard::C, Keyboard::C},
      {sf::Keyboard::D, Keyboard::D},
      {sf::Keyboard::E, Keyboard::E},
      {sf::Keyboard::F, Keyboard::F},
      {sf::Keyboard::G, Keyboard::G},
      {sf::Keyboard::H, Keyboard::H},
      {sf::Keyboard::I, Keyboard::I},
      {sf::Keyboard::J, Keyboard::J},
      {sf::Keyboard::K, Keyboard::K},
      {sf::Keyboard::L, Keyboard::L},
      {sf::Keyboard::M, Keyboard::M},
      {sf::Keyboard::N, Keyboard::N},
      {sf::Keyboard::O, Keyboard::O},
      {sf::Keyboard::P, Keyboard::P},
      {sf::Keyboard::Q, Keyboard::Q},
      {sf::Keyboard::R, Keyboard::R},
      {sf::Keyboard::S, Keyboard::S},
      {sf::Keyboard::T, Keyboard::T},
      {sf::Keyboard::U, Keyboard::U},
      {sf::Keyboard::V, Keyboard::V},
      {sf::Keyboard::W, Keyboard::W},
      {sf::Keyboard::X, Keyboard::X},
      {sf::Keyboard::Y, Keyboard::Y},
      {sf::Keyboard::Z, Keyboard::Z},
      {sf::Keyboard::Num0, Keyboard::NUM0},
      {sf::Keyboard::Num1, Keyboard::NUM1},
      {sf::Keyboard::Num2, Keyboard::NUM2},
      {sf::Keyboard::Num3, Keyboard::NUM3},
      {sf::Keyboard::Num4, Keyboard::NUM4},
      {sf::Keyboard::Num5, Keyboard::NUM5},
      {sf::Keyboard::Num6, Keyboard::NUM6},
      {sf::Keyboard::Num7, Keyboard::NUM7},
      {sf::Keyboard::Num8, Keyboard::NUM8},
      {sf::Keyboard::Num9, Keyboard::NUM9},
      {sf::Keyboard::Escape, Keyboard::ESCAPE},
      {sf::Keyboard::LControl, Keyboard::LEFT_CONTROL},
      {sf::Keyboard::LShift, Keyboard::LEFT_SHIFT},
      {sf::Keyboard::RControl, Keyboard::RIGHT_CONTROL},
      {sf::Keyboard::RShift, Keyboard::RIGHT_SHIFT},
      {sf::Keyboard::Comma, Keyboard::COMMA},
      {sf::Keyboard::Period, Keyboard::PERIOD},
      {sf::Keyboard::Slash, Keyboard::SLASH},
      {sf::Keyboard::Tilde, Keyboard::GRAVE},  // the back-quote key
      {sf::Keyboard::Space, Keyboard::SPACE},
      {sf::Keyboard::Enter, Keyboard::ENTER},
      {sf::Keyboard::Tab, Keyboard::TAB},
      {sf::Keyboard::Add, Keyboard::PLUS},        // keypad +
      {sf::Keyboard::Subtract, Keyboard::MINUS},  // keypad -
      {sf::Keyboard::Left, Keyboard::LEFT_ARROW},
      {sf::Keyboard::Right, Keyboard::RIGHT_ARROW},
      {sf::Keyboard::Up, Keyboard::UP_ARROW},
      {sf::Keyboard::Down, Keyboard::DOWN_ARROW},
      {sf::Keyboard::F1, Keyboard::F1},
      {sf::Keyboard::F2, Keyboard::F2},
      {sf::Keyboard::F3, Keyboard::F3},
      {sf::Keyboard::F4, Keyboard::F4},
      {sf::Keyboard::F5, Keyboard::F5},
      {sf::Keyboard::F6, Keyboard::F6},
      {sf::Keyboard::F7, Keyboard::F7},
      {sf::Keyboard::F8, Keyboard::F8},
      {sf::Keyboard::F9, Keyboard::F9},
      {sf::Keyboard::F10, Keyboard::F10},
      {sf::Keyboard::F11, Keyboard::F11},
      {sf::Keyboard::F12, Keyboard::F12},
      {sf::Keyboard::Pause, Keyboard::PAUSE},
  };
  KeyTable table;
  table.fill(Keyboard::UNDEFINED_KEY);
  for (const auto& entry : known)
    table[static_cast<std::size_t>(entry.first)] = entry.second;
  return table;
}

const KeyTable& keyTable() {
  static const KeyTable table = makeKeyTable();
  return table;
}

Vector pointerCells(int x, int y) {
  return pixelsToSpaces(Vector(static_cast<float>(x), static_cast<float>(y)));
}

}  // namespace

InputManager::InputManager() {
  setType("InputManager");
}

InputManager& InputManager::getInstance() {
  static InputManager instance;
  return instance;
}

int InputManager::startUp() {
  LogManager& log = LogManager::getInstance();
  if (isStarted()) {
    log.writeLog(INFO, "InputManager is already started.");
    return 0;
  }
  DisplayManager& display = DisplayManager::getInstance();
  if (!display.isStarted()) {
    log.writeLog(WARNING,
                 "DisplayManager is not started. Starting up InputManager requires "
                 "DisplayManager to be started.");
    return -1;
  }
  display.getWindow()->setKeyRepeatEnabled(false);
  Manager::startUp();
  log.writeLog(INFO, "InputManager is started up.");
  return 0;
}

void InputManager::shutDown() {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog(INFO, "InputManager is already shut down.");
    return;
  }
  log.writeLog(INFO, "InputManager is shutting down.");
  sf::RenderWindow* p_window = DisplayManager::getInstance().getWindow();
  if (p_window != nullptr)
    p_window->setKeyRepeatEnabled(true);
  Manager::shutDown();
}

void InputManager::getInput() const {
  sf::RenderWindow* p_window = DisplayManager::getInstance().getWindow();
  if (p_window == nullptr)
    return;
  const WorldManager& world = WorldManager::getInstance();
  sf::Event event;
  while (p_window->pollEvent(event)) {
    switch (event.type) {
      case sf::Event::Closed:
        GameManager::getInstance().setGameOver(true);
        break;
      case sf::Event::KeyPressed:
      case sf::Event::KeyReleased: {
        EventKeyboard keyboard;
        keyboard.setKey(mapSFMLKeyToQuillwingKey(event.key.code));
        keyboard.setKeyboardAction(event.type == sf::Event::KeyPressed ? KEY_PRESSED
                                                                       : KEY_RELEASED);
        world.onEvent(&keyboard);
        break;
      }
      case sf::Event::MouseMoved: {
        EventMouse mouse;
        mouse.setMouseAction(MOVED);
        mouse.setMousePosition(pointerCells(event.mouseMove.x, event.mouseMove.y));
        world.onEvent(&mouse);
        break;
      }
      case sf::Event::MouseButtonPressed:
      case sf::Event::MouseButtonReleased: {
        EventMouse mouse;
        mouse.setMouseButton(mapSFMLButtonToQuillwingButton(event.mouseButton.button));
        mouse.setMouseAction(event.type == sf::Event::MouseButtonPressed ? BUTTON_PRESSED
                                                                         : BUTTON_RELEASED);
        mouse.setMousePosition(pointerCells(event.mouseButton.x, event.mouseButton.y));
        world.onEvent(&mouse);
        break;
      }
      default:
        break;  // resize, focus, text, wheel, enter/leave, joystick, touch, sensor
    }
  }
}

Keyboard::Key InputManager::mapSFMLKeyToQuillwingKey(sf::Keyboard::Key key) const {
  if (key < 0 || key >= sf::Keyboard::KeyCount)
    return Keyboard::UNDEFINED_KEY;
  return keyTable()[static_cast<std::size_t>(key)];
}

bool InputManager::isSFMLKeyValid(sf::Keyboard::Key key) const {
  return mapSFMLKeyToQuillwingKey(key) != Keyboard::UNDEFINED_KEY;
}

Mouse::Button InputManager::mapSFMLButtonToQuillwingButton(sf::Mouse::Button button) const {
  switch (button) {
    case sf::Mouse::Left:
      return Mouse::LEFT;
    case sf::Mouse::Right:
      return Mouse::RIGHT;
    case sf::Mouse::Middle:
      return Mouse::MIDDLE;
    default:
      return Mouse::UNDEFINED_MOUSE_BUTTON;
  }
}

bool InputManager::isSFMLButtonValid(sf::Mouse::Button button) const {
  return mapSFMLButtonToQuillwingButton(button) != Mouse::UNDEFINED_MOUSE_BUTTON;
}

}  // namespace qw
