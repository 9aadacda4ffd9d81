// The overlap rule and the queries of TrackIndex.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vok/core/track-index.h"

using namespace vok::core;

namespace {

// Intervals are written as id, start, end, and the end is exclusive: [0, 10) and [10, 20) share no
// instant.
struct RelationCase {
  const char *name;
  Interval a, b;
  Relation relation;
};

// Failure messages name the case rather than dumping its bytes.
void
PrintTo (const RelationCase &c, std::ostream *os)
{
  *os << c.name;
}

class RelationTest : public ::testing::TestWithParam<RelationCase> {};

// Both argument orders must give the same answer, so Inside does not say which of the two holds
// the other.
TEST_P (RelationTest, IsSymmetric)
{
  const RelationCase &c = GetParam ();
  EXPECT_EQ (relate (c.a, c.b), c.relation);
  EXPECT_EQ (relate (c.b, c.a), c.relation);
}

// The relations have a precedence where several could apply. [0, 10) lies within [0, 30) but
// counts as StartTogether, while [25, 62) in [20, 62) is Inside although the ends are equal. An
// empty interval at 10 only touches [0, 10). The name becomes part of the test's name, so it must
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P (Pictures, RelationTest,
    ::testing::Values (RelationCase{"apart", {1, 0, 10}, {2, 20, 30}, Relation::Apart},
        RelationCase{"touching", {1, 0, 10}, {2, 10, 20}, Relation::Touching},
        RelationCase{"partial", {1, 0, 1000}, {2, 500, 1500}, Relation::Partial},
        RelationCase{"start_together", {1, 0, 10}, {2, 0, 30}, Relation::StartTogether},
        RelationCase{"inside", {1, 0, 30}, {2, 10, 20}, Relation::Inside},
        RelationCase{"inside_sharing_the_end", {1, 20, 62}, {2, 25, 62}, Relation::Inside},
        RelationCase{"empty_at_the_end_touches", {1, 0, 10}, {2, 10, 10}, Relation::Touching}),
    [] (const auto &info) { return std::string (info.param.name); });

// A layer's track with the sources named by the case, then one candidate.
struct RuleCase {
  const char *name;
  std::vector<Interval> present;
  Interval candidate;
  // Empty when the track accepts the candidate.
  std::optional<Violation> violation;
};

// Failure messages name the case rather than dumping its bytes.
void
PrintTo (const RuleCase &c, std::ostream *os)
{
  *os << c.name;
}

class OverlapRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P (OverlapRuleTest, ChecksTheCandidate)
{
  const RuleCase &c = GetParam ();
  TrackIndex index;
  for (const Interval &interval : c.present)
    index.insert (interval);

  // The candidate is only passed to the check and not inserted, so the sources in present are all
  // the index holds.
  std::optional<Conflict> conflict = index.check (c.candidate);

