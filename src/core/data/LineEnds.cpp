// SPDX-License-Identifier: Apache-2.0
#include "data/LineEnds.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the vector searches below as well as the places that choose them, so that other
// processors compile without the intrinsics.
#define LINDREL_X86 1
#endif

namespace lindrel {
namespace {

// Decides what the CR or LF at offset i means; every search hands its hits here, in ascending
// order, so the starts come out sorted. In "a\r\nb" the CR at 1 adds nothing and the LF at 2 adds
// 3 << 1 | 1 = 7; in "a\rb" the CR at 1 adds 2 << 1 = 4. The offset i counts from the start of the
// text, not of the range, because the neighbours looked at may lie outside the range. The tests
// against 0 and size come first and keep those reads inside the known bytes.
inline void lineEndAt(const char* text, size_t size, size_t i, std::vector<uint64_t>& starts)
{
    // The CR before an LF is the line's own, and so never a line end itself.
    if (text[i] == '\n')
        starts.push_back(uint64_t(i + 1) << 1 | uint64_t(i > 0 && text[i - 1] == '\r'));
    else if (i + 1 == size || text[i + 1] != '\n')
        starts.push_back(uint64_t(i + 1) << 1);
}

// Besides being the plain search, this finishes the tail that is too short for a full vector step.
void byByte(const char* text, size_t size, size_t from, size_t to, std::vector<uint64_t>& starts)
{
    for (size_t i = from; i < to; ++i) {
        if (text[i] == '\n' || text[i] == '\r')
            lineEndAt(text, size, i, starts);
    }
}

// Answers `to` rather than null when nothing is found, so that the caller can take the smaller of
// two results without a special case.
const char* find(const char* from, const char* to, char c)
{
    const void* at = std::memchr(from, c, static_cast<size_t>(to - from));
    return at ? static_cast<const char*>(at) : to;
}

// Two searches that leapfrog: most texts hold no CR at all, and the CR
// search then runs once over the range.
void withMemchr(const char* text, size_t size, size_t from, size_t to,
                std::vector<uint64_t>& starts)
{
    const char* const end = text + to;
    const char* cr = find(text + from, end, '\r');
    const char* lf = find(text + from, end, '\n');
    for (;;) {
        const char* next = std::min(cr, lf);
        if (next == end)
            break;
        lineEndAt(text, size, static_cast<size_t>(next - text), starts);
        // Only the search that was used up moves on; the other result still lies ahead and stays
        // valid. The two can be equal only at the end, where the loop has already stopped.
        if (next == cr)
            cr = find(next + 1, end, '\r');
        else
            lf = find(next + 1, end, '\n');
    }
}

void withStdFind(const char* text, size_t size, size_t from, size_t to,
                 std::vector<uint64_t>& starts)
{
    const char* const end = text + to;
    // The step past a hit cannot overrun: a hit lies before the end, so p is at most the end when
    // the next search starts.
    for (const char* p = text + from;; ++p) {
        p = std::find_if(p, end, [](char c) { return c == '\n' || c == '\r'; });
        if (p == end)
            break;
        lineEndAt(text, size, static_cast<size_t>(p - text), starts);
    }
}

#ifdef LINDREL_X86
__attribute__((target("sse2"))) void withSse2(const char* text, size_t size, size_t from, size_t to,
                                              std::vector<uint64_t>& starts)
{
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    size_t i = from;
    // Only whole steps of 16 bytes that end within the range are loaded. The unaligned load lets
    // the range start at any offset.
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        // Bit k of the mask stands for byte i + k. Taking the lowest set bit and then clearing it
        // visits the hits in file order: a mask of 0110 gives byte 1, then byte 2.
        while (mask != 0) {
            lineEndAt(text, size, i + static_cast<size_t>(__builtin_ctz(mask)), starts);
            mask &= mask - 1;
        }
    }
    byByte(text, size, i, to, starts);
}

__attribute__((target("avx2"))) void withAvx2(const char* text, size_t size, size_t from, size_t to,
                                              std::vector<uint64_t>& starts)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    size_t i = from;
    // Sixty-four bytes a turn: most of a text holds neither CR nor LF.
    for (; i + 64 <= to; i += 64) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i + 32));
        // The cast to an unsigned type matters: a hit in byte 31 makes the int result negative,
        // and widening that to 64 bits would set all the upper bits, which belong to the second
        // half.
        const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(a, lf), _mm256_cmpeq_epi8(a, cr))));
        const auto high = static_cast<uint32_t>(_mm256_movemask_epi8(
            _mm256_or_si256(_mm256_cmpeq_epi8(b, lf), _mm256_cmpeq_epi8(b, cr))));
        uint64_t mask = uint64_t(high) << 32 | low;
        while (mask != 0) {
            lineEndAt(text, size, i + static_cast<size_t>(__builtin_ctzll(mask)), starts);
            mask &= mask - 1;
        }
    }
    // At most 63 bytes are left here.
    byByte(text, size, i, to, starts);
}
#endif

} // namespace

// Asks the running processor, not the build's target flags, since the vector functions are
// compiled in through their target attributes. The memchr and std::find searches can run anywhere.
bool lineEndSearchAvailable(LineEndSearch search)
{
#ifdef LINDREL_X86
    if (search == LineEndSearch::Avx2)
        return __builtin_cpu_supports("avx2");
    if (search == LineEndSearch::Sse2)
        return __builtin_cpu_supports("sse2");
#else
    if (search == LineEndSearch::Avx2 || search == LineEndSearch::Sse2)
        return false;
#endif
    return true;
}

// On x86 the caller has to ask lineEndSearchAvailable first, because a vector search on a
// processor without those instructions faults. Elsewhere the two vector choices fall back to the
// byte loop and give the same starts.
void findLineStarts(LineEndSearch search, const char* text, size_t size, size_t from, size_t to,
                    std::vector<uint64_t>& starts)
{
    switch (search) {
#ifdef LINDREL_X86
    case LineEndSearch::Avx2:
        withAvx2(text, size, from, to, starts);
        return;
    case LineEndSearch::Sse2:
        withSse2(text, size, from, to, starts);
        return;
#else
    case LineEndSearch::Avx2:
    case LineEndSearch::Sse2:
        byByte(text, size, from, to, starts);
        return;
#endif
    case LineEndSearch::Memchr:
        withMemchr(text, size, from, to, starts);
        return;
    case LineEndSearch::StdFind:
        withStdFind(text, size, from, to, starts);
        return;
    }
}

void findLineStarts(const char* text, size_t size, size_t from, size_t to,
                    std::vector<uint64_t>& starts)
{
    // Worked out on the first call and kept; the initialization of a local static is thread-safe,
    // so several threads may index ranges at once. SSE2 is not picked here even where it is
    // available.
    static const LineEndSearch kFastest =
        lineEndSearchAvailable(LineEndSearch::Avx2) ? LineEndSearch::Avx2 : LineEndSearch::Memchr;
    findLineStarts(kFastest, text, size, from, to, starts);
}

} // namespace lindrel
