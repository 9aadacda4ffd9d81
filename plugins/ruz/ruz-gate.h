// The output gate: what the composition's src pad lets through of the
// playing stack's output, as a pure function of its state and what
// arrives.  Plain C++; the composition maps pad traffic to events and
// carries out the actions.
#ifndef RUZ_GATE_H
#define RUZ_GATE_H

namespace ruz {

enum class GateState {
  Idle,                   // no stack, or a failed one: nothing passes
  Prerolling,             // the stack runs, its seek waits for a first sign of its content
  AwaitingFlush,          // the stack's seek is on its way: data waits for its flush
  Flushing,               // the seek's flush is under way
  AwaitingSegment,        // the seek flushed: its segment comes next
  Unseeked,               // the content refused a seek it did not need: it plays as it is
  Streaming,              // the stack's data passes
  ContentFlushing,        // the content flushes on its own (a nested composition restacking)
  AwaitingContentSegment, // ... and its new segment comes next
  SwitchPending,          // a non-flushing seek waits for the stack's next data to switch
  Done,                   // the stack ended
};

enum class GateEvent {
  FlushStart,
  FlushStop,
  Segment,    // a segment of the content
  OwnSegment, // a segment carrying the stack seek's seqnum
  Caps,
  Serialized, // any other serialized event
  Eos,
  Buffer,        // data within the stack's span
  BufferOutside, // data past the stack's end (content ignoring the seek's stop)
  SeekRefused,
  SeekSkipped, // the content refused a seek to where it starts anyway
  SwitchRequested,
};

enum class GateAction {
  Drop,   // drop it; data reports success
  Refuse, // drop data, reporting flushing
  Wait,   // hold data until the state changes
  Pass,
  PassStackSegment,   // the stack's first segment: on the stack's start and base;
                      // data passes after the content's last segment so placed
  PassContentSegment, // a later segment: on the running time reached
  SeekStack,          // send the stack's seek now; the caps pass, data waits, an end is dropped
  EndStack,           // the stack is over: drop this and go on (or end the stream)
  Over,               // drop data of a stack that is over, reporting its end
};

struct GateStep {
  GateState state;
  GateAction action;

  bool operator== (const GateStep &o) const { return state == o.state && action == o.action; }
};

GateStep gate_step (GateState state, GateEvent event);

} // namespace ruz

#endif // RUZ_GATE_H
