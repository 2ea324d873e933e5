#pragma once

#include <cstdint>

// A leaf's verdict as shares of one result in raw counts (see
// uct::Policy::resultUnit): won by player 1, won by player 2, tied. The
// three add up to the unit.
struct LeafShares {
  std::int32_t p1 = 0;
  std::int32_t p2 = 0;
  std::int32_t ties = 0;
};
