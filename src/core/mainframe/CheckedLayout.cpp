// SPDX-License-Identifier: Apache-2.0
#include "mainframe/CheckedLayout.h"

#include "mainframe/LayoutDecoder.h"
#include "text/Text.h"

namespace lindrel {

bool readsRecordsOrPictures(const Layout& layout)
{
    if (!isBlank(layout.encoding) || !isBlank(layout.recordFormat) || !isBlank(layout.floatFormat))
        return true;
    for (const RecordType& rt : layout.recordTypes) {
        for (const FieldRow& f : rt.fields) {
            if (!isBlank(f.picture) || !isBlank(f.dependsOn))
                return true;
        }
    }
    return false;
}

void applyPictures(Layout& layout, const LayoutDecoder& decoder)
{
    for (size_t k = 0; k < layout.recordTypes.size(); ++k) {
        for (const LayoutDecoder::Field& f : decoder.fields(k)) {
            if (f.picture)
                applyPicture(layout.recordTypes[k].fields[f.row], *f.picture);
        }
    }
}

std::vector<RecordType> checkedRecordTypes(const Layout& layout, const LayoutDecoder& decoder)
{
    const RecordFraming& framing = decoder.framing();
    std::vector<RecordType> types = layout.recordTypes;
    for (size_t k = 0; k < types.size(); ++k) {
        for (const LayoutDecoder::Field& f : decoder.fields(k)) {
            if (f.picture)
                types[k].fields[f.row].width = std::to_string(f.width);
        }
        if (!framing.hasDescriptors()) {
            for (FieldRow& row : types[k].fields)
                row.dependsOn.clear();
        }
        const uint64_t length = decoder.length(k);
        if (framing.format == RecordFormat::Fixed && length < framing.recordLength)
            types[k].fields.emplace_back("", "C", std::to_string(framing.recordLength - length), "",
                                         "");
    }
    return types;
}

} // namespace lindrel
