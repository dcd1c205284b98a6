/*
 * Condenses the world at one step into a Recording::Check. checkWorld() walks the world manager's
 * objects, takes a 32-bit hash of each from hashObjectState() and chains these into one 64-bit
 * hash. Object order therefore counts: the same objects listed differently generally give another
 * world hash.
 */
#include <cstring>

#include <qw/Object.h>
#include <qw/ObjectList.h>
#include <qw/WorldHash.h>
#include <qw/WorldManager.h>

namespace qw {

namespace {

const std::uint32_t FNV32_OFFSET = 2166136261u;
const std::uint32_t FNV32_PRIME = 16777619u;
const std::uint64_t FNV64_OFFSET = 1469598103934665603ull;
const std::uint64_t FNV64_PRIME = 1099511628211ull;

template <typename Hash>
Hash mix(Hash h, Hash prime, const void* p_data, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(p_data);
  for (std::size_t i = 0; i < n; i++) {
    h ^= p[i];
    h *= prime;
  }
  return h;
}

// The float's bits, least significant byte first on every machine.
std::uint32_t mixFloat(std::uint32_t h, float v) {
  std::uint32_t bits = 0;
  // The bit pattern is hashed, not the value, so 0.0 and -0.0 differ here though they compare
  // equal.
  std::memcpy(&bits, &v, sizeof bits);
  const unsigned char bytes[4] = {
      static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
      static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
  return mix(h, FNV32_PRIME, bytes, 4);
}

// Yields a name that is never empty and has no spaces or control characters: "Big Saucer" becomes
// "Big_Saucer". The cut at 64 counts bytes, so it can split a UTF-8 character.
std::string recordedType(const std::string& type) {
  std::string out = type.substr(0, 64);
  for (char& c : out) {
    // The cast keeps bytes from 128 up, negative where char is signed, from passing as control
    // characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == 127)
      c = '_';
  }
  return out.empty() ? "_" : out;
}

}  // namespace

std::uint32_t hashObjectState(const Object& object) {
  const std::string type = object.getType();
  // The full type goes in, not the shortened recorded one, and the + 1 takes in its terminating
  // zero, which marks where the name ends.
  std::uint32_t h = mix(FNV32_OFFSET, FNV32_PRIME, type.c_str(), type.size() + 1);
  const Vector position = object.getPosition();
  const Vector velocity = object.getVelocity();
  h = mixFloat(h, position.getX());
  h = mixFloat(h, position.getY());
  h = mixFloat(h, velocity.getX());
  h = mixFloat(h, velocity.getY());
  const unsigned char altitude = static_cast<unsigned char>(object.getAltitude());
  return mix(h, FNV32_PRIME, &altitude, 1);
}

Recording::Check checkWorld(int step) {
  Recording::Check check;
  check.step = step;
  const ObjectList objects = WorldManager::getInstance().getAllObjects();
  std::uint64_t h = FNV64_OFFSET;
  for (int i = 0; i < objects.getCount(); i++) {
    const Object& object = *objects[i];
    const Recording::ObjectState state{recordedType(object.getType()), hashObjectState(object)};
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(state.hash), static_cast<unsigned char>(state.hash >> 8),
        static_cast<unsigned char>(state.hash >> 16), static_cast<unsigned char>(state.hash >> 24)};
    h = mix(h, FNV64_PRIME, bytes, 4);
    check.objects.push_back(state);
  }
  // Without objects this is still FNV64_OFFSET.
  check.world_hash = h;
  return check;
}

}  // namespace qw
