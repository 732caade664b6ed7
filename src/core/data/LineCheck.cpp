/*
 * Sorts the lines of a pane into record types and counts, for each type, its lines and those whose
 * size differs from the type's full length. The lengths are worked out once, then the lines are
 * walked in blocks, with the cancel flag and the progress callback consulted between blocks. A
 * line that matches no type is measured against the first one but stays out of the per-type
 * counts, so only matched lines of the right length count as fitting.
 */
#include "data/LineCheck.h"

#include "data/DataValidation.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"

#include <cstdio>

namespace lindrel {
namespace {

// Lines between two looks at the cancel flag and two progress reports.
constexpr size_t kBlock = 4096;

} // namespace

size_t LineCheckResult::fitting() const
{
    size_t n = 0;
    for (const RecordTypeLines& r : recordTypes)
        n += r.lines - r.wrongLength;
    return n;
}

LineCheckResult checkLines(const LineView& pane, const RecordClassifier& classifier,
                           const std::vector<RecordType>& recordTypes,
                           const LineCheckOptions& options)
{
    LineCheckResult result;
    result.recordTypes.resize(recordTypes.size());
    std::vector<RecordLength> lengths;
    lengths.reserve(recordTypes.size());
    for (const RecordType& rt : recordTypes)
        lengths.push_back(recordLength(rt));

    const size_t n = pane.lineCount();
    for (size_t from = 0; from < n; from += kBlock) {
        if (options.cancel && options.cancel->load(std::memory_order_relaxed)) {
            result.cancelled = true;
            break;
        }
        if (options.progress && from != 0)
            options.progress(from, n);
        const size_t to = n - from < kBlock ? n : from + kBlock;
        for (size_t i = from; i < to; ++i) {
            const std::string_view line = pane.line(i);
            const int m = classifier.match(line);
            // Without record types there is no length to compare with: the line counts as
            // unmatched and is not listed as a problem.
            if (lengths.empty()) {
                ++result.unmatched;
                continue;
            }
            const size_t t = m < 0 ? 0 : static_cast<size_t>(m);
            const RecordLength& expected = lengths[t];
            if (expected.error)
                throw Error(*expected.error);
            const auto actual = static_cast<int64_t>(line.size());
            const bool wrong = actual != expected.length;
            // This total takes in unmatched lines too, so it can exceed the sum over the record
            // types.
            result.wrongLength += wrong;
            if (m < 0) {
                ++result.unmatched;
            } else {
                ++result.recordTypes[t].lines;
                result.recordTypes[t].wrongLength += wrong;
            }
            if ((wrong || m < 0) && options.listProblems)
                result.problems.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(t),
                                           m >= 0, expected.length, actual});
        }
        // Set per finished block: a cancel seen at the start of the second block leaves 4096 here.
        result.total = to;
    }
    if (options.progress && !result.cancelled)
        options.progress(n, n);
    return result;
}

std::string fitPercent(size_t fitting, size_t total)
{
    if (total == 0)
        return "0.0";
    // Adding half the total rounds to the nearest tenth: 2 of 3 gives (2000 + 1) / 3 = 667, shown
    // as 66.7. By the same rule 1999 of 2000 shows as 100.0.
    const unsigned long long tenths =
        (static_cast<unsigned long long>(fitting) * 1000 + total / 2) / total;
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%llu", tenths / 10, tenths % 10);
    return text;
}

} // namespace lindrel
