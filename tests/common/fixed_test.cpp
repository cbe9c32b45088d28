#include "common/fixed.h"

#include <gtest/gtest.h>

#include "common/bitset.h"

TEST(ToFixed, RoundsToNearestSixteenth) {
  struct Case {
    double value;
    int32_t fixed;
  } cases[] = {
      {175.5, 0xAF8000},
      {72.9, 0x48E666},            // 4777574.4 rounds down
      {-0.5, -0x8000},
      {0.5 / 65536, 0},            // halfway: to even
      {1.5 / 65536, 2},            // halfway: to even
      {-1.5 / 65536, -2},
      {32768.0, INT32_MIN},        // wraps modulo 2^32
      {32769.0, INT32_MIN + 0x10000},
      {-32769.0, INT32_MAX - 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(ToFixed(c.value), c.fixed) << c.value;
}

TEST(ToNearestInt, RoundsHalfwayToEven) {
  struct Case {
    double value;
    int32_t result;
  } cases[] = {{-0.5, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.6, -1}, {15.7, 16}, {-2.5, -2},
               {2147483648.0, INT32_MIN}};
  for (const Case& c : cases) EXPECT_EQ(ToNearestInt(c.value), c.result) << c.value;
}

TEST(FixedCeil, IsTheCeilingOfTheFixedValue) {
  EXPECT_EQ(FixedCeil(0), 0);
  EXPECT_EQ(FixedCeil(1), 1);
  EXPECT_EQ(FixedCeil(0x10000), 1);
  EXPECT_EQ(FixedCeil(-1), 0);
  EXPECT_EQ(FixedCeil(-0x10000), -1);
  EXPECT_EQ(FixedCeil(-0x10001), -1);
  EXPECT_EQ(FixedCeil(INT32_MAX), 32768);
}

TEST(BitSet, BitKIsBitKAnd7OfByteKShift3) {
  uint8_t bits[4] = {};
  SetBit(bits, 0);
  SetBit(bits, 9);
  SetBit(bits, 31);
  EXPECT_EQ(bits[0], 0x01);
  EXPECT_EQ(bits[1], 0x02);
  EXPECT_EQ(bits[3], 0x80);
  EXPECT_TRUE(TestBit(bits, 9));
  EXPECT_FALSE(TestBit(bits, 8));
  ClearBit(bits, 9);
  EXPECT_EQ(bits[1], 0);
  EXPECT_EQ(BitSetBytes(0), 0);
  EXPECT_EQ(BitSetBytes(1), 1);
  EXPECT_EQ(BitSetBytes(8), 1);
  EXPECT_EQ(BitSetBytes(9), 2);
}
