// SPDX-License-Identifier: Apache-2.0
#include "data/TextFind.h"

#include "data/LineView.h"
#include "mainframe/CodePage.h"

#include <array>
#include <cstring>
#include <string>

namespace lindrel {
namespace {

// Latin-1 letters folded to lower case.
constexpr std::array<unsigned char, 256> makeFold()
{
    std::array<unsigned char, 256> fold{};
    for (int b = 0; b < 256; ++b) {
        // 0xD7 lies among the capitals but is the multiplication sign, so it stays itself. Every
        // capital is 0x20 below its small letter: 0xC0 folds to 0xE0.
        const bool upper = (b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7);
        fold[size_t(b)] = static_cast<unsigned char>(upper ? b + 0x20 : b);
    }
    return fold;
}
constexpr std::array<unsigned char, 256> kFold = makeFold();

// The bytes of a code page whose characters are such letters folded to the
// byte of their lower case.
std::array<unsigned char, 256> foldIn(const CodePage& page)
{
    std::array<unsigned char, 256> fold{};
    std::string utf8, encoded;
    for (size_t b = 0; b < 256; ++b) {
        fold[b] = static_cast<unsigned char>(b);
        const char32_t c = page.character(static_cast<unsigned char>(b));
        // The range test comes first because kFold has only 256 entries.
        if (c > 0xFF || kFold[c] == c)
            continue;
        utf8.clear();
        appendUtf8(utf8, kFold[c]);
        // A letter whose lower case has no single byte in the page keeps its own byte, so it
        // matches only itself.
        if (page.encode(utf8, encoded) && encoded.size() == 1)
            fold[b] = static_cast<unsigned char>(encoded[0]);
    }
    return fold;
}

// Finds matches of one needle in one line.
class Matcher {
  public:
    // Keeps a view of the needle and a reference to the table, so both must outlive the matcher.
    // Without matchCase the needle must not be empty, since its first byte is read here.
    Matcher(std::string_view needle, bool matchCase, const std::array<unsigned char, 256>& fold)
        : needle_(needle), matchCase_(matchCase), fold_(fold)
    {
        if (!matchCase) {
            folded_.resize(needle.size());
            for (size_t i = 0; i < needle.size(); ++i)
                folded_[i] = char(fold_[static_cast<unsigned char>(needle[i])]);
            const auto first = static_cast<unsigned char>(folded_[0]);
            // The other case of the first letter, looked for with memchr too.
            other_ = first;
            // For a needle starting with A under the Latin-1 table, first is 0x61 and other_
            // becomes 0x41. A digit has no second byte, so other_ stays equal to first and next()
            // makes one search instead of two.
            for (int b = 0; b < 256; ++b) {
                if (b != first && fold_[size_t(b)] == first)
                    other_ = static_cast<unsigned char>(b);
            }
        }
    }

    // The first match in `line` that starts at or after `from`.
    size_t next(std::string_view line, size_t from) const
    {
        // Testing `from` against the size first keeps the unsigned subtraction from wrapping
        // round.
        if (from > line.size() || line.size() - from < needle_.size())
            return std::string_view::npos;
        const char* begin = line.data();
        if (matchCase_) {
            const void* hit =
                memmem(begin + from, line.size() - from, needle_.data(), needle_.size());
            return hit ? size_t(static_cast<const char*>(hit) - begin) : std::string_view::npos;
        }
        // With 10 bytes and a needle of 3 this is 7. No candidate starts later, so the comparison
        // below stays inside the line.
        const size_t last = line.size() - needle_.size(); // the last start that fits
        const auto first = static_cast<unsigned char>(folded_[0]);
        size_t at = from;
        while (at <= last) {
            // The nearer of the two cases of the first letter.
            const size_t span = last + 1 - at;
            const auto* a = static_cast<const char*>(std::memchr(begin + at, first, span));
            const auto* b = other_ == first
                                ? nullptr
                                : static_cast<const char*>(std::memchr(begin + at, other_, span));
            const char* hit = !a ? b : !b ? a : std::min(a, b);
            if (!hit)
                return std::string_view::npos;
            at = size_t(hit - begin);
            size_t i = 1;
            while (i < folded_.size() &&
                   char(fold_[static_cast<unsigned char>(begin[at + i])]) == folded_[i])
                ++i;
            if (i == folded_.size())
                return at;
            // Moves on one byte only, since a match may begin inside the failed candidate.
            ++at;
        }
        return std::string_view::npos;
    }

    // The last match in `line` that starts before `before`.
    size_t previous(std::string_view line, size_t before) const
    {
        size_t found = std::string_view::npos;
        // Walks the matches from the line's start and keeps the latest. Stepping by one byte
        // counts overlapping ones: "aa" in "aaa" before 2 gives 1, not 0.
        for (size_t at = next(line, 0); at != std::string_view::npos && at < before;
             at = next(line, at + 1))
            found = at;
        return found;
    }

  private:
    std::string_view needle_;
    bool matchCase_;
    // Letters folded to lower case.
    const std::array<unsigned char, 256>& fold_;
    std::string folded_;
    unsigned char other_ = 0;
};

} // namespace

// Forward, a match may start at `column` itself; backward, it must start before it. The last field
// of the answer tells whether the search wrapped round the pane's end or start.
std::optional<FindHit> findText(const LineView& pane, std::string_view needle, size_t line,
                                size_t column, bool forward, bool matchCase,
                                const CodePage* codePage)
{
    const size_t n = pane.lineCount();
    if (needle.empty() || n == 0)
        return std::nullopt;
    const std::array<unsigned char, 256> pageFold =
        codePage && !matchCase ? foldIn(*codePage) : std::array<unsigned char, 256>{};
    const Matcher matcher(needle, matchCase, codePage ? pageFold : kFold);
    constexpr size_t kNotFound = std::string_view::npos;
    if (forward) {
        for (size_t i = line; i < n; ++i) {
            const size_t at = matcher.next(pane.line(i), i == line ? column : 0);
            if (at != kNotFound)
                return FindHit{i, at, false};
        }
        // The starting line is searched again, now from its beginning, for a match before
        // `column`. The bound also covers a `line` past the end, where the first loop does nothing
        // and this one takes the whole pane.
        for (size_t i = 0; i <= std::min(line, n - 1); ++i) {
            const size_t at = matcher.next(pane.line(i), 0);
            if (at != kNotFound)
                return FindHit{i, at, true};
        }
        return std::nullopt;
    }
    // A start past the end becomes the end of the last line, with no limit on the column.
    if (line >= n) {
        line = n - 1;
        column = kNotFound;
    }
    for (size_t i = line + 1; i-- > 0;) {
        const size_t at = matcher.previous(pane.line(i), i == line ? column : kNotFound);
        if (at != kNotFound)
            return FindHit{i, at, false};
    }
    for (size_t i = n; i-- > line;) {
        const size_t at = matcher.previous(pane.line(i), kNotFound);
        if (at != kNotFound)
            return FindHit{i, at, true};
    }
    return std::nullopt;
}

} // namespace lindrel
