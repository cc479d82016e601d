// SQLite's page caches, one budget for the process. Each connection keeps its own pages, least
// recently used first to go, and takes new ones while the pages of all connections together stay
// within the budget; past it, a connection reuses its own least recently used page instead, so the
// list's connection keeps what its searches read while a print run's or an export's reader streams
// through a few pages of its own (every connection may keep kFloorBytes whatever the others hold).
// A page in use (pinned, or changed and not yet written) is never taken: a write holds its changed
// pages past the budget until they are written, then the pages over it go from the cold end.
//
// Page buffers come from one region of address space the kernel may back with 2 MB pages, touched
// as they are first taken and reused once freed: taken from the C heap, the first search after the
// program starts paid a 4 KB page fault for every page it read. Past the region, and under a
// memory checker (which must see each buffer as an allocation of its own), the C heap serves.
//
// SQLite uses each connection's cache on one thread at a time; what the caches share (the count of
// pages held, the region's free slots) is safe to use from any thread.
#pragma once

#include <cstdint>

namespace dao::detail {

// What every connection may keep whatever the others hold: the upper levels of a few trees.
inline constexpr std::int64_t kFloorBytes = std::int64_t(2) << 20;

// Hands SQLite this page cache with a budget of that many bytes, before its first connection.
// False when SQLite was already in use and keeps its own.
bool usePageMemory(std::int64_t budgetBytes);

// The budget from now on (pages held beyond it go as their connections next let one go).
void setPageBudget(std::int64_t bytes);

// Pages held by all connections now, and the most held at once since the last reset.
std::int64_t pagesHeld();
std::int64_t mostPagesHeld();
void resetMostPagesHeld();

// The part of the region handed out so far; 0 when the C heap serves every buffer.
std::int64_t regionBytesTaken();

} // namespace dao::detail
