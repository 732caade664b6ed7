// SPDX-License-Identifier: Apache-2.0
#include "copybook/CopybookImport.h"

#include "copybook/CopybookReader.h"
#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "layout/Picture.h"
#include "text/Error.h"

#include <algorithm>
#include <optional>
#include <set>

namespace lindrel {
namespace {

// Sizes beyond any record stop growing here rather than overflow.
constexpr int64_t kHugeSize = int64_t(1) << 50;
// All descriptions of the fields together: 88 levels and redefinitions under
// a large OCCURS must not fill the memory.
constexpr size_t kMaxDescriptionBytes = size_t(64) << 20;

// Multiplies sizes and counts that are not negative, and stops at the cap: 2^40 times 2^20 fits in
// 64 bits but still gives 2^50.
int64_t times(int64_t a, int64_t b)
{
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r) || r > kHugeSize)
        return kHugeSize;
    return r;
}

// With both arguments at or below the cap the sum is at most 2^51, so it cannot overflow before it
// is cut back.
int64_t plus(int64_t a, int64_t b)
{
    return std::min(a + b, kHugeSize);
}

// Changes ASCII letters alone and does not depend on the locale.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of `b` as `a` has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

// A description as long as a layout file keeps.
void appendDescription(std::string& description, std::string_view text)
{
    if (!description.empty())
        description += "; ";
    description += text;
    // The cut leaves exactly kMaxValue bytes, the three dots included. Adding to a description
    // that is already full cuts it again to the same length.
    if (description.size() > IniFile::kMaxValue) {
        description.resize(IniFile::kMaxValue - 3);
        description += "...";
    }
}

// What the import knows of an item once its picture is read.
struct ItemShape {
    int64_t size = 0;        // bytes of one element
    int64_t total = 0;       // bytes of all its elements
    int64_t fields = 0;      // at most this many fields, padding included
    int64_t leastFields = 0; // at least this many fields in any record type
    std::string picture;     // the layout's Picture key; empty for PIC N
    std::string type;
    std::string decimals;
    std::string usage; // the usage in effect
};

// Turns a copybook into record types in two walks over its items: shape() works out sizes from the
// bottom up, then emit() writes the fields from the top down. An object is good for one run(),
// which moves the notes out and leaves the counters as they are.
class Importer {
  public:
    // The file name and the options are not copied and must outlive the object. shapes_ runs
    // parallel to the items of the book and is not resized later, so references into it stay valid
    // during the recursion.
    Importer(std::string_view text, std::string_view fileName, const CopybookImportOptions& options)
        : fileName_(fileName), options_(options), book_(readCopybook(text, fileName))
    {
        notes_ = std::move(book_.notes);
        shapes_.resize(book_.items.size());
    }

    CopybookImport run()
    {
        CopybookImport result;
        Layout& layout = result.layout;
        layout.title = options_.title.empty() ? titleOf(fileName_) : options_.title;
        layout.encoding = options_.encoding;
        layout.recordFormat = options_.recordFormat;
        // Shaping comes first because the field check and the emitting both read the sizes. The
        // checks come before the record types are built, so a copybook that is far too large fails
        // early.
        for (int record : book_.records)
            shape(record, {}, {});
        checkCounts();
        checkFieldCount();
        for (int record : book_.records)
            addRecordTypes(record, layout);
        applyConditions(layout);
        result.notes = std::move(notes_);
        return result;
    }

  private:
    static std::string titleOf(std::string_view path)
    {
        // Without a slash find_last_of() gives npos, and npos + 1 is 0, so the whole path is the
        // name. The last extension goes and a leading dot stays: lib/CUST.V2.cpy becomes CUST.V2.
        std::string_view name = path.substr(path.find_last_of('/') + 1);
        const size_t dot = name.rfind('.');
        if (dot != std::string_view::npos && dot > 0)
            name = name.substr(0, dot);
        return std::string(name);
    }

    std::string at(int line) const
    {
        return std::string(fileName_) + ":" + std::to_string(line) + ": ";
    }
    [[noreturn]] void fail(int line, const std::string& reason) const
    {
        throw Error(at(line) + reason);
    }

