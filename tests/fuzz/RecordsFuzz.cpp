// SPDX-License-Identifier: Apache-2.0
// Classification, field cutting, validation and the line check: any layout on
// any lines. No read outside a line, whatever the widths (huge, negative, not
// numbers), and no error but Error. Every line is given its own heap block of
// its exact size, so that AddressSanitizer sees a read past either end.
#include "FuzzCommon.h"

#include "checks/DataValidation.h"
#include "checks/LineCheck.h"
#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "text/Error.h"
#include "text/Text.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace lindrel;

namespace {

constexpr size_t kMaxLines = 64;
constexpr size_t kMaxRecordTypes = 8;

bool isWithin(std::string_view part, std::string_view line)
{
    return part.empty() || line.find(part) != std::string_view::npos;
}

void cutEveryRecordType(const CheckedLayout& layout, std::string_view line)
{
    std::vector<DetailRow> rows;
    const size_t n = std::min(layout.recordTypeCount(), kMaxRecordTypes);
    for (size_t k = 0; k < n; ++k) {
        const RecordType& rt = layout.recordType(k);
        if (!cutRecord(layout, k, line, rows)) {
            // The failing row is there with its number and name, no value.
            FUZZ_CHECK(!rows.empty() && !rows.back().value);
        }
        FUZZ_CHECK(rows.size() <= rt.fields.size());
        for (size_t j = 0; j < rows.size(); ++j) {
            if (!rows[j].value)
                continue;
            const std::string& value = *rows[j].value;
            // A numeric value may have gained its decimal point.
            if (trim(rt.fields[j].type) == "N" && value.find('.') != std::string::npos)
                FUZZ_CHECK(value.size() <= line.size() + 1);
            else
                FUZZ_CHECK(isWithin(value, line));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::LayoutAndData input = fuzz::splitInput(data, size);
    const Layout& layout = input.layout;
    if (fuzz::fieldRowCount(layout) > 2000)
        return 0;
    const DataText text = DataText::fromBytes(input.data);
    const CheckedLayout checked = CheckedLayout::ofRecordTypes(layout.recordTypes);
    const RecordClassifier classifier(checked);
    FUZZ_CHECK(classifier.size() == layout.recordTypes.size());

    const size_t lines = std::min(text.lineCount(), kMaxLines);
    for (size_t i = 0; i < lines; ++i) {
        const std::string_view original = text.line(i);
        const std::unique_ptr<char[]> own(new char[original.size()]);
        std::copy(original.begin(), original.end(), own.get());
        const std::string_view line(own.get(), original.size());
        try {
            const int t = classifier.find(line);
            FUZZ_CHECK(t >= 0);
            FUZZ_CHECK(t == 0 || size_t(t) < layout.recordTypes.size());
        } catch (const Error&) {
        }
        cutEveryRecordType(checked, line);
    }

    // Validation and the line check over the whole text: where both come to
    // an end, the first line that validation rejects is the check's first
    // line of a wrong length.
    const LineView whole = LineView::whole(text);
    std::optional<ValidationResult> validation;
    try {
        validation = validateData(whole, classifier);
        FUZZ_CHECK(validation->badRecord <= text.lineCount());
    } catch (const Error&) {
    }
    try {
        const LineCheckResult check = checkLines(whole, classifier);
        FUZZ_CHECK(check.total == text.lineCount());
        size_t classified = check.unmatched;
        for (const RecordTypeLines& r : check.recordTypes)
            classified += r.lines;
        FUZZ_CHECK(classified == check.total);
        FUZZ_CHECK(check.fitting() <= check.total);
        for (const LineProblem& p : check.problems) {
            FUZZ_CHECK(p.line < text.lineCount());
            FUZZ_CHECK(p.actual == int64_t(text.line(p.line).size()));
        }
        if (validation && !layout.recordTypes.empty()) {
            const auto firstWrong =
                std::find_if(check.problems.begin(), check.problems.end(),
                             [](const LineProblem& p) { return p.wrongLength(); });
            FUZZ_CHECK(validation->ok() == (check.wrongLength == 0));
            if (!validation->ok())
                FUZZ_CHECK(firstWrong != check.problems.end() &&
                           firstWrong->line + 1 == validation->badRecord);
        }
    } catch (const Error&) {
    }
    const size_t n = std::min(layout.recordTypes.size(), size_t(3));
    for (size_t k = 0; k < n; ++k) {
        try {
            const LineView pane = LineView::ofRecordType(text, classifier, int(k));
            FUZZ_CHECK(pane.lineCount() <= text.lineCount());
            for (size_t i = 0; i < pane.lineCount() && i < kMaxLines; ++i)
                FUZZ_CHECK(classifier.find(pane.line(i)) == int(k));
        } catch (const Error&) {
        }
    }
    return 0;
}
