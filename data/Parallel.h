#pragma once

#include <functional>

// Runs `first` on this thread and `second` on a thread of its own at the same
// time, and returns when both are done; when no thread can be had, runs them
// one after the other here. The two must not touch the same data unguarded.
// For work over every contact that splits into two independent halves.
void runBoth(const std::function<void()> &first, const std::function<void()> &second);
