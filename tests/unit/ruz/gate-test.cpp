// Table test of the output gate: what each state makes of what arrives.
#include "ruz-gate.h"

#include <gtest/gtest.h>

namespace {

using ruz::GateAction;
using ruz::GateEvent;
using ruz::GateState;
using S = GateState;
using E = GateEvent;
using A = GateAction;

struct Row {
  GateState state;
  GateEvent event;
  GateState next;
  GateAction action;
};

const Row rows[] = {
    // Without a stack nothing passes; data is refused so content pauses.
    {S::Idle, E::Buffer, S::Idle, A::Refuse},
    {S::Idle, E::Caps, S::Idle, A::Drop},
    {S::Idle, E::Eos, S::Idle, A::Drop},
    // The first sign of a source's content sends the stack's seek.
    {S::Prerolling, E::Caps, S::AwaitingFlush, A::SeekStack},
    {S::Prerolling, E::Buffer, S::AwaitingFlush, A::SeekStack},
    {S::Prerolling, E::Eos, S::AwaitingFlush, A::SeekStack},
    {S::Prerolling, E::Segment, S::Prerolling, A::Drop},
    // Pre-roll data waits for the seek's flush; a stale end is dropped.
    {S::AwaitingFlush, E::Buffer, S::AwaitingFlush, A::Wait},
    {S::AwaitingFlush, E::Eos, S::AwaitingFlush, A::Drop},
    {S::AwaitingFlush, E::Segment, S::AwaitingFlush, A::Drop},
    {S::AwaitingFlush, E::OwnSegment, S::Streaming, A::PassStackSegment},
    {S::AwaitingFlush, E::FlushStart, S::Flushing, A::Drop},
    {S::AwaitingFlush, E::FlushStop, S::AwaitingSegment, A::Drop},
    {S::AwaitingFlush, E::SeekRefused, S::Idle, A::Drop},
    {S::AwaitingFlush, E::SeekSkipped, S::Unseeked, A::Drop},
    {S::Flushing, E::Buffer, S::Flushing, A::Refuse},
    {S::Flushing, E::FlushStop, S::AwaitingSegment, A::Drop},
    // After the flush: the segment opens the stack, an end before it ends it.
    {S::AwaitingSegment, E::Segment, S::Streaming, A::PassStackSegment},
    {S::AwaitingSegment, E::Eos, S::Done, A::EndStack},
    {S::AwaitingSegment, E::Buffer, S::AwaitingSegment, A::Drop},
    {S::AwaitingSegment, E::Caps, S::AwaitingSegment, A::Pass},
    // Unseeked content opens the stack with what it sends first.
    {S::Unseeked, E::Buffer, S::Streaming, A::PassStackSegment},
    {S::Unseeked, E::Segment, S::Streaming, A::PassStackSegment},
    {S::Unseeked, E::Eos, S::Done, A::EndStack},
    // Streaming: the engine enforces the end; the content's own flush and
    // later segments are absorbed and rebased.
    {S::Streaming, E::Buffer, S::Streaming, A::Pass},
    {S::Streaming, E::Serialized, S::Streaming, A::Pass},
    {S::Streaming, E::BufferOutside, S::Done, A::EndStack},
    {S::Streaming, E::Eos, S::Done, A::EndStack},
    {S::Streaming, E::Segment, S::Streaming, A::PassContentSegment},
    {S::Streaming, E::FlushStart, S::ContentFlushing, A::Drop},
    {S::ContentFlushing, E::Buffer, S::ContentFlushing, A::Refuse},
    {S::ContentFlushing, E::FlushStop, S::AwaitingContentSegment, A::Drop},
    {S::AwaitingContentSegment, E::Segment, S::Streaming, A::PassContentSegment},
    {S::AwaitingContentSegment, E::FlushStart, S::ContentFlushing, A::Drop},
    // A non-flushing seek switches at the stack's next data or end.
    {S::Streaming, E::SwitchRequested, S::SwitchPending, A::Drop},
    {S::SwitchPending, E::Buffer, S::Done, A::EndStack},
    {S::SwitchPending, E::Eos, S::Done, A::EndStack},
    {S::SwitchPending, E::Caps, S::SwitchPending, A::Drop},
    // Once ended, the rest of the stack's output goes nowhere, and content
    // playing on past its end is told so.
    {S::Done, E::Buffer, S::Done, A::Over},
    {S::Done, E::BufferOutside, S::Done, A::Over},
    {S::Done, E::Eos, S::Done, A::Drop},
};

TEST (Gate, StepsAsTheTableSays)
{
  for (const Row &row : rows) {
    const ruz::GateStep step = ruz::gate_step (row.state, row.event);
    EXPECT_EQ (step, (ruz::GateStep{row.next, row.action}))
        << "state " << static_cast<int> (row.state) << ", event " << static_cast<int> (row.event);
  }
}

} // namespace
