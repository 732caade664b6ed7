// SPDX-License-Identifier: Apache-2.0
// The data text and its line index: DataText::fromBytes on any bytes gives
// the lines, and the count, of a naive split by the line rules.
#include "FuzzCommon.h"

#include "data/DataText.h"
#include "data/LineView.h"

#include <vector>

using namespace lindrel;

namespace {

// CR LF, CR alone and LF alone each end a line; an empty last line is no line.
std::vector<std::string_view> naiveLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines.push_back(bytes.substr(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const DataText text = DataText::fromBytes(bytes);
    const std::vector<std::string_view> want = naiveLines(bytes);

    FUZZ_CHECK(text.bytes() == bytes);
    FUZZ_CHECK(text.lineCount() == want.size());
    const char* const begin = text.bytes().data();
    for (size_t i = 0; i < want.size(); ++i) {
        const std::string_view line = text.line(i);
        FUZZ_CHECK(line == want[i]);
        // A line is a view into the text at the naive split's place.
        FUZZ_CHECK(line.data() - begin == want[i].data() - bytes.data());
    }
    const bool endsWithBreak = size > 0 && (bytes.back() == '\r' || bytes.back() == '\n');
    FUZZ_CHECK(text.endsWithBreak() == endsWithBreak);

    const LineView pane = LineView::whole(text);
    FUZZ_CHECK(pane.lineCount() == want.size());
    FUZZ_CHECK(pane.endsWithBreak() == endsWithBreak);
    return 0;
}
