/*
 * Converts recordings between their text form and memory, and inputs between events and lines.
 * parse() reads the format line, the key=value header up to "---" and then the body, and stops at
 * the first line that breaks a rule. headerText(), inputLine() and checkLines() produce the lines
 * that parse() accepts, so a change to one side needs the same change on the other. toInput() and
 * toEvent() map engine events to the plain Input records and back, and hashFiles() condenses data
 * files into the header's data_hash.
 */
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <qw/EventKeyboard.h>
#include <qw/EventMouse.h>
#include <qw/EventText.h>
#include <qw/Recording.h>

namespace qw {

namespace {

const std::size_t MAX_LINE = 200;
const std::size_t MAX_TYPE = 64;

const std::uint64_t FNV64_OFFSET = 1469598103934665603ull;
const std::uint64_t FNV64_PRIME = 1099511628211ull;

// Takes the hash so far as `h` and returns it extended, so calls can be chained over several
// buffers. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended into the
// high bits.
std::uint64_t fnv64(std::uint64_t h, const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= FNV64_PRIME;
  }
  return h;
}

std::string hex64(std::uint64_t v) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, v);
  return buffer;
}

// The line's words, split at single spaces.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= line.size()) {
    const std::size_t space = line.find(' ', start);
    const std::size_t end = space == std::string::npos ? line.size() : space;
    // Two spaces in a row give an empty word, and an empty line gives one empty word, so the
    // result always has an element 0, which parse() relies on for the tag.
    out.push_back(line.substr(start, end - start));
    if (space == std::string::npos)
      break;
    start = space + 1;
  }
  return out;
}

// A whole word as an integer within [low, high].
bool toInt(const std::string& word, long long low, long long high, long long& out) {
  const char* const end = word.data() + word.size();
  const auto r = std::from_chars(word.data(), end, out);
  // from_chars stops at the first character it can't use, so comparing r.ptr with the end is what
  // rejects "12x". `out` may already hold the parsed number when the range test fails.
  return !word.empty() && r.ec == std::errc() && r.ptr == end && out >= low && out <= high;
}

bool toInt(const std::string& word, int low, int high, int& out) {
  long long v = 0;
  // Works on a wider local, so `out` keeps its old value on failure and the narrowing cast below
  // only sees values within int's range.
  if (!toInt(word, static_cast<long long>(low), static_cast<long long>(high), v))
    return false;
  out = static_cast<int>(v);
  return true;
}

bool toHex(const std::string& word, std::size_t digits, std::uint64_t& out) {
  const char* const end = word.data() + word.size();
  const auto r = std::from_chars(word.data(), end, out, 16);
  // The digit count must match exactly, leading zeros included: with 8 digits "0000002a" passes
  // and "2a" fails. A "0x" prefix fails too, as parsing stops at the x.
  return word.size() == digits && r.ec == std::errc() && r.ptr == end;
}

// A cell coordinate: finite and within a million cells of the origin.
bool toCoordinate(const std::string& word, float& out) {
  const char* const end = word.data() + word.size();
  const auto r = std::from_chars(word.data(), end, out);
  // from_chars also reads "inf" and "nan" as floats, hence the separate test for a finite value.
  return !word.empty() && r.ec == std::errc() && r.ptr == end && std::isfinite(out) &&
         std::fabs(out) <= 1e6f;
}

// Nine significant digits give back the same float.
std::string coordinate(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return buffer;
}

}  // namespace

