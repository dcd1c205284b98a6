#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <qw/detail/SaveMacros.h>

namespace qw {

class Event;

const std::string RECORDING_FORMAT = "quillwing-recording";
const int RECORDING_VERSION = 1;
/// A world hash is written every RECORDING_CHECK_EVERY steps (steps 0, 30, ...).
const int RECORDING_CHECK_EVERY = 30;
/// The largest step number, object count and file size a recording may hold.
const int RECORDING_MAX_STEP = 100000000;
const int RECORDING_MAX_OBJECTS = 100000;
const long long RECORDING_MAX_BYTES = 256LL * 1024 * 1024;

/// The contents of a recording file, and its text form. A recording is text:
///   quillwing-recording 1
///   key=value lines (engine, game, game_version, seed, step_ms, grid,
///   data_hash, check_every; unknown keys are ignored)
///   ---
///   k STEP ACTION KEY             a keyboard event
///   m STEP ACTION BUTTON X Y      a mouse event, X and Y in cells
///   t STEP CODE_POINT             a text event
///   h STEP COUNT HASH             the world's hash after the step, then
///   o INDEX TYPE HASH             one line per object, in the world's order
///   end STEPS                     the recording's end (missing: cut short)
/// Steps never go back; hash lines come in increasing steps.
class Recording {
 public:
  struct Input {
    enum Kind { KEY, MOUSE, TEXT } kind = KEY;
    int step = 0;
    int action = 0;
    int code = 0;  ///< key, button or code point
    float x = 0, y = 0;
  };
  struct ObjectState {
    std::string type;
    std::uint32_t hash = 0;
  };
  struct Check {
    int step = 0;
    std::uint64_t world_hash = 0;
    std::vector<ObjectState> objects;
  };

  std::string engine_version;
  std::string game_name;
  std::string game_version;
  std::uint32_t seed = 0;
  int step_ms = 0;
  int width = 0, height = 0;
  std::string data_hash;
  int check_every = RECORDING_CHECK_EVERY;
  std::vector<Input> inputs;
  std::vector<Check> checks;
  bool complete = false;  ///< the end line was read
  int steps = 0;          ///< from the end line; else one past the last step seen

  /// Reads a recording from its text. False with `error` set (one short
  /// phrase naming the line, such as "line 12: a step before the one above")
  /// when the text is not a recording of this format and version, or is
  /// damaged; never throws, whatever the bytes.
  bool parse(const std::string& text, std::string& error);

  /// A keyboard, mouse or text event as an input of step `step`; false for
  /// any other event.
  static bool toInput(const Event& event, int step, Input& input);
  /// The event an input stands for.
  static std::unique_ptr<Event> toEvent(const Input& input);

  /// The text of the header, up to and including the "---" line.
  std::string headerText() const;
  static std::string inputLine(const Input& input);
  static std::string checkLines(const Check& check);

  /// A hash of the files' contents and names, in order, as 16 hex digits; a
  /// file that cannot be read counts by its name alone.
  static std::string hashFiles(const std::vector<std::string>& paths);
};

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
