#include <qw/Random.h>

namespace qw {

Random::Random(std::uint32_t seed) : m_seed(seed), m_state(seed) {}

void Random::setSeed(std::uint32_t seed) {
  m_seed = seed;
  m_state = seed;
}

std::uint32_t Random::getSeed() const {
  return m_seed;
}

int Random::next() {
  // Unsigned arithmetic wraps modulo 2^32 by definition: no overflow to fear.
  m_state = m_state * 1103515245u + 12345u;
  return static_cast<int>((m_state >> 16) & 0x7fffu);
}

Random& sharedRandom() {
  static Random source;
  return source;
}

}  // namespace qw
