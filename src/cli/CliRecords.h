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
class CheckedLayout;
class LineView;
class RecordClassifier;

// Writes the pane's records as they stand in the file: F records back to
// back, V records with their RDW, VB records each in a block of its own.
void writeRecordsAsTheyStand(const LineView& pane, ByteSink& sink);

// validate --all's list of the fields whose data does not fit its picture, as
// "n<TAB>k<TAB><field name><TAB><picture><TAB>X'<hex>'", a line each; returns
// the records with such a field. `classifier` finds each pane line's record
// type.
size_t appendInvalidData(std::string& out, const LineView& pane, const CheckedLayout& decoder,
                         const RecordClassifier& classifier);

// The message of `sql` for such a layout.
std::string sqlRefusal();

} // namespace lindrel
