/*
 * Turns window input into engine events once per step. getInput() polls the window, pollInput()
 * brings the events of SFML 2 and 3 into one shape, and the mapping methods translate keys through
 * a table and buttons through a switch. deliver() then decides where an event goes: to the
 * recorder and the world, or to neither during a replay. Events queued by injectInput() follow the
 * window's, and a replay's recorded inputs come last. startUp() needs a started display, since the
 * input comes from its window.
 */
#include <SFML/Config.hpp>
#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/Window/Event.hpp>
#include <algorithm>
#include <array>
#include <deque>
#include <utility>

#include <qw/DisplayManager.h>
#include <qw/EventText.h>
#include <qw/GameManager.h>
#include <qw/InputManager.h>
#include <qw/LogManager.h>
#include <qw/Recorder.h>
#include <qw/Replayer.h>
#include <qw/WorldManager.h>

#include "DisplayInternals.h"

namespace qw {

namespace {

// The back-quote key, named after the tilde before SFML 2.6.
#if SFML_VERSION_MAJOR >= 3 || (SFML_VERSION_MAJOR == 2 && SFML_VERSION_MINOR >= 6)
const sf::Keyboard::Key KEY_GRAVE = sf::Keyboard::Key::Grave;
#else
const sf::Keyboard::Key KEY_GRAVE = sf::Keyboard::Key::Tilde;
#endif

const int SFML_KEY_COUNT = static_cast<int>(sf::Keyboard::KeyCount);

// Indexed by the window library's key code; keys not listed stay undefined.
using KeyTable = std::array<Keyboard::Key, SFML_KEY_COUNT>;

// Every entry starts as undefined and the pairs below overwrite theirs, so a key is supported by
// adding a pair. The hyphen and equal keys of the main block have no pair; only the keypad yields
// MINUS and PLUS.
KeyTable makeKeyTable() {
  const std::pair<sf::Keyboard::Key, Keyboard::Key> known[] = {
      {sf::Keyboard::Key::A, Keyboard::A},
      {sf::Keyboard::Key::B, Keyboard::B},
      {sf::Keyboard::Key::C, Keyboard::C},
      {sf::Keyboard::Key::D, Keyboard::D},
      {sf::Keyboard::Key::E, Keyboard::E},
      {sf::Keyboard::Key::F, Keyboard::F},
      {sf::Keyboard::Key::G, Keyboard::G},
      {sf::Keyboard::Key::H, Keyboard::H},
      {sf::Keyboard::Key::I, Keyboard::I},
      {sf::Keyboard::Key::J, Keyboard::J},
      {sf::Keyboard::Key::K, Keyboard::K},
      {sf::Keyboard::Key::L, Keyboard::L},
      {sf::Keyboard::Key::M, Keyboard::M},
      {sf::Keyboard::Key::N, Keyboard::N},
      {sf::Keyboard::Key::O, Keyboard::O},
      {sf::Keyboard::Key::P, Keyboard::P},
      {sf::Keyboard::Key::Q, Keyboard::Q},
      {sf::Keyboard::Key::R, Keyboard::R},
      {sf::Keyboard::Key::S, Keyboard::S},
      {sf::Keyboard::Key::T, Keyboard::T},
      {sf::Keyboard::Key::U, Keyboard::U},
      {sf::Keyboard::Key::V, Keyboard::V},
      {sf::Keyboard::Key::W, Keyboard::W},
      {sf::Keyboard::Key::X, Keyboard::X},
      {sf::Keyboard::Key::Y, Keyboard::Y},
      {sf::Keyboard::Key::Z, Keyboard::Z},
      {sf::Keyboard::Key::Num0, Keyboard::NUM0},
      {sf::Keyboard::Key::Num1, Keyboard::NUM1},
      {sf::Keyboard::Key::Num2, Keyboard::NUM2},
      {sf::Keyboard::Key::Num3, Keyboard::NUM3},
      {sf::Keyboard::Key::Num4, Keyboard::NUM4},
      {sf::Keyboard::Key::Num5, Keyboard::NUM5},
      {sf::Keyboard::Key::Num6, Keyboard::NUM6},
      {sf::Keyboard::Key::Num7, Keyboard::NUM7},
      {sf::Keyboard::Key::Num8, Keyboard::NUM8},
      {sf::Keyboard::Key::Num9, Keyboard::NUM9},
      {sf::Keyboard::Key::Escape, Keyboard::ESCAPE},
      {sf::Keyboard::Key::LControl, Keyboard::LEFT_CONTROL},
      {sf::Keyboard::Key::LShift, Keyboard::LEFT_SHIFT},
      {sf::Keyboard::Key::RControl, Keyboard::RIGHT_CONTROL},
      {sf::Keyboard::Key::RShift, Keyboard::RIGHT_SHIFT},
      {sf::Keyboard::Key::Comma, Keyboard::COMMA},
      {sf::Keyboard::Key::Period, Keyboard::PERIOD},
      {sf::Keyboard::Key::Slash, Keyboard::SLASH},
      {KEY_GRAVE, Keyboard::GRAVE},
      {sf::Keyboard::Key::Space, Keyboard::SPACE},
      {sf::Keyboard::Key::Enter, Keyboard::ENTER},
      {sf::Keyboard::Key::Tab, Keyboard::TAB},
      {sf::Keyboard::Key::Add, Keyboard::PLUS},        // keypad +
      {sf::Keyboard::Key::Subtract, Keyboard::MINUS},  // keypad -
      {sf::Keyboard::Key::Left, Keyboard::LEFT_ARROW},
      {sf::Keyboard::Key::Right, Keyboard::RIGHT_ARROW},
      {sf::Keyboard::Key::Up, Keyboard::UP_ARROW},
      {sf::Keyboard::Key::Down, Keyboard::DOWN_ARROW},
      {sf::Keyboard::Key::F1, Keyboard::F1},
      {sf::Keyboard::Key::F2, Keyboard::F2},
      {sf::Keyboard::Key::F3, Keyboard::F3},
      {sf::Keyboard::Key::F4, Keyboard::F4},
      {sf::Keyboard::Key::F5, Keyboard::F5},
      {sf::Keyboard::Key::F6, Keyboard::F6},
      {sf::Keyboard::Key::F7, Keyboard::F7},
      {sf::Keyboard::Key::F8, Keyboard::F8},
      {sf::Keyboard::Key::F9, Keyboard::F9},
      {sf::Keyboard::Key::F10, Keyboard::F10},
      {sf::Keyboard::Key::F11, Keyboard::F11},
      {sf::Keyboard::Key::F12, Keyboard::F12},
      {sf::Keyboard::Key::Pause, Keyboard::PAUSE},
      {sf::Keyboard::Key::Backspace, Keyboard::BACKSPACE},
      {sf::Keyboard::Key::Delete, Keyboard::DELETE},
      {sf::Keyboard::Key::Insert, Keyboard::INSERT},
      {sf::Keyboard::Key::Home, Keyboard::HOME},
      {sf::Keyboard::Key::End, Keyboard::END},
      {sf::Keyboard::Key::PageUp, Keyboard::PAGE_UP},
      {sf::Keyboard::Key::PageDown, Keyboard::PAGE_DOWN},
      {sf::Keyboard::Key::LAlt, Keyboard::LEFT_ALT},
      {sf::Keyboard::Key::RAlt, Keyboard::RIGHT_ALT},
  };
  KeyTable table;
  table.fill(Keyboard::UNDEFINED_KEY);
  for (const auto& entry : known)
    table[static_cast<std::size_t>(entry.first)] = entry.second;
  return table;
}

const KeyTable& keyTable() {
  // Built on the first call and kept for the life of the program.
  static const KeyTable table = makeKeyTable();
  return table;
}

// The pointer at window pixel (x, y) in cells of the grid as the window
// shows it now, through its margins.
Vector pointerCells(int x, int y) {
  return qw::pointerCells(DisplayInternals::layout(DisplayManager::getInstance()),
                          static_cast<float>(x), static_cast<float>(y));
}

// One window event the input manager acts on, in the same shape for every
// SFML version.
struct WindowInput {
  // pollInput() fills this struct by position as {kind, pressed, alt, key, button, x, y}, so
  // reordering the fields here breaks the lists there. code_point comes last and falls back to 0
  // when left out.
  enum Kind { OTHER, CLOSED, KEY, POINTER_MOVED, BUTTON, TEXT, RESIZED } kind = OTHER;
  bool pressed = false;  // key or button
  bool alt = false;      // key: an Alt key held
  sf::Keyboard::Key key = sf::Keyboard::Key::Unknown;
  sf::Mouse::Button button = sf::Mouse::Button::Left;
  int x = 0, y = 0;              // pointer, in window pixels
  std::uint32_t code_point = 0;  // text
};

// Takes the next pending event of the window; false when there is none.
bool pollInput(sf::RenderWindow& window, WindowInput& input) {
  // Cleared first, so nothing of the previous event, such as its code point, is left for this one.
  input = WindowInput();
#if SFML_VERSION_MAJOR >= 3
  // SFML 3 returns the event as an optional with one type per kind of event; SFML 2, below, fills
  // in a union read according to event.type.
  const std::optional<sf::Event> event = window.pollEvent();
  if (!event)
    return false;
  if (event->is<sf::Event::Closed>()) {
    input.kind = WindowInput::CLOSED;
  } else if (const auto* p_key = event->getIf<sf::Event::KeyPressed>()) {
    input = {WindowInput::KEY, true, p_key->alt, p_key->code, input.button, 0, 0};
  } else if (const auto* p_release = event->getIf<sf::Event::KeyReleased>()) {
    input = {WindowInput::KEY, false, p_release->alt, p_release->code, input.button, 0, 0};
  } else if (const auto* p_move = event->getIf<sf::Event::MouseMoved>()) {
    input = {WindowInput::POINTER_MOVED, false, false, input.key, input.button, p_move->position.x,
             p_move->position.y};
  } else if (const auto* p_press = event->getIf<sf::Event::MouseButtonPressed>()) {
    input = {WindowInput::BUTTON, true, false, input.key, p_press->button, p_press->position.x,
             p_press->position.y};
  } else if (const auto* p_up = event->getIf<sf::Event::MouseButtonReleased>()) {
    input = {WindowInput::BUTTON, false,           false, input.key, p_up->button,
             p_up->position.x,    p_up->position.y};
  } else if (event->is<sf::Event::Resized>()) {
    input.kind = WindowInput::RESIZED;
  } else if (const auto* p_text = event->getIf<sf::Event::TextEntered>()) {
    input.kind = WindowInput::TEXT;
    input.code_point = p_text->unicode;
  }
#else
  sf::Event event;
  if (!window.pollEvent(event))
    return false;
  switch (event.type) {
    case sf::Event::Closed:
      input.kind = WindowInput::CLOSED;
      break;
    case sf::Event::KeyPressed:
    case sf::Event::KeyReleased:
      input = {WindowInput::KEY,
               event.type == sf::Event::KeyPressed,
               event.key.alt,
               event.key.code,
               input.button,
               0,
               0};
      break;
    case sf::Event::MouseMoved:
      input = {WindowInput::POINTER_MOVED, false, false, input.key, input.button, event.mouseMove.x,
               event.mouseMove.y};
      break;
    case sf::Event::MouseButtonPressed:
    case sf::Event::MouseButtonReleased:
      input = {WindowInput::BUTTON,
               event.type == sf::Event::MouseButtonPressed,
               false,
               input.key,
               event.mouseButton.button,
               event.mouseButton.x,
               event.mouseButton.y};
      break;
    case sf::Event::Resized:
      input.kind = WindowInput::RESIZED;
      break;
    case sf::Event::TextEntered:
      input.kind = WindowInput::TEXT;
      input.code_point = event.text.unicode;
      break;
    default:
      break;
  }
#endif
  // True also for kinds left as OTHER: false would end the caller's loop with events still
  // waiting.
  return true;
}

// Sends an event built from the window's input to every object, and to the
// recorder when the game records. During a replay the window's input is not
// delivered (the recording's is): a Q key press stops the replay instead.
void deliver(const Event& event) {
  GameManager& game = GameManager::getInstance();
  // A replay wins over a recorder: while one is set, nothing passed here reaches the recorder or
  // the world, injected events included.
  if (Replayer* p_replayer = game.getReplayer()) {
    if (event.getType() == KEYBOARD_EVENT) {
      const auto& keyboard = static_cast<const EventKeyboard&>(event);
      if (keyboard.getKey() == Keyboard::Q && keyboard.getKeyboardAction() == KEY_PRESSED) {
        p_replayer->stop();
        game.setGameOver(true);
      }
    }
    return;
  }
  // Recorded under the running step's number, which runStep() raises only after the step's input
  // is done.
  if (Recorder* p_recorder = game.getRecorder())
    p_recorder->recordInput(game.getStepCount(), event);
  WorldManager::getInstance().onEvent(&event);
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
  // A key held down then gives one press event instead of a stream of them; shutDown() turns the
  // repeat back on.
  DisplayInternals::setKeyRepeat(display, false);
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
  // Done while the display is still up: GameManager shuts it down after this manager.
  DisplayInternals::setKeyRepeat(DisplayManager::getInstance(), true);
  Manager::shutDown();
}

// Const, yet it changes m_injected and m_toggle_keys_down, so both have to stay mutable members.
void InputManager::getInput() const {
  DisplayManager& display = DisplayManager::getInstance();
  // When this is null the loop is skipped, but injected and replayed inputs are still delivered.
  sf::RenderWindow* p_window = DisplayInternals::eventWindow(display);
  // A window another client destroyed ends the game as a closed one does.
  if (p_window != nullptr && DisplayInternals::windowLost(display)) {
    // Returns before the rest, so injected inputs stay queued and a replay gets none for this
    // step.
    GameManager::getInstance().setGameOver(true);
    return;
  }
  WindowInput input;
  // Taken from a window before it was made anew, still to be handled.
  std::deque<WindowInput> kept;
  while (p_window != nullptr) {
    // Events set aside came before those still in the window, so they are used up before it is
    // polled again.
    if (!kept.empty()) {
      input = kept.front();
      kept.pop_front();
    } else if (!pollInput(*p_window, input)) {
      break;
    }
    switch (input.kind) {
      case WindowInput::CLOSED:
        // Only raises the flag: the events behind it are still handled and the step runs to its
        // end.
        GameManager::getInstance().setGameOver(true);
        break;
      case WindowInput::KEY: {
        const Keyboard::Key key = mapSFMLKeyToQuillwingKey(input.key);
        // The list holds keys whose press switched full screen. Such a press is not delivered, so
        // its release must not be either, or objects would see a key go up that never went down.
        // Example: a toggling press stores the key; the release finds it, erases it and leaves at
        // the break.
        const auto down = std::find(m_toggle_keys_down.begin(), m_toggle_keys_down.end(), key);
        // Noted before the erase, which makes the iterator unusable.
        const bool toggled_down = down != m_toggle_keys_down.end();
        if (toggled_down)
          m_toggle_keys_down.erase(down);
        // A press that finds its key still listed, its release having been missed, goes on as a
        // fresh press; the erase above keeps the list free of duplicates.
        if (!input.pressed && toggled_down)
          break;
        // Handled before deliver(), so the switch works during a replay too and is not recorded.
        if (input.pressed && display.getFullScreenKeys() && togglesFullScreen(key, input.alt)) {
          m_toggle_keys_down.push_back(key);
          // The window may be made anew, its queued events gone with the
          // old one: they are taken first.
          WindowInput queued;
          // Gathers everything waiting behind the events already kept, so the order of arrival
          // holds even if a kept event toggles again.
          while (pollInput(*p_window, queued))
            kept.push_back(queued);
          display.setFullScreen(!display.isFullScreen());
          break;
        }
        EventKeyboard keyboard;
        keyboard.setKey(key);
        // Keys without a mapping are delivered as well, as UNDEFINED_KEY.
        keyboard.setKeyboardAction(input.pressed ? KEY_PRESSED : KEY_RELEASED);
        deliver(keyboard);
        break;
      }
      case WindowInput::POINTER_MOVED: {
        EventMouse mouse;
        mouse.setMouseAction(MOVED);
        mouse.setMousePosition(pointerCells(input.x, input.y));
        deliver(mouse);
        break;
      }
      case WindowInput::BUTTON: {
        EventMouse mouse;
        mouse.setMouseButton(mapSFMLButtonToQuillwingButton(input.button));
        mouse.setMouseAction(input.pressed ? BUTTON_PRESSED : BUTTON_RELEASED);
        mouse.setMousePosition(pointerCells(input.x, input.y));
        deliver(mouse);
        break;
      }
      case WindowInput::TEXT:
        // Typing a character usually brings this besides the key event: the key tells what was
        // pressed, the text what it produced under the keyboard layout and modifiers.
        deliver(EventText(input.code_point));
        break;
      case WindowInput::RESIZED:
        // The grid re-lays at once: the pointer events after it are in its cells.
        DisplayInternals::followWindowSize(display);
        break;
      case WindowInput::OTHER:
        break;  // focus, wheel, enter/leave, joystick, touch, sensor
    }
  }
  // Emptied by swapping before the delivery: an object may inject input while handling an event,
  // which would otherwise grow the list being walked. What it adds waits for the next call.
  std::vector<Recording::Input> injected;
  injected.swap(m_injected);
  // These take the same route as the window's events, so they are recorded like them.
  for (const Recording::Input& queued : injected)
    deliver(*Recording::toEvent(queued));
  GameManager& game = GameManager::getInstance();
  if (Replayer* p_replayer = game.getReplayer()) {
    // After a Q press deliver() has already called stop(), and it is called again here, so stop()
    // must bear a second call.
    if (game.getGameOver())
      p_replayer->stop();  // the window closed
    else
      p_replayer->deliverInputs(game.getStepCount());
  }
}

void InputManager::injectInput(const Event& event) {
  Recording::Input input;
  // What is queued is the converted entry; getInput() builds an event from it again. An event that
  // toInput() turns down is dropped and the caller is not told.
  if (Recording::toInput(event, 0, input))
    m_injected.push_back(input);
}

Keyboard::Key InputManager::mapSFMLKeyToQuillwingKey(sf::Keyboard::Key key) const {
  const int code = static_cast<int>(key);
  // Unknown is -1 in SFML, so it fails the first test and never becomes an index; the second keeps
  // out codes beyond the table.
  if (code < 0 || code >= SFML_KEY_COUNT)
    return Keyboard::UNDEFINED_KEY;
  return keyTable()[static_cast<std::size_t>(code)];
}

bool InputManager::isSFMLKeyValid(sf::Keyboard::Key key) const {
  // Valid means paired in makeKeyTable(): A is, Unknown and the unlisted keys are not.
  return mapSFMLKeyToQuillwingKey(key) != Keyboard::UNDEFINED_KEY;
}

Mouse::Button InputManager::mapSFMLButtonToQuillwingButton(sf::Mouse::Button button) const {
  switch (button) {
    case sf::Mouse::Button::Left:
      return Mouse::LEFT;
    case sf::Mouse::Button::Right:
      return Mouse::RIGHT;
    case sf::Mouse::Button::Middle:
      return Mouse::MIDDLE;
    // The extra side buttons end up here; getInput() still delivers their events, with the
    // undefined button.
    default:
      return Mouse::UNDEFINED_MOUSE_BUTTON;
  }
}

bool InputManager::isSFMLButtonValid(sf::Mouse::Button button) const {
  return mapSFMLButtonToQuillwingButton(button) != Mouse::UNDEFINED_MOUSE_BUTTON;
}

}  // namespace qw