    const CopybookItem& item(int i) const { return book_.items[static_cast<size_t>(i)]; }
    const ItemShape& shapeOf(int i) const { return shapes_[static_cast<size_t>(i)]; }

    // Reads the pictures and works out the sizes, with the group's usage and
    // sign carried down to the items under it.
    void shape(int i, const std::string& groupUsage, const std::string& groupSign)
    {
        const CopybookItem& it = item(i);
        ItemShape& s = shapes_[static_cast<size_t>(i)];
        // An item's own usage and sign win over those of the group around it, and the result is
        // handed to its children in turn.
        s.usage = it.usage.empty() ? groupUsage : it.usage;
        const std::string sign = it.sign.empty() ? groupSign : it.sign;
        // A level 0 item takes the group branch even without children, so no picture is looked for
        // on it.
        if (it.children.empty() && it.level != 0) {
            shapeField(it, s, sign);
        } else {
            int64_t size = 0;
            int64_t fields = 0;
            int64_t least = 0;
            // Takes the children in runs that share a redefinitionHead. The first item of a run
            // must name itself as the head; otherwise the inner loop would not advance `c`.
            for (size_t c = 0; c < it.children.size();) {
                const int head = it.children[c];
                int64_t slot = 0;
                int64_t most = 0;
                int64_t fewest = kHugeSize;
                for (; c < it.children.size() && item(it.children[c]).redefinitionHead == head;
                     ++c) {
                    shape(it.children[c], s.usage, sign);
                    // Alternatives share their storage, so the run takes the bytes of the largest:
                    // an item of 10 bytes redefined by one of 14 takes 14.
                    slot = std::max(slot, shapeOf(it.children[c]).total);
                    most = std::max(most, shapeOf(it.children[c]).fields);
                    fewest = std::min(fewest, shapeOf(it.children[c]).leastFields);
                }
                least = plus(least, fewest);
                size = plus(size, slot);
                // The one added is for the FILLER that may pad a shorter alternative, so that
                // `fields` stays an upper bound.
                fields = plus(fields, plus(most, 1));
            }
            s.size = size;
            s.fields = fields;
            // Conditions become descriptions of fields, and a group makes no field of its own; a
            // note keeps them from vanishing unseen.
            if (!it.conditions.empty()) {
                std::string conditions;
                for (const std::string& c : it.conditions)
                    appendDescription(conditions, c);
                notes_.push_back(at(it.line) + "the condition names of the group " + it.name +
                                 " are left out: " + conditions);
            }
            s.leastFields = least;
        }
        ItemShape& done = shapes_[static_cast<size_t>(i)];
        // A table counts with its largest number of elements, also under DEPENDING ON: 12 bytes
        // with OCCURS 5 make a total of 60.
        done.total = times(done.size, it.occurs ? it.occursMax : 1);
        // shapeField() leaves the field count at 0, so an elementary item is raised to one field
        // before its OCCURS is applied.
        done.fields = times(std::max<int64_t>(done.fields, 1), it.occurs ? it.occursMax : 1);
        done.leastFields =
            times(it.children.empty() ? 1 : done.leastFields, it.occurs ? it.occursMax : 1);
    }

