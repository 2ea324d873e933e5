// Ending the computer's think at once (Move now): a move search plays the
// move it prefers so far; other searches and an idle session are left as
// they are. Work is counted in iterations, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "Node.h"
#include "WebSession.h"

namespace {

// Runs slices of the session's search until it has done at least iterations.
void searchAtLeast(WebSession& session, std::uint64_t iterations) {
  WebSession::Progress p;
  do p = session.searchSlice(0.01);
  while (!p.done && p.iterations < iterations);
  ASSERT_FALSE(p.done) << "the search ended before " << iterations << " iterations";
}

TEST(WebSessionTest, FinishNowPlaysTheMostVisitedMoveOfARunningMoveSearch) {
  WebSession session(200'000);
  session.search().reseed(3);
  ASSERT_TRUE(session.play(40));
  session.beginSearch(600, WebSession::Purpose::Move);
  searchAtLeast(session, 3000);
  // The broad phase keeps to its favourite; whichever phase runs, the root's
  // most visited child is the move the search would choose now.
  const Node* root = session.root();
  const Node* best = nullptr;
  for (std::size_t i = 0; i < root->getNumChildren(); ++i) {
    const Node* c = root->getChild(i);
    if (c != nullptr && (best == nullptr || c->getNumVisits() > best->getNumVisits())) best = c;
  }
  ASSERT_NE(best, nullptr);
  const int expected = best->getMoveCode();
  EXPECT_TRUE(session.finishNow());
  EXPECT_FALSE(session.searching());
  ASSERT_EQ(session.moves().size(), 2u);
  EXPECT_EQ(session.moves()[1], expected);
  EXPECT_GE(session.winRates()[1], 0.0) << "the move keeps the search's judgement";
}

TEST(WebSessionTest, FinishNowLeavesAHintSearchAndAnIdleSessionAlone) {
  WebSession session(200'000);
  session.search().reseed(4);
  EXPECT_FALSE(session.finishNow());
  EXPECT_TRUE(session.moves().empty());
  session.beginSearch(600, WebSession::Purpose::Hint);
  searchAtLeast(session, 1000);
  EXPECT_FALSE(session.finishNow());
  EXPECT_TRUE(session.searching()) << "a hint goes on until its time or a cancel";
  EXPECT_TRUE(session.moves().empty());
  session.cancelSearch();
}

}  // namespace
