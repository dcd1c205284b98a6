#pragma once

// The game's one random source: an integer uniformly distributed in 0..32767,
// the range the game's constants are built on, drawn from the engine's shared
// source (qw::sharedRandom()), so that a recorded game is played again the
// same. Seeded once at start-up; tests seed it with seedGameRandom().
int gameRand();
void seedGameRandom(unsigned seed);
