// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "import/RecordWriter.h"
#include "mainframe/RecordEncoder.h"
#include "text/Refusal.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace lindrel {

// The forms of rows that import reads.
enum class ImportFormat {
    Csv,       // a header row of field names, then a row a record (RFC 4180, LF or CR LF)
    JsonLines, // an object a line, its keys field names
};

// Makes each row of `rows` (the whole input, named `inputName` in messages)
// one record of the encoder's record type and hands it to `writer`: columns
// are matched to fields by name, a field the row lacks is blank, and the
// condition field takes its value when the row leaves it empty. JSON numbers
// are a text layout's numbers with their decimals implied; null is empty.
// Returns the number of records written. Refuses at the first row that does
// not fit, naming it by its line from 1 (the header is line 1):
// "<input>:<line>: field <name>: <reason>" for a value that does not fit or a
// column that names no field ("no such field in the record type"), and
// "<input>:<line>: <reason>" for a row that cannot be read (a bad JSON line, a
// CSV row of more values than the header has names).
// `read`, when given, is told now and then how many bytes of `rows` are
// done with, which the caller may let go of (the pages of a mapped file).
Expected<size_t> importRecords(std::string_view inputName, std::string_view rows,
                               ImportFormat format, const RecordEncoder& encoder,
                               RecordWriter& writer, const std::function<void(size_t)>& read = {});

} // namespace lindrel