// Starts by resetting the whole object, so nothing of an earlier parse remains. On false, `error`
// says why and the fields hold whatever was read up to that point.
bool Recording::parse(const std::string& text, std::string& error) {
  *this = Recording();
  if (static_cast<long long>(text.size()) > RECORDING_MAX_BYTES) {
    error = "larger than " + std::to_string(RECORDING_MAX_BYTES) + " bytes";
    return false;
  }
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Captures the line counter by reference, so the message names the line being read at the time
  // of the call. It returns false so that callers can return its result directly.
  const auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(number) + ": " + why;
    return false;
  };

  number++;
  if (!std::getline(in, line) ||
      line.compare(0, RECORDING_FORMAT.size() + 1, RECORDING_FORMAT + " ") != 0) {
    error = "not a recording (its first line is not \"" + RECORDING_FORMAT + " " +
            std::to_string(RECORDING_VERSION) + "\")";
    return false;
  }
  if (line != RECORDING_FORMAT + " " + std::to_string(RECORDING_VERSION)) {
    // The prefix test above guarantees that the substring starts within the line; at most 20
    // characters of the foreign version are quoted.
    error = "format version '" + line.substr(RECORDING_FORMAT.size() + 1, 20) +
            "' is not the one this engine reads (" + std::to_string(RECORDING_VERSION) + ")";
    return false;
  }

  // The header: key=value lines up to "---".
  bool have_seed = false, have_step = false, have_grid = false, have_game = false,
       have_version = false, have_hash = false, ended = false;
  while (std::getline(in, line)) {
    number++;
    if (line.size() > MAX_LINE)
      return fail("longer than " + std::to_string(MAX_LINE) + " characters");
    if (line == "---") {
      ended = true;
      break;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0)
      return fail("not a key=value line in the header");
    // Only the first '=' splits the line, so "game=a=b" gives the value "a=b". A repeated key
    // overwrites the earlier value.
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "engine") {
      engine_version = value;
    } else if (key == "game") {
      game_name = value;
      have_game = true;
    } else if (key == "game_version") {
      game_version = value;
      have_version = true;
    } else if (key == "seed") {
      // Read as long long because the upper half of the seed's 32-bit range does not fit an int.
      long long v = 0;
      if (!toInt(value, 0, 4294967295LL, v))
        return fail("the seed is not a number in 0..4294967295");
      seed = static_cast<std::uint32_t>(v);
      have_seed = true;
    } else if (key == "step_ms") {
      if (!toInt(value, 1, 60000, step_ms))
        return fail("the step length is not a number in 1..60000");
      have_step = true;
    } else if (key == "grid") {
      // "80x24" gives width 80 and height 24; "80x24x2" fails, because everything after the first
      // x must be one number.
      const std::size_t x = value.find('x');
      if (x == std::string::npos || !toInt(value.substr(0, x), 1, 10000, width) ||
          !toInt(value.substr(x + 1), 1, 10000, height))
        return fail("the grid is not WIDTHxHEIGHT in 1..10000");
      have_grid = true;
    } else if (key == "data_hash") {
      data_hash = value;
      have_hash = true;
    } else if (key == "check_every") {
      if (!toInt(value, 1, RECORDING_MAX_STEP, check_every))
        return fail("check_every is not a number in 1.." + std::to_string(RECORDING_MAX_STEP));
    }  // other keys: ignored
  }
  if (!ended)
    return fail("the header has no end (---)");
  // engine and check_every are not required: without them the values set by the reset at the top
  // stay.
  if (!have_game || !have_version || !have_seed || !have_step || !have_grid || !have_hash)
    return fail("the header lacks one of game, game_version, seed, step_ms, grid, data_hash");

  // The body.
  int last_step = -1;
  int last_check = -1;
  std::size_t pending_objects = 0;  // "o" lines still due for the last "h"
  while (std::getline(in, line)) {
    number++;
    if (complete)
      return fail("a line after the end line");
    if (line.size() > MAX_LINE)
      return fail("longer than " + std::to_string(MAX_LINE) + " characters");
    const std::vector<std::string> w = words(line);
    const std::string& tag = w[0];
    // Object lines must follow their hash line without a gap; any other tag before the count is
    // used up is an error.
    if (pending_objects > 0 && tag != "o")
      return fail("fewer object lines than the hash line above counts");
    int step = 0;
    if (tag == "o") {
      if (pending_objects == 0 || w.size() != 4)
        return fail("an object line out of place");
      // pending_objects is above zero only after a hash line has pushed its Check, so the list is
      // not empty here.
      Check& check = checks.back();
      int index = 0;
      std::uint64_t hash = 0;
      if (!toInt(w[1], 0, RECORDING_MAX_OBJECTS, index) ||
          index != static_cast<int>(check.objects.size()))
        return fail("an object index out of order");
      if (w[2].empty() || w[2].size() > MAX_TYPE)
        return fail("an object type empty or longer than " + std::to_string(MAX_TYPE));
      if (!toHex(w[3], 8, hash))
        return fail("an object hash that is not 8 hex digits");
      check.objects.push_back({w[2], static_cast<std::uint32_t>(hash)});
      pending_objects--;
      continue;
    }
    if (tag == "end") {
      // The end line holds a count, not a step number: after an event at step 41 the smallest
      // count accepted is 42.
      if (w.size() != 2 || !toInt(w[1], 0, RECORDING_MAX_STEP, step) || step <= last_step)
        return fail("an end line without a step count past the last step");
      steps = step;
      complete = true;
      continue;
    }
    // The highest step is one below the maximum, so that the step count, one more than the last
    // step, still fits the limit.
    if (w.size() < 2 || !toInt(w[1], 0, RECORDING_MAX_STEP - 1, step))
      return fail("no step number in 0.." + std::to_string(RECORDING_MAX_STEP - 1));
    // Equal steps are fine, as several inputs can fall in one step; only going back is refused.
    if (step < last_step)
      return fail("a step before the one above");
    Input input;
    input.step = step;
    if (tag == "k" && w.size() == 4) {
      input.kind = Input::KEY;
      if (!toInt(w[2], 0, 1, input.action) || !toInt(w[3], -1, 75, input.code))
        return fail("a key event with an action or key out of range");
      inputs.push_back(input);
    } else if (tag == "m" && w.size() == 6) {
      input.kind = Input::MOUSE;
      if (!toInt(w[2], 0, 2, input.action) || !toInt(w[3], -1, 2, input.code) ||
          !toCoordinate(w[4], input.x) || !toCoordinate(w[5], input.y))
        return fail("a mouse event with an action, button or position out of range");
      inputs.push_back(input);
    } else if (tag == "t" && w.size() == 3) {
      input.kind = Input::TEXT;
      if (!toInt(w[2], 0, 0x10FFFF, input.code))
        return fail("a text event whose code point is out of range");
      inputs.push_back(input);
    } else if (tag == "h" && w.size() == 4) {
      Check check;
      check.step = step;
      int count = 0;
      // Stricter than the rule for inputs: each step can have at most one hash line, so checks end
      // up in strictly rising step order.
      if (step <= last_check)
        return fail("a hash line for a step already checked");
      if (!toInt(w[2], 0, RECORDING_MAX_OBJECTS, count))
        return fail("an object count out of 0.." + std::to_string(RECORDING_MAX_OBJECTS));
      if (!toHex(w[3], 16, check.world_hash))
        return fail("a world hash that is not 16 hex digits");
      checks.push_back(check);
      // This many "o" lines must come next. With a count of 0 the following line may be of any
      // other kind.
      pending_objects = static_cast<std::size_t>(count);
      last_check = step;
    } else {
      return fail("not an event, hash or end line");
    }
    last_step = step;
  }
  // The loop only notices missing object lines when another line follows; this catches text that
  // ends among them.
  if (pending_objects > 0)
    return fail("fewer object lines than the hash line above counts");
  // A recording without an end line is still accepted, with `complete` left false. The length then
  // comes from the last line with a step: step 41 gives 42 steps, and an empty body gives 0.
  if (!complete)
    steps = last_step + 1;
  return true;
}

