// Tests of Vector, Box and the free functions of utility.h.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include <qw/Box.h>
#include <qw/LogManager.h>
#include <qw/Object.h>
#include <qw/Vector.h>
#include <qw/WorldManager.h>
#include <qw/utility.h>

#include "TestSupport.h"

namespace {

// Checks vectors, boxes and the free helper functions, for the most part with tables of cases
// whose loops name the failing row through SCOPED_TRACE. Tests that ask whether two things meet
// call the function with its arguments both ways round, since the answer must not depend on their
// order. Only the world box test starts managers, because it needs a live object; the others work
// on plain values. This constant feeds the rows that show how a coordinate that is not a number is
// treated.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Lets the tables and tests give a box as four plain numbers, corner first.
qw::Box box(float x, float y, float w, float h) {
  return qw::Box(qw::Vector(x, y), w, h);
}

TEST(VectorTest, StartsAtOriginAndSetsComponents) {
  qw::Vector v;
  EXPECT_EQ(v.getX(), 0.0f);
  EXPECT_EQ(v.getY(), 0.0f);
  v.setX(2.5f);
  v.setY(-1.0f);
  EXPECT_EQ(v.getX(), 2.5f);
  EXPECT_EQ(v.getY(), -1.0f);
  v.setXY(7.0f, 8.0f);
  EXPECT_EQ(v.getX(), 7.0f);
  EXPECT_EQ(v.getY(), 8.0f);
}

TEST(VectorTest, MagnitudeAndNormalize) {
  struct Case {
    float x, y, magnitude, nx, ny;
  };
  // The last row has a length that is not zero, but squaring 1e-30 gives 1e-60, far below the
  // smallest float, so the magnitude comes out as 0. normalize() must then leave the vector as it
  // is, for dividing by that 0 would give infinity.
  const Case cases[] = {
      {3, 4, 5, 0.6f, 0.8f},     {-3, 4, 5, -0.6f, 0.8f}, {0, -2, 2, 0, -1},
      {10, 0, 10, 1, 0},         {0, 0, 0, 0, 0},  // zero stays zero
      {1e-30f, 0, 0, 1e-30f, 0},                   // magnitude underflows to 0: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    qw::Vector v(c.x, c.y);
    EXPECT_FLOAT_EQ(v.getMagnitude(), c.magnitude);
    v.normalize();
    EXPECT_FLOAT_EQ(v.getX(), c.nx);
    EXPECT_FLOAT_EQ(v.getY(), c.ny);
  }
}

// The magnitude is NaN here, and dividing by it would turn y into NaN as well. That y is still 1
// shows no division took place.
TEST(VectorTest, NormalizeLeavesNotANumberAlone) {
  qw::Vector v(NaN, 1.0f);
  v.normalize();
  EXPECT_TRUE(std::isnan(v.getX()));
  EXPECT_EQ(v.getY(), 1.0f);
}

TEST(VectorTest, ScaleAndSum) {
  struct Case {
    float s, x, y;
  };
  // Each row scales (3, -4). Scaling by 0 may give y as -0, which compares equal to 0.
  const Case cases[] = {{0, 0, 0}, {-1, -3, 4}, {2, 6, -8}, {0.5f, 1.5f, -2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    qw::Vector v(3, -4);
    v.scale(c.s);
    EXPECT_FLOAT_EQ(v.getX(), c.x);
    EXPECT_FLOAT_EQ(v.getY(), c.y);
  }
  const qw::Vector a(1.5f, -2);
  const qw::Vector sum = a + qw::Vector(0.25f, 5);
  EXPECT_FLOAT_EQ(sum.getX(), 1.75f);
  EXPECT_FLOAT_EQ(sum.getY(), 3);
  EXPECT_EQ(a.getX(), 1.5f);  // operands unchanged
  EXPECT_EQ(a.getY(), -2.0f);
}

TEST(BoxTest, DefaultsAndSetters) {
  qw::Box b;
  EXPECT_EQ(b.getCorner().getX(), 0.0f);
  EXPECT_EQ(b.getCorner().getY(), 0.0f);
  EXPECT_EQ(b.getHorizontal(), 0.0f);
  EXPECT_EQ(b.getVertical(), 0.0f);

  const qw::Box c = box(1, 2, 3, 4);
  EXPECT_EQ(c.getCorner().getX(), 1.0f);
  EXPECT_EQ(c.getCorner().getY(), 2.0f);
  EXPECT_EQ(c.getHorizontal(), 3.0f);
  EXPECT_EQ(c.getVertical(), 4.0f);

  b.setCorner(qw::Vector(-1, -2));
  b.setHorizontal(5);
  b.setVertical(6);
  EXPECT_EQ(b.getCorner().getX(), -1.0f);
  EXPECT_EQ(b.getCorner().getY(), -2.0f);
  EXPECT_EQ(b.getHorizontal(), 5.0f);
  EXPECT_EQ(b.getVertical(), 6.0f);
}

// Edges belong to the box: two boxes that merely touch, even at one corner, intersect. A box
// without size acts as a point, and a NaN in either box means no hit.
TEST(BoxesIntersectTest, TableIsSymmetric) {
  struct Case {
    const char* what;
    float ax, ay, aw, ah, bx, by, bw, bh;
    bool hit;
  };
  // The two rows with a corner at y = -2.5 differ in height: 3 reaches down to 0.5 and overlaps
  // the box at 0, while 1 ends at -1.5 and misses. In the rows with a NaN size the other box is
  // shifted by 0.5, so that the answer hangs on the far edge that is NaN; with equal corners, the
  // other box's edges alone could show an overlap.
  const Case cases[] = {
      {"same box", 0, 0, 1, 1, 0, 0, 1, 1, true},
      {"shared vertical edge", 0, 0, 1, 1, 1, 0, 1, 1, true},
      {"shared horizontal edge", 0, 0, 1, 1, 0, 1, 1, 1, true},
      {"shared corner", 0, 0, 1, 1, 1, 1, 1, 1, true},
      {"gap to the right", 0, 0, 1, 1, 1.01f, 0, 1, 1, false},
      {"gap below", 0, 0, 1, 1, 0, 1.01f, 1, 1, false},
      {"x overlaps, y apart", 0, 0, 5, 1, 2, 3, 1, 1, false},
      {"y overlaps, x apart", 0, 0, 1, 5, 3, 2, 1, 1, false},
      {"point inside", 2, 2, 0, 0, 0, 0, 2, 2, true},
      {"point on corner", 2, 2, 0, 0, 2, 2, 3, 3, true},
      {"point outside", 2.5f, 2, 0, 0, 0, 0, 2, 2, false},
      {"contained", 1, 1, 1, 1, 0, 0, 4, 4, true},
      {"cross shape", -2, 0, 5, 1, 0, -2, 1, 5, true},
      {"tall box reaching up", 0, 0, 1, 1, 0, -2.5f, 3, 3, true},
      {"small box above", 0, 0, 1, 1, 0, -2.5f, 1, 1, false},
      {"negative coordinates", -5, -5, 2, 2, -3, -3, 1, 1, true},
      {"NaN corner x", NaN, 0, 1, 1, 0, 0, 1, 1, false},
      {"NaN corner y", 0, NaN, 1, 1, 0, 0, 1, 1, false},
      {"NaN width", 0, 0, NaN, 1, 0.5f, 0, 1, 1, false},
      {"NaN height", 0, 0, 1, NaN, 0, 0.5f, 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const qw::Box a = box(c.ax, c.ay, c.aw, c.ah);
    const qw::Box b = box(c.bx, c.by, c.bw, c.bh);
    EXPECT_EQ(qw::boxesIntersect(a, b), c.hit);
    EXPECT_EQ(qw::boxesIntersect(b, a), c.hit);
  }
}

TEST(UtilityTest, AreFloatsEqualIsStrict) {
  struct Case {
    float a, b, tolerance;
    bool equal;
  };
  // The difference must be smaller than the tolerance, not equal to it. So 1 and 1 with tolerance
  // 0 are not equal, nor are 1 and 2 with tolerance 1, while 1 and 1.5 with tolerance 1 are.
  const Case cases[] = {
      {1, 1, 0, false},   {1, 1.05f, 0.1f, true}, {1.05f, 1, 0.1f, true}, {1, 2, 1, false},
      {1, 1.5f, 1, true}, {-1, 1, 2.5f, true},    {NaN, NaN, 1, false},   {0, 0, 1e-6f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.tolerance);
    EXPECT_EQ(qw::areFloatsEqual(c.a, c.b, c.tolerance), c.equal);
  }
}

TEST(UtilityTest, PositionsIntersectWithinOneCell) {
  struct Case {
    float x1, y1, x2, y2;
    bool hit;
  };
  // Each axis is judged on its own, and a distance of exactly 1 still hits: (1, 1) meets the
  // origin although it lies about 1.41 away in a straight line. In the last row the distances are
  // 0.8 and 0.9.
  const Case cases[] = {
      {0, 0, 0, 0, true},     {0, 0, 1, 1, true},       {0, 0, -1, -1, true},
      {0, 0, 1.5f, 0, false}, {0, 0, 0, -1.01f, false}, {5, 5, 4.2f, 5.9f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x2 << ", " << c.y2);
    EXPECT_EQ(qw::positionsIntersect(qw::Vector(c.x1, c.y1), qw::Vector(c.x2, c.y2)), c.hit);
    EXPECT_EQ(qw::positionsIntersect(qw::Vector(c.x2, c.y2), qw::Vector(c.x1, c.y1)), c.hit);
  }
}

TEST(UtilityTest, DiscardCarriageReturnRemovesOne) {
  struct Case {
    std::string in, out;
  };
  // Only a carriage return in the very last place goes, and only one of them. In "abc\r\n" the
  // last character is the newline, so nothing is removed.
  const Case cases[] = {
      {"abc\r", "abc"}, {"abc\r\r", "abc\r"}, {"", ""},           {"\r", ""},
      {"abc", "abc"},   {"a\rbc", "a\rbc"},   {"abc\n", "abc\n"}, {"abc\r\n", "abc\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    // The function edits its argument in place, so it gets a copy and the table stays constant.
    std::string line = c.in;
    qw::discardCarriageReturn(line);
    EXPECT_EQ(line, c.out);
  }
}

TEST(UtilityTest, TimeStringIsLocalTime) {
  // Retried so that a change of second between the two readings cannot fail it.
  for (int attempt = 0; attempt < 3; attempt++) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char expected[16];
    std::strftime(expected, sizeof(expected), "%H:%M:%S", &local);
    // Copied at once, because the function hands out a buffer that its next call overwrites.
    const std::string got = qw::getTimeString();
    // If the second changed since the first reading, the text may belong to either one, so this
    // attempt proves nothing and is repeated.
    if (std::time(nullptr) != now)
      continue;
    EXPECT_EQ(got, expected);
    return;
  }
  FAIL() << "the clock kept changing second";
}

// A caller that keeps the returned pointer will see the text change at the next call; to keep a
// time, copy it.
TEST(UtilityTest, TimeStringReusesOneBuffer) {
  const char* first = qw::getTimeString();
  // Eight characters, as in 12:34:56, which also makes the indices 0, 2 and 5 used below valid.
  ASSERT_EQ(std::strlen(first), 8u);
  // Scribble on the buffer: the next call must overwrite the very same bytes.
  const_cast<char*>(first)[0] = 'X';
  const char* second = qw::getTimeString();
  EXPECT_EQ(first, second);
  // The first character of an hour is a digit, so the X can only be left if the buffer was not
  // rewritten.
  EXPECT_NE(first[0], 'X');
  EXPECT_EQ(first[2], ':');
  EXPECT_EQ(first[5], ':');
}

TEST(WorldBoxTest, MovesTheObjectBox) {
  qwtest::ScopedWorkDir dir;
  ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
  ASSERT_EQ(qw::WorldManager::getInstance().startUp(), 0);

  qw::Object* p_o = new qw::Object;
  p_o->setPosition(qw::Vector(10, 5));
  struct Case {
    qw::Box box;
    bool at_where;
    float wx, wy;  // `where`, when used
    float cx, cy;  // expected corner
  };
  // The world corner is the box's own corner added to a position. With the object at (10, 5), a
  // corner of (-0.5, -0.5) gives (9.5, 4.5); with `where` at (3, -2) it gives (2.5, -2.5), and the
  // object's position plays no part.
  const Case cases[] = {
      {box(-0.5f, -0.5f, 1, 1), false, 0, 0, 9.5f, 4.5f},
      {box(-0.5f, -0.5f, 1, 1), true, 3, -2, 2.5f, -2.5f},
      {box(-2, -1, 5, 3), false, 0, 0, 8, 4},
      {box(-2, -1, 5, 3), true, 0, 0, -2, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box.getCorner().getX() << " where " << c.at_where);
    p_o->setBox(c.box);
    const qw::Box world =
        c.at_where ? qw::getWorldBox(p_o, qw::Vector(c.wx, c.wy)) : qw::getWorldBox(p_o);
    EXPECT_FLOAT_EQ(world.getCorner().getX(), c.cx);
    EXPECT_FLOAT_EQ(world.getCorner().getY(), c.cy);
    EXPECT_EQ(world.getHorizontal(), c.box.getHorizontal());
    EXPECT_EQ(world.getVertical(), c.box.getVertical());
    // The object itself is not changed.
    EXPECT_EQ(p_o->getPosition().getX(), 10.0f);
    EXPECT_EQ(p_o->getBox().getCorner().getX(), c.box.getCorner().getX());
  }

  // The managers stop in the reverse order of their start, so the log outlives the world.
  qw::WorldManager::getInstance().shutDown();  // deletes the object
  qw::LogManager::getInstance().shutDown();
}

// UTF-8 text to code points: well-formed sequences of one to four bytes, and
// each byte that begins no well-formed sequence as U+FFFD on its own.
TEST(UtilityTest, DecodesUtf8WithOneReplacementPerBadByte) {
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // written in one piece, \x80 before b would be read as a single, longer escape. The rows for bad
  // input count bytes: the overlong one has 2 + 3 bytes and gives five replacements.
  const struct {
    const char* what;
    std::string text;
    std::u32string codes;
  } cases[] = {
      {"ASCII", "Az~", U"Az~"},
      {"two, three and four bytes", "\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80",
       U"\u00e9\u2500\U0001F600"},
      {"the largest", "\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
      {"a stray continuation byte",
       "a\x80"
       "b",
       U"a\ufffdb"},
      {"a lead byte cut short at the end", "a\xe2\x94", U"a\ufffd\ufffd"},
      {"a lead byte before ASCII",
       "\xc3"
       "a",
       U"\ufffda"},
      {"overlong", "\xc0\x80\xe0\x80\x80", U"\ufffd\ufffd\ufffd\ufffd\ufffd"},
      {"a surrogate", "\xed\xa0\x80", U"\ufffd\ufffd\ufffd"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", U"\ufffd\ufffd\ufffd\ufffd"},
      {"no such lead byte", "\xff\xf8", U"\ufffd\ufffd"},
      {"empty", "", U""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qw::decodeUtf8(c.text), c.codes) << c.what;
    std::string again;
    for (const char32_t code : c.codes)
      again += qw::encodeUtf8(code);
    // This holds for the rows with bad bytes too, though their bytes change: a stray \x80 decodes
    // to U+FFFD, which encodes as three well-formed bytes and decodes to U+FFFD again.
    EXPECT_EQ(qw::decodeUtf8(again), c.codes) << c.what;  // what decodes, encodes back
  }
  EXPECT_EQ(qw::encodeUtf8(U'\u00e9'), "\xc3\xa9");
  // A surrogate and the first value past U+10FFFF have no UTF-8 form, so both come out as the
  // three bytes of U+FFFD.
  EXPECT_EQ(qw::encodeUtf8(0xD800), "\xef\xbf\xbd");
  EXPECT_EQ(qw::encodeUtf8(0x110000), "\xef\xbf\xbd");
}

}  // namespace