    void shapeField(const CopybookItem& it, ItemShape& s, const std::string& sign)
    {
        const bool floating = s.usage == "COMP-1" || s.usage == "COMP-2";
        // The floating usages have no picture; the usage word itself is what parsePicture() reads
        // and what the layout keeps.
        if (floating) {
            s.picture = s.usage;
        } else if (it.picture.find('N') != std::string::npos || s.usage == "NATIONAL") {
            // Two bytes a character; read as text of twice the width.
            std::string asText = it.picture;
            // The X form serves to count the characters: N(10) is read as X(10), and doubled it
            // gives a C field of 20 bytes. s.picture stays empty, which describe() relies on to
            // show the original picture.
            std::replace(asText.begin(), asText.end(), 'N', 'X');
            const std::optional<Picture> p = parsePicture(asText);
            if (!p)
                fail(it.line, "cannot read the picture \"" + it.picture + "\" of " + it.name);
            s.size = times(p->size, 2);
            s.type = "C";
            notes_.push_back(at(it.line) + it.name + " PIC " + it.picture +
                             " becomes a C field of " + std::to_string(s.size) + " bytes");
            return;
        } else {
            s.picture = it.picture;
            if (!s.usage.empty() && s.usage != "DISPLAY")
                s.picture += " " + s.usage;
            const bool signedDisplay = !it.picture.empty() && it.picture[0] == 'S' &&
                                       (s.usage.empty() || s.usage == "DISPLAY");
            // A sign clause inherited from a group is dropped silently on items it cannot apply
            // to. A note is made when the item itself carries the clause.
            if (!sign.empty() && signedDisplay)
                s.picture += " SIGN " + sign;
            else if (!it.sign.empty())
                notes_.push_back(at(it.line) + "SIGN " + it.sign + " of " + it.name +
                                 " is left out: it needs a signed picture of usage DISPLAY");
        }
        const std::optional<Picture> p = parsePicture(s.picture);
        if (!p)
            fail(it.line, "cannot read the picture \"" + s.picture + "\" of " + it.name);
        s.size = p->size;
        s.type = p->fieldType();
        s.decimals = p->fieldDecimals();
    }