// Returns false for event types that are not recorded; `input` has been reset even then. The type
// string selects the static_cast, so an event carrying one of these type names must be of the
// matching class.
bool Recording::toInput(const Event& event, int step, Input& input) {
  input = Input();
  input.step = step;
  const std::string type = event.getType();
  if (type == KEYBOARD_EVENT) {
    const auto& keyboard = static_cast<const EventKeyboard&>(event);
    input.kind = Input::KEY;
    input.action = keyboard.getKeyboardAction();
    input.code = keyboard.getKey();
  } else if (type == MOUSE_EVENT) {
    const auto& mouse = static_cast<const EventMouse&>(event);
    input.kind = Input::MOUSE;
    input.action = mouse.getMouseAction();
    input.code = mouse.getMouseButton();
    input.x = mouse.getMousePosition().getX();
    input.y = mouse.getMousePosition().getY();
  } else if (type == TEXT_EVENT) {
    input.kind = Input::TEXT;
    input.code = static_cast<int>(static_cast<const EventText&>(event).getCodePoint());
  } else {
    return false;
  }
  return true;
}

// The reverse of toInput(), with the caller owning the new event. The casts to enums check nothing
// here: the ranges are enforced in parse(). A kind outside the three cases gives null.
std::unique_ptr<Event> Recording::toEvent(const Input& input) {
  switch (input.kind) {
    case Input::KEY: {
      auto p_keyboard = std::make_unique<EventKeyboard>();
      p_keyboard->setKey(static_cast<Keyboard::Key>(input.code));
      p_keyboard->setKeyboardAction(static_cast<EventKeyboardAction>(input.action));
      return p_keyboard;
    }
    case Input::MOUSE: {
      auto p_mouse = std::make_unique<EventMouse>();
      p_mouse->setMouseButton(static_cast<Mouse::Button>(input.code));
      p_mouse->setMouseAction(static_cast<EventMouseAction>(input.action));
      p_mouse->setMousePosition(Vector(input.x, input.y));
      return p_mouse;
    }
    case Input::TEXT:
      return std::make_unique<EventText>(static_cast<std::uint32_t>(input.code));
  }
  return nullptr;
}

