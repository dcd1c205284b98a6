#include "GameRandom.h"

#include <cstdlib>

// Keeps the top 15 bits: the divisor is 1 where RAND_MAX is 32767 and 65536
// where it is 2^31 - 1.
int gameRand() {
  return rand() / (RAND_MAX / 32768 + 1);
}
