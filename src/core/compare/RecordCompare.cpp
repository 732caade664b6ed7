// SPDX-License-Identifier: Apache-2.0
#include "compare/RecordCompare.h"

#include "compare/KeyIndex.h"
#include "data/DataText.h"
#include "data/RecordClassifier.h"
#include "mainframe/CheckedLayout.h"
#include "os/MappedFile.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>
#include <map>

namespace lindrel {
namespace {

// The form in which a field's value is compared: text trimmed, a number of
// a numeric field in one spelling, nothing for an empty field, and the bytes
// behind a mark of their own for data that does not fit the picture.
void compareForm(const CheckedLayout& layout, size_t type, size_t field, bool numeric,
                 std::string_view record, std::string& scratch, std::string& out)
{
    // Callers reuse one string for many fields, so it is emptied first; the Empty case then
    // returns with nothing in it.
    out.clear();
    switch (layout.value(type, field, record, scratch)) {
    case FieldState::Empty:
        return;
    case FieldState::Invalid:
        // The mark keeps undecodable bytes from equalling a decoded value that happens to have the
        // same bytes: bytes AB that do not fit give \x01AB, while the text AB gives AB.
        out += '\x01';
        out += layout.bytes(type, field, record);
        return;
    case FieldState::Value:
        break;
    }
    const std::string_view value = trim(scratch);
    // A numeric field whose value has no canonical number falls back to its trimmed text. assign()
    // replaces the content of `out`, so nothing a failed attempt may have appended stays in front
    // of it.
    if (!numeric || !appendCanonicalNumber(value, out))
        out.assign(value);
}

// The value as the CSV export writes it, before quoting.
std::string shownValue(const CheckedLayout& layout, size_t type, size_t field,
                       std::string_view record)
{
    if (!layout.readsRecordsOrPictures())
        return std::string(trim(layout.bytes(type, field, record)));
    std::string value;
    // Data that does not fit its picture is shown as empty although compareForm() compares its
    // bytes, so a change may be reported with both values empty when both sides are invalid in
    // different ways.
    if (layout.value(type, field, record, value) == FieldState::Invalid)
        return {};
    return std::string(trim(value));
}

// The indices of the fields of record type k named `name`, in order.
std::vector<size_t> fieldsNamed(const CheckedLayout& layout, size_t k, std::string_view name)
{
    std::vector<size_t> found;
    const auto& fields = layout.fields(k);
    for (size_t j = 0; j < fields.size(); ++j) {
        // The name asked for is trimmed, the layout's name is taken as it stands. One name can
        // have several hits, such as FILLER, and callers pick by position in the result.
        if (fields[j].name == trim(name))
            found.push_back(j);
    }
    return found;
}

// One side's records, as a compare takes them: those of the chosen record
// type that the filter keeps, in file order.
class RecordCursor {
  public:
    // The text and the filter are held by reference and must outlive the cursor. Nothing is read
    // before the first next(), so the accessors mean something only after it has answered true.
    RecordCursor(const DataText& text, const CheckedLayout& layout, CompareSide side,
                 std::optional<size_t> recordType, const RecordFilter& filter)
        : text_(text), classifier_(layout), side_(side), recordType_(recordType), filter_(filter)
    {
    }

    // The next record taken, or false at the end.
    bool next()
    {
        while (at_ < text_.lineCount()) {
            // index_ counts every line of the file, skipped ones too. If records 0 and 1 are left
            // out, the first record taken has index 2 and is reported as record 3.
            index_ = at_++;
            record_ = text_.line(index_);
            type_ = static_cast<size_t>(classifier_.find(record_));
            // The record type is checked before the filter, so the filter is asked about records
            // of the chosen type and no others.
            if (recordType_ && type_ != *recordType_)
                continue;
            // An empty std::function keeps every record; calling it without this test would throw
            // std::bad_function_call.
            if (filter_ && !filter_(side_, type_, record_))
                continue;
            return true;
        }
        return false;
    }
    size_t index() const { return index_; }
    std::string_view record() const { return record_; }
    size_t type() const { return type_; }

