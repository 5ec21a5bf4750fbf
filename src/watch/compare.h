#pragma once

#include <vector>

#include "watch/event.h"
#include "watch/facts.h"

namespace watch {

// The changes from `before` to `after`, raised in delivery priority: writes
// (a new modification time or a new size) and mode changes, then renames and moves (a removal and a creation with
// equal facts), then creations, then removals. The order within each group
// is not defined. With `limit` > 0 the comparison stops once that many
// events are raised; later ones are dropped.
std::vector<Event> compare(const Snapshot& before, const Snapshot& after, int limit);

}  // namespace watch
