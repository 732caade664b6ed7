// SPDX-License-Identifier: Apache-2.0
#include "data/LayoutFit.h"

#include "data/LineCheck.h"
#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "data/RecordClassifier.h"
#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "os/FileRead.h"
#include "text/Error.h"

#include <algorithm>
#include <memory>

namespace lindrel {
namespace {

// Lines checked against every layout in turn: few enough that they stay in
// the cache from the first layout to the last.
constexpr size_t kStretch = 512;
// Stretches between two progress reports.
constexpr size_t kStretchesPerReport = 8;

// One layout under check; `checker` is empty once the layout has failed. The
// checker refers to the members before it, so a candidate stays in its place.
struct Candidate {
    explicit Candidate(std::vector<RecordType> types)
        : recordTypes(std::move(types)), classifier(recordTypes),
          checker(std::in_place, classifier, recordTypes, false)
    {
    }
    Candidate(const Candidate&) = delete;
    Candidate& operator=(const Candidate&) = delete;

    const std::vector<RecordType> recordTypes;
    const RecordClassifier classifier;
    std::optional<LineChecker> checker;
};

// The layout of `path` made ready for checking, or nothing when it cannot be
// read.
std::unique_ptr<Candidate> readCandidate(const std::string& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return nullptr;
    LayoutReadResult read = readLayout(IniFile::fromText(std::move(bytes)));
    if (!read.error.empty())
        return nullptr;
    return std::make_unique<Candidate>(std::move(read.layout.recordTypes));
}

} // namespace

std::optional<std::vector<LayoutFit>>
rankLayouts(const DataText& text, const std::vector<std::string>& paths, const Progress& progress)
{
    std::vector<std::unique_ptr<Candidate>> candidates;
    candidates.reserve(paths.size());
    for (const std::string& path : paths)
        candidates.push_back(readCandidate(path));

    // Ranges of lines are checked on several threads, each range with a
    // checker of its own for every layout. A layout fails when any range
    // fails it; the counts of the others are added up.
    struct Part {
        std::vector<std::optional<LineChecker>> checkers;
        std::vector<char> failed;
        std::vector<std::string_view> lines;
    };
    std::vector<size_t> fitting(candidates.size(), 0);
    const LineView pane = LineView::whole(text);
    const size_t n = pane.lineCount();
    const bool whole = forEachRange<Part>(
        n, kStretch * kStretchesPerReport,
        [&](Part& part, size_t first, size_t last) {
            if (part.checkers.empty()) {
                part.checkers.resize(candidates.size());
                for (size_t c = 0; c < candidates.size(); ++c) {
                    if (candidates[c])
                        part.checkers[c].emplace(candidates[c]->classifier,
                                                 candidates[c]->recordTypes, false);
                }
            }
            part.failed.assign(candidates.size(), 0);
            for (size_t from = first; from < last; from += kStretch) {
                const size_t to = last - from < kStretch ? last : from + kStretch;
                pane.lines(from, to, part.lines);
                for (size_t c = 0; c < candidates.size(); ++c) {
                    if (!part.checkers[c] || part.failed[c])
                        continue;
                    try {
                        part.checkers[c]->check(part.lines, from);
                    } catch (const Error&) {
                        part.failed[c] = 1;
                    }
                }
            }
        },
        [&](Part& part, size_t, size_t to) {
            for (size_t c = 0; c < candidates.size(); ++c) {
                if (!part.checkers[c])
                    continue;
                const size_t fits = part.checkers[c]->takeResult().fitting();
                if (part.failed[c])
                    candidates[c]->checker.reset();
                else
                    fitting[c] += fits;
            }
            return progress(to, n);
        });
    if (!whole)
        return std::nullopt;

    std::vector<LayoutFit> fits;
    fits.reserve(paths.size());
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate* c = candidates[i].get();
        const bool checked = c && c->checker;
        fits.push_back({i, checked, checked ? fitting[i] : 0});
    }
    std::stable_sort(fits.begin(), fits.end(), [](const LayoutFit& a, const LayoutFit& b) {
        if (a.checked != b.checked)
            return a.checked;
        return a.fitting > b.fitting;
    });
    return fits;
}

} // namespace lindrel