  private:
    const DataText& text_;
    RecordClassifier classifier_;
    CompareSide side_;
    std::optional<size_t> recordType_;
    const RecordFilter& filter_;
    // The line next() looks at next, one past index_ once a record was taken. At the end it stays
    // at the line count, so calling next() again answers false again.
    size_t at_ = 0;
    size_t index_ = 0;
    std::string_view record_;
    size_t type_ = 0;
};

} // namespace

// Whether the layouts are one is decided by address: two layouts with equal content at different
// addresses count as two, and their records are then decoded even when the bytes are equal.
RecordCompare::RecordCompare(const CheckedLayout& oldLayout, const CheckedLayout& newLayout,
                             CompareOptions options)
    : old_(&oldLayout), new_(&newLayout), options_(std::move(options)),
      oneLayout_(&oldLayout == &newLayout)
{
}

Expected<RecordCompare> RecordCompare::prepare(const CheckedLayout& oldLayout,
                                               const CheckedLayout& newLayout,
                                               CompareOptions options)
{
    // run() dereferences the record type without a test when there are key fields; this refusal is
    // what makes that valid.
    if (!options.keyFields.empty() && !options.recordType)
        return Refusal{std::string(msg::kCompareKeyNeedsType)};
    RecordCompare compare(oldLayout, newLayout, std::move(options));
    // The object is handed out after the pairing has succeeded, so run() can count on types_
    // having an entry for each old record type.
    if (std::optional<Refusal> refusal = compare.pairRecordTypes())
        return std::move(*refusal);
    return compare;
}

// Pairs the record types first, then checks and pairs the fields of those that will be compared.
// Returns the first refusal met; types_ and the two name lists may be partly filled by then, and
// prepare() drops the object.
std::optional<Refusal> RecordCompare::pairRecordTypes()
{
    const CheckedLayout& o = *old_;
    const CheckedLayout& n = *new_;
    // Record types outside the comparison get an entry too, because types_ is indexed by the old
    // layout's type number.
    types_.resize(o.recordTypeCount());
    for (size_t k = 0; k < o.recordTypeCount(); ++k) {
        TypePair& pair = types_[k];
        // With one layout each type pairs with itself. A search by description would send two
        // types of the same description to the first of them.
        if (oneLayout_) {
            pair.newType = k;
            pair.matched = true;
        } else {
            const std::string_view description = trim(o.recordType(k).description);
            for (size_t m = 0; m < n.recordTypeCount() && !pair.matched; ++m) {
                if (trim(n.recordType(m).description) == description) {
                    pair.newType = m;
                    pair.matched = true;
                }
            }
            // Position is the fallback when no description matches and both layouts have as many
            // types: with three on each side, an old type 1 whose description was changed pairs
            // with new type 1.
            if (!pair.matched && o.recordTypeCount() == n.recordTypeCount()) {
                pair.newType = k;
                pair.matched = true;
            }
        }
    }
    const std::vector<size_t> compared = [&] {
        std::vector<size_t> all;
        for (size_t k = 0; k < types_.size(); ++k) {
            if (!options_.recordType || *options_.recordType == k)
                all.push_back(k);
        }
        return all;
    }();
    for (const size_t k : compared) {
        TypePair& pair = types_[k];
        // An unmatched type is refused if it was chosen. When everything is compared it is passed
        // over, and pairUp() reports its records as deleted and inserted.
        if (!pair.matched) {
            if (options_.recordType)
                return Refusal{msg::compareNoSuchRecordType(k + 1, o.recordType(k).description)};
            continue;
        }
        if (o.widthError(k))
            return Refusal{*o.widthError(k)};
        if (n.widthError(pair.newType))
            return Refusal{*n.widthError(pair.newType)};
        const auto& oldFields = o.fields(k);
        const auto& newFields = n.fields(pair.newType);
        // Without a record type, a field may belong to some record types only.
        for (const std::string& name : options_.ignoredFields) {
            // An ignored field is refused when both sides lack it; being present on one side is
            // enough. Without a chosen record type unknown names pass silently.
            if (options_.recordType && fieldsNamed(o, k, name).empty() &&
                fieldsNamed(n, pair.newType, name).empty())
                return Refusal{msg::compareNoSuchField(trim(name), k + 1, "old")};
        }
        for (const std::string& name : options_.keyFields) {
            const std::vector<size_t> a = fieldsNamed(o, k, name);
            const std::vector<size_t> b = fieldsNamed(n, pair.newType, name);
            if (a.empty())
                return Refusal{msg::compareNoSuchField(trim(name), k + 1, "old")};
            if (b.empty())
                return Refusal{msg::compareNoSuchField(trim(name), pair.newType + 1, "new")};
            // A key uses the first field of its name on each side. It is numeric when both fields
            // are of type N; otherwise both sides are compared as text, so 007 and 7 would be
            // different keys.
            pair.keys.push_back(
                {a[0], b[0], oldFields[a[0]].type == 'N' && newFields[b[0]].type == 'N'});
        }
        // Fields of the same name pair in order: the second FILLER with the second.
        std::map<std::string_view, size_t> seen;
        // Marks the new fields that found an old partner; those left unmarked are collected in
        // onlyInNew_ below.
        std::vector<bool> newPaired(newFields.size(), false);
        for (size_t j = 0; j < oldFields.size(); ++j) {
            const std::string& name = oldFields[j].name;
            const std::vector<size_t> same = fieldsNamed(n, pair.newType, name);
            // How many earlier old fields had this name. With three old FILLERs and two new ones
            // the third gets 2, which is past the end of `same`, so FILLER goes into onlyInOld_.
            const size_t nth = seen[name]++;
            if (nth >= same.size()) {
                if (std::find(onlyInOld_.begin(), onlyInOld_.end(), name) == onlyInOld_.end())
                    onlyInOld_.push_back(name);
                continue;
            }
            // Marked before the ignored names are looked at, so an ignored field that both sides
            // have is not listed as missing from the old side.
            newPaired[same[nth]] = true;
            const bool ignored =
                std::any_of(options_.ignoredFields.begin(), options_.ignoredFields.end(),
                            [&name](const std::string& i) { return trim(i) == name; });
            if (!ignored)
                pair.fields.push_back(
                    {j, same[nth], oldFields[j].type == 'N' && newFields[same[nth]].type == 'N'});
        }
        for (size_t j = 0; j < newFields.size(); ++j) {
            const std::string& name = newFields[j].name;
            if (!newPaired[j] &&
                std::find(onlyInNew_.begin(), onlyInNew_.end(), name) == onlyInNew_.end())
                onlyInNew_.push_back(name);
        }
    }
    return std::nullopt;
}

// Pairs the records either side by side or through a KeyIndex over the old file, and passes each
// pair to pairUp(), which counts it or tells the sink.
CompareCounts RecordCompare::run(const DataText& oldText, const DataText& newText,
                                 const DifferenceSink& sink) const
{
    CompareCounts counts;
    // One object serves all differences. The sink gets a reference to it, and its fields are
    // cleared or overwritten for later records, so a sink that keeps a difference must copy it.
    RecordDifference difference;
    std::string scratch, oldForm, newForm;

    const auto tell = [&](DifferenceKind kind, uint64_t oldRecord, uint64_t newRecord,
                          std::string_view description) {
        difference.kind = kind;
        difference.oldRecord = oldRecord;
        difference.newRecord = newRecord;
        difference.description = description;
        // Drops the field changes of an earlier changed pair. For a changed pair they must stay,
        // since pairUp() has just collected them here.
        if (kind != DifferenceKind::Changed)
            difference.fields.clear();
        (kind == DifferenceKind::Changed    ? counts.changed
         : kind == DifferenceKind::Inserted ? counts.inserted
                                            : counts.deleted)++;
        sink(difference);
    };
    const auto deleted = [&](size_t index, size_t type) {
        tell(DifferenceKind::Deleted, index + 1, 0,
             old_->recordTypeCount() ? std::string_view(old_->recordType(type).description)
                                     : std::string_view());
    };
    const auto inserted = [&](size_t index, size_t type) {
        tell(DifferenceKind::Inserted, 0, index + 1,
             new_->recordTypeCount() ? std::string_view(new_->recordType(type).description)
                                     : std::string_view());
    };
    // A pair of records: same, changed, or, of record types that do not pair,
    // a deleted and an inserted record.
    const auto pairUp = [&](size_t oldIndex, std::string_view oldRecord, size_t oldType,
                            size_t newIndex, std::string_view newRecord, size_t newType) {
        // The range test comes first: with a layout of no record types types_ is empty and must
        // not be indexed.
        if (oldType >= types_.size() || !types_[oldType].matched ||
            types_[oldType].newType != newType) {
            // A layout of no record types has nothing to tell the records by
            // but their bytes.
            if (types_.empty() && oneLayout_ && oldRecord == newRecord) {
                ++counts.same;
                return;
            }
            deleted(oldIndex, oldType);
            inserted(newIndex, newType);
            return;
        }
        // Equal bytes mean equal values under one layout, which saves the decoding. Under two
        // layouts the same bytes can decode differently, so the fields are compared there.
        if (oneLayout_ && oldRecord == newRecord) {
            ++counts.same;
            return;
        }
        difference.fields.clear();
        for (const FieldPair& f : types_[oldType].fields) {
            compareForm(*old_, oldType, f.oldField, f.numeric, oldRecord, scratch, oldForm);
            compareForm(*new_, newType, f.newField, f.numeric, newRecord, scratch, newForm);
            // The shown values are made for differing fields alone, because equal records would
            // pay for strings nobody reads.
            if (oldForm != newForm)
                difference.fields.push_back({old_->fields(oldType)[f.oldField].name,
                                             shownValue(*old_, oldType, f.oldField, oldRecord),
                                             shownValue(*new_, newType, f.newField, newRecord)});
        }
        // Records of different bytes still count as the same when no compared field differs, for
        // example when the change lies in an ignored field or in the spelling of a number.
        if (difference.fields.empty()) {
            ++counts.same;
            return;
        }
        tell(DifferenceKind::Changed, oldIndex + 1, newIndex + 1,
             new_->recordType(newType).description);
    };

    const std::optional<size_t> newRecordType =
        options_.recordType ? std::optional<size_t>(types_[*options_.recordType].newType)
                            : std::nullopt;
    // The lambda encloses the reading of both texts, so a mapped file cut short meanwhile is dealt
    // with here. A return inside it leaves the lambda, and the counts are still answered.
    guardMappedReads([&] {
        RecordCursor oldRecords(oldText, *old_, CompareSide::Old, options_.recordType,
                                options_.filter);
        RecordCursor newRecords(newText, *new_, CompareSide::New, newRecordType, options_.filter);
        if (options_.keyFields.empty()) {
            // Both cursors step together, so pairing goes by position among the records kept, not
            // by line number. With five old and three new records, three pairs are made and old
            // records 4 and 5 are deleted.
            bool moreOld = oldRecords.next(), moreNew = newRecords.next();
            for (; moreOld && moreNew; moreOld = oldRecords.next(), moreNew = newRecords.next())
                pairUp(oldRecords.index(), oldRecords.record(), oldRecords.type(),
                       newRecords.index(), newRecords.record(), newRecords.type());
            for (; moreOld; moreOld = oldRecords.next())
                deleted(oldRecords.index(), oldRecords.type());
            for (; moreNew; moreNew = newRecords.next())
                inserted(newRecords.index(), newRecords.type());
            return;
        }
        const size_t oldType = *options_.recordType;
        const size_t newType = *newRecordType;
        const TypePair& pair = types_[oldType];
        std::string form;
        // Keys are made a batch at a time and their slots read ahead, so that
        // the index's and the old file's memory is fetched for many records
        // at once rather than waited for one by one.
        constexpr size_t kBatch = 32;
        struct Pending {
            std::string key;
            uint64_t hash = 0;
            size_t record = 0;
            std::string_view bytes;
        };
        std::vector<Pending> batch(kBatch);
        // Builds the key from the compare forms, so keys pair by value. `old` selects which field
        // index of each pair applies; `scratch` and `form` are shared buffers, overwritten for
        // each field.
        const auto keyOf = [&](const CheckedLayout& layout, size_t type, bool old,
                               std::string_view record, std::string& key) {
            key.clear();
            for (const FieldPair& f : pair.keys) {
                compareForm(layout, type, old ? f.oldField : f.newField, f.numeric, record, scratch,
                            form);
                // With more than one field, the length before each part keeps
                // ("ab", "c") from ("a", "bc").
                if (pair.keys.size() > 1) {
                    // The length is written in the machine's own byte order, which is enough
                    // because keys are compared within this run and not stored. A single-field key
                    // needs no length.
                    const auto length = static_cast<uint32_t>(form.size());
                    key.append(reinterpret_cast<const char*>(&length), sizeof length);
                }
                key += form;
            }
        };
        // Fills the batch from `records`; answers how many it holds.
        const auto fill = [&](RecordCursor& records, const CheckedLayout& layout, size_t type,
                              bool old, const KeyIndex& index) {
            size_t n = 0;
            // The room in the batch is tested before next(); the other way round, a full batch
            // would have moved the cursor on and lost a record.
            while (n < kBatch && records.next()) {
                Pending& p = batch[n++];
                keyOf(layout, type, old, records.record(), p.key);
                p.hash = KeyIndex::hashOf(p.key);
                p.record = records.index();
                p.bytes = records.record();
                index.prefetch(p.hash);
            }
            return n;
        };
        // KeyIndex needs its size at construction and throws when more is added, so the old file
        // is read once just to count. The filter is asked again while adding and must give the
        // same answers both times.
        size_t oldCount = 0;
        {
            RecordCursor counter(oldText, *old_, CompareSide::Old, oldType, options_.filter);
            while (counter.next())
                ++oldCount;
        }
        KeyIndex index(oldCount);
        // All old records are added before the first take(). The batch is used up before it is
        // filled again, and an empty one ends the loop.
        for (size_t n; (n = fill(oldRecords, *old_, oldType, true, index)) > 0;) {
            for (size_t i = 0; i < n; ++i)
                index.add(batch[i].key, batch[i].hash, batch[i].record);
        }
        std::vector<std::optional<uint64_t>> taken(kBatch);
        for (size_t n; (n = fill(newRecords, *new_, newType, false, index)) > 0;) {
            for (size_t i = 0; i < n; ++i) {
                // Equal keys pair in file order: if old records 1 and 4 and three new records
                // share a key, the first new one gets 1, the second gets 4 and the third is
                // inserted.
                taken[i] = index.take(batch[i].key, batch[i].hash);
                if (taken[i])
                    __builtin_prefetch(oldText.line(*taken[i]).data());
            }
            // A second pass over the batch, so that the old records requested above can arrive
            // while the remaining keys are looked up. It also keeps the differences in the new
            // file's order.
            for (size_t i = 0; i < n; ++i) {
                if (taken[i])
                    pairUp(*taken[i], oldText.line(*taken[i]), oldType, batch[i].record,
                           batch[i].bytes, newType);
                else
                    inserted(batch[i].record, newType);
            }
        }
        // What is left over is known once every new record has had its turn, so the deletions come
        // last.
        for (const uint64_t record : index.left())
            deleted(record, oldType);
    });
    return counts;
}

} // namespace lindrel
