// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "import/RecordWriter.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldEncoder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lindrel {

// Makes test data of a layout: records of valid random values for every
// field, by its type and picture. Text comes from a small word list; numbers
// lie within their pictures, with signs and zeros; D fields are dates in the
// field's width (YYYYMMDD, YYYY-MM-DD, YYMMDD, or digits); each record holds
// its type's condition value, and a table of OCCURS DEPENDING ON holds as
// many elements as its count says. The same seed gives the same records.
class RecordGenerator final {
  public:
    // A generator of records of `recordTypes` (from 0) in turn; `layout`
    // must outlive it. Refuses a record type whose widths cannot be cut.
    static Expected<RecordGenerator> of(const CheckedLayout& layout,
                                        std::vector<size_t> recordTypes, uint64_t seed);

    // Writes `count` records to `writer`, the record types in turn.
    void generate(uint64_t count, RecordWriter& writer);

  private:
    RecordGenerator(const CheckedLayout& layout, std::vector<size_t> recordTypes, uint64_t seed);
    uint64_t next();
    uint64_t below(uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
    void fill(size_t recordType, std::string& record);
    size_t numberText(const CheckedLayout::Field& f, char* out, int64_t limit);

    const CheckedLayout* layout_;
    std::vector<size_t> recordTypes_;
    uint64_t state_;
    FieldEncoder encoder_;
    std::vector<std::string> blanks_; // a blank record of each record type
    std::vector<std::vector<int64_t>>
        tableSizes_; // per field: the elements of the table it counts, or 0
};

} // namespace lindrel
