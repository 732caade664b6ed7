// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lindrel {

// The ways to look for line ends that the index can use; the index takes the
// fastest, the others stay for the benchmark that compares them.
enum class LineEndSearch { Memchr, Avx2, Sse2, StdFind };

// True when this processor can run `search`.
bool lineEndSearchAvailable(LineEndSearch search);

// Appends, for every line end among bytes from..to-1 of `text` (its first
// `size` bytes being known), the start of the line after it as offset << 1,
// with the low bit set when the line end is CR LF. An LF ends a line; so does
// a CR that no LF follows (a CR as the last known byte among them: a reader
// that expects more bytes stops before it). The byte just before `from` and
// the one at `to` are read to tell a CR LF, so that any split into ranges
// gives the same starts as one pass.
void findLineStarts(const char* text, size_t size, size_t from, size_t to,
                    std::vector<uint64_t>& starts);
void findLineStarts(LineEndSearch search, const char* text, size_t size, size_t from, size_t to,
                    std::vector<uint64_t>& starts);

} // namespace lindrel
