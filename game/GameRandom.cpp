/*
 * Passes calls on to the engine's shared random source.
 */
#include "GameRandom.h"

#include <qw/Random.h>

int gameRand() {
  return qw::sharedRandom().next();
}

void seedGameRandom(unsigned seed) {
  qw::sharedRandom().setSeed(seed);
}
