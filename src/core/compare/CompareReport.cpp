// SPDX-License-Identifier: Apache-2.0
#include "compare/CompareReport.h"

#include "export/TableExport.h"
#include "text/Utf8.h"

namespace lindrel {
namespace {

// A text as a JSON string; bytes that are not UTF-8 are read as Latin-1.
void appendJsonText(std::string& out, std::string_view text)
{
    std::string utf8;
    appendAsUtf8(utf8, text);
    appendJsonString(out, utf8);
}

// An empty list becomes [], so both keys of the object stay present when only one side has names:
// a single old name A gives {"onlyInOld":["A"],"onlyInNew":[]}.
void appendJsonNames(std::string& out, const std::vector<std::string>& names)
{
    out += '[';
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0)
            out += ',';
        appendJsonText(out, names[i]);
    }
    out += ']';
}

std::string_view kindName(DifferenceKind kind)
{
    switch (kind) {
    case DifferenceKind::Changed:
        return "changed";
    case DifferenceKind::Inserted:
        return "inserted";
    case DifferenceKind::Deleted:
        // Leaves the switch for the return below, so that a value comes back on every path;
        // without a default the compiler can warn about a kind that is added but not handled.
        break;
    }
    return "deleted";
}

} // namespace

void appendOnlyOneSide(CompareFormat format, const std::vector<std::string>& onlyInOld,
                       const std::vector<std::string>& onlyInNew, std::string& out)
{
    if (onlyInOld.empty() && onlyInNew.empty())
        return;
    if (format == CompareFormat::JsonLines) {
        out += "{\"onlyInOld\":";
        appendJsonNames(out, onlyInOld);
        out += ",\"onlyInNew\":";
        appendJsonNames(out, onlyInNew);
        out += "}\n";
        return;
    }
    // Text takes the names byte for byte; only the JSON branch converts them to UTF-8 and escapes
    // them.
    for (const std::string& name : onlyInOld)
        out += "only in old: " + name + "\n";
    for (const std::string& name : onlyInNew)
        out += "only in new: " + name + "\n";
}

void appendDifference(CompareFormat format, const RecordDifference& d, std::string& out)
{
    // These two settle for both formats which record numbers appear: a changed record has both,
    // and the number of a missing side is not written.
    const bool hasOld = d.kind != DifferenceKind::Inserted;
    const bool hasNew = d.kind != DifferenceKind::Deleted;
    if (format == CompareFormat::JsonLines) {
        out += "{\"kind\":\"";
        out += kindName(d.kind);
        out += '"';
        if (hasOld)
            out += ",\"old\":" + std::to_string(d.oldRecord);
        if (hasNew)
            out += ",\"new\":" + std::to_string(d.newRecord);
        out += ",\"type\":";
        appendJsonText(out, d.description);
        // A changed record gets the key even when its list is empty, as an empty array.
        if (d.kind == DifferenceKind::Changed) {
            out += ",\"fields\":[";
            for (size_t i = 0; i < d.fields.size(); ++i) {
                const FieldChange& f = d.fields[i];
                out += i > 0 ? ",{\"name\":" : "{\"name\":";
                appendJsonText(out, f.name);
                out += ",\"old\":";
                appendJsonText(out, f.oldValue);
                out += ",\"new\":";
                appendJsonText(out, f.newValue);
                out += '}';
            }
            out += ']';
        }
        out += "}\n";
        return;
    }
    out += kindName(d.kind);
    // The number has to be a string before it is added: ' ' + 7 would be the sum 39, appended as a
    // single character.
    if (hasOld)
        out += ' ' + std::to_string(d.oldRecord);
    if (hasNew)
        out += ' ' + std::to_string(d.newRecord);
    out += ' ';
    out += d.description;
    out += '\n';
    // Unlike the JSON branch, this loop does not look at the kind: field lines appear for whatever
    // the list holds. A field QTY that went from 5 to 7 gives "  QTY: 5 -> 7".
    for (const FieldChange& f : d.fields) {
        out += "  ";
        out += f.name;
        out += ": ";
        appendCsv(out, f.oldValue);
        out += " -> ";
        appendCsv(out, f.newValue);
        out += '\n';
    }
}

void appendSummary(CompareFormat format, const CompareCounts& c, std::string& out)
{
    if (format == CompareFormat::JsonLines) {
        // Counts of zero are written as well, so the object has the same four keys each time.
        out += "{\"same\":" + std::to_string(c.same) + ",\"changed\":" + std::to_string(c.changed) +
               ",\"inserted\":" + std::to_string(c.inserted) +
               ",\"deleted\":" + std::to_string(c.deleted) + "}\n";
        return;
    }
    out += std::to_string(c.same) + " same, " + std::to_string(c.changed) + " changed, " +
           std::to_string(c.inserted) + " inserted, " + std::to_string(c.deleted) + " deleted\n";
}

} // namespace lindrel