  // Stops the test on a mismatch, so that below a conflict implies that c.violation has a value to
  // dereference.
  ASSERT_EQ (conflict.has_value (), c.violation.has_value ());
  if (conflict) {
    EXPECT_EQ (conflict->violation, *c.violation);
    // The conflict names the candidate as its element, not the source it ran into.
    EXPECT_EQ (conflict->element, c.candidate.id);
  }
}

// Two sources may overlap partially, but never three at one instant. [23, 33) against [20, 30) and
// [25, 35) is refused because all three cover [25, 30). [5, 15) over [0, 10) and [10, 20) is
// accepted: it overlaps each in turn, and those two only touch at 10. In the last case the
// candidate's old place [0, 10) would make [5, 10) three deep if it still counted.
INSTANTIATE_TEST_SUITE_P (Rule, OverlapRuleTest,
    ::testing::Values (RuleCase{"empty_track", {}, {9, 0, 10}, std::nullopt},
        RuleCase{"touching_before", {{1, 10, 20}}, {9, 0, 10}, std::nullopt},
        RuleCase{"touching_after", {{1, 0, 10}}, {9, 10, 20}, std::nullopt},
        RuleCase{"partial", {{1, 0, 1000}}, {9, 500, 1500}, std::nullopt},
        RuleCase{"start_together", {{1, 0, 1000}}, {9, 0, 500}, Violation::StartTogether},
        RuleCase{"inside", {{1, 500, 1500}}, {9, 750, 1250}, Violation::Inside},
        RuleCase{"around", {{1, 500, 1500}}, {9, 250, 1600}, Violation::Inside},
        RuleCase{"inside_sharing_the_end", {{1, 25, 62}}, {9, 20, 62}, Violation::Inside},
        // [600, 1600) and [500, 1500) already overlap; [1250, 2250) would be the third.
        RuleCase{"three_deep_after_two", {{1, 500, 1500}, {2, 600, 1600}}, {9, 1250, 2250}, Violation::ThreeDeep},
        RuleCase{"three_deep_between", {{1, 20, 30}, {2, 25, 35}}, {9, 23, 33}, Violation::ThreeDeep},
        RuleCase{"three_deep_before_two", {{1, 20, 30}, {2, 25, 35}}, {9, 15, 26}, Violation::ThreeDeep},
        RuleCase{"touch_one_overlap_other", {{1, 500, 1500}, {2, 600, 1600}}, {9, 1500, 2000}, std::nullopt},
        RuleCase{"bridging_two_touching", {{1, 0, 10}, {2, 10, 20}}, {9, 5, 15}, std::nullopt},
        RuleCase{"far_sources_do_not_count", {{1, 0, 10}, {2, 100, 110}, {3, 200, 210}}, {9, 105, 150}, std::nullopt},
        // The candidate replaces its own old placement.
        RuleCase{"own_old_place_is_ignored", {{9, 0, 10}, {1, 5, 20}}, {9, 2, 12}, std::nullopt}),
    [] (const auto &info) { return std::string (info.param.name); });

// Inserts in the order given, which need not be the order by start.
TrackIndex
index_of (const std::vector<Interval> &intervals)
{
  TrackIndex index;
  for (const Interval &interval : intervals)
    index.insert (interval);
  return index;
}

TEST (TrackIndex, KeepsStartOrderForNeighbours)
{
  // Inserted as 3, 1, 2, so neighbours that followed insertion instead of start would show up
  // here.
  TrackIndex index = index_of ({{3, 50, 60}, {1, 0, 10}, {2, 10, 30}});

  EXPECT_FALSE (index.previous (1).has_value ());
  EXPECT_EQ (index.next (1)->id, 2u);
  EXPECT_EQ (index.previous (3)->id, 2u);
  EXPECT_FALSE (index.next (3).has_value ());

  // Taking out the middle source must make its two neighbours adjacent.
  index.erase (2);
  EXPECT_EQ (index.next (1)->id, 3u);
  EXPECT_FALSE (index.contains (2));
  EXPECT_EQ (index.size (), 2u);
}

TEST (TrackIndex, TransitionSpansCoverEachPartialOverlap)
{
  // The layer of a move test: touching pairs give no span.
  TrackIndex index = index_of ({{1, 0, 1000}, {2, 500, 1500}, {3, 1500, 2500}, {4, 2000, 2500 + 300}});

  // A span runs from the start of the later source to the end of the earlier one: [0, 1000) and
  // [500, 1500) give 500 to 1000. Sources 2 and 3 meet at 1500 and give none.
  std::vector<TransitionSpan> expected{{1, 2, 500, 1000}, {3, 4, 2000, 2500}};
  EXPECT_EQ (index.transition_spans (), expected);
  EXPECT_EQ (index.spans_of (2), std::vector<TransitionSpan>{expected[0]});
  EXPECT_EQ (index.spans_of (3), std::vector<TransitionSpan>{expected[1]});
  // An id the index does not hold gives an empty result, not an error.
  EXPECT_TRUE (index.spans_of (99).empty ());
}

TEST (TrackIndex, SpansOfASourceBetweenTwoOverlaps)
{
  TrackIndex index = index_of ({{1, 500, 1500}, {2, 600, 1600}, {3, 1500, 2000}});

  // Source 2 is the later one in the first span and the earlier one in the second, and both are
  // returned in time order. Sources 1 and 3 only touch at 1500 and add nothing.
  std::vector<TransitionSpan> expected{{1, 2, 600, 1500}, {2, 3, 1500, 1600}};
  EXPECT_EQ (index.spans_of (2), expected);
}

TEST (TrackIndex, OverlappingLeavesTouchingSourcesOut)
{
  TrackIndex index = index_of ({{1, 0, 10}, {2, 5, 20}, {3, 20, 30}, {4, 40, 50}});

  std::vector<ElementId> ids;
  // Source 1 ends at 10 and source 4 starts at 40, so both only touch the range. Source 2 starts
  // before it but reaches in, and counts.
  for (const Interval &interval : index.overlapping (TimeRange::between (10, 40)))
    ids.push_back (interval.id);
  EXPECT_EQ (ids, (std::vector<ElementId>{2, 3}));
}

TEST (TrackIndex, ReplacementChecksAllArrivalsTogetherAndRestores)
{
  TrackIndex index = index_of ({{1, 0, 10}, {2, 10, 20}, {3, 20, 30}});

  // Shifting all three by the same amount keeps them valid, although each
  // on its own would land on its neighbour's start.
  EXPECT_FALSE (index.check_replacement ({1, 2, 3}, {{1, 10, 20}, {2, 20, 30}, {3, 30, 40}}).has_value ());
  // Moving 1 and 2 onto each other is refused.
  auto conflict = index.check_replacement ({1, 2}, {{1, 50, 60}, {2, 50, 70}});
  ASSERT_TRUE (conflict.has_value ());
  EXPECT_EQ (conflict->violation, Violation::StartTogether);

  // These are the placements from before both calls, the accepted one included: the check answers
  // a question and applies nothing.
  EXPECT_EQ (index.find (1)->range.start, 0u);
  EXPECT_EQ (index.find (2)->range.start, 10u);
  EXPECT_EQ (index.find (3)->range.end (), 30u);
  EXPECT_EQ (index.size (), 3u);
}

// Sources leaving for elsewhere, arriving from elsewhere and moving within
// the track, in one replacement; the index is as it was after each.
struct ReplacementCase {
  const char *name;
  // Ids whose present places no longer count.
  std::vector<ElementId> leaving;
  // An arrival whose id is already in the index is a move even if leaving does not list it, and
  // its old place does not count then either.
  TrackIndex::Intervals arriving;
  std::optional<Violation> violation;
};

// The index starts as 1 at [0, 10), 2 at [10, 20) and 3 at [20, 30). In the three-deep case
// sources 1, 3 and 9 all cover [8, 10); that is what is reported, although source 2 also lies
// inside both arrivals. Moving 1 alone to [35, 40) passes 2 and 3 and is fine, while 3 at [0, 5)
// starts together with 1.
const ReplacementCase kMixedReplacements[] = {
    {"one leaves, one arrives into its place", {2}, {{9, 10, 20}}, std::nullopt},
    {"an arrival lands on a source that stays", {}, {{9, 20, 25}}, Violation::StartTogether},
    {"a move into the place of one that left", {1, 2}, {{1, 10, 20}}, std::nullopt},
    {"a move inside a source that stays", {1}, {{1, 22, 28}}, Violation::Inside},
    {"a move making three deep with an arrival", {3}, {{3, 5, 25}, {9, 8, 40}}, Violation::ThreeDeep},
    {"moves listed as arrivals only: a shift of all", {}, {{1, 10, 20}, {2, 20, 30}, {3, 30, 40}}, std::nullopt},
    {"moves listed as arrivals only: past both neighbours", {}, {{1, 35, 40}}, std::nullopt},
    {"moves listed as arrivals only: onto a neighbour", {}, {{3, 0, 5}}, Violation::StartTogether},
    // A clip with two sources in one track is listed once per source.
    {"a source listed twice leaving", {2, 2}, {{9, 10, 20}}, std::nullopt},
    {"a source listed twice moving", {}, {{1, 35, 40}, {1, 35, 40}}, std::nullopt},
    {"a newcomer listed twice", {}, {{9, 35, 40}, {9, 35, 40}}, std::nullopt},
};

// Each case is checked with the sources found by id and with the handles of
// those in the index given; the handles still move their sources after it.
TEST (TrackIndex, ReplacementMovesLeavesAndArrivesThenRestores)
{
  for (bool by_handle : {false, true}) {
    for (const ReplacementCase &c : kMixedReplacements) {
      SCOPED_TRACE (std::string (c.name) + (by_handle ? ", by handle" : ", by id"));
      // A fresh index for each case, since the moves at the end of the loop body change it.
      TrackIndex index;
      std::map<ElementId, TrackIndex::Handle> handles;
      for (ElementId id : {1, 2, 3})
        handles[id] = index.insert ({id, (id - 1) * 10, id * 10});
      TrackIndex::Handles given;
      // Handles run parallel to the arrivals, one per entry. A default handle stands for a
      // newcomer, and for every entry in the by-id pass. The count comes first because operator[]
      // would add an entry for an unknown id.
      for (const Interval &interval : c.arriving)
        given.push_back (by_handle && handles.count (interval.id) ? handles[interval.id] : TrackIndex::Handle ());

      auto conflict = index.check_replacement (c.leaving, c.arriving, given);
      EXPECT_EQ (conflict ? std::optional<Violation> (conflict->violation) : std::nullopt, c.violation);

      // Size, the absent newcomer, placements and neighbours together show that nothing of the
      // trial replacement stays behind, whether it was accepted or refused.
      EXPECT_EQ (index.size (), 3u);
      EXPECT_FALSE (index.contains (9));
      for (ElementId id : {1, 2, 3}) {
        ASSERT_TRUE (index.find (id).has_value ());
        EXPECT_EQ (index.find (id)->range.start, (id - 1) * 10);
        EXPECT_EQ (index.find (id)->range.end (), id * 10);
      }
      EXPECT_EQ (index.next (1)->id, 2u);
      EXPECT_EQ (index.next (2)->id, 3u);

      // Going from the last to the first keeps each source between its neighbours: 3 goes to 35,
      // then 2 to 25, then 1 to 15. The handles are those from the insertion, so a check that
      // replaced the entries without keeping them would break here.
      for (ElementId id : {3, 2, 1})
        index.move (handles[id], {id, id * 10 + 5, id * 10 + 8});
      for (ElementId id : {1, 2, 3})
        EXPECT_EQ (index.find (id)->range.start, id * 10 + 5);
      EXPECT_EQ (index.next (1)->id, 2u);
      EXPECT_EQ (index.next (2)->id, 3u);
    }
  }
}

// Eight sources, 1 to 8 at [20 i, 20 i + 10); each case moves the listed
// ones by their own shifts.  A run of sources shifted alike is checked
// where it meets the sources that stay, and anywhere the shifts differ.
struct ShiftCase {
  const char *name;
  std::vector<std::pair<ElementId, TimeDiff>> moves;
  std::optional<Violation> violation;
  // A source that must be one of the two in the conflict; kNoElement leaves that unchecked.
  ElementId other = kNoElement;
};

// Both first and last are included.
std::vector<std::pair<ElementId, TimeDiff>>
shift_of (ElementId first, ElementId last, TimeDiff by)
{
  std::vector<std::pair<ElementId, TimeDiff>> moves;
  for (ElementId id = first; id <= last; id++)
    moves.emplace_back (id, by);
  return moves;
}

// Source 7 starts at 140, so a shift by 20 puts it on the start of 8 at 160. Source 3 goes back
// from 60 to 40, the start of 2, which stays.
const ShiftCase kShifts[] = {
    {"the tail on into free time", shift_of (2, 8, 5), std::nullopt},
    {"everything far on", shift_of (1, 8, 1000), std::nullopt},
    {"a run onto the start after it", shift_of (2, 7, 20), Violation::StartTogether, 8},
    {"a run back onto the start before it", shift_of (3, 8, -20), Violation::StartTogether, 3},
    {"a run over a source that stays",
        [] {
          // Source 5 is left out and stays at 100, where source 4 arrives from 80.
          auto moves = shift_of (1, 4, 20);
          auto after = shift_of (6, 8, 20);
          moves.insert (moves.end (), after.begin (), after.end ());
          return moves;
        }(),
        Violation::StartTogether, 4},
    {"one inside a run shifted further",
        [] {
          auto moves = shift_of (1, 8, 0);
          // Index 3 is source 4, which goes from 80 to 100. Source 5 is listed with a shift of 0
          // and so is an arrival too, which makes this a conflict between two arrivals.
          moves[3].second = 20;
          return moves;
        }(),
        Violation::StartTogether, 5},
};

TEST (TrackIndex, ShiftsAreCheckedWhereTheyMeetWhatStays)
{
  for (const ShiftCase &c : kShifts) {
    SCOPED_TRACE (c.name);
    std::vector<Interval> sources;
    TrackIndex::Intervals arriving;
    for (ElementId id = 1; id <= 8; id++)
      sources.push_back ({id, id * 20, id * 20 + 10});
    TrackIndex index = index_of (sources);
    // The shifts are signed and the times are not. The shifts in the table keep every start above
    // 0, so the conversion back to Time loses nothing.
    for (const auto &[id, by] : c.moves)
      arriving.push_back ({id, static_cast<Time> (id * 20 + by), static_cast<Time> (id * 20 + 10 + by)});

    // Nothing is listed as leaving: every shifted source is recognised as a move by its id.
    auto conflict = index.check_replacement ({}, arriving);
    EXPECT_EQ (conflict ? std::optional<Violation> (conflict->violation) : std::nullopt, c.violation);
    if (conflict && c.other != kNoElement) {
      // The pair may be reported either way round, so the expected source is accepted on both
      // sides.
      EXPECT_TRUE (conflict->element == c.other || conflict->other == c.other);
    }
    for (const Interval &source : sources) {
      ASSERT_TRUE (index.find (source.id).has_value ());
      EXPECT_EQ (index.find (source.id)->range, source.range);
    }
  }
}

TEST (TrackIndex, MoveKeepsTheOrderAndInsertsANewcomer)
{
  TrackIndex index = index_of ({{1, 0, 10}, {2, 10, 20}, {3, 20, 30}});

  index.move ({1, 40, 45});
  // Id 4 is not in the index, so this move inserts it. Source 1 has already gone to 40, which
  // makes 4 the first.
  index.move ({4, 5, 8});
  EXPECT_EQ (index.size (), 4u);
  EXPECT_FALSE (index.previous (4).has_value ());
  EXPECT_EQ (index.next (4)->id, 2u);
  EXPECT_EQ (index.next (3)->id, 1u);
  EXPECT_EQ (index.find (1)->range.end (), 45u);
}

// A move rewrites a source in place while it stays between its neighbours
// and takes it out and back elsewhere when it passes one; either way the
// order by (start, id) and the neighbour queries hold.
TEST (TrackIndex, MovesKeepTheOrderByStartThenId)
{
  struct Case {
    const char *what;
    Interval moved;
    std::vector<ElementId> order;
  };
  // Sources with equal starts are ordered by id: 3 moved to 0 comes after 1 and before 2, which
  // starts at 10. Several rows put two sources on one start, which the overlap rule refuses; move
  // stores them all the same, so whoever calls it has to check first.
  const Case cases[] = {
      {"a nudge between its neighbours", {2, 12, 25}, {1, 2, 3}},
      {"back onto the previous start, after it by id", {2, 0, 10}, {1, 2, 3}},
      {"onto the next start, before it by id", {2, 20, 26}, {1, 2, 3}},
      {"onto the previous start, before it by id", {3, 10, 15}, {1, 2, 3}},
      {"past the next one", {1, 15, 18}, {2, 1, 3}},
      {"past both", {1, 40, 45}, {2, 3, 1}},
      {"back past one, onto the first start after it by id", {3, 0, 2}, {1, 3, 2}},
  };
  for (const Case &c : cases) {
    TrackIndex index = index_of ({{1, 0, 10}, {2, 10, 20}, {3, 20, 30}});
    index.move (c.moved);
    // Starts from the source expected to be first and follows next until there is none, so a
    // source missing from the chain fails as well as a wrong order.
    std::vector<ElementId> order{c.order.front ()};
    EXPECT_FALSE (index.previous (order.front ()).has_value ()) << c.what;
    while (auto next = index.next (order.back ()))
      order.push_back (next->id);
    EXPECT_EQ (order, c.order) << c.what;
    EXPECT_EQ (index.find (c.moved.id)->range, c.moved.range) << c.what;
  }
}

} // namespace
