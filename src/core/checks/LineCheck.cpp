// SPDX-License-Identifier: Apache-2.0
#include "checks/LineCheck.h"

#include "checks/DataValidation.h"
#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"

#include <cstdio>
#include <optional>
#include <utility>

#include <sys/mman.h>

namespace lindrel {
namespace {

// Lines between two progress reports, each of which may stop the check.
constexpr size_t kBlock = 4096;

} // namespace

size_t LineCheckResult::fitting() const
{
    size_t n = 0;
    for (const RecordTypeLines& r : recordTypes)
        n += r.lines - r.wrongLength;
    return n;
}

LineChecker::LineChecker(const RecordClassifier& classifier, bool listProblems)
    : classifier_(classifier), listProblems_(listProblems)
{
    const CheckedLayout& layout = classifier.layout();
    result_.recordTypes.resize(layout.recordTypeCount());
    lengths_.reserve(layout.recordTypeCount());
    shortest_.reserve(layout.recordTypeCount());
    errors_.reserve(layout.recordTypeCount());
    for (size_t k = 0; k < layout.recordTypeCount(); ++k) {
        const RecordLength& length = layout.recordLength(k);
        lengths_.push_back(length.length);
        shortest_.push_back(length.shortest);
        errors_.push_back(length.error.value_or(std::string()));
    }
}

bool LineChecker::check(std::span<const std::string_view> lines, size_t first)
{
    for (size_t j = 0; j < lines.size(); ++j) {
        const std::string_view line = lines[j];
        const int m = classifier_.tryMatch(line);
        if (m == RecordClassifier::kFailed) {
            error_ = classifier_.failure();
            return false;
        }
        if (lengths_.empty()) {
            ++result_.unmatched;
            continue;
        }
        const size_t t = m < 0 ? 0 : static_cast<size_t>(m);
        if (!errors_[t].empty()) {
            error_ = errors_[t];
            return false;
        }
        const int64_t expected = lengths_[t];
        const auto actual = static_cast<int64_t>(line.size());
        const bool wrong = actual < shortest_[t] || actual > expected;
        result_.wrongLength += wrong;
        if (m < 0) {
            ++result_.unmatched;
        } else {
            ++result_.recordTypes[t].lines;
            result_.recordTypes[t].wrongLength += wrong;
        }
        if ((wrong || m < 0) && listProblems_)
            // A layout's record types are far fewer than the 2^30 the field holds.
            result_.problems.push_back({static_cast<uint32_t>(first + j),
                                        static_cast<uint32_t>(t) & 0x3FFFFFFFu, m >= 0, wrong,
                                        expected, actual});
    }
    result_.total += lines.size();
    return true;
}

LineCheckResult LineChecker::takeResult()
{
    LineCheckResult result = std::move(result_);
    result_ = LineCheckResult();
    result_.recordTypes.resize(result.recordTypes.size());
    return result;
}

void LineChecker::reserveProblems(size_t lines)
{
    if (!listProblems_)
        return;
    result_.problems.reserve(lines);
#ifdef MADV_HUGEPAGE
    // A file full of problems fills the list page by page, and each page's
    // first fault costs far more than the check of its lines; huge pages make
    // those faults few. Only whole huge pages inside the list are advised.
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    auto* first = reinterpret_cast<char*>(result_.problems.data());
    const auto begin = reinterpret_cast<uintptr_t>(first);
    const uintptr_t end = begin + lines * sizeof(LineProblem);
    const uintptr_t from = (begin + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = end & ~(kHuge - 1);
    if (from < to)
        ::madvise(first + (from - begin), to - from, MADV_HUGEPAGE);
#endif
}

LineCheckResult checkLines(const LineView& pane, const RecordClassifier& classifier,
                           const LineCheckOptions& options)
{
    // Ranges of lines are checked on several threads, each range by a
    // checker of its own, and their counts and problems are added up in file
    // order: the problems stay in pane order, and the first error in file
    // order is the one thrown.
    LineChecker checker(classifier, options.listProblems);
    const size_t n = pane.lineCount();
    checker.reserveProblems(n);
    LineCheckResult& total = checker.result_;
    struct Part {
        std::optional<LineChecker> checker;
        std::vector<std::string_view> lines;
    };
    const bool whole = forEachRange<Part>(
        n, kBlock,
        [&](Part& part, size_t from, size_t to) {
            if (!part.checker)
                part.checker.emplace(classifier, options.listProblems);
            const auto local = pane.localCopy(from, to);
            pane.lines(from, to, part.lines);
            if (!part.checker->check(part.lines, from))
                throw Error(part.checker->error());
        },
        [&](Part& part, size_t, size_t to) {
            LineCheckResult& r = part.checker->result_;
            for (size_t t = 0; t < r.recordTypes.size(); ++t) {
                total.recordTypes[t].lines += r.recordTypes[t].lines;
                total.recordTypes[t].wrongLength += r.recordTypes[t].wrongLength;
                r.recordTypes[t] = {};
            }
            total.unmatched += std::exchange(r.unmatched, 0);
            total.wrongLength += std::exchange(r.wrongLength, 0);
            total.total += std::exchange(r.total, 0);
            total.problems.insert(total.problems.end(), r.problems.begin(), r.problems.end());
            r.problems.clear();
            return options.progress(to, n) || to == n;
        });
    LineCheckResult result = checker.takeResult();
    result.cancelled = !whole;
    return result;
}

std::string fitPercent(size_t fitting, size_t total)
{
    if (total == 0)
        return "0.0";
    const unsigned long long tenths =
        (static_cast<unsigned long long>(fitting) * 1000 + total / 2) / total;
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%llu", tenths / 10, tenths % 10);
    return text;
}

} // namespace lindrel
