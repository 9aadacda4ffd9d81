// Which group may take an element in: never one that would then hold
// itself.  The edit model asks it of its elements (in the state after a
// plan's changes), and groups outside a timeline of their objects, so each
// passes its own way of finding an element's parent.
#pragma once

namespace vok::core {

// Whether `group` is `element` or lies inside it, its parents found with
// `parent_of` up to `none`:
//   [element  [..  [group  ]  ..]  ]    taking element in would close a loop
template <typename Id, typename ParentOf>
bool
lies_within (Id group, Id element, ParentOf parent_of, Id none)
{
  for (Id above = group; above != none; above = parent_of (above)) {
    if (above == element)
      return true;
  }
  return false;
}

} // namespace vok::core
