#pragma once

#include <string>

#include <qw/Object.h>

// Shows one loaded sprite in the middle of the window, played at its
// slowdown, with a line saying which frame shows. Space pauses and resumes;
// the left and right keys pause and step one frame back or on (wrapping); Q
// ends the game loop.
class SpriteViewer : public qw::Object {
 public:
  // `label`: a loaded sprite; `title`: what the status line calls it.
  SpriteViewer(const std::string& label, std::string title);

  int eventHandler(const qw::Event* p_e) override;
  // Draws the frame (advancing it unless paused) and the status lines.
  int draw() override;

  bool isPaused() const;

 private:
  void step(int delta);

  std::string m_title;
  bool m_paused = false;
};
