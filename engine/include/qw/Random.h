#pragma once

#include <cstdint>

#include <qw/detail/SaveMacros.h>

namespace qw {

const int RANDOM_MAX = 32767;  ///< the largest value next() returns

/// A pseudo-random source of integers in 0..RANDOM_MAX with a fixed algorithm,
/// so that one seed gives the same numbers with every compiler and C library:
///   state = state * 1103515245 + 12345 (modulo 2^32); value = (state >> 16) & 32767
/// with the state starting as the seed. Seed 1 gives 16838, 5758, 10113, 17515 ...
/// A recording keeps the seed, so a game that draws all its random numbers
/// from the engine's source (sharedRandom()) is played again exactly.
class Random {
 public:
  explicit Random(std::uint32_t seed = 1);

  /// Starts the sequence again from `seed`.
  void setSeed(std::uint32_t seed);
  /// The seed last given (not the current state).
  std::uint32_t getSeed() const;

  /// The next value, 0..RANDOM_MAX.
  int next();

 private:
  std::uint32_t m_seed;
  std::uint32_t m_state;
};

/// The engine's one shared source: seeded once by the game at start-up (or by
/// a replay with the recorded seed), drawn on by the game's rules.
Random& sharedRandom();

}  // namespace qw

#include <qw/detail/RestoreMacros.h>
