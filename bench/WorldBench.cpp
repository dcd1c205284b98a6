// Measures one WorldManager::update(): the deletion pass (empty here) and the
// movement pass, where every moving object is tested against every object in
// the world. Moving objects bounce off the world's edges so that they stay in
// it; all objects are OVERLAP, so collisions are found and reported but never
// block. Needs no window. From the repository root:
//   build/bench/world_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdint>

#include <qw/DisplayManager.h>
#include <qw/Event.h>
#include <qw/EventCollision.h>
#include <qw/EventOut.h>
#include <qw/Object.h>
#include <qw/ObjectList.h>
#include <qw/Vector.h>
#include <qw/WorldManager.h>

namespace {

// Collision events received by moving objects (each hit between two movers counts twice).
long g_collision_events = 0;

// A small fixed-seed generator, so every run builds the same world.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : m_state(seed) {}
  // Uniform in [0, 1).
  float next() {
    m_state = m_state * 1664525u + 1013904223u;
    return static_cast<float>(m_state >> 8) / 16777216.0f;
  }

 private:
  uint32_t m_state;
};

// Moves at a fixed speed and reverses the velocity component that takes it
// out of the world, so it is back inside on the following update.
class Bouncer : public qw::Object {
 public:
  Bouncer(qw::Vector position, qw::Vector velocity) {
    setType("Bouncer");
    setPosition(position);
    setVelocity(velocity);
    setCollisionResponse(qw::OVERLAP);
  }

  int eventHandler(const qw::Event* p_e) override {
    if (p_e->getType() == qw::COLLISION_EVENT) {
      g_collision_events++;
      return 1;
    }
    if (p_e->getType() != qw::OUT_EVENT)
      return 0;
    const qw::DisplayManager& display = qw::DisplayManager::getInstance();
    const qw::Vector target = predictPosition();
    qw::Vector velocity = getVelocity();
    if (target.getX() < 0 || target.getX() > static_cast<float>(display.getHorizontal()))
      velocity.setX(-velocity.getX());
    if (target.getY() < 0 || target.getY() > static_cast<float>(display.getVertical()))
      velocity.setY(-velocity.getY());
    setVelocity(velocity);
    return 1;
  }
};

// Stands still; only ever hit by others.
class Post : public qw::Object {
 public:
  explicit Post(qw::Vector position) {
    setType("Post");
    setPosition(position);
    setCollisionResponse(qw::OVERLAP);
  }
};

void clearWorld() {
  qw::WorldManager& world = qw::WorldManager::getInstance();
  const qw::ObjectList all = world.getAllObjects();
  for (int i = 0; i < all.getCount(); i++)
    world.markForDelete(all[i]);
  world.update();
}

void BM_WorldUpdate(benchmark::State& state) {
  const int moving = static_cast<int>(state.range(0));
  const int standing = static_cast<int>(state.range(1));
  const float width = static_cast<float>(qw::DisplayManager::getInstance().getHorizontal());
  const float height = static_cast<float>(qw::DisplayManager::getInstance().getVertical());

  Lcg random(12345u);
  for (int i = 0; i < standing; i++)
    new Post(qw::Vector(random.next() * width, random.next() * height));
  for (int i = 0; i < moving; i++) {
    // Speeds of 0.25 to 1 cell per step in any direction.
    const float speed = 0.25f + 0.75f * random.next();
    qw::Vector direction(random.next() - 0.5f, random.next() - 0.5f);
    direction.normalize();
    direction.scale(speed);
    new Bouncer(qw::Vector(random.next() * width, random.next() * height), direction);
  }

  qw::WorldManager& world = qw::WorldManager::getInstance();
  // Let the world settle into its bouncing before measuring.
  for (int i = 0; i < 10; i++)
    world.update();

  g_collision_events = 0;
  for (auto _ : state)
    world.update();

  const double updates = static_cast<double>(state.iterations());
  state.counters["collisions/update"] = static_cast<double>(g_collision_events) / updates;
  state.counters["tests/update"] = static_cast<double>(moving) * (moving + standing - 1);
  state.SetItemsProcessed(state.iterations() * moving);
  clearWorld();
}

BENCHMARK(BM_WorldUpdate)
    ->ArgNames({"moving", "static"})
    ->ArgsProduct({{10, 100, 1000}, {0, 100}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
