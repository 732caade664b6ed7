// SPDX-License-Identifier: Apache-2.0
#include "checks/InvalidData.h"

#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "mainframe/CheckedLayout.h"

#include <algorithm>
#include <string>

namespace lindrel {

// Classifies each record, decodes the fields of its record type and passes the invalid ones to
// `found` as it meets them, so nothing is collected here.
bool findInvalidData(const LineView& pane, const RecordClassifier& classifier,
                     const CheckedLayout& decoder,
                     const std::function<void(const InvalidField&)>& found,
                     const Progress& progress)
{
    std::string value;
    const size_t n = pane.lineCount();
    for (size_t i = 0; i < n; ++i) {
        if (i % 65536 == 0 && !progress(i, n))
            return false;
        const std::string_view record = pane.line(i);
        const auto k = static_cast<size_t>(classifier.find(record));
        // A negative index would become a huge size_t in the cast, so this one test skips it too.
        if (k >= decoder.recordTypeCount())
            continue;
        const std::vector<CheckedLayout::Field>& fields = decoder.fields(k);
        for (size_t j = 0; j < fields.size(); ++j) {
            const CheckedLayout::Field& f = fields[j];
            if (!f.picture || decoder.value(k, j, record, value) != FieldState::Invalid)
                continue;
            // The clamp keeps substr from throwing when the record ends before the field: 10 bytes
            // and a start of 12 give an empty view.
            found({i, k, j, record.substr(std::min<size_t>(f.start, record.size()), f.width)});
        }
    }
    return true;
}

} // namespace lindrel
