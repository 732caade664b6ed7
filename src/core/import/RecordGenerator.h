// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "import/RecordWriter.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldEncoder.h"
#include "mainframe/RecordEncoder.h"

#include <cstdint>
#include <optional>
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

    // Writes `count` records to `writer`, the record types in turn. Ranges
    // of records are made on several threads where the framing allows; each
    // range's values come from the seed and the range alone, so the bytes do
    // not depend on the number of threads.
    void generate(uint64_t count, RecordWriter& writer);

  private:
    RecordGenerator(const CheckedLayout& layout, std::vector<size_t> recordTypes, uint64_t seed);
    uint64_t next();
    // A number from 0 to bound - 1: the high word of a product, not a
    // division.
    uint64_t below(uint64_t bound)
    {
        return static_cast<uint64_t>((static_cast<unsigned __int128>(next()) * bound) >> 64);
    }
    // A random decimal digit, nineteen of them from one number.
    char digit();
    void fill(size_t recordType, std::string& record);
    // Writes records from..to-1 of the run.
    void generateRange(uint64_t from, uint64_t to, RecordWriter& writer);
    size_t numberText(const CheckedLayout::Field& f, char* out, int64_t limit);

    const CheckedLayout* layout_;
    std::vector<size_t> recordTypes_;
    uint64_t seed_;
    uint64_t state_;
    uint64_t digits_ = 0; // the digits not yet given of a random number
    int digitsLeft_ = 0;
    FieldEncoder encoder_;
    std::vector<std::string> blanks_; // a blank record of each record type
    std::vector<std::optional<RecordEncoder>> encoders_;
    std::vector<std::vector<int64_t>>
        tableSizes_; // per field: the elements of the table it counts, or 0
};

} // namespace lindrel
