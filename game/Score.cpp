/*
 * Turns cleared sequences into points and points into a rank. Clear events change only the total;
 * the title and colour are recomputed from it during drawing, so the title getter reports the rank
 * of the latest draw and a colour set from outside lasts until the next one. The rank table is
 * scanned in order, which requires its bounds to rise from row to row.
 */
#include "Score.h"

#include <qw/DisplayManager.h>

#include "EventClear.h"

namespace {

// One rank per row, tried top-down: the first row whose bound holds wins.
// Bounds are multiples of the points per insect; `strict` rows compare with <.
struct RankRow {
  int units;
  bool strict;
  Score::Rank rank;
};

const RankRow RANK_TABLE[] = {
    {1, true, {"Bug Idiot", qw::WHITE}},
    {5, false, {"Bug Beginner", qw::CYAN}},
    {15, false, {"Bug Novice", qw::BLUE}},
    {20, false, {"Bug Enthusiast", qw::CYAN}},
    {30, false, {"Bug Apprentice", qw::GREEN}},
    {40, false, {"Bug Academic", qw::BLUE}},
    {50, false, {"Bug Professional", qw::GREEN}},
    {65, false, {"Bug Master", qw::MAGENTA}},
    {80, false, {"Bug Maestro", qw::RED}},
    {95, false, {"Bug Wizard", qw::MAGENTA}},
    {110, false, {"Entomologist", qw::RED}},
    {140, false, {"Bug God", qw::YELLOW}},
    {190, false, {"Bug Omniscence", qw::YELLOW}},
    {240, false, {"Bug Cosmic Being", qw::YELLOW}},
    {290, false, {"Bug Black Hole", qw::YELLOW}},
    {340, false, {"Bug Universal Arbiter", qw::YELLOW}},
    {400, true, {"Bug Time Devourer", qw::YELLOW}},
};

// Reached when no row matches: at 5 points per insect the last bound is 2000, so 1999 is still
// below it and 2000 lands here.
const Score::Rank TOP_RANK = {"BUG", qw::YELLOW};

// unit * units in 32-bit two's complement, wrapping instead of overflowing.
int threshold(int unit, int units) {
  return static_cast<int>(static_cast<unsigned>(unit) * static_cast<unsigned>(units));
}

}  // namespace

Score::Score() {
  setType("Score");
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  setPosition(qw::Vector(13.0f, static_cast<float>(display.getVertical() - 3)));
  setSprite("Score");
  m_text_color = qw::WHITE;
  setCollisionResponse(qw::IGNORE);
  setAltitude(3);
  m_score = 0;
  m_rank_title = "Bug Idiot";
  m_points_per_insect = 5;
}

int Score::eventHandler(const qw::Event* p_e) {
  if (p_e->getType() != CLEAR_EVENT)
    return 0;
  const EventClear* p_clear = static_cast<const EventClear*>(p_e);
  // A cleared sequence of four insects adds 20 points.
  m_score += p_clear->getSequence().getCount() * m_points_per_insect;
  return 1;
}

Score::Rank Score::rankFor(int score, int unit) {
  for (const RankRow& row : RANK_TABLE) {
    const int bound = threshold(unit, row.units);
    // With a unit of 5, a score of 4 is under the strict bound 5 and takes the first row, 5 moves
    // on to the second, and 26 exceeds 25 and takes the third. A negative score also lands in the
    // first row.
    if (row.strict ? score < bound : score <= bound)
      return row.rank;
  }
  return TOP_RANK;
}

int Score::draw() {
  // A failed sprite draw returns early, leaving the stored title and colour unchanged.
  if (qw::Object::draw() == -1)
    return -1;

  const Rank rank = rankFor(m_score, m_points_per_insect);
  m_rank_title = rank.title;
  m_text_color = rank.color;

  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  const qw::Vector pos = getPosition();
  if (display.drawString(qw::Vector(pos.getX(), pos.getY() - 2), m_rank_title, qw::JUSTIFY_LEFT,
                         m_text_color) == -1) {
    return -1;
  }
  const std::string points = "$" + std::to_string(m_score);
  return display.drawString(pos, points, qw::JUSTIFY_CENTER, m_text_color) == -1 ? -1 : 0;
}

void Score::updateScore(int delta) {
  m_score += delta;
}

// Title and colour are reset too, so the getters agree with a zero score before the next draw.
void Score::resetScore() {
  m_score = 0;
  m_rank_title = "Bug Idiot";
  m_text_color = qw::WHITE;
}

int Score::getScore() const {
  return m_score;
}

void Score::setTextColor(qw::Color new_color) {
  m_text_color = new_color;
}

qw::Color Score::getTextColor() const {
  return m_text_color;
}

std::string Score::getRankTitle() const {
  return m_rank_title;
}
