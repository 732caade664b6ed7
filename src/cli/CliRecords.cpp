// SPDX-License-Identifier: Apache-2.0
#include "CliRecords.h"

#include "checks/InvalidData.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldDecoder.h"
#include "text/Text.h"

#include <cstdint>

namespace lindrel {

// Copies each record's raw bytes with no separator added, so only blocked output carries lengths.
// The pane's line index goes through textLine first, because the text numbers its lines
// separately. A pane with no text must have no lines, as the loop uses the pointer unchecked.
void writeRecordsAsTheyStand(const LineView& pane, ByteSink& sink)
{
    const DataText* text = pane.text();
    BufferedOutput writer(sink);
    std::string& out = writer.buf();
    const bool blocked = text && text->framing().format == RecordFormat::Blocked;
    const bool little = text && text->framing().littleEndian;
    const size_t n = pane.lineCount();
    for (size_t i = 0; i < n; ++i) {
        const std::string_view record = text->recordBytes(pane.textLine(i));
        if (blocked) {
            // A block of its own: a BDW that counts itself and the record.
            const size_t length = record.size() + 4;
            // A 300-byte record gives length 304, 0x0130: high is 01 and low is 30. Big-endian
            // framing writes 01 30 00 00, little-endian writes 00 00 30 01.
            const char high = static_cast<char>((length >> 8) & 0xFF);
            const char low = static_cast<char>(length & 0xFF);
            if (little) {
                out += '\0';
                out += '\0';
                out += low;
                out += high;
            } else {
                out += high;
                out += low;
                out += '\0';
                out += '\0';
            }
        }
        out += record;
        writer.maybeFlush();
    }
    writer.flush();
}

// Appends one tab-separated row per invalid field and returns how many records had one, not how
// many rows were added.
size_t appendInvalidData(std::string& out, const LineView& pane, const CheckedLayout& decoder,
                         const RecordClassifier& classifier)
{
    size_t records = 0;
    size_t lastLine = SIZE_MAX;
    findInvalidData(pane, classifier, decoder, [&](const InvalidField& f) {
        records += f.line != lastLine ? 1 : 0;
        lastLine = f.line;
        const CheckedLayout::Field& field = decoder.fields(f.recordType)[f.field];
        // Lines and record types are zero-based inside and written from 1.
        out += std::to_string(f.line + 1);
        out += '\t';
        out += std::to_string(f.recordType + 1);
        out += '\t';
        out += field.name;
        out += '\t';
        out += field.pictureText;
        out += '\t';
        appendHex(out, f.bytes);
        out += '\n';
    });
    return records;
}

std::string sqlRefusal()
{
    return "lindrel-cli sql cannot read this layout: its records are decoded by their pictures or "
           "their code page, which a SQL statement over the text cannot do. Export them with "
           "lindrel-cli export --format csv or --format jsonl and load that file";
}

} // namespace lindrel
