#pragma once

#include <cstddef>
#include <functional>

// Runs `first` on this thread and `second` on a thread of its own at the same
// time, and returns when both are done; when no thread can be had, runs them
// one after the other here. The two must not touch the same data unguarded.
// For work over every contact that splits into two independent halves.
void runBoth(const std::function<void()> &first, const std::function<void()> &second);

// Runs work(part) for every part from 0 to parts - 1 at the same time: part 0
// on this thread, each other on a thread of its own; returns when all are
// done. A part no thread can be had for runs here, after the others started.
// The parts must not touch the same data unguarded. Costs a thread start for
// each part beyond the first, so the parts should be worth some microseconds.
void runParts(int parts, const std::function<void(int part)> &work);

// How many parts work over `items` entries is worth splitting into: 1 below
// `from` entries, else the processors the machine has, at most `most`.
int partsFor(std::size_t items, std::size_t from, int most);
