#include <gtest/gtest.h>

#include <cstdlib>

#include "CRandom.h"

namespace {

// Each search's expansion generator must draw what srand and rand drew when
// expansion used them, or seeded searches would play differently: the C
// library's sequence, seed 0 taken as 1, across the ring's wrap-around.
TEST(CRandom, DrawsTheCLibrarySequence) {
  for (unsigned seed : {0u, 1u, 7u, 20240611u, 4294967295u}) {
    SCOPED_TRACE(seed);
    CRandom draw(seed);
    std::srand(seed);
    for (int i = 0; i < 40000; ++i) ASSERT_EQ(draw.next(), std::rand()) << "draw " << i;
  }
  CRandom again(5);
  for (int i = 0; i < 100; ++i) again.next();
  again.reseed(5);
  EXPECT_EQ(again.next(), CRandom(5).next());
}

}  // namespace