// Writes all six keys that parse() demands, plus engine and check_every, and ends with the "---"
// that parse() needs to find the body.
std::string Recording::headerText() const {
  std::ostringstream out;
  out << RECORDING_FORMAT << ' ' << RECORDING_VERSION << '\n'
      << "engine=" << engine_version << '\n'
      << "game=" << game_name << '\n'
      << "game_version=" << game_version << '\n'
      << "seed=" << seed << '\n'
      << "step_ms=" << step_ms << '\n'
      << "grid=" << width << 'x' << height << '\n'
      << "data_hash=" << data_hash << '\n'
      << "check_every=" << check_every << '\n'
      << "---\n";
  return out.str();
}

std::string Recording::inputLine(const Input& input) {
  const std::string step = std::to_string(input.step);
  switch (input.kind) {
    case Input::KEY:
      return "k " + step + ' ' + std::to_string(input.action) + ' ' + std::to_string(input.code) +
             '\n';
    case Input::MOUSE:
      return "m " + step + ' ' + std::to_string(input.action) + ' ' + std::to_string(input.code) +
             ' ' + coordinate(input.x) + ' ' + coordinate(input.y) + '\n';
    case Input::TEXT:
      return "t " + step + ' ' + std::to_string(input.code) + '\n';
  }
  return "";
}

std::string Recording::checkLines(const Check& check) {
  // The count in this line is what makes parse() expect exactly that many "o" lines, so both come
  // from the same vector.
  std::string out = "h " + std::to_string(check.step) + ' ' + std::to_string(check.objects.size()) +
                    ' ' + hex64(check.world_hash) + '\n';
  // Eight hex digits and the terminating zero.
  char hash[9];
  for (std::size_t i = 0; i < check.objects.size(); i++) {
    std::snprintf(hash, sizeof hash, "%08" PRIx32, check.objects[i].hash);
    out += "o " + std::to_string(i) + ' ' + check.objects[i].type + ' ' + hash + '\n';
  }
  return out;
}

// The result depends on the order of the paths and on their spelling, not just on the contents. A
// file that cannot be opened raises no error and adds no contents.
std::string Recording::hashFiles(const std::vector<std::string>& paths) {
  std::uint64_t h = FNV64_OFFSET;
  for (const std::string& path : paths) {
    // The extra byte is the terminating zero of c_str(); it separates the path from the contents,
    // so path "a" with contents "bc" is not fed in as the same bytes as path "ab" with contents
    // "c".
    h = fnv64(h, path.c_str(), path.size() + 1);
    std::ifstream in(path, std::ios::binary);
    char buffer[8192];
    // The last, short read fails but still delivers bytes, which gcount() reveals: a file of 10000
    // bytes is hashed as 8192 and then 1808. The next read delivers none and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      h = fnv64(h, buffer, static_cast<std::size_t>(in.gcount()));
    h = fnv64(h, "", 1);
  }
  return hex64(h);
}

}  // namespace qw
