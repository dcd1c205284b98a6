#pragma once

namespace sf {
class RenderWindow;
}

namespace qw {

class DisplayManager;
class FrameClip;
class Renderer;

// What the engine's own units (and the renderer's tests and benchmarks) reach
// inside the display manager without going through its public interface.
struct DisplayInternals {
  // The window, for reading its events: unlike getWindow(), this does not
  // tell the renderer that someone draws into it. Null without a window.
  static sf::RenderWindow* eventWindow(const DisplayManager& display);
  // Whether the window is gone, destroyed by another X client: the first
  // time, says so in the log and on standard error. False without a window.
  static bool windowLost(DisplayManager& display);
  // The renderer painting the display manager's frames.
  static Renderer& renderer(DisplayManager& display);
  // Drops the frame being built without painting it (a fast replay's steps
  // between those it shows).
  static void discardFrame(DisplayManager& display);
  // What leaves out the cells of a frame that cannot show in the window.
  static FrameClip& frameClip(const DisplayManager& display);
};

}  // namespace qw
