// SPDX-License-Identifier: Apache-2.0
#include "checks/DataValidation.h"

#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace lindrel {
std::string ValidationResult::message() const
{
    if (ok())
        return std::string(msg::kAllRecordsOk);
    return std::string(msg::kIncorrectLength) + std::to_string(badRecord);
}

ValidationResult validateData(const LineView& pane, const RecordClassifier& classifier,
                              const Progress& progress)
{
    const CheckedLayout& layout = classifier.layout();
    std::vector<RecordLength> lengths;
    lengths.reserve(layout.recordTypeCount());
    for (size_t k = 0; k < layout.recordTypeCount(); ++k)
        lengths.push_back(layout.recordLength(k));
    // When every record type takes the same lengths and classification
    // cannot fail, a line's record type does not change whether it fits: the
    // index alone answers, and no line is classified.
    const bool oneLength =
        !lengths.empty() && !classifier.canFail() &&
        std::all_of(lengths.begin(), lengths.end(), [&](const RecordLength& l) {
            return !l.error && l.length == lengths[0].length && l.shortest == lengths[0].shortest;
        });

    // Ranges of lines are checked on several threads; each finds its first
    // wrong line, and the ranges are looked at in file order, so that the
    // first wrong line of the pane, or the first error, is the one reported.
    const size_t n = pane.lineCount();
    constexpr size_t kStretch = size_t(1) << 16;
    ValidationResult result;
    forEachRange<size_t>(
        n, kStretch,
        [&](size_t& bad, size_t from, size_t to) {
            bad = 0;
            // Lengths come from the index, but for records led by their
            // length: otherwise the bytes are read only to classify.
            std::optional<DataText::LocalCopy> local;
            if ((classifier.readsLines() && !oneLength) || pane.text()->framing().hasDescriptors())
                local.emplace(*pane.text(), pane.textLine(from), pane.textLine(to - 1));
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = pane.line(i);
                const int t = oneLength ? 0 : classifier.find(line);
                if (lengths.empty())
                    throw Error(std::string(msg::kNoRecordTypes));
                const RecordLength& expected = lengths[static_cast<size_t>(t)];
                if (expected.error)
                    throw Error(*expected.error);
                if (!expected.fits(static_cast<int64_t>(line.size()))) {
                    bad = i + 1;
                    return;
                }
            }
        },
        [&](size_t bad, size_t, size_t to) {
            if (bad != 0) {
                result.badRecord = bad;
                return false;
            }
            return to == n || !progress || progress(to, n);
        });
    return result;
}

} // namespace lindrel
