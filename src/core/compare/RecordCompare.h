// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/Refusal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

class CheckedLayout;
class DataText;

// Which of the two files a record comes from.
enum class CompareSide { Old, New };

// A choice of records beside the record type: true keeps the record. It is
// asked of every record of the chosen record type, with the record type's
// index (from 0) in its side's layout, and may be asked from any thread.
using RecordFilter =
    std::function<bool(CompareSide side, size_t recordType, std::string_view record)>;

// What a compare pairs and what it looks at.
struct CompareOptions {
    // The record type (from 0, of the old layout) whose records are compared;
    // none compares every record.
    std::optional<size_t> recordType;
    // Fields whose values pair the records, in any order; none pairs record
    // i of the old file with record i of the new.
    std::vector<std::string> keyFields;
    // Fields whose values are not looked at.
    std::vector<std::string> ignoredFields;
    // Records it leaves out do not take part; none keeps every record.
    RecordFilter filter;
};

enum class DifferenceKind { Changed, Inserted, Deleted };

// A field whose values differ in a pair of records: its name and both values
// as the CSV export writes them before quoting (decoded and trimmed, empty
// for data that does not fit the field's picture).
struct FieldChange {
    std::string_view name;
    std::string oldValue;
    std::string newValue;
};

// One difference between the files. Record numbers count every record of
// their file from 1, whatever the choice of records; 0 on the side that has
// no record (inserted: oldRecord, deleted: newRecord).
struct RecordDifference {
    DifferenceKind kind = DifferenceKind::Changed;
    uint64_t oldRecord = 0;
    uint64_t newRecord = 0;
    // The record type's description: the new record's, but the old one's for
    // a deleted record.
    std::string_view description;
    // Of a changed pair: the fields that differ, in the old layout's order.
    std::vector<FieldChange> fields;
};

struct CompareCounts {
    uint64_t same = 0;
    uint64_t changed = 0;
    uint64_t inserted = 0;
    uint64_t deleted = 0;
    bool differ() const { return changed + inserted + deleted > 0; }
};

// Compares two data files record by record and field by field. Values are
// compared as decoded: text trimmed, numbers by their value (a packed 12.50
// equals a zoned 12.50 and the text 0000001250 of two decimals), data that
// does not fit its picture by its bytes. The new file may be read by a
// layout of its own: its record types are matched with the old layout's by
// description (else by position, when both layouts have as many) and their
// fields by name.
//
// Without keys the files are read side by side, and memory does not grow
// with them beyond what their texts hold. With keys the old file's key
// values and record numbers are held (key bytes plus at most 48 bytes a
// record); the new file's records then come in its order, paired with the
// first unpaired old record of the same key, and the old records left over
// are deleted, in the old file's order.
class RecordCompare final {
  public:
    // Both layouts must outlive the compare; `newLayout` may be `oldLayout`.
    // Refuses, with the messages of text/Messages.h, a key without a record
    // type, a record type the new layout cannot match, a key or ignored field
    // that either side's record type lacks, and a compared record type whose
    // widths are not whole numbers.
    static Expected<RecordCompare> prepare(const CheckedLayout& oldLayout,
                                           const CheckedLayout& newLayout, CompareOptions options);

    // The names of the fields that only one side's compared record types
    // have, each once, in layout order.
    const std::vector<std::string>& onlyInOld() const { return onlyInOld_; }
    const std::vector<std::string>& onlyInNew() const { return onlyInNew_; }

    using DifferenceSink = std::function<void(const RecordDifference&)>;
    // Compares the texts, telling each difference to `sink` in the order of
    // the class comment, and answers the counts. Throws Error for a record
    // that cannot be classified and for a mapped file cut short meanwhile.
    CompareCounts run(const DataText& oldText, const DataText& newText,
                      const DifferenceSink& sink) const;

    // How the record types of the two layouts pair, and their fields; public
    // for the helpers of the implementation.
    struct FieldPair {
        size_t oldField = 0;
        size_t newField = 0;
        bool numeric = false; // compared by value when both sides read a number
    };
    struct TypePair {
        size_t newType = 0;
        bool matched = false;
        std::vector<FieldPair> fields; // compared, in the old layout's order
        std::vector<FieldPair> keys;   // in the order the key names them
    };

  private:
    RecordCompare(const CheckedLayout& oldLayout, const CheckedLayout& newLayout,
                  CompareOptions options);
    std::optional<Refusal> pairRecordTypes();

    const CheckedLayout* old_;
    const CheckedLayout* new_;
    CompareOptions options_;
    std::vector<TypePair> types_; // one for each old record type
    std::vector<std::string> onlyInOld_;
    std::vector<std::string> onlyInNew_;
    // The layouts are one: records of equal bytes are the same.
    bool oneLayout_ = false;
};

} // namespace lindrel
