// SPDX-License-Identifier: Apache-2.0
#pragma once

// A layout read by its pictures, its encoding or its record format, made
// ready for the checks that count records and measure their lengths.

#include "layout/Layout.h"

#include <vector>

namespace lindrel {

class LayoutDecoder;

// True when the layout says how its bytes lie or are decoded: an Encoding, a
// RecordFormat, a FloatFormat or a field with a picture or DependsOn.
bool readsRecordsOrPictures(const Layout& layout);

// Gives each field with a picture the Size, Type and Dec of its picture, as
// the layout's writer keeps them, so that every reader of the layout sees
// the picture's width.
void applyPictures(Layout& layout, const LayoutDecoder& decoder);

// The record types as the length checks see them: a picture's field as wide
// as its picture; for F records every record type as long as the record
// length (a record type shorter than it leaves the rest undescribed); and
// only for V and VB records a table of OCCURS DEPENDING ON that may be cut
// short (see RecordLength): an F record and a line have one length.
std::vector<RecordType> checkedRecordTypes(const Layout& layout, const LayoutDecoder& decoder);

} // namespace lindrel
