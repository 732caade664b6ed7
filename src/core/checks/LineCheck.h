// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "os/Progress.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

class LineView;
class RecordClassifier;

// A line of the pane that does not fit its layout: its length differs from
// that of the record type it is classified as (see RecordLength::fits), or it
// matches no record type's condition (then it is measured against the first
// record type, as Validate Data does), or both.
struct LineProblem {
    uint32_t line;            // position in the pane, from 0
    uint32_t recordType : 30; // the record type index the classifier gives
    uint32_t matched : 1;     // 0 when no record type's condition matched
    uint32_t wrong : 1;       // 1 when the line's length does not fit
    int64_t expected;         // the record type's length
    int64_t actual;           // the line's length

    bool wrongLength() const { return wrong != 0; }
};

// The lines whose condition matched one record type first, and how many of
// them are of a wrong length.
struct RecordTypeLines {
    size_t lines = 0;
    size_t wrongLength = 0;
};

struct LineCheckResult {
    // The lines that do not fit, in pane order (empty unless asked for).
    std::vector<LineProblem> problems;
    // One entry per record type of the layout.
    std::vector<RecordTypeLines> recordTypes;
    size_t unmatched = 0;
    // Every line whose length differs from its record type's, unmatched lines
    // (measured against the first record type) included.
    size_t wrongLength = 0;
    // The lines checked: the pane's line count unless cancelled.
    size_t total = 0;
    bool cancelled = false;

    // The lines that match a record type and have its length.
    size_t fitting() const;
};

struct LineCheckOptions {
    // Fill LineCheckResult::problems; counting alone is cheaper.
    bool listProblems = true;
    // Hears the lines done of the pane's count after every few thousand
    // lines, the last time with both equal; never for an empty pane. When it
    // answers false before the last lines, the check stops with what it has
    // counted so far and `cancelled` set.
    Progress progress;
};

// Classifies every line of the pane once and measures it against its record
// type, as Validate Data does, but goes on past the first wrong line.
// Classification reads the widths down to the condition field of each record
// type it tries; a record type's whole length is needed only when a line falls
// into it (an unmatched line falls into the first). A width that is needed and
// is not a whole number throws Error("'<w>' is not a valid integer value").
// Under a layout without record types every line is unmatched, and none is
// listed as a problem: there is no length to measure it against.
LineCheckResult checkLines(const LineView& pane, const RecordClassifier& classifier,
                           const LineCheckOptions& options = {});

// The check of checkLines, a stretch of lines at a time, so that one pass over
// a text can drive several checkers (one per layout) with the lines found
// once. A width that cannot be read fails it (check answers false).
class LineChecker {
  public:
    // The classifier must outlive the checker; the lengths are its layout's
    // (CheckedLayout::recordLength).
    LineChecker(const RecordClassifier& classifier, bool listProblems);

    // Checks a stretch of lines that starts at line `first` of the pane;
    // stretches come in pane order. False when a line needs a width that is
    // not a whole number: error() then says which, and the checker must not
    // be used further.
    bool check(std::span<const std::string_view> lines, size_t first);
    const std::string& error() const { return error_; }
    // Makes room for the problems of `lines` lines, when they are listed, so
    // that a file full of problems is not copied as the list grows. Only the
    // room that problems take is ever touched.
    void reserveProblems(size_t lines);
    const LineCheckResult& result() const { return result_; }
    // The result so far; the checker then starts again from nothing.
    LineCheckResult takeResult();

  private:
    friend LineCheckResult checkLines(const LineView&, const RecordClassifier&,
                                      const LineCheckOptions&);

    const RecordClassifier& classifier_;
    std::vector<int64_t> lengths_;
    // The shortest each record type's records may be (see RecordLength).
    std::vector<int64_t> shortest_;
    // The conversion error of each record type's length, where it has one.
    std::vector<std::string> errors_;
    std::string error_;
    bool listProblems_;
    LineCheckResult result_;
};

// The share of `fitting` in `total` as a percentage with one decimal, rounded
// half up: "97.3"; "0.0" when total is 0.
std::string fitPercent(size_t fitting, size_t total);

} // namespace lindrel