    // A copybook whose tables make too many fields fails before they are
    // laid out, naming the item whose elements go past the limit.
    void checkFieldCount() const
    {
        // Adds up lower bounds, so what fails here would also fail in countField(). What passes
        // may still fail there, where the exact number is counted.
        int64_t least = 0;
        for (int record : book_.records)
            least = plus(least, shapeOf(record).leastFields);
        if (least <= kMaxLayoutFields)
            return;
        // Starts from the record with the most fields. If the limit is passed by several records
        // together and by none alone, that record is the one named.
        int at = book_.records.front();
        for (int record : book_.records) {
            if (shapeOf(record).leastFields > shapeOf(at).leastFields)
                at = record;
        }
        // Goes down as long as one child alone exceeds the limit. It ends at the item whose own
        // OCCURS, or whose children together, carry the count past it.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (int child : item(at).children) {
                if (shapeOf(child).leastFields > kMaxLayoutFields) {
                    at = child;
                    deeper = true;
                    break;
                }
            }
        }
        fail(item(at).line,
             "the copybook makes more than " + std::to_string(kMaxLayoutFields) + " fields");
    }

    // The count fields of OCCURS ... DEPENDING ON must be items of the copybook.
    void checkCounts() const
    {
        // Names are compared in upper case, as COBOL does not tell case apart. The set covers the
        // items of all records, so the count field may stand anywhere in the copybook.
        std::set<std::string> names;
        for (const CopybookItem& it : book_.items) {
            std::string upperName = it.name;
            std::transform(upperName.begin(), upperName.end(), upperName.begin(), upper);
            names.insert(std::move(upperName));
        }
        for (const CopybookItem& it : book_.items) {
            if (it.dependsOn.empty())
                continue;
            std::string count = it.dependsOn;
            std::transform(count.begin(), count.end(), count.begin(), upper);
            if (!names.count(count))
                fail(it.line, "OCCURS of " + it.name + " DEPENDING ON " + it.dependsOn +
                                  ": no item of the copybook has that name");
        }
    }

    // The set of redefinitions whose alternatives become record types: the
    // first one, nearest to the record level, with at least two groups among
    // its alternatives and no OCCURS above it.
    struct VariantSet {
        // The group whose children include the set. Its members are in copybook order, the
        // redefined item first, and emitChildren() recognises the set by this parent and that
        // first member.
        int parent = -1;
        std::vector<int> members;
        bool fieldsFollow = false;
    };

    // Searches level by level, so a set nearer to the record wins over a deeper one, and on the
    // same level the earlier one wins.
    std::optional<VariantSet> variantSetOf(int record) const
    {
        std::vector<int> level{record};
        while (!level.empty()) {
            std::vector<int> next;
            for (int g : level) {
                const std::vector<int>& children = item(g).children;
                for (size_t c = 0; c < children.size();) {
                    const int head = children[c];
                    VariantSet set;
                    set.parent = g;
                    int groups = 0;
                    for (; c < children.size() && item(children[c]).redefinitionHead == head; ++c) {
                        set.members.push_back(children[c]);
                        groups += item(children[c]).children.empty() ? 0 : 1;
                    }
                    // Two groups are needed: a group redefined by a single elementary item does
                    // not split the record.
                    if (set.members.size() > 1 && groups >= 2) {
                        // Asked of the last member, because the other members are later siblings
                        // of the first and would pass for fields that follow.
                        set.fieldsFollow = followedByFields(set.members.back());
                        return set;
                    }
                }
                for (int child : children) {
                    // Groups with an OCCURS are not entered, as each element of a table could hold
                    // a different alternative.
                    if (!item(child).children.empty() && !item(child).occurs)
                        next.push_back(child);
                }
            }
            level = std::move(next);
        }
        return std::nullopt;
    }

    // Whether an item with bytes comes after `i` in its record.
    bool followedByFields(int i) const
    {
        // Climbs from the item to the record and looks at the later siblings on each level, since
        // bytes may also follow an enclosing group. Items of no bytes do not count.
        for (int at = i; item(at).parent >= 0; at = item(at).parent) {
            const std::vector<int>& siblings = item(item(at).parent).children;
            auto it = std::find(siblings.begin(), siblings.end(), at);
            for (++it; it != siblings.end(); ++it) {
                if (shapeOf(*it).total > 0)
                    return true;
            }
        }
        return false;
    }

    // Where in the tables an item is being written: its subscripts from the outermost table
    // inwards, and the condition under which the element exists. Each element works on its own
    // copy, so siblings do not see its subscripts.
    struct Place {
        std::vector<int64_t> subscripts;
        std::string dependsOn;
        bool inTable = false;
    };

    // Points into the record type being filled. Adding another record type may move that one, so
    // addRecordTypes() makes a new target for each.
    struct Target {
        std::vector<FieldRow>* fields;
        const VariantSet* variants;
        int chosen; // the member of `variants` that this record type holds
    };

    void addRecordTypes(int record, Layout& layout)
    {
        const CopybookItem& r = item(record);
        const std::string name = r.level == 0 ? layout.title : r.name;
        const std::optional<VariantSet> variants = variantSetOf(record);
        // A record with a variant set gives one record type for each member, named after that
        // member; any other record gives one.
        const size_t count = variants ? variants->members.size() : 1;
        for (size_t v = 0; v < count; ++v) {
            RecordType& rt = layout.recordTypes.emplace_back();
            // The bound can be as large as the size cap, so it is held to the fields still
            // allowed; reserving it unchecked could ask for far too much memory.
            rt.fields.reserve(static_cast<size_t>(
                std::min<int64_t>(shapeOf(record).fields, kMaxLayoutFields - fields_ + 1)));
            rt.description = variants ? item(variants->members[v]).name : name;
            groupNames_.push_back(rt.description);
            Target target{&rt.fields, variants ? &*variants : nullptr,
                          variants ? variants->members[v] : -1};
            emit(record, Place{}, target);
        }
    }

    void emit(int i, const Place& place, const Target& target)
    {
        const CopybookItem& it = item(i);
        const int64_t elements = it.occurs ? it.occursMax : 1;
        const bool variable = it.occurs && !it.dependsOn.empty();
        // The same table comes by once for each element around it and again for each record type;
        // noted_ keeps the note to one.
        if (variable && place.inTable && noted_.insert(i).second)
            notes_.push_back(at(it.line) + "the table " + it.name + " (OCCURS DEPENDING ON " +
                             it.dependsOn + ") lies inside another table: it is kept at its " +
                             std::to_string(it.occursMax) + " elements");
        for (int64_t e = 1; e <= elements; ++e) {
            Place inner = place;
            if (it.occurs) {
                inner.subscripts.push_back(e);
                inner.inTable = true;
                // The fields of element 3 of a table depending on CNT get "CNT 3". Tables inside
                // it inherit that text through the copied place, while a variable table inside
                // another table adds none of its own.
                if (variable && !place.inTable)
                    inner.dependsOn = it.dependsOn + " " + std::to_string(e);
            }
            if (it.children.empty() && it.level != 0)
                emitField(i, inner, target);
            else
                emitChildren(i, inner, target);
        }
    }

    void emitChildren(int g, const Place& place, const Target& target)
    {
        const std::vector<int>& children = item(g).children;
        for (size_t c = 0; c < children.size();) {
            const int head = children[c];
            std::vector<int> members;
            int64_t slot = 0;
            for (; c < children.size() && item(children[c]).redefinitionHead == head; ++c) {
                members.push_back(children[c]);
                slot = std::max(slot, shapeOf(children[c]).total);
            }
            std::vector<FieldRow>& out = *target.fields;
            // At the variant set this record type gets its chosen member alone; the other
            // alternatives belong to the other record types.
            if (target.variants && target.variants->parent == g &&
                target.variants->members.front() == head) {
                emit(target.chosen, place, target);
                // Padding keeps later fields at their offsets: of alternatives of 30 and 50 bytes,
                // the shorter gets a FILLER of 20. With nothing behind the set the record type
                // simply ends with its own bytes.
                if (target.variants->fieldsFollow)
                    pad(slot - shapeOf(target.chosen).total, item(target.chosen).line, out);
                continue;
            }
            // An index rather than a reference, because adding fields may move the rows.
            const size_t first = out.size();
            emit(head, place, target);
            pad(slot - shapeOf(head).total, item(head).line, out);
            // Outside the variant set only the redefined item makes fields; the redefinitions are
            // told in the description of its first field. The size test covers an item that made
            // no field at all.
            if (members.size() > 1 && out.size() > first) {
                std::string text;
                for (size_t m = 1; m < members.size(); ++m)
                    appendDescription(text, "REDEFINES: " + describe(members[m]));
                addDescription(out[first], text, item(head).line);
            }
        }
    }

    void pad(int64_t bytes, int line, std::vector<FieldRow>& out)
    {
        // The slot is as large as its largest alternative, so that one comes here with 0 and gets
        // no FILLER.
        if (bytes <= 0)
            return;
        countField(line);
        const std::string n = std::to_string(bytes);
        out.emplace_back("FILLER", "C", n, "", "", "X(" + n + ")");
    }

    void countField(int line)
    {
        // Counts the fields of all record types together, padding included, and before the row is
        // added. Exactly kMaxLayoutFields fields are still accepted.
        if (++fields_ > kMaxLayoutFields)
            fail(line,
                 "the copybook makes more than " + std::to_string(kMaxLayoutFields) + " fields");
    }

    void addDescription(FieldRow& row, std::string_view text, int line)
    {
        const size_t before = row.description.size();
        appendDescription(row.description, text);
        // Adds the growth rather than the length of the text, since a full description is cut and
        // may not grow at all.
        descriptionBytes_ += row.description.size() - before;
        if (descriptionBytes_ > kMaxDescriptionBytes)
            fail(line, "the descriptions of the copybook's fields take more than " +
                           std::to_string(kMaxDescriptionBytes >> 20) + " MB");
    }

    void emitField(int i, const Place& place, const Target& target)
    {
        const CopybookItem& it = item(i);
        const ItemShape& s = shapeOf(i);
        countField(it.line);
        std::string name = it.name;
        // An element's field carries its subscripts, as in QTY(2,3) for the third inner element of
        // the second outer one. FILLER keeps its plain name.
        if (!it.filler && !place.subscripts.empty()) {
            name += '(';
            for (size_t k = 0; k < place.subscripts.size(); ++k) {
                if (k)
                    name += ',';
                name += std::to_string(place.subscripts[k]);
            }
            name += ')';
        }
        // The size is that of one element, because every element gets a row of its own. The
        // reference stays valid below, where only descriptions change.
        FieldRow& row = target.fields->emplace_back(std::move(name), s.type, std::to_string(s.size),
                                                    s.decimals, "", s.picture, place.dependsOn);
        for (const std::string& condition : it.conditions)
            addDescription(row, condition, it.line);
    }

    // An item as the description of a redefinition tells it.
    std::string describe(int i) const
    {
        const CopybookItem& it = item(i);
        const ItemShape& s = shapeOf(i);
        std::string text = it.name;
        if (it.children.empty()) {
            // Gives texts such as ADDR (CITY PIC X(20), ZIP PIC 9(5)). A floating item shows its
            // usage without the word PIC, and a national one falls back to the copybook's picture.
            if (s.usage == "COMP-1" || s.usage == "COMP-2")
                text += " " + s.usage;
            else
                text += " PIC " + (s.picture.empty() ? it.picture : s.picture);
        } else {
            text += " (";
            // Stops once the text is longer than a layout file keeps. Together with the cut at the
            // end, which applies on each level, this bounds the text of a large group.
            for (size_t c = 0; c < it.children.size() && text.size() <= IniFile::kMaxValue; ++c) {
                if (c)
                    text += ", ";
                text += describe(it.children[c]);
            }
            text += ")";
        }
        if (it.occurs)
            text += " OCCURS " + std::to_string(it.occursMax);
        if (text.size() > IniFile::kMaxValue)
            text.resize(IniFile::kMaxValue);
        return text;
    }

    void applyConditions(Layout& layout)
    {
        std::vector<RecordType>& types = layout.recordTypes;
        if (!options_.conditionField.empty()) {
            bool found = false;
            for (RecordType& rt : types) {
                // Takes the first field of that name in each record type, whatever its case.
                // Fields of tables must be named with their subscripts, because these are part of
                // the field's name here.
                auto it = std::find_if(rt.fields.begin(), rt.fields.end(), [&](const FieldRow& f) {
                    return sameName(f.name, options_.conditionField);
                });
                if (it == rt.fields.end()) {
                    notes_.push_back("Record type " + rt.description + " has no field " +
                                     options_.conditionField +
                                     ": its condition field is left empty");
                    continue;
                }
                found = true;
                // Keeps the copybook's spelling of the name instead of the one given in the
                // options.
                rt.conditionField = it->name;
                rt.conditionRow = restoreConditionRow(rt.fields, rt.conditionField);
            }
            // Record types without the field get a note; it is an error when none of them has it.
            if (!found)
                throw Error("--condition-field " + options_.conditionField +
                            " names no field of the copybook");
        }
        for (const auto& [group, value] : options_.conditions) {
            bool found = false;
            for (size_t k = 0; k < types.size(); ++k) {
                // Compares with the group that made each record type. If several records have a
                // group of that name, each of their record types gets the value, and a later entry
                // for the same name replaces an earlier one.
                if (sameName(groupNames_[k], group)) {
                    types[k].conditionValue = value;
                    found = true;
                }
            }
            if (!found)
                throw Error(
                    std::string("--condition ")
                        .append(group)
                        .append("=")
                        .append(value)
                        .append(" names no group that makes a record type of the copybook"));
        }
        // Records that nothing tells apart go to the first record type
        // without a condition field, never to none.
        for (RecordType& rt : types)
            rt.takesOtherRecords = rt.conditionField.empty() && describesMainframeRecords(layout);
        // A single record type has nothing to be told apart from, so missing conditions are not
        // worth a note.
        if (types.size() < 2)
            return;
        std::string unset;
        for (const RecordType& rt : types) {
            // Telling types apart takes both the field and the value, so a record type that lacks
            // either is listed.
            if (rt.conditionField.empty() || rt.conditionValue.empty())
                unset += (unset.empty() ? "" : ", ") + rt.description;
        }
        if (!unset.empty())
            notes_.push_back("The condition field or value of record types " + unset +
                             " is empty: set them in the layout, or with --condition-field and "
                             "--condition GROUP=VALUE");
    }

    std::string_view fileName_;
    const CopybookImportOptions& options_;
    Copybook book_;
    std::vector<ItemShape> shapes_;
    std::vector<std::string> notes_;
    // Parallel to layout.recordTypes: addRecordTypes() must add to both together, as
    // applyConditions() uses one index for the two.
    std::vector<std::string> groupNames_; // the group that made each record type
    std::set<int> noted_;
    int64_t fields_ = 0;
    size_t descriptionBytes_ = 0;
};

} // namespace

CopybookImport importCopybook(std::string_view text, std::string_view fileName,
                              const CopybookImportOptions& options)
{
    // A fresh importer for each call, so counters and notes do not carry over from one copybook to
    // the next. What cannot be imported leaves as an Error.
    return Importer(text, fileName, options).run();
}

} // namespace lindrel
