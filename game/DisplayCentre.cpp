/*
 * Reads the display size on each call and halves it as floats, keeping half cells.
 */
#include "DisplayCentre.h"

#include <qw/DisplayManager.h>

qw::Vector displayCentre() {
  const qw::DisplayManager& display = qw::DisplayManager::getInstance();
  return qw::Vector(static_cast<float>(display.getHorizontal()) * 0.5f,
                    static_cast<float>(display.getVertical()) * 0.5f);
}
