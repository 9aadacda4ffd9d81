// A small timeline for the edit engine's table tests: clips by row, groups,
// and edits run on the model the way the library will run them.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vok/core/edit-model.h"
#include "vok/core/edit-planner.h"

namespace vok::core::edit_test {

// Builds an edit model from plain rows and plays edits against it, so that a test can be a table
// of steps with the positions expected after each. Clips go into the model directly, while group
// membership, in-points and edits go through a planner call whose accepted plan is then applied.
// State carries over from one step to the next, so the order of the steps matters.
constexpr TrackId kAudio = 1;
constexpr TrackId kVideo = 2;
constexpr std::int64_t kAnyLayer = -1;

// Ids and priorities differ by 100: the layer at priority 2 has id 102. Rows and expectations
// speak in priorities.
inline LayerId
layer_id (std::uint32_t priority)
{
  return 100 + priority;
}

struct ClipRow {
  ElementId id;
  std::uint32_t layer;
  Time start, inpoint, duration;
  Time max_duration = kNoTime;
};

struct Expected {
  ElementId id;
  Time start, inpoint, duration;
  std::int64_t layer = kAnyLayer;
};

struct Step {
  const char *what;
  EditRequest request;
  bool accepted;
  std::vector<Expected> after;
  // Runs on the model before this step's request is planned; null when there is nothing to
  // prepare.
  std::function<void (EditModel &)> before = nullptr;
};

inline EditRequest
edit (ElementId id, EditMode mode, Edge edge, Time position, std::int64_t new_layer = -1, Time snapping = 0)
{
  return {id, mode, edge, position, new_layer, snapping};
}

// The in-point setter, planned and applied as the library does it.
inline std::function<void (EditModel &)>
set_inpoint (ElementId id, Time inpoint)
{
  // Captures by value, since the function is called after set_inpoint has returned and its
  // parameters are gone.
  return [=] (EditModel &model) {
    PlanResult result = plan_content (model, id, with_clip_inpoint (model.find (id)->content (), inpoint));
    ASSERT_TRUE (result.accepted ());
    EXPECT_TRUE (model.apply (result.plan));
  };
}

// The one core child that gives a row's clip its max-duration.
inline ChildContent
core_content (const ClipRow &row)
{
  ChildContent core;
  core.id = row.id * 1000;
  core.core = true;
  core.internal = true;
  core.track = kVideo;
  core.inpoint = row.inpoint;
  core.max_duration = row.max_duration;
  return core;
}

class Timeline {
 public:
  Timeline (std::vector<TrackId> tracks, std::uint32_t layers) : tracks_ (std::move (tracks))
  {
    for (std::uint32_t priority = 0; priority < layers; ++priority)
      model_.add_layer (layer_id (priority), priority);
  }

  void add (const ClipRow &row)
  {
    Element clip;
    clip.id = row.id;
    clip.start = row.start;
    clip.inpoint = row.inpoint;
    clip.duration = row.duration;
    clip.max_duration = row.max_duration;
    // A row without a max-duration gets no child. Otherwise the core child repeats the row's
    // in-point and max-duration, so clip and child start out in agreement.
    if (row.max_duration != kNoTime)
      clip.children.push_back (core_content (row));
    clip.layer = layer_id (row.layer);
    clip.source_tracks = tracks_;
    model_.add (clip);
  }

  void group (ElementId id, const std::vector<ElementId> &members)
  {
    Element group;
    group.id = id;
    group.kind = ElementKind::Group;
    // The group enters the model empty, before join plans changes that name it as the parent.
    model_.add (group);
    join (id, members);
  }

  // Members entering a group, planned and applied as the library does it.
  void join (ElementId group, const std::vector<ElementId> &members)
  {
    std::vector<MembershipChange> joining;
    for (ElementId member : members)
      joining.push_back ({member, group});
    PlanResult result = plan_membership (model_, joining);
    ASSERT_TRUE (result.accepted ());
    EXPECT_TRUE (model_.apply (result.plan));
  }

  // Plans the edit and, when it is accepted, makes the layers it needs and
  // applies it.
  PlanResult run (const EditRequest &request)
  {
    PlanResult result = plan_edit (model_, request);
    if (result.accepted ()) {
      // Layers come first, because the plan may place elements on layers that the model lacks
      // until this loop has run. A rejected request skips both steps.
      for (std::uint32_t priority : result.plan.missing_layers)
        model_.add_layer (layer_id (priority), priority);
      EXPECT_TRUE (model_.apply (result.plan));
    }
    return result;
  }

  void run_steps (const std::vector<Step> &steps)
  {
    for (const Step &step : steps) {
      SCOPED_TRACE (step.what);
      if (step.before)
        step.before (model_);
      EXPECT_EQ (run (step.request).accepted (), step.accepted);
      // Also checked after a rejected step, where the expected values can show that the edit moved
      // nothing.
      check (step.after);
    }
  }

  void check (const std::vector<Expected> &expected) const
  {
    for (const Expected &e : expected) {
      SCOPED_TRACE ("element " + std::to_string (e.id));
      std::optional<Element> now = model_.current (e.id);
      // A missing element ends the whole check, not just its own turn, as ASSERT_TRUE returns from
      // the function; later steps still run.
      ASSERT_TRUE (now.has_value ());
      EXPECT_EQ (now->start, e.start);
      EXPECT_EQ (now->inpoint, e.inpoint);
      EXPECT_EQ (now->duration, e.duration);
      if (e.layer != kAnyLayer) {
        EXPECT_EQ (model_.layer_priority_of (e.id), std::optional<std::uint32_t> (e.layer));
      }
    }
  }

  EditModel &model () { return model_; }

 private:
  std::vector<TrackId> tracks_;
  EditModel model_;
};

using M = EditMode;
using E = Edge;

} // namespace vok::core::edit_test
