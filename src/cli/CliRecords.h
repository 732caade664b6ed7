// SPDX-License-Identifier: Apache-2.0
#pragma once

// lindrel-cli's work on layouts read by their pictures and encoding, and on
// files of F, V and VB records.

#include "layout/Layout.h"

#include <string>
#include <vector>

namespace lindrel {

class ByteSink;
class DataText;
class LayoutDecoder;
class LineView;

// True when the layout says how its bytes lie or are decoded: an Encoding, a
// RecordFormat, a FloatFormat or a field with a picture or DependsOn.
bool readsRecordsOrPictures(const Layout& layout);

// Gives each field with a picture the Size, Type and Dec of its picture, as
// the layout's writer keeps them, so that every reader of the layout sees
// the picture's width.
void applyPictures(Layout& layout, const LayoutDecoder& decoder);

// The record types as the length checks see them: a picture's field as wide
// as its picture, and for F records every record type as long as the record
// length (a record type shorter than it leaves the rest undescribed).
std::vector<RecordType> checkedRecordTypes(const Layout& layout, const LayoutDecoder& decoder);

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
// the records with such a field. `recordTypeOf` gives each pane line's record
// type index.
size_t appendInvalidData(std::string& out, const LineView& pane, const LayoutDecoder& decoder,
                         const std::vector<int>& recordTypeOf);

// The message of `sql` for such a layout.
std::string sqlRefusal();

} // namespace lindrel
