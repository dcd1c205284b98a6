#pragma once

#include <string>

#include <qw/Color.h>
#include <qw/Object.h>

// The player's points for one game, shown as "$<points>" under a rank title
// whose text and colour follow the points (worked out on every draw).
class Score : public qw::Object {
 public:
  Score();

  // Adds 5 points per insect of a cleared sequence.
  int eventHandler(const qw::Event* p_e) override;
  // Sprite, title (row y - 2, from column x) and centred points; 0 or -1.
  int draw() override;

  void updateScore(int delta);
  void resetScore();
  int getScore() const;
  void setTextColor(qw::Color new_color);
  qw::Color getTextColor() const;
  std::string getRankTitle() const;

  struct Rank {
    const char* title;
    qw::Color color;
  };
  // The rank for `score` points with `unit` points per insect.
  static Rank rankFor(int score, int unit);

 private:
  qw::Color m_text_color = qw::WHITE;
  int m_score = 0;
  int m_points_per_insect = 5;
  std::string m_rank_title = "Bug Idiot";
};
