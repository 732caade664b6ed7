// SPDX-License-Identifier: Apache-2.0
#include "data/DataValidation.h"

#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <cstdint>

namespace lindrel {
// Adds up the widths in field order. The sum reached just before the first field with a non-blank
// dependsOn becomes the shortest length: widths 10 and 5 followed by a dependent 20 give shortest
// 15 and length 35. Without such a field both are equal.
RecordLength recordLength(const RecordType& rt)
{
    RecordLength result;
    bool table = false;
    for (const FieldRow& row : rt.fields) {
        if (!table && !isBlank(row.dependsOn)) {
            table = true;
            result.shortest = result.length;
        }
        int32_t width = 0;
        if (!tryToInt(row.width, width)) {
            // Kept rather than thrown, so that a bad width matters only once a line of this record
            // type turns up.
            result.error = msg::notAnInteger(row.width);
            break;
        }
        result.length += width;
    }
    if (!table)
        result.shortest = result.length;
    return result;
}

std::string ValidationResult::message() const
{
    if (ok())
        return std::string(msg::kAllRecordsOk);
    return std::string(msg::kIncorrectLength) + std::to_string(badRecord);
}

ValidationResult validateData(const LineView& pane, const RecordClassifier& classifier,
                              const std::vector<RecordType>& recordTypes, const Progress& progress)
{
    std::vector<RecordLength> lengths;
    lengths.reserve(recordTypes.size());
    for (const RecordType& rt : recordTypes)
        lengths.push_back(recordLength(rt));

    const size_t n = pane.lineCount();
    constexpr size_t kStretch = size_t(1) << 16;
    for (size_t i = 0; i < n; ++i) {
        // An answer of false returns the same empty result as a text with no bad line, so the
        // caller has to remember that it stopped the run.
        if (progress && i % kStretch == 0 && i > 0 && !progress(i, n))
            return {};
        const std::string_view line = pane.line(i);
        const int t = classifier.find(line);
        // Tested per line, so an empty text passes even without record types.
        if (lengths.empty())
            throw Error(std::string(msg::kNoRecordTypes));
        const RecordLength& expected = lengths[static_cast<size_t>(t)];
        if (expected.error)
            throw Error(*expected.error);
        if (!expected.fits(static_cast<int64_t>(line.size())))
            return {i + 1};
    }
    return {};
}

} // namespace lindrel
