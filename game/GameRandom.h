#pragma once

// The game's one random source: an integer uniformly distributed in 0..32767,
// the range the game's constants are built on. It is rand() reduced to its top
// 15 bits, so it is exactly rand() where the C library's range already is
// 0..32767. Seeded once with srand() at start-up; tests seed it the same way.
int gameRand();
