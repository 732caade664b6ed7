// SPDX-License-Identifier: Apache-2.0
#include "checks/LayoutFit.h"

#include "checks/LineCheck.h"
#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "data/RecordClassifier.h"
#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "mainframe/CheckedLayout.h"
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
    explicit Candidate(CheckedLayout read)
        : layout(std::move(read)), classifier(layout), checker(std::in_place, classifier, false)
    {
    }
    Candidate(const Candidate&) = delete;
    Candidate& operator=(const Candidate&) = delete;

    // True when the layout's records are F, V or VB records, not the lines.
    bool readsRecords() const { return layout.framing().isRecords(); }

    const CheckedLayout layout;
    const RecordClassifier classifier;
    std::optional<LineChecker> checker;
    // What the check of F, V or VB records found.
    std::optional<LineCheckResult> records;
};

// The layout of `path` made ready for checking, or nothing when it cannot be
// read or activated.
std::unique_ptr<Candidate> readCandidate(const std::string& path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return nullptr;
    LayoutReadResult read = readLayout(IniFile::fromText(std::move(bytes)));
    if (!read.error.empty())
        return nullptr;
    Expected<CheckedLayout> checked = CheckedLayout::check(read.layout);
    if (!checked)
        return nullptr;
    return std::make_unique<Candidate>(std::move(checked).take());
}

// Checks the F, V or VB records that a candidate finds in the text's file
// (or bytes) into `records`; a bad record descriptor or a width that is not
// a whole number fails the candidate. False when `progress` stopped it.
bool checkRecords(Candidate& c, const DataText& text, const Progress& progress)
{
    try {
        DataText records;
        if (text.path().empty()) {
            records = DataText::fromBytes(text.bytes(), c.layout.framing());
        } else {
            DataText::ReadOptions options;
            options.framing = c.layout.framing();
            records.read(text.path(), options);
        }
        LineCheckOptions options;
        options.listProblems = false;
        options.progress = [&](uint64_t, uint64_t) { return progress(0, text.lineCount()); };
        LineCheckResult result = checkLines(LineView::whole(records), c.classifier, options);
        if (result.cancelled)
            return false;
        c.records = std::move(result);
    } catch (const Error&) {
        c.checker.reset();
    }
    return true;
}

} // namespace

std::optional<std::vector<LayoutFit>>
rankLayouts(const DataText& text, const std::vector<std::string>& paths, const Progress& progress)
{
    std::vector<std::unique_ptr<Candidate>> candidates;
    candidates.reserve(paths.size());
    for (const std::string& path : paths)
        candidates.push_back(readCandidate(path));

    for (const std::unique_ptr<Candidate>& c : candidates) {
        if (c && c->readsRecords() && !checkRecords(*c, text, progress))
            return std::nullopt;
    }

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
                    if (candidates[c] && !candidates[c]->readsRecords())
                        part.checkers[c].emplace(candidates[c]->classifier, false);
                }
            }
            part.failed.assign(candidates.size(), 0);
            const auto local = pane.localCopy(first, last);
            for (size_t from = first; from < last; from += kStretch) {
                const size_t to = last - from < kStretch ? last : from + kStretch;
                pane.lines(from, to, part.lines);
                for (size_t c = 0; c < candidates.size(); ++c) {
                    if (!part.checkers[c] || part.failed[c])
                        continue;
                    if (!part.checkers[c]->check(part.lines, from))
                        part.failed[c] = 1;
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
        if (checked && c->readsRecords())
            fits.push_back({i, true, c->records->fitting(), c->records->total});
        else
            fits.push_back({i, checked, checked ? fitting[i] : 0, checked ? n : 0});
    }
    // The larger share first: fitting / total against the other's, crosswise
    // in 128 bits so that no count overflows; no records is no share.
    std::stable_sort(fits.begin(), fits.end(), [](const LayoutFit& a, const LayoutFit& b) {
        if (a.checked != b.checked)
            return a.checked;
        return static_cast<unsigned __int128>(a.fitting) * std::max<size_t>(b.total, 1) >
               static_cast<unsigned __int128>(b.fitting) * std::max<size_t>(a.total, 1);
    });
    return fits;
}

} // namespace lindrel
