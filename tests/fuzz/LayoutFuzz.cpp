// SPDX-License-Identifier: Apache-2.0
// The profile file and the layout reader: any bytes are read without a crash,
// and a layout written by the writer reads back as the same layout (a field
// with a picture as its picture says).
#include "FuzzCommon.h"

#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "layout/Picture.h"
#include "text/Error.h"
#include "text/Text.h"

#include <unistd.h>

using namespace lindrel;

namespace {

std::string layoutPath;

// The value nearest to `value` that a layout file keeps as it is: no CR, LF
// or zero byte, no blanks around it, not wrapped in a pair of quotes, and
// within the reader's value length.
std::string keptAsIs(std::string value)
{
    for (char& c : value) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = 'x';
    }
    for (;;) {
        std::string next(trim(value).substr(0, IniFile::kMaxValue));
        if (next.size() >= 2 && (next.front() == '"' || next.front() == '\'') &&
            next.back() == next.front())
            next.pop_back();
        if (next == value)
            return value;
        value = std::move(next);
    }
}

void checkSame(const Layout& want, const Layout& got)
{
    FUZZ_CHECK(got.title == want.title);
    FUZZ_CHECK(got.description == want.description);
    FUZZ_CHECK(got.defaultDataFile == want.defaultDataFile);
    FUZZ_CHECK(got.recordTypes.size() == want.recordTypes.size());
    for (size_t k = 0; k < want.recordTypes.size(); ++k) {
        const RecordType& w = want.recordTypes[k];
        const RecordType& g = got.recordTypes[k];
        FUZZ_CHECK(g.description == w.description);
        FUZZ_CHECK(g.conditionField == w.conditionField);
        FUZZ_CHECK(g.conditionValue == w.conditionValue);
        FUZZ_CHECK(g.conditionRow == w.conditionRow);
        FUZZ_CHECK(g.fields.size() == w.fields.size());
        for (size_t j = 0; j < w.fields.size(); ++j) {
            FUZZ_CHECK(g.fields[j].name == w.fields[j].name);
            FUZZ_CHECK(g.fields[j].type == w.fields[j].type);
            FUZZ_CHECK(g.fields[j].width == w.fields[j].width);
            FUZZ_CHECK(g.fields[j].decimals == w.fields[j].decimals);
            FUZZ_CHECK(g.fields[j].description == w.fields[j].description);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    layoutPath = fuzz::makeTempFolder("lindrel-fuzz-layout") + "/layout.ldf";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    LayoutReadResult read = readLayout(IniFile::fromText(text));
    if (fuzz::fieldRowCount(read.layout) > 2000)
        return 0;

    // What was read, made writable as it is, goes through the writer and back.
    Layout want = std::move(read.layout);
    want.title = keptAsIs(want.title);
    want.description = keptAsIs(want.description);
    want.defaultDataFile = keptAsIs(want.defaultDataFile);
    for (RecordType& rt : want.recordTypes) {
        rt.description = keptAsIs(rt.description);
        rt.conditionValue = keptAsIs(rt.conditionValue);
        for (FieldRow& f : rt.fields) {
            f.name = keptAsIs(f.name);
            f.type = keptAsIs(f.type);
            f.width = keptAsIs(f.width);
            f.decimals = keptAsIs(f.decimals);
            f.description = keptAsIs(f.description);
            // A field with a picture is written with the picture's Size, Type and Dec.
            if (const std::optional<Picture> picture = parsePicture(f.picture))
                applyPicture(f, *picture);
        }
        // The file keeps the condition field by name: the reader takes the
        // last row of that name, or the first row when none has it.
        const int row = restoreConditionRow(rt.fields, keptAsIs(rt.conditionField));
        rt.conditionField = row < 0 ? std::string() : rt.fields[size_t(row)].name;
        rt.conditionRow = restoreConditionRow(rt.fields, rt.conditionField);
    }
    ::unlink(layoutPath.c_str());
    try {
        writeLayout(layoutPath, want);
    } catch (const Error& e) {
        std::fprintf(stderr, "the layout could not be written: %s\n", e.what());
        std::abort();
    }
    const LayoutReadResult back = readLayout(layoutPath);
    FUZZ_CHECK(back.error.empty());
    checkSame(want, back.layout);
    return 0;
}
