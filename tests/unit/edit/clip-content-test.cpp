// The duration limit of a clip's children, the rules tying their in-points,
// max-durations and active flags together, and what a change of them does
// to the clip.
#include <gtest/gtest.h>

#include <vector>

#include "test-timeline.h"
#include "vok/core/clip-content.h"

using namespace vok::core;
using namespace vok::core::edit_test;

namespace {

// Two distinct tracks, so a case can place a child beside a core or away from it. A time effect in
// kOther leaves children in kTrack alone, and deactivating the core in one track does not touch
// the other.
constexpr TrackId kTrack = 7, kOther = 8;

// Builds a core child that is active unless told otherwise, has content of its own and runs at
// rate 1.0. Its priority 10 is larger than every priority given to an effect here, and a smaller
// number lies nearer the output, so each effect in the same track counts as above the core.
ChildContent
core (ElementId id, TrackId track, Time inpoint, Time max_duration, bool active = true)
{
  return {id, true, true, active, track, inpoint, max_duration, 10, 1.0};
}

// Builds a non-core child that also has content of its own, even when max_duration is kNoTime. A
// case needing an effect without content must build it by hand or clear the internal flag
// afterwards. Priority 0 puts it on top of the stack, and a rate other than 1.0 makes it a time
// effect for whatever lies below it in the same track.
ChildContent
effect (ElementId id, TrackId track, Time inpoint, Time max_duration, bool active = true, std::uint32_t priority = 0,
    double rate = 1.0)
{
  return {id, false, true, active, track, inpoint, max_duration, priority, rate};
}

struct LimitCase {
  const char *name;
  std::vector<ChildContent> children;
  // kNoTime means that no child bounds the clip, which is not the same as 0, where the clip has no
  // content left to play.
  Time limit;
};

// A counting child offers max-duration minus in-point, divided by the product of the active rates
// above it in its track, and the least offer wins. In "the least counts" the offers are 60 - 5 =
// 55, 70 - 40 = 30 and 35 - 0 = 35, so the limit is 30. Two rates of 2.0 and 1.5 make 3.0, and 60
// / 3 = 20. An in-point of 30 past a max-duration of 20 gives 0 instead of wrapping round. A rate
// of 0, or one so small that the quotient exceeds the range of Time, gives kNoTime.
const LimitCase kLimits[] = {
    {"no children", {}, kNoTime},
    {"no max-duration", {core (1, kTrack, 5, kNoTime)}, kNoTime},
    {"one core", {core (1, kTrack, 5, 20)}, 15},
    {"the least counts", {core (1, kTrack, 5, 60), effect (2, kTrack, 40, 70), effect (3, kOther, 0, 35)}, 30},
    {"inactive children do not count", {core (1, kTrack, 5, 60), effect (2, kTrack, 5, 20, false)}, 55},
    {"trackless children do not count", {core (1, kTrack, 5, 60), effect (2, kNoTrack, 5, 20)}, 55},
    {"nothing left", {core (1, kTrack, 20, 20)}, 0},
    {"an in-point past the content leaves nothing", {effect (1, kTrack, 30, 20)}, 0},
    {"a time effect above divides", {core (1, kTrack, 0, 60), effect (2, kTrack, 0, kNoTime, true, 0, 2.0)}, 30},
    {"rates above multiply",
        {core (1, kTrack, 0, 60), effect (2, kTrack, 0, kNoTime, true, 0, 2.0),
            effect (3, kTrack, 0, kNoTime, true, 1, 1.5)},
        20},
    {"an inactive time effect does not", {core (1, kTrack, 0, 60), effect (2, kTrack, 0, kNoTime, false, 0, 2.0)}, 60},
    {"a time effect below does not", {effect (1, kTrack, 0, 60, true, 0), effect (2, kTrack, 0, kNoTime, true, 5, 2.0)},
        60},
    {"a time effect in another track does not", {core (1, kTrack, 0, 60), effect (2, kOther, 0, kNoTime, true, 0, 4.0)},
        60},
    {"a slow rate lengthens", {core (1, kTrack, 0, 60), effect (2, kTrack, 0, kNoTime, true, 0, 0.25)}, 240},
    {"a stopped child bounds nothing", {core (1, kTrack, 0, 60), effect (2, kTrack, 0, kNoTime, true, 0, 0.0)},
        kNoTime},
    {"a rate too slow for the clock bounds nothing",
        {core (1, kTrack, 0, 60), effect (2, kTrack, 0, kNoTime, true, 0, 1e-300)}, kNoTime},
};

// Restacking moves which children a time effect acts on; a new rate takes
// effect in the limit at once.
TEST (DurationLimit, FollowsStackingAndRates)
{
  // The core offers 60 / 2.0 = 30. Effect 2 lies above the time effect, so its 50 - 10 = 40 is not
  // divided and the core decides.
  ClipContent content{0, kNoTime,
      {core (1, kTrack, 0, 60), effect (2, kTrack, 10, 50, true, 0), effect (3, kTrack, 0, kNoTime, true, 1, 2.0)}};
  EXPECT_EQ (duration_limit (content), 30u);
  // The swap puts effect 2 under the rate, so it offers 40 / 2.0 = 20 while the core stays at 30.
  // The entries passed in carry in-point 0, max-duration 0 and rate 1.0, yet a limit of 20 needs
  // the old 10, 50 and 2.0: stacking takes over the priorities and leaves those values alone.
  ContentResult swapped = with_stacking (content,
      {effect (2, kTrack, 0, 0, true, 1), effect (3, kTrack, 0, 0, true, 0)});
  ASSERT_TRUE (swapped.accepted ());
  EXPECT_EQ (duration_limit (swapped.content), 20u);
  // Builds on the swapped stack, so both bounded children are under the new rate: effect 2 offers
  // 40 / 4.0 = 10 and the core 60 / 4.0 = 15.
  ContentResult faster = with_child_rate (swapped.content, 3, 4.0);
  ASSERT_TRUE (faster.accepted ());
  EXPECT_EQ (duration_limit (faster.content), 10u);
  EXPECT_EQ (with_child_rate (content, 9, 2.0).refusal, ContentRefusal::UnknownChild);
}

TEST (DurationLimit, TheLeastContentLeftOfTheChildrenThatCount)
{
  for (const LimitCase &c : kLimits) {
    SCOPED_TRACE (c.name);
    // The clip's own in-point is 0 here although several cores start at 5 or 20, so the expected
    // limits come from the in-points stored in the children. The clip's own max-duration is left
    // unbounded.
    EXPECT_EQ (duration_limit ({0, kNoTime, c.children}), c.limit);
  }
}

// One question to duration_fits: may a clip with this content last that long? With in-point 5 and
// max-duration 10 and no placed child, 5 + 5 = 10 fits and 5 + 6 = 11 does not. An in-point of 11
// is already past the content, so even a duration of 0 is refused. With a placed core of
// max-duration 60 the bound is 60 - 5 = 55, and the clip's own 10 is ignored.
struct FitCase {
  const char *name;
  ClipContent content;
  Time duration;
  bool fits;
};

// Placed children decide alone; a clip with none in a track keeps to its
// own content.
const FitCase kFits[] = {
    {"no content bound", {0, kNoTime, {}}, 1000, true},
    {"up to the clip's content", {5, 10, {}}, 5, true},
    {"past the clip's content", {5, 10, {}}, 6, false},
    {"nothing played at its end", {10, 10, {}}, 0, true},
    {"an in-point past it", {11, 10, {}}, 0, false},
    {"trackless children leave the clip's own", {5, 10, {core (1, kNoTrack, 5, 60)}}, 6, false},
    {"up to the limit", {5, 10, {core (1, kTrack, 5, 60)}}, 55, true},
    {"past the limit", {5, 10, {core (1, kTrack, 5, 60)}}, 56, false},
    {"placed children that do not count bound nothing", {5, 10, {core (1, kTrack, 5, 60, false)}}, 1000, true},
};

TEST (DurationFits, TheLimitInATrackTheClipsOwnContentOutside)
{
  // The last table entry separates "placed" from "counting": an inactive core in a track bounds
  // nothing, yet its presence still switches off the check against the clip's own content, so 1000
  // fits.
  for (const FitCase &c : kFits) {
    SCOPED_TRACE (c.name);
    EXPECT_EQ (duration_fits (c.content, c.duration), c.fits);
  }
}

// A clip with in-point 30, max-duration 50: core 1 (max 50) and core 2 (max
// 60) in two tracks, effect 3 (in-point 0, max 400) beside core 1, effect 4
// without content beside core 2.
ClipContent
fixture ()
{
  // Written out because effect () always gives a child content of its own. With the third field
  // false, this child must keep in-point 0 and no max-duration.
  ChildContent plain{4, false, false, true, kOther, 0, kNoTime, 0, 1.0};
  // Satisfies the coupling rules from the start: both cores share the clip's in-point of 30, and
  // the clip's max-duration of 50 is the lesser of the cores' 50 and 60. The ids run from 1 to 4
  // in vector order, and the test below relies on that when it compares by index.
  return {30, 50, {core (1, kTrack, 30, 50), core (2, kOther, 30, 60), effect (3, kTrack, 0, 400), plain}};
}

struct Values {
  Time inpoint, max_duration;
  bool active;
};

// One change applied to a fresh fixture and the whole content expected afterwards. A refused
// change hands back the content it was given, so those rows repeat the values from before it. The
// change is a plain function pointer, which means a lambda in the table cannot capture anything.
struct RuleCase {
  const char *name;
  ContentResult (*change) (ClipContent);
  ContentRefusal refusal;
  Time clip_inpoint, clip_max_duration;
  std::vector<Values> children; // 1 to 4, after the change
};

// In-points are shared by the clip and its cores. Moving core 2 to 45 moves the clip and core 1 as
// well, and moving it to 55 is refused although core 2 itself has content up to 60, because core 1
// ends at 50. Max-durations are coupled differently: setting the clip's writes it to both cores,
// while setting one core's leaves the other alone and the clip takes the least, so 70 on core 1
// gives min (70, 60) = 60. An in-point equal to the max-duration is still allowed.
const RuleCase kRules[] = {
    {"clip in-point reaches the cores", [] (ClipContent c) { return with_clip_inpoint (c, 40); }, ContentRefusal::None,
        40, 50, {{40, 50, true}, {40, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"clip in-point past the least core", [] (ClipContent c) { return with_clip_inpoint (c, 51); },
        ContentRefusal::BeyondContent, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"core in-point is the clip's", [] (ClipContent c) { return with_child_inpoint (c, 2, 45); }, ContentRefusal::None,
        45, 50, {{45, 50, true}, {45, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"core in-point past the other core", [] (ClipContent c) { return with_child_inpoint (c, 2, 55); },
        ContentRefusal::BeyondContent, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"effect in-point is its own", [] (ClipContent c) { return with_child_inpoint (c, 3, 399); }, ContentRefusal::None,
        30, 50, {{30, 50, true}, {30, 60, true}, {399, 400, true}, {0, kNoTime, true}}},
    {"effect in-point past its content", [] (ClipContent c) { return with_child_inpoint (c, 3, 401); },
        ContentRefusal::BeyondContent, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"no in-point without content", [] (ClipContent c) { return with_child_inpoint (c, 4, 1); },
        ContentRefusal::NoInternalContent, 30, 50,
        {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"clip max-duration reaches the cores", [] (ClipContent c) { return with_clip_max_duration (c, 100); },
        ContentRefusal::None, 30, 100, {{30, 100, true}, {30, 100, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"clip max-duration before the in-point", [] (ClipContent c) { return with_clip_max_duration (c, 29); },
        ContentRefusal::BeyondContent, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"core max-duration: the clip takes the least", [] (ClipContent c) { return with_child_max_duration (c, 2, 40); },
        ContentRefusal::None, 30, 40, {{30, 50, true}, {30, 40, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"core max-duration raised", [] (ClipContent c) { return with_child_max_duration (c, 1, 70); },
        ContentRefusal::None, 30, 60, {{30, 70, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"core max-duration before the in-point", [] (ClipContent c) { return with_child_max_duration (c, 1, 29); },
        ContentRefusal::BeyondContent, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"effect max-duration stays with it", [] (ClipContent c) { return with_child_max_duration (c, 3, 10); },
        ContentRefusal::None, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 10, true}, {0, kNoTime, true}}},
    {"no max-duration without content", [] (ClipContent c) { return with_child_max_duration (c, 4, 10); },
        ContentRefusal::NoInternalContent, 30, 50,
        {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"a core loses its content", [] (ClipContent c) { return with_internal_content (c, 1, false); },
        ContentRefusal::None, 30, 60, {{0, kNoTime, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"no core keeps content",
        [] (ClipContent c) { return with_internal_content (with_internal_content (c, 1, false).content, 2, false); },
        ContentRefusal::None, 30, kNoTime,
        {{0, kNoTime, true}, {0, kNoTime, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"no clip max-duration without core content",
        [] (ClipContent c) {
          // With content gone from both cores there is no child left to carry a clip max-duration,
          // so the request for 100 is refused. The clip's in-point of 30 survives, while each
          // core's falls back to 0.
          ClipContent none = with_internal_content (with_internal_content (c, 1, false).content, 2, false).content;
          return with_clip_max_duration (none, 100);
        },
        ContentRefusal::NoInternalContent, 30, kNoTime,
        {{0, kNoTime, true}, {0, kNoTime, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"content back: the clip's in-point, no max-duration",
        [] (ClipContent c) {
          // The clip moves to 35 while core 1 has no content. Getting 35 back shows that the core
          // takes the clip's current in-point and not the 30 it had before. Its old max-duration
          // of 50 is not restored either, so core 2's 60 goes on deciding for the clip.
          ClipContent off = with_internal_content (c, 1, false).content;
          off = with_clip_inpoint (off, 35).content;
          return with_internal_content (off, 1, true);
        },
        ContentRefusal::None, 35, 60, {{35, kNoTime, true}, {35, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"deactivating a core takes its track's effects", [] (ClipContent c) { return with_active (c, 1, false); },
        ContentRefusal::None, 30, 50, {{30, 50, false}, {30, 60, true}, {0, 400, false}, {0, kNoTime, true}}},
    {"activating a core leaves its effects",
        [] (ClipContent c) { return with_active (with_active (c, 1, false).content, 1, true); }, ContentRefusal::None,
        30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, false}, {0, kNoTime, true}}},
    {"activating an effect activates its core",
        [] (ClipContent c) { return with_active (with_active (c, 2, false).content, 4, true); }, ContentRefusal::None,
        30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
    {"deactivating an effect is its own", [] (ClipContent c) { return with_active (c, 3, false); },
        ContentRefusal::None, 30, 50, {{30, 50, true}, {30, 60, true}, {0, 400, false}, {0, kNoTime, true}}},
    {"an effect entering beside an inactive core",
        [] (ClipContent c) {
          // Effect 3 is outside every track when core 2 goes inactive, so that step reaches only
          // effect 4. The false flag expected for effect 3 therefore comes from entering the track
          // of an inactive core.
          ClipContent off = with_active (with_track (c, 3, kNoTrack).content, 2, false).content;
          return with_track (off, 3, kOther);
        },
        ContentRefusal::None, 30, 50, {{30, 50, true}, {30, 60, false}, {0, 400, false}, {0, kNoTime, false}}},
    {"an unknown child", [] (ClipContent c) { return with_active (c, 9, false); }, ContentRefusal::UnknownChild, 30, 50,
        {{30, 50, true}, {30, 60, true}, {0, 400, true}, {0, kNoTime, true}}},
};

TEST (ClipContentRules, CoupleInPointsMaxDurationsAndFlags)
{
  for (const RuleCase &c : kRules) {
    SCOPED_TRACE (c.name);
    // Every case gets its own fixture, so no change can leak into the next row. The values are
    // compared for refused changes too, which catches a function that reports a refusal after
    // altering part of the content.
    ContentResult result = c.change (fixture ());
    EXPECT_EQ (result.refusal, c.refusal);
    EXPECT_EQ (result.content.inpoint, c.clip_inpoint);
    EXPECT_EQ (result.content.max_duration, c.clip_max_duration);
    // The loop below indexes both vectors by the expected size, so a mismatch must stop here
    // before it reads past the end. It ends the whole test, including the remaining rows.
    ASSERT_EQ (result.content.children.size (), c.children.size ());
    for (size_t i = 0; i < c.children.size (); i++) {
      // The index plus one is the child's id in the fixture, so a failure names the child
      // directly.
      SCOPED_TRACE (i + 1);
      EXPECT_EQ (result.content.children[i].inpoint, c.children[i].inpoint);
      EXPECT_EQ (result.content.children[i].max_duration, c.children[i].max_duration);
      EXPECT_EQ (result.content.children[i].active, c.children[i].active);
    }
  }
}

TEST (ClipContentRules, ChildrenJoiningAndLeaving)
{
  // The steps build on each other and their order matters: each one takes the content left by the
  // last, and the final refusal needs the clip to have lost core 1 already.
  ClipContent content{30, 200, {}};
  // Before its first core the clip's max-duration is its own; the core's replaces it.
  content = with_child (content, effect (3, kNoTrack, 0, 400)).content;
  EXPECT_EQ (content.max_duration, 200u);
  // This core has no max-duration, and that replaces the clip's 200 with kNoTime. The core asked
  // for in-point 0 but receives the clip's 30.
  content = with_child (content, core (1, kNoTrack, 0, kNoTime)).content;
  EXPECT_EQ (content.max_duration, kNoTime);
  EXPECT_EQ (content.find (1)->inpoint, 30u);
  // Of an unbounded core and one with 90, the clip takes 90. Removing effect 3 then changes
  // nothing, because an effect's max-duration never entered that minimum.
  content = with_child (content, core (2, kNoTrack, 0, 90)).content;
  EXPECT_EQ (content.max_duration, 90u);
  content = without_child (content, 3).content;
  EXPECT_EQ (content.max_duration, 90u);
  // Only the unbounded core 1 remains, so the bound of 90 goes with core 2. Once the last core has
  // left too, the clip stays unbounded and the 200 it began with does not return.
  content = without_child (content, 2).content;
  EXPECT_EQ (content.max_duration, kNoTime);
  content = without_child (content, 1).content;
  EXPECT_EQ (content.max_duration, kNoTime);
  EXPECT_EQ (without_child (content, 1).refusal, ContentRefusal::UnknownChild);
}

// Clip 1 at 0..20 and clip 2 at 10..30 in one track; clip 2's core has
// in-point 0 and no max-duration.
struct CutCase {
  const char *name;
  // The only bound in the case, since the core has none. The effect starts at 0 at rate 1.0, so
  // this number is the clip's duration limit.
  Time effect_max_duration;
  Refusal refusal;
  Time duration;
};

// Clip 1 ends at 20 and clip 2 starts at 10. A limit of 11 leaves clip 2 at 10..21, which still
// reaches past its neighbour. A limit of 10 would leave 10..20, wholly inside clip 1, so the
// change is refused and the duration stays 20. A limit of 0 is refused as missing content, not as
// an overlap.
const CutCase kCuts[] = {
    {"a limit above the duration cuts nothing", 25, Refusal::None, 20},
    {"a cut that keeps the overlap rule", 11, Refusal::None, 11},
    {"a cut inside the neighbour", 10, Refusal::InvalidOverlap, 20},
    {"a limit of 0", 0, Refusal::NotEnoughInternalContent, 20},
};

TEST (PlanContent, CutsTheClipToAFallingLimit)
{
  for (const CutCase &c : kCuts) {
    SCOPED_TRACE (c.name);
    Timeline t ({kVideo}, 1);
    t.add ({1, 0, 0, 0, 20});
    t.add ({2, 0, 10, 0, 20});
    // A working copy: adding children to it does not touch the model, which sees them only when an
    // accepted plan is applied.
    ClipContent content = t.model ().find (2)->content ();
    content = with_child (content, core (21, kVideo, 0, kNoTime)).content;
    content = with_child (content, effect (22, kVideo, 0, c.effect_max_duration)).content;

    // plan_content takes the outcome of a content change, so content put together in several steps
    // is wrapped with ContentRefusal::None.
    PlanResult result = plan_content (t.model (), 2, {content, ContentRefusal::None});
    EXPECT_EQ (result.refusal, c.refusal);
    if (result.accepted ()) {
      EXPECT_TRUE (t.model ().apply (result.plan));
    }
    EXPECT_EQ (t.model ().find (2)->duration, c.duration);
    // The children arrive through the same plan as the cut. A refused plan is not applied, so the
    // clip in the model still has none.
    EXPECT_EQ (t.model ().find (2)->children.size (), result.accepted () ? 2u : 0u);
  }
}

TEST (PlanContent, ARisingLimitLengthensNothingAndTheDurationKeepsToIt)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 20});
  ClipContent content = with_child (t.model ().find (1)->content (), core (11, kVideo, 0, 15)).content;
  // The core's 15 is below the clip's duration of 20, so accepting the child also shortens the
  // clip to 15. The later steps start from that length.
  PlanResult cut = plan_content (t.model (), 1, {content, ContentRefusal::None});
  ASSERT_TRUE (cut.accepted ());
  ASSERT_TRUE (t.model ().apply (cut.plan));
  EXPECT_EQ (t.model ().find (1)->duration, 15u);

  PlanResult raised = plan_content (t.model (), 1, with_child_max_duration (t.model ().find (1)->content (), 11, 40));
  ASSERT_TRUE (raised.accepted ());
  ASSERT_TRUE (t.model ().apply (raised.plan));
  EXPECT_EQ (t.model ().find (1)->duration, 15u);
  EXPECT_EQ (t.model ().find (1)->duration_limit (), 40u);

  // The clip starts at 0, so an end at 41 asks for a duration of 41 against a limit of 40. An end
  // at exactly 40 is accepted and uses all the content.
  EXPECT_EQ (t.run (edit (1, M::Trim, E::End, 41)).refusal, Refusal::NotEnoughInternalContent);
  EXPECT_TRUE (t.run (edit (1, M::Trim, E::End, 40)).accepted ());
  // A start trim moves the core's in-point with the clip's.
  EXPECT_TRUE (t.run (edit (1, M::Trim, E::Start, 5)).accepted ());
  EXPECT_EQ (t.model ().find (1)->children[0].inpoint, 5u);
  // The core's max-duration stays 40 while its in-point is now 5, leaving 35.
  EXPECT_EQ (t.model ().find (1)->duration_limit (), 35u);
}

// Under a time effect a start trim moves the in-point by the content the
// trimmed stretch played.
TEST (PlanContent, AStartTrimUnderATimeEffectMovesTheInPointAtItsRate)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 20});
  // Under the rate of 2.0 added next, 100 of content lasts 50, well above the duration of 20, so
  // adding these children cuts nothing.
  ClipContent content = with_child (t.model ().find (1)->content (), core (11, kVideo, 0, 100)).content;
  content = with_child (content, effect (12, kVideo, 0, kNoTime, true, 0, 2.0)).content;
  PlanResult added = plan_content (t.model (), 1, {content, ContentRefusal::None});
  ASSERT_TRUE (added.accepted ());
  ASSERT_TRUE (t.model ().apply (added.plan));

  EXPECT_TRUE (t.run (edit (1, M::Trim, E::Start, 5)).accepted ());
  // Trimming 5 from the start skips 5 x 2.0 = 10 of content, while the duration drops by the 5 of
  // timeline time, from 20 to 15.
  EXPECT_EQ (t.model ().find (1)->inpoint, 10u);
  EXPECT_EQ (t.model ().find (1)->children[0].inpoint, 10u);
  EXPECT_EQ (t.model ().find (1)->duration, 15u);
  EXPECT_EQ (inpoint_rate (t.model ().find (1)->content ()), 2.0);
}

// A clip leaving its timeline takes every child out of its track, the
// effects above first; with nothing left to bound it, the clip keeps its
// duration although the slowing effect goes.
TEST (PlanLeavingTracks, EveryChildLeavesAndNothingCutsTheClip)
{
  Timeline t ({kVideo}, 1);
  t.add ({1, 0, 0, 0, 20});
  ClipContent content = with_child (t.model ().find (1)->content (), core (11, kVideo, 0, 10)).content;
  content = with_child (content, effect (12, kVideo, 0, kNoTime, true, 0, 0.5)).content;
  content = with_child (content, effect (13, kNoTrack, 0, kNoTime)).content;
  PlanResult added = plan_content (t.model (), 1, {content, ContentRefusal::None});
  ASSERT_TRUE (added.accepted ());
  ASSERT_TRUE (t.model ().apply (added.plan));
  // 10 of content at rate 0.5 lasts exactly 20, the clip's duration. Without the slowing effect
  // the core would last only 10, so a cut made while the children leave would show in the duration
  // check below.
  ASSERT_EQ (t.model ().find (1)->duration_limit (), 20u);

  Plan plan = plan_leaving_tracks (t.model (), 1);
  // Child 13 is in no track already and gets no entry. The size is asserted because the next lines
  // index the list.
  ASSERT_EQ (plan.tracks.size (), 2u);
  EXPECT_EQ (plan.tracks[0].child, 12u);
  EXPECT_EQ (plan.tracks[1].child, 11u);
  ASSERT_TRUE (t.model ().apply (plan));
  EXPECT_EQ (t.model ().find (1)->duration, 20u);
  for (const ChildContent &child : t.model ().find (1)->children)
    EXPECT_EQ (child.track, kNoTrack);
  // A second call finds no child left in a track and plans nothing. An unknown clip also yields an
  // empty plan.
  EXPECT_TRUE (plan_leaving_tracks (t.model (), 1).tracks.empty ());
  EXPECT_TRUE (plan_leaving_tracks (t.model (), 99).tracks.empty ());
}

// The stretch a child plays: from its in-point for the clip's duration at
// the pace of the time effects above it.
TEST (UsedContent, ScalesTheClipDurationByTheRatesAbove)
{
  struct Case {
    const char *name;
    std::vector<ChildContent> children;
    ElementId child;
    Time duration;
    // Given as start and duration, so {3, 8} runs from 3 to 11.
    TimeRange used;
  };
  // Effects from the output inwards: a rate 4 effect, a bound effect, a
  // rate 0.5 effect, then the core.
  const std::vector<ChildContent> stack = {effect (1, kTrack, 0, kNoTime, true, 0, 4.0),
      effect (2, kTrack, 9, kNoTime, true, 1), effect (3, kTrack, 0, kNoTime, true, 2, 0.5),
      core (4, kTrack, 3, kNoTime)};
  // Index 2 is the rate 0.5 effect. Without it the core runs at 4.0 alone.
  std::vector<ChildContent> inactive = stack;
  inactive[2].active = false;
  // The core lies under 4.0 and 0.5, so 4 of clip time plays 4 x 2.0 = 8 from its in-point 3.
  // Effect 2 lies under 4.0 only and plays 16 from 9. Outside a track a child's own rate of 3.0 is
  // not applied to it. 5 x 1/3 is about 1.67 and rounds to 2. With the huge rate the length is
  // capped so that in-point 5 plus length ends at kMaxSignedTime.
  const Case cases[] = {
      {"the core under all of them", stack, 4, 4, {3, 8}},
      {"an effect under the rates above it only", stack, 2, 4, {9, 16}},
      {"an inactive time effect is absent", inactive, 4, 4, {3, 16}},
      {"outside any track at its own pace", {effect (5, kNoTrack, 2, kNoTime, true, 0, 3.0)}, 5, 4, {2, 4}},
      {"an odd product rounds to the nearest ns",
          {core (6, kTrack, 0, kNoTime), effect (7, kTrack, 0, kNoTime, true, 0, 1.0 / 3)}, 6, 5, {0, 2}},
      {"a stopped child plays nothing", {core (8, kTrack, 5, kNoTime), effect (9, kTrack, 0, kNoTime, true, 0, 0.0)}, 8,
          5, {5, 0}},
      {"the end stays in the clock's range",
          {core (10, kTrack, 5, kNoTime), effect (11, kTrack, 0, kNoTime, true, 0, 1e300)}, 10, 5,
          {5, common::kMaxSignedTime - 5}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE (c.name);
    ClipContent content{3, kNoTime, c.children};
    EXPECT_EQ (used_content (content, *content.find (c.child), c.duration), c.used);
  }
}

// A start trim by d moves the core's in-point with the clip's and each
// effect with content of its own by d x the rate above it.
TEST (PlanContent, AStartTrimMovesTheEffectsOwnContentAtTheirRates)
{
  struct Case {
    const char *name;
    Time position;
    Refusal refusal;
    Time core_inpoint, overlay_inpoint;
  };
  // The core runs at 4.0 x 0.5 = 2.0 and the overlay at 4.0. A start one earlier takes the core
  // from 5 to 3 and the overlay from 7 to 3. Two earlier would leave the core at 1 but put the
  // overlay at 7 - 8 = -1, so the whole trim is refused and both keep their in-points.
  const Case cases[] = {
      {"one earlier", 19, Refusal::None, 3, 3},
      {"one later", 21, Refusal::None, 7, 11},
      {"the overlay's content before 0", 18, Refusal::NegativeTime, 5, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE (c.name);
    Timeline t ({kVideo}, 1);
    t.add ({1, 0, 20, 5, 4});
    // A rate 4 effect, an overlay with content of its own, a rate 0.5
    // effect and another effect, above the core.
    std::vector<ChildContent> effects = {effect (12, kVideo, 0, kNoTime, true, 0, 4.0),
        effect (13, kVideo, 7, kNoTime, true, 1), effect (14, kVideo, 0, kNoTime, true, 2, 0.5),
        effect (15, kVideo, 0, kNoTime, true, 3)};
    ClipContent content = with_child (t.model ().find (1)->content (), core (11, kVideo, 5, kNoTime)).content;
    for (ChildContent &child : effects) {
      // effect () gives every child content of its own. It is cleared for all but the overlay,
      // since the others start at 0 and an earlier clip start would otherwise push them below 0 as
      // well.
      child.internal = child.id == 13;
      content = with_child (content, child).content;
    }
    PlanResult added = plan_content (t.model (), 1, {content, ContentRefusal::None});
    ASSERT_TRUE (added.accepted ());
    ASSERT_TRUE (t.model ().apply (added.plan));

    EXPECT_EQ (t.run (edit (1, M::Trim, E::Start, c.position)).refusal, c.refusal);
    const ClipContent now = t.model ().find (1)->content ();
    EXPECT_EQ (now.inpoint, c.core_inpoint);
    EXPECT_EQ (now.find (11)->inpoint, c.core_inpoint);
    EXPECT_EQ (now.find (13)->inpoint, c.overlay_inpoint);
    // Effect 15 lies under both rates but has no content, so its in-point stays 0 whichever way
    // the clip is trimmed.
    EXPECT_EQ (now.find (15)->inpoint, 0u);
  }
}

} // namespace
