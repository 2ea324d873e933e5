#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SearchSettings.h"
#include "TrainingData.h"

// Training positions from the engine's own games: a few random opening
// moves, then the engine's search plays both sides, and every position it
// searched is kept with the searched move's statistics and, once the game
// ends, its result.
struct GeneratorOptions {
  std::uint64_t seed = 1;
  // Pool nodes per search: the search runs until the pool is nearly full, so
  // this is the budget of each move, the same on any machine.
  std::uint64_t poolNodes = 40000;
  int minOpening = 2;  // random moves before the engine plays, at least
  int maxOpening = 8;  // and at most
  // One position in keepOneIn, drawn at random, is searched at poolNodes and
  // kept; the others are played by a search at movePoolNodes (0: poolNodes)
  // and not kept. Positions of one game share much, so many games with a few
  // positions each teach more than a few games kept whole.
  int keepOneIn = 1;
  std::uint64_t movePoolNodes = 0;
  // The share of moves after the opening drawn uniformly instead of searched:
  // the network must also judge the poor positions a search tree holds.
  double randomMoveShare = 0.0;
  // With a positive value, a kept position's search also gives a sample of
  // each of its moves visited at least this often (see searchMove). Those
  // samples take the game's result from their side to move, which is only
  // a guess where the move was not played.
  int childMinVisits = 0;
  // How the engine that plays searches (leaf evaluation, priors, network:
  // the network's games make the next generation's data). Its threads are
  // not used: each worker thread plays games of its own.
  SearchSettings search;
  // Called for every kept position once its search is done, with the moves
  // from the initial position to it, the searched move's code and the
  // sample (its result not yet known): for tools that study the labels.
  // It runs on the thread that plays the game, so with several workers it
  // must look after its own state.
  std::function<void(const std::vector<int>& moves, int searchedMove, const Sample& sample)> onKept;
};

// Plays games number first, first + step, first + 2 * step, ... below end
// and appends their positions to out, calling onGame(positions of that game)
// after each. Game n's play depends only on the seed and n: every random
// source of the engine is reseeded from them, so any split of the numbers
// among workers gives the same games. Each call runs on a search and a node
// pool of its own, so calls on several threads at once share nothing.
void generateGames(const GeneratorOptions& options, int first, int end, int step,
                   std::vector<Sample>& out, const std::function<void(int)>& onGame = {});

// Plays games first to end - 1 on `threads` threads at once, each thread on
// a search of its own taking the next game not yet begun, and returns each
// game's positions, in game order: the same whatever the thread count.
// onGame(positions) is called on the calling thread after each game, in the
// order the games end; an exception of a game is thrown here once every
// thread has stopped.
std::vector<std::vector<Sample>> generateGamesOnThreads(const GeneratorOptions& options, int first, int end, int threads,
                                           const std::function<void(int)>& onGame = {});
