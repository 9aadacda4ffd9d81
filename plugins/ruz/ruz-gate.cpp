// The output gate's transitions.
#include "ruz-gate.h"

namespace ruz {

namespace {

using S = GateState;
using E = GateEvent;
using A = GateAction;

bool
is_data (E event)
{
  return event == E::Buffer || event == E::BufferOutside;
}

bool
is_segment (E event)
{
  return event == E::Segment || event == E::OwnSegment;
}

// Before the stack's seek went: anything its content sends first triggers it.
GateStep
prerolling (E event)
{
  if (event == E::Caps || is_data (event) || event == E::Eos)
    return {S::AwaitingFlush, A::SeekStack};
  if (event == E::SeekRefused)
    return {S::Idle, A::Drop};
  return {S::Prerolling, A::Drop};
}

// Pre-roll data of the content waits for the seek to flush it; an end
// before the flush is stale, the seek restarts the content.
GateStep
awaiting_flush (E event)
{
  switch (event) {
    case E::FlushStart:
      return {S::Flushing, A::Drop};
    case E::FlushStop:
      return {S::AwaitingSegment, A::Drop};
    // Content that seeks without flushing marks its segment with the seek.
    case E::OwnSegment:
      return {S::Streaming, A::PassStackSegment};
    case E::Caps:
      return {S::AwaitingFlush, A::Pass};
    case E::Buffer:
    case E::BufferOutside:
      return {S::AwaitingFlush, A::Wait};
    case E::SeekRefused:
      return {S::Idle, A::Drop};
    case E::SeekSkipped:
      return {S::Unseeked, A::Drop};
    default:
      return {S::AwaitingFlush, A::Drop};
  }
}

GateStep
flushing (S state, E event)
{
  const S after = state == S::Flushing ? S::AwaitingSegment : S::AwaitingContentSegment;
  if (event == E::FlushStop)
    return {after, A::Drop};
  if (event == E::Caps)
    return {state, A::Pass};
  if (is_data (event))
    return {state, A::Refuse};
  return {state, A::Drop};
}

// The content ending before any segment ends the stack all the same.
GateStep
awaiting_segment (S state, E event)
{
  const S flushing = state == S::AwaitingSegment ? S::Flushing : S::ContentFlushing;
  if (is_segment (event))
    return {S::Streaming, state == S::AwaitingSegment ? A::PassStackSegment : A::PassContentSegment};
  if (event == E::Eos)
    return {S::Done, A::EndStack};
  if (event == E::FlushStart)
    return {flushing, A::Drop};
  if (event == E::Caps)
    return {state, A::Pass};
  return {state, A::Drop};
}

// Content playing unseeked: what it sends first opens the stack.
GateStep
unseeked (E event)
{
  if (is_segment (event) || is_data (event))
    return {S::Streaming, A::PassStackSegment};
  if (event == E::Eos)
    return {S::Done, A::EndStack};
  if (event == E::Caps)
    return {S::Unseeked, A::Pass};
  return {S::Unseeked, A::Drop};
}

GateStep
streaming (E event)
{
  switch (event) {
    case E::Buffer:
    case E::Caps:
    case E::Serialized:
      return {S::Streaming, A::Pass};
    // The engine enforces the stack's end whether the content honours it or not.
    case E::BufferOutside:
    case E::Eos:
      return {S::Done, A::EndStack};
    case E::FlushStart:
      return {S::ContentFlushing, A::Drop};
    // A nested composition switching its own stacks.
    case E::Segment:
    case E::OwnSegment:
      return {S::Streaming, A::PassContentSegment};
    case E::SwitchRequested:
      return {S::SwitchPending, A::Drop};
    default:
      return {S::Streaming, A::Drop};
  }
}

GateStep
switch_pending (E event)
{
  if (is_data (event) || event == E::Eos)
    return {S::Done, A::EndStack};
  return {S::SwitchPending, A::Drop};
}

} // namespace

GateStep
gate_step (GateState state, GateEvent event)
{
  switch (state) {
    case S::Idle:
      return {S::Idle, is_data (event) ? A::Refuse : A::Drop};
    case S::Prerolling:
      return prerolling (event);
    case S::AwaitingFlush:
      return awaiting_flush (event);
    case S::Flushing:
    case S::ContentFlushing:
      return flushing (state, event);
    case S::AwaitingSegment:
    case S::AwaitingContentSegment:
      return awaiting_segment (state, event);
    case S::Unseeked:
      return unseeked (event);
    case S::Streaming:
      return streaming (event);
    case S::SwitchPending:
      return switch_pending (event);
    case S::Done:
      return {S::Done, is_data (event) ? A::Over : A::Drop};
  }
  return {state, A::Drop};
}

} // namespace ruz
