// SPDX-License-Identifier: Apache-2.0
#pragma once

// lindrel-cli's work on layouts read by their pictures and encoding, and on
// files of F, V and VB records.

#include "layout/Layout.h"
#include "mainframe/CheckedLayout.h"

#include <string>
#include <vector>

namespace lindrel {

class ByteSink;
class DataText;
class LayoutDecoder;
class LineView;
class RecordClassifier;

// Writes the pane's records as they stand in the file: F records back to
// back, V records with their RDW, VB records each in a block of its own.
void writeRecordsAsTheyStand(const LineView& pane, ByteSink& sink);

// The detail rows of `show` for record type `k`: number, name and decoded
// value of each field row, "invalid X'<hex>'" for data that does not fit its
// picture.
void appendDecodedRows(std::string& out, const RecordType& recordType, const LayoutDecoder& decoder,
                       size_t k, std::string_view record);

// validate --all's list of the fields whose data does not fit its picture, as
// "n<TAB>k<TAB><field name><TAB><picture><TAB>X'<hex>'", a line each; returns
// the records with such a field. `classifier` finds each pane line's record
// type.
size_t appendInvalidData(std::string& out, const LineView& pane, const LayoutDecoder& decoder,
                         const RecordClassifier& classifier);

// The message of `sql` for such a layout.
std::string sqlRefusal();

} // namespace lindrel
