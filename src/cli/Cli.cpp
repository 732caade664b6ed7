// SPDX-License-Identifier: Apache-2.0
#include "Cli.h"
#include "CliArgs.h"
#include "CliRecords.h"
#include "CopybookCommand.h"

#include "Version.h"
#include "checks/DataValidation.h"
#include "checks/LayoutFit.h"
#include "checks/LineCheck.h"
#include "compare/CompareReport.h"
#include "compare/RecordCompare.h"
#include "copybook/CopybookWriter.h"
#include "data/DataText.h"
#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "export/ByteSink.h"
#include "export/SqlQuery.h"
#include "export/TableExport.h"
#include "import/RecordGenerator.h"
#include "import/RecordImport.h"
#include "import/RecordWriter.h"
#include "layout/IniFile.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/RecordEncoder.h"
#include "os/FileRead.h"
#include "os/MappedFile.h"
#include "os/ProgramFolder.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"
#include "where/WhereExpression.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lindrel {
namespace {

// What the usage says below the commands' lines.
constexpr const char* kUsageNotes =
    "list without FOLDER lists the program's folder, then the user's layouts in\n"
    "$XDG_DATA_HOME/lindrel/layouts (~/.local/share/lindrel/layouts).\n"
    "K counts the record types of the layout from 1; 0 or none is every line.\n"
    "N counts the lines of the pane from 1.\n"
    "validate --all lists every line of a wrong length, not only the first, and\n"
    "every field whose data does not fit its picture;\n"
    "stats counts the lines of each record type and the file's fit; fit ranks\n"
    "the layouts of FOLDER (default: the program's folder) by the share of lines\n"
    "(of records, for a layout with a RecordFormat) they fit.\n"
    "With a layout's RecordFormat (F, V, VB) the records stand in place of lines.\n"
    "--where EXPR takes the records that the expression selects, such as\n"
    "  AMOUNT > 10000 and STATUS in ('R', 'S'); each record is tested with its own\n"
    "record type's fields (with --type, K's); filter --count prints their number.\n"
    "compare pairs record i of OLD with record i of NEW (of record type K), or\n"
    "with --key the records of equal key values in any order, and lists the\n"
    "changed fields, the inserted and the deleted records, then the counts; it\n"
    "exits 0 when the files are the same, 1 when they differ. --new-layout reads\n"
    "NEW by LAYOUT2, its fields matched by name.\n"
    "Exit status: 0 nothing wrong, 1 a line of a wrong length or, for validate\n"
    "--all, data that does not fit its picture (for stats, unmatched), 2 an\n"
    "error, 64 a usage error.\n";

int64_t numberOption(const Args& args, const std::string& name, int64_t fallback)
{
    const std::string* text = args.option(name);
    if (!text)
        return fallback;
    int32_t value = 0;
    if (text->empty() || (*text)[0] < '0' || (*text)[0] > '9' || !tryToInt(*text, value))
        throw UsageError{name + " takes a whole number, not '" + *text + "'"};
    return value;
}

// Standard output, through a buffer.
class Output {
  public:
    std::string& buf() { return buffer_.buf(); }
    void maybeFlush() { buffer_.maybeFlush(); }
    void flush() { buffer_.flush(); }
    // Passes a large text on as it is, after what the buffer holds.
    void write(std::string_view bytes)
    {
        flush();
        stdout_.write(bytes);
    }

  private:
    FdSink stdout_{STDOUT_FILENO, "standard output"};
    BufferedOutput buffer_{stdout_};
};

// One line of tab-separated items.
void appendRow(std::string& b, std::initializer_list<std::string_view> items)
{
    bool first = true;
    for (std::string_view item : items) {
        if (!first)
            b += '\t';
        b += item;
        first = false;
    }
    b += '\n';
}

// A whole number as text, without a string of its own.
class Decimal {
  public:
    explicit Decimal(int64_t value)
    {
        size_ = static_cast<size_t>(std::to_chars(text_, text_ + sizeof text_, value).ptr - text_);
    }
    operator std::string_view() const { return {text_, size_}; }

  private:
    char text_[24];
    size_t size_ = 0;
};

// A layout named on the command line must be there: a typo in its path is an
// error, not an empty layout.
Layout loadLayout(const std::string& path)
{
    std::string text;
    if (!readWholeFile(path, text))
        throw Error(msg::cannotOpenFile(path));
    LayoutReadResult read = readLayout(IniFile::fromText(std::move(text)));
    if (!read.error.empty())
        throw Error(read.error);
    return std::move(read.layout);
}

// The loaded data and the pane that a command works on.
struct Session {
    CheckedLayout layout;
    DataText text;
    int recordType = -1; // -1: every line
    LineView pane;
    // For --where: the expression bound to the checked layout.
    std::optional<WhereFilter> where;
    RecordClassifier classifier() const { return RecordClassifier(layout); }
};

// The --type option, from 1 (0 when it is missing), checked against the layout.
int64_t recordTypeOption(const Args& args, const Layout& layout)
{
    const int64_t k = numberOption(args, "--type", 0);
    if (k > static_cast<int64_t>(layout.recordTypes.size()))
        throw Error("Record type " + std::to_string(k) + " does not exist: the layout has " +
                    std::to_string(layout.recordTypes.size()) + " record types");
    return k;
}

// The commands that write one record type need one chosen.
void requireRecordType(const Args& args)
{
    if (numberOption(args, "--type", 0) < 1)
        throw Error(std::string(msg::kSelectFilterFirst));
}

// What openSession leaves in the pane once the data is read: the lines of
// the --type record type, or every line, for a command that picks that
// record type's lines as it reads them (chooseLines).
enum class PaneLines { OfRecordType, All };

// The --where expression read, or nothing when it is not given. Throws Error
// with the message of an expression that cannot be read.
std::optional<WhereExpression> whereOption(const Args& args)
{
    const std::string* text = args.option("--where");
    if (!text)
        return std::nullopt;
    WhereResult<WhereExpression> parsed = parseWhere(*text);
    if (!parsed)
        throw Error(parsed.problem.message);
    return std::move(*parsed.value);
}

void openSession(const Args& args, Session& s, PaneLines lines = PaneLines::OfRecordType)
{
    const std::optional<WhereExpression> where = whereOption(args);
    const Layout layout = loadLayout(args.positional[0]);
    const int64_t k = recordTypeOption(args, layout);
    s.layout = CheckedLayout::check(layout).take();
    DataText::ReadOptions options;
    options.framing = s.layout.framing();
    if (where) {
        WhereResult<WhereFilter> bound = bindWhere(*where, s.layout);
        if (!bound)
            throw Error(bound.problem.message);
        s.where = std::move(bound.value);
    }
    s.text.read(args.positional[1], options);
    s.recordType = static_cast<int>(k) - 1;
    if (s.recordType < 0 || lines == PaneLines::All) {
        s.pane = LineView::whole(s.text);
    } else {
        s.pane = LineView::ofRecordType(s.text, s.classifier(), s.recordType);
    }
}

// For a session opened with every line in its pane: the lines that a pass
// takes. The record type's lines are told as each line is read, which spares
// a pass over the file, where classification cannot fail and the text is
// lines: an error then comes before the first byte written, as it would with
// the pane made first. Else the pane is made the record type's lines here.
LineChoice chooseLines(Session& s, const RecordClassifier& classifier)
{
    if (s.recordType < 0)
        return {};
    if (classifier.canFail() || s.text.framing().isRecords()) {
        s.pane = LineView::ofRecordType(s.text, classifier, s.recordType);
        return {};
    }
    return {&classifier, s.recordType};
}

// Lines a pass over a pane takes in a range before its result is joined.
constexpr size_t kRangeLines = 16384;

// The record type that --where tests `line` as: the --type one, else the
// line's own.
size_t whereRecordType(const Session& s, const RecordClassifier& classifier, std::string_view line)
{
    return static_cast<size_t>(s.recordType >= 0 ? s.recordType : classifier.find(line));
}

// With --where, narrows the pane to the lines that `only` takes and the
// expression selects, in their order; else leaves it as it is.
void selectWhere(Session& s, const RecordClassifier& classifier, const LineChoice& only = {})
{
    if (!s.where)
        return;
    struct Part {
        std::vector<uint32_t> lines;
        WhereScratch scratch;
    };
    std::vector<uint32_t> chosen;
    forEachRange<Part>(
        s.pane.lineCount(), kRangeLines,
        [&s, &classifier, &only](Part& part, size_t from, size_t to) {
            part.lines.clear();
            const auto local = s.pane.localCopy(from, to);
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = s.pane.line(i);
                if (only.takes(line) &&
                    s.where->selects(whereRecordType(s, classifier, line), line, part.scratch))
                    part.lines.push_back(static_cast<uint32_t>(i));
            }
        },
        [&chosen](const Part& part, size_t, size_t) {
            chosen.insert(chosen.end(), part.lines.begin(), part.lines.end());
            return true;
        });
    s.pane = LineView::subset(s.pane, chosen);
}

int cmdList(const Args& args)
{
    const std::vector<CatalogueEntry> entries =
        args.positional.empty() ? listAllLayouts() : listLayouts(args.positional[0]);
    Output out;
    for (const CatalogueEntry& e : entries) {
        out.buf() += e.title;
        out.buf() += '\t';
        out.buf() += e.path;
        out.buf() += '\n';
    }
    out.flush();
    return kExitOk;
}

int cmdLayout(const Args& args)
{
    if (args.has("--type") && !args.has("--cobol"))
        throw UsageError{"--type goes with --cobol"};
    if (args.has("--cobol") && args.has("--write"))
        throw UsageError{"--cobol does not go with --write"};
    const Layout layout = loadLayout(args.positional[0]);
    if (args.has("--cobol")) {
        Output out;
        out.buf() = layoutAsCopybook(layout, static_cast<int>(recordTypeOption(args, layout)) - 1);
        out.flush();
        return kExitOk;
    }
    if (const std::string* target = args.option("--write")) {
        writeLayout(*target, layout);
        return kExitOk;
    }
    Output out;
    std::string& b = out.buf();
    auto item = [&b](std::initializer_list<std::string_view> parts) { appendRow(b, parts); };
    item({"title", layout.title});
    item({"description", layout.description});
    item({"default-data-file", layout.defaultDataFile});
    int k = 0;
    for (const RecordType& rt : layout.recordTypes) {
        const std::string ks = std::to_string(++k);
        item({"record-type", ks, rt.description, rt.conditionField, rt.conditionValue});
        int j = 0;
        for (const FieldRow& f : rt.fields) {
            item({"field", ks, std::to_string(++j), f.name, f.type, f.width, f.decimals,
                  f.description});
            out.maybeFlush();
        }
    }
    out.flush();
    return kExitOk;
}

int cmdFilter(const Args& args)
{
    Session s;
    openSession(args, s, PaneLines::All);
    const RecordClassifier classifier = s.classifier();
    const LineChoice only = chooseLines(s, classifier);
    const bool count = args.has("--count");
    if (s.text.framing().isRecords() && !count) {
        selectWhere(s, classifier);
        FdSink sink(STDOUT_FILENO, "standard output");
        writeRecordsAsTheyStand(s.pane, sink);
        return kExitOk;
    }
    // Ranges of lines are gathered (or counted) on several threads and
    // written in order.
    struct Part {
        ByteRoom bytes;
        size_t taken = 0;
        WhereScratch scratch;
    };
    Output out;
    size_t taken = 0;
    forEachRange<Part>(
        s.pane.lineCount(), kRangeLines,
        [&s, &only, &classifier, count](Part& part, size_t from, size_t to) {
            part.bytes.clear();
            part.taken = 0;
            const auto local = s.pane.localCopy(from, to);
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = s.pane.line(i);
                if (!only.takes(line))
                    continue;
                if (s.where &&
                    !s.where->selects(whereRecordType(s, classifier, line), line, part.scratch))
                    continue;
                ++part.taken;
                if (count)
                    continue;
                char* p = part.bytes.room(line.size() + 1);
                std::memcpy(p, line.data(), line.size());
                p[line.size()] = '\n';
                part.bytes.keep(p + line.size() + 1);
            }
        },
        [&out, &taken](const Part& part, size_t, size_t) {
            taken += part.taken;
            out.write(part.bytes.bytes());
            return true;
        });
    if (count)
        appendRow(out.buf(), {Decimal(static_cast<int64_t>(taken))});
    out.flush();
    return kExitOk;
}

int cmdShow(const Args& args)
{
    Session s;
    openSession(args, s);
    selectWhere(s, s.classifier());
    if (s.where && s.pane.lineCount() == 0)
        throw Error("No record is selected by the expression");
    const int64_t n = numberOption(args, "--line", 1);
    const auto count = static_cast<int64_t>(s.pane.lineCount());
    // The caret may also stand on the empty position after a final line break,
    // and on line 1 of an empty pane.
    const int64_t last = (s.pane.endsWithBreak() || count == 0) ? count + 1 : count;
    if (n < 1 || n > last)
        throw Error("Line " + std::to_string(n) + " is outside the pane, which has " +
                    std::to_string(count) + " lines");
    const std::string_view line =
        n <= count ? s.pane.line(static_cast<size_t>(n - 1)) : std::string_view();
    const RecordClassifier classifier = s.classifier();
    const int t = classifier.find(line);
    Output out;
    std::string& b = out.buf();
    std::vector<DetailRow> rows;
    std::string description;
    if (s.layout.recordTypeCount() > 0) {
        description = s.layout.recordType(static_cast<size_t>(t)).description;
        cutRecord(s.layout, static_cast<size_t>(t), line, rows).take();
    }
    b += "Record Type: " + description + "\n";
    b += "Record Count: " + std::to_string(n) + "/" + std::to_string(count) + "\n";
    for (const DetailRow& row : rows) {
        b += row.number + "\t" + row.name + "\t" + row.value.value_or("") + "\n";
    }
    out.flush();
    return kExitOk;
}

// Every line of the pane of a wrong length, then the count.
int validateAll(const Session& s, const RecordClassifier& classifier)
{
    if (s.layout.recordTypeCount() == 0 && s.pane.lineCount() > 0)
        throw Error(std::string(msg::kNoRecordTypes));
    const LineCheckResult result = checkLines(s.pane, classifier);
    Output out;
    std::string& b = out.buf();
    size_t invalidRecords = 0;
    if (s.layout.decodes()) {
        invalidRecords = appendInvalidData(b, s.pane, s.layout, classifier);
    }
    for (const LineProblem& p : result.problems) {
        if (!p.wrongLength())
            continue;
        appendRow(b, {Decimal(int64_t(p.line) + 1), Decimal(int64_t(p.recordType) + 1),
                      s.layout.recordType(p.recordType).description, Decimal(p.expected),
                      Decimal(p.actual)});
        out.maybeFlush();
    }
    const bool ok = result.wrongLength == 0;
    if (ok && invalidRecords == 0)
        b += msg::kAllRecordsOk;
    else if (!ok)
        b += msg::incorrectLengthCount(result.wrongLength, result.total);
    if (invalidRecords > 0) {
        if (!ok)
            b += '\n';
        b += msg::invalidDataCount(invalidRecords, result.total);
    }
    b += '\n';
    out.flush();
    return ok && invalidRecords == 0 ? kExitOk : kExitInvalid;
}

int cmdValidate(const Args& args)
{
    Session s;
    openSession(args, s);
    const RecordClassifier classifier = s.classifier();
    selectWhere(s, classifier);
    if (args.has("--all"))
        return validateAll(s, classifier);
    const ValidationResult result = validateData(s.pane, classifier);
    Output out;
    out.buf() = result.message() + "\n";
    out.flush();
    return result.ok() ? kExitOk : kExitInvalid;
}

int cmdStats(const Args& args)
{
    Session s;
    openSession(args, s);
    const RecordClassifier classifier = s.classifier();
    selectWhere(s, classifier);
    LineCheckOptions options;
    options.listProblems = false;
    const LineCheckResult result = checkLines(s.pane, classifier, options);
    Output out;
    std::string& b = out.buf();
    for (size_t k = 0; k < result.recordTypes.size(); ++k) {
        const RecordTypeLines& r = result.recordTypes[k];
        appendRow(b, {"record-type", Decimal(int64_t(k) + 1), s.layout.recordType(k).description,
                      Decimal(int64_t(r.lines)), Decimal(int64_t(r.wrongLength))});
        out.maybeFlush();
    }
    const size_t fitting = result.fitting();
    appendRow(b, {"unmatched", Decimal(int64_t(result.unmatched))});
    appendRow(b, {"total", Decimal(int64_t(result.total))});
    appendRow(b, {"fit", fitPercent(fitting, result.total)});
    out.flush();
    return fitting == result.total ? kExitOk : kExitInvalid;
}

int cmdFit(const Args& args)
{
    const std::string folder = args.positional.size() < 2 ? programFolder() : args.positional[1];
    const DataText text = DataText::load(args.positional[0]);
    const std::vector<CatalogueEntry> entries = listLayouts(folder);
    std::vector<std::string> paths;
    paths.reserve(entries.size());
    for (const CatalogueEntry& e : entries)
        paths.push_back(e.path);
    const std::vector<LayoutFit> fits = *rankLayouts(text, paths);
    Output out;
    for (const LayoutFit& f : fits) {
        const CatalogueEntry& e = entries[f.index];
        appendRow(out.buf(), {f.checked ? fitPercent(f.fitting, f.total) : "-", e.title, e.path});
    }
    out.flush();
    return kExitOk;
}

int cmdExport(const Args& args)
{
    const std::string* format = args.option("--format");
    if (!format ||
        (*format != "html" && *format != "csv" && *format != "xlsx" && *format != "jsonl"))
        throw UsageError{"--format takes html, csv, xlsx or jsonl"};
    if (*format == "xlsx" && !args.has("-o"))
        throw UsageError{"a workbook needs -o OUT"};
    const ExportFormat f = *format == "html"    ? ExportFormat::Html
                           : *format == "csv"   ? ExportFormat::Csv
                           : *format == "jsonl" ? ExportFormat::JsonLines
                                                : ExportFormat::Xlsx;
    requireRecordType(args);
    Session s;
    openSession(args, s, PaneLines::All);
    const RecordClassifier classifier = s.classifier();
    LineChoice only = chooseLines(s, classifier);
    if (s.where) {
        selectWhere(s, classifier, only);
        only = {};
    }
    const auto k = static_cast<size_t>(s.recordType);
    const ExportedRecords records{s.pane, s.layout, k, only};
    if (const std::string* target = args.option("-o")) {
        exportRecordsToFile(f, records, *target);
    } else {
        FdSink sink(STDOUT_FILENO, "standard output");
        writeRecords(f, records, sink);
    }
    return kExitOk;
}

int cmdSql(const Args& args)
{
    SqlQueryOptions options;
    if (const std::string* name = args.option("--dialect")) {
        const std::optional<SqlDialect> dialect = sqlDialectNamed(*name);
        if (!dialect)
            throw UsageError{"--dialect takes sqlite, duckdb, postgres or spark"};
        options.dialect = *dialect;
    }
    if (const std::string* table = args.option("--table"))
        options.table = *table;
    if (const std::string* column = args.option("--column"))
        options.column = *column;
    requireRecordType(args);
    const std::optional<WhereExpression> where = whereOption(args);
    const Layout layout = loadLayout(args.positional[0]);
    if (readsRecordsOrPictures(layout))
        throw Error(sqlRefusal());
    const int64_t k = recordTypeOption(args, layout);
    const CheckedLayout checked = CheckedLayout::check(layout).take();
    std::optional<WhereFilter> filter;
    if (where) {
        WhereResult<WhereFilter> bound = bindWhere(*where, checked);
        if (!bound)
            throw Error(bound.problem.message);
        filter = std::move(bound.value);
        options.where = &*filter;
    }
    Output out;
    out.buf() = sqlQuery(checked, static_cast<size_t>(k - 1), options);
    out.flush();
    return kExitOk;
}

// The names of a comma-separated list, each trimmed; empty ones left out.
std::vector<std::string> nameList(const Args& args, const std::string& option)
{
    std::vector<std::string> names;
    for (const std::string& value : args.values(option)) {
        size_t from = 0;
        while (from <= value.size()) {
            const size_t comma = std::min(value.find(',', from), value.size());
            const std::string_view name = trim(std::string_view(value).substr(from, comma - from));
            if (!name.empty())
                names.emplace_back(name);
            from = comma + 1;
        }
    }
    return names;
}

// Two data files compared: the differences, then the summary; 0 when they
// are the same, 1 when they differ.
int cmdCompare(const Args& args)
{
    const std::string* formatName = args.option("--format");
    if (formatName && *formatName != "text" && *formatName != "jsonl")
        throw UsageError{"--format takes text or jsonl"};
    const CompareFormat format =
        formatName && *formatName == "jsonl" ? CompareFormat::JsonLines : CompareFormat::Text;
    const std::optional<WhereExpression> where = whereOption(args);
    const Layout oldLayout = loadLayout(args.positional[0]);
    const int64_t k = recordTypeOption(args, oldLayout);
    const CheckedLayout oldChecked = CheckedLayout::check(oldLayout).take();
    std::optional<CheckedLayout> newChecked;
    if (const std::string* path = args.option("--new-layout"))
        newChecked = CheckedLayout::check(loadLayout(*path)).take();
    const CheckedLayout& newLayout = newChecked ? *newChecked : oldChecked;

    CompareOptions options;
    if (k > 0)
        options.recordType = static_cast<size_t>(k - 1);
    options.keyFields = nameList(args, "--key");
    options.ignoredFields = nameList(args, "--ignore");
    // The expression reads each side by that side's layout.
    std::optional<WhereFilter> oldWhere;
    std::optional<WhereFilter> newWhere;
    if (where) {
        for (auto [filter, layout] : {std::pair{&oldWhere, &oldChecked}, {&newWhere, &newLayout}}) {
            WhereResult<WhereFilter> bound = bindWhere(*where, *layout);
            if (!bound)
                throw Error(bound.problem.message);
            *filter = std::move(bound.value);
        }
        options.filter = [&oldWhere, &newWhere](CompareSide side, size_t recordType,
                                                std::string_view record) {
            thread_local WhereScratch scratch;
            const WhereFilter& filter = side == CompareSide::Old ? *oldWhere : *newWhere;
            return filter.test(recordType, record, scratch) == Truth::True;
        };
    }
    const RecordCompare compare =
        RecordCompare::prepare(oldChecked, newLayout, std::move(options)).take();

    const auto readText = [](const std::string& path, const CheckedLayout& layout) {
        DataText text;
        DataText::ReadOptions readOptions;
        readOptions.framing = layout.framing();
        text.read(path, readOptions);
        return text;
    };
    const DataText oldText = readText(args.positional[1], oldChecked);
    const DataText newText = readText(args.positional[2], newLayout);

    Output out;
    appendOnlyOneSide(format, compare.onlyInOld(), compare.onlyInNew(), out.buf());
    const CompareCounts counts =
        compare.run(oldText, newText, [&out, format](const RecordDifference& difference) {
            appendDifference(format, difference, out.buf());
            out.maybeFlush();
        });
    appendSummary(format, counts, out.buf());
    out.flush();
    return counts.differ() ? kExitInvalid : kExitOk;
}

// The bytes of a file that import reads: mapped, or read whole where the
// system does not map it.
class InputBytes {
  public:
    explicit InputBytes(const std::string& path)
    {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            if (fd >= 0)
                ::close(fd);
            throw Error(msg::cannotOpenFile(path));
        }
        mapped_ = MappedFile::map(fd, static_cast<uint64_t>(st.st_size), path);
        ::close(fd);
        if (!mapped_.isMapped() && st.st_size > 0 && !readWholeFile(path, read_))
            throw Error(msg::cannotOpenFile(path));
    }
    std::string_view bytes() const
    {
        if (mapped_.isMapped())
            return {mapped_.data(), static_cast<size_t>(mapped_.size())};
        return read_;
    }
    // Lets the system take back the mapped pages of the first `done` bytes,
    // so that a pass over a large file holds no more of it than it works on.
    void release(size_t done)
    {
        if (!mapped_.isMapped())
            return;
        const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
        const size_t upTo = done / page * page;
        if (upTo > released_)
            ::madvise(const_cast<char*>(mapped_.data()) + released_, upTo - released_,
                      MADV_DONTNEED);
        released_ = std::max(released_, upTo);
    }

  private:
    MappedFile mapped_;
    std::string read_;
    size_t released_ = 0;
};

// Passes the bytes of the file `path` on to `sink`, a piece at a time; a
// file that does not exist passes nothing.
void copyFileInto(const std::string& path, ByteSink& sink)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::string piece(size_t(1) << 20, '\0');
    while (true) {
        const ssize_t n = ::read(fd, piece.data(), piece.size());
        if (n < 0) {
            ::close(fd);
            throw Error(msg::cannotOpenFile(path));
        }
        if (n == 0)
            break;
        sink.write(std::string_view(piece.data(), static_cast<size_t>(n)));
    }
    ::close(fd);
}

// Where the records of import and generate go: the -o file, replaced whole
// on success (with --append, after its old bytes), or standard output.
// `write` writes them to the sink it is given.
void writeRecordsOut(const Args& args, const std::function<void(ByteSink&)>& write)
{
    const std::string* target = args.option("-o");
    if (!target) {
        FdSink sink(STDOUT_FILENO, "standard output");
        write(sink);
        return;
    }
    const bool append = args.has("--append");
    std::move(writeWholeFile(*target, Refusal{msg::unableToWrite(*target)}, [&](ByteSink& sink) {
        if (append)
            copyFileInto(*target, sink);
        write(sink);
        return true;
    })).take();
}

// The framing options of import and generate.
RecordWriterOptions writerOptions(const Args& args)
{
    RecordWriterOptions options;
    if (const std::string* end = args.option("--line-end")) {
        if (*end != "crlf" && *end != "lf")
            throw UsageError{"--line-end takes crlf or lf"};
        options.crlf = *end == "crlf";
    }
    options.blockSize = static_cast<size_t>(numberOption(args, "--block-size", 27998));
    if (options.blockSize < 8 || options.blockSize > 65535)
        throw UsageError{"--block-size takes a number from 8 to 65535"};
    return options;
}

int cmdImport(const Args& args)
{
    const std::string& input = args.positional[1];
    ImportFormat format = ImportFormat::Csv;
    const std::string* from = args.option("--from");
    if (from) {
        if (*from != "csv" && *from != "jsonl")
            throw UsageError{"--from takes csv or jsonl"};
        format = *from == "csv" ? ImportFormat::Csv : ImportFormat::JsonLines;
    } else if (input.ends_with(".jsonl") || input.ends_with(".ndjson") ||
               input.ends_with(".json")) {
        format = ImportFormat::JsonLines;
    } else if (!input.ends_with(".csv")) {
        throw UsageError{"say --from csv or --from jsonl for " + input};
    }
    const RecordWriterOptions options = writerOptions(args);
    requireRecordType(args);
    const Layout layout = loadLayout(args.positional[0]);
    const int64_t k = recordTypeOption(args, layout);
    const CheckedLayout checked = CheckedLayout::check(layout).take();
    const RecordEncoder encoder = RecordEncoder::of(checked, static_cast<size_t>(k - 1)).take();
    InputBytes rows(input);
    writeRecordsOut(args, [&](ByteSink& sink) {
        RecordWriter writer(checked, sink, options);
        std::move(importRecords(input, rows.bytes(), format, encoder, writer, [&rows](size_t done) {
            rows.release(done);
        })).take();
        writer.finish();
    });
    return kExitOk;
}

int cmdGenerate(const Args& args)
{
    const std::string* records = args.option("--records");
    uint64_t count = 0;
    if (!records || records->empty() ||
        std::from_chars(records->data(), records->data() + records->size(), count).ptr !=
            records->data() + records->size())
        throw UsageError{"--records takes a whole number"};
    uint64_t seed = 1;
    if (const std::string* text = args.option("--seed")) {
        if (text->empty() || std::from_chars(text->data(), text->data() + text->size(), seed).ptr !=
                                 text->data() + text->size())
            throw UsageError{"--seed takes a whole number, not '" + *text + "'"};
    }
    const Layout layout = loadLayout(args.positional[0]);
    std::vector<size_t> types;
    for (const std::string& value : args.values("--type")) {
        int32_t k = 0;
        if (!tryToInt(value, k) || k < 1)
            throw UsageError{"--type takes a whole number, not '" + value + "'"};
        if (static_cast<size_t>(k) > layout.recordTypes.size())
            throw Error("Record type " + value + " does not exist: the layout has " +
                        std::to_string(layout.recordTypes.size()) + " record types");
        types.push_back(static_cast<size_t>(k - 1));
    }
    if (types.empty()) {
        for (size_t k = 0; k < layout.recordTypes.size(); ++k)
            types.push_back(k);
    }
    if (types.empty())
        throw Error(std::string(msg::kNoRecordTypes));
    const CheckedLayout checked = CheckedLayout::check(layout).take();
    RecordGenerator generator = RecordGenerator::of(checked, types, seed).take();
    writeRecordsOut(args, [&](ByteSink& sink) {
        RecordWriter writer(checked, sink);
        generator.generate(count, writer);
        writer.finish();
    });
    return kExitOk;
}

// One command of lindrel-cli: its name, the ways to call it as the usage shows
// them, and the function that runs it. A form names the arguments in capitals
// and then the options; an item in brackets may be left out. A word that
// follows an option in the same item is the option's value ("--type K",
// "[--dialect sqlite|duckdb]"); an option alone is a flag ("[--all]"). The
// parser takes the arguments and options that a command accepts from its
// forms, so the usage and the parser cannot disagree. Any option may be given
// more than once: a command takes the last value, or all of them for an
// option marked "..." in its form. A new command is a row here and its
// function above.
struct Command {
    std::string_view name;
    std::vector<std::string_view> forms;
    int (*run)(const Args&);
    // For a command whose command line is read strictly in order: each
    // option's value is checked by this as it is read (throwing UsageError),
    // the first wrong word is the one told, and an option of another command
    // is as unknown as a misspelt one.
    void (*checkOption)(const std::string& name, const std::string& value) = nullptr;
};

const std::vector<Command>& commands()
{
    static const std::vector<Command> table = {
        {"list", {"[FOLDER]"}, cmdList},
        {"layout", {"LAYOUT [--write OUT]", "LAYOUT --cobol [--type K]"}, cmdLayout},
        {"filter", {"LAYOUT DATA [--type K] [--where EXPR] [--count]"}, cmdFilter},
        {"show", {"LAYOUT DATA [--type K] [--line N] [--where EXPR]"}, cmdShow},
        {"validate", {"LAYOUT DATA [--type K] [--all] [--where EXPR]"}, cmdValidate},
        {"stats", {"LAYOUT DATA [--where EXPR]"}, cmdStats},
        {"fit", {"DATA [FOLDER]"}, cmdFit},
        {"export",
         {"LAYOUT DATA --type K --format html|csv|jsonl [-o OUT] [--where EXPR]",
          "LAYOUT DATA --type K --format xlsx -o OUT [--where EXPR]"},
         cmdExport},
        {"sql",
         {"LAYOUT --type K [--dialect sqlite|duckdb|postgres|spark] "
          "[--table NAME] [--column NAME] [--where EXPR]"},
         cmdSql},
        {"compare",
         {"LAYOUT OLD NEW [--type K] [--key FIELD,...] [--new-layout LAYOUT2] "
          "[--ignore FIELD,...] [--where EXPR] [--format text|jsonl]"},
         cmdCompare},
        {"copybook",
         {"COPYBOOK [-o OUT] [--encoding CP] [--record-format F|V|VB] [--title TEXT] "
          "[--condition-field FIELD] [--condition GROUP=VALUE]..."},
         cmdCopybook,
         checkCopybookOption},
        {"import",
         {"LAYOUT IN --type K [--from csv|jsonl] [-o OUT] [--append] [--line-end crlf] "
          "[--block-size N]"},
         cmdImport},
        {"generate", {"LAYOUT --records N [--type K]... [--seed S] [-o OUT]"}, cmdGenerate},
    };
    return table;
}

// The lines of the usage are cut to this width, each further line indented
// to the command's first argument.
constexpr size_t kUsageWidth = 80;

// What the forms of a command accept.
struct Grammar {
    size_t minArguments = SIZE_MAX;
    size_t maxArguments = 0;
    std::map<std::string, bool, std::less<>> options; // name: whether it takes a value
};

// The items of a form: a bracketed group or a single word.
std::vector<std::string_view> formItems(std::string_view form)
{
    std::vector<std::string_view> items;
    size_t i = 0;
    while (i < form.size()) {
        if (form[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = form[i] == '[' ? form.find(']', i) + 1 : form.find(' ', i);
        // A group that may repeat keeps its "..." with it.
        if (form[i] == '[' && form.substr(end, 3) == "...")
            end += 3;
        items.push_back(form.substr(i, end == std::string_view::npos ? end : end - i));
        i = end == std::string_view::npos ? form.size() : end;
    }
    return items;
}

std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    for (size_t i = 0; i < text.size();) {
        const size_t end = std::min(text.find(' ', i), text.size());
        if (end > i)
            out.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    return out;
}

Grammar grammarOf(const Command& command)
{
    Grammar g;
    for (const std::string_view form : command.forms) {
        size_t required = 0, optional = 0;
        const std::vector<std::string_view> items = formItems(form);
        for (size_t i = 0; i < items.size(); ++i) {
            std::string_view item = items[i];
            if (item.ends_with("..."))
                item.remove_suffix(3);
            const bool bracketed = item.front() == '[';
            const std::vector<std::string_view> w =
                words(bracketed ? item.substr(1, item.size() - 2) : item);
            if (w[0].front() != '-') {
                ++(bracketed ? optional : required);
                continue;
            }
            // Outside brackets an option's value is the next item.
            const bool valued = bracketed ? w.size() > 1
                                          : i + 1 < items.size() && items[i + 1].front() != '-' &&
                                                items[i + 1].front() != '[';
            g.options[std::string(w[0])] = valued;
            if (valued && !bracketed)
                ++i;
        }
        g.minArguments = std::min(g.minArguments, required);
        g.maxArguments = std::max(g.maxArguments, required + optional);
    }
    return g;
}

const Command* findCommand(std::string_view name)
{
    for (const Command& c : commands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

// The usage: a line for each form of each command, wrapped, then the notes.
std::string usage()
{
    std::string text = "usage:\n";
    for (const Command& c : commands()) {
        for (const std::string_view form : c.forms) {
            std::string line = "  lindrel-cli " + std::string(c.name);
            const size_t indent = line.size() + 1;
            for (const std::string_view item : formItems(form)) {
                if (line.size() + 1 + item.size() > kUsageWidth) {
                    text += line + '\n';
                    line.assign(indent - 1, ' ');
                }
                line += ' ';
                line += item;
            }
            text += line + '\n';
        }
    }
    text += "  lindrel-cli --help | -h\n"
            "  lindrel-cli --version | -V\n"
            "\n";
    text += kUsageNotes;
    return text;
}

// The command line: the command, then its arguments and options, each option
// checked against every command's (so that one of another command is told
// apart from a misspelt one), then against the command's own (checkArgs). A
// command with an option check reads its own options only, and its values
// and the count of its arguments as they come.
Args parseArgs(int argc, char** argv)
{
    if (argc < 2)
        throw UsageError{"no command given"};
    Args args;
    args.command = argv[1];
    const Command* command = findCommand(args.command);
    const bool inOrder = command && command->checkOption;
    std::map<std::string, bool, std::less<>> known;
    size_t mostArguments = SIZE_MAX;
    if (inOrder) {
        Grammar g = grammarOf(*command);
        known = std::move(g.options);
        mostArguments = g.maxArguments;
    } else {
        for (const Command& c : commands())
            known.merge(grammarOf(c).options);
    }
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        const auto option = known.find(a);
        if (option != known.end() && option->second) {
            if (i + 1 >= argc)
                throw UsageError{a + " needs a value"};
            const std::string& value = args.options[a].emplace_back(argv[++i]);
            if (inOrder)
                command->checkOption(a, value);
        } else if (option != known.end()) {
            args.options[a].emplace_back();
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError{"unknown option " + a};
        } else if (args.positional.size() == mostArguments) {
            throw UsageError{"wrong number of arguments for " + args.command};
        } else {
            args.positional.push_back(a);
        }
    }
    return args;
}

// The arguments and options of `args` against its command's forms.
void checkArgs(const Args& args, const Command& command)
{
    const Grammar g = grammarOf(command);
    if (args.positional.size() < g.minArguments || args.positional.size() > g.maxArguments)
        throw UsageError{"wrong number of arguments for " + args.command};
    for (const auto& [name, value] : args.options) {
        if (!g.options.contains(name))
            throw UsageError{name + " does not go with " + args.command};
    }
}

// --help or -h anywhere, or --version or -V as the command: the usage or the
// version on standard output.
bool printHelpOrVersion(int argc, char** argv)
{
    std::optional<std::string> text;
    for (int i = 1; i < argc && !text; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || (i == 1 && a == "help"))
            text = usage();
    }
    if (!text && argc >= 2 &&
        (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-V"))
        text = "lindrel-cli " LINDREL_VERSION "\n";
    if (!text)
        return false;
    Output out;
    out.buf() = *text;
    out.flush();
    return true;
}

} // namespace

int runCli(int argc, char** argv)
{
    try {
        if (printHelpOrVersion(argc, argv))
            return kExitOk;
        const Args args = parseArgs(argc, argv);
        const Command* command = findCommand(args.command);
        if (!command)
            throw UsageError{"unknown command " + args.command};
        checkArgs(args, *command);
        return command->run(args);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "lindrel-cli: %s\n%s", e.message.c_str(), usage().c_str());
        return kExitUsage;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", msg::errorBoxText(e.what()).c_str());
        return kExitError;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", msg::errorBoxText("Out of memory").c_str());
        return kExitError;
    } catch (const std::exception& e) {
        // A fault of the program rather than of the input, told all the same
        // as an error, not as a crash.
        std::fprintf(stderr, "%s\n", msg::errorBoxText(e.what()).c_str());
        return kExitError;
    }
}

} // namespace lindrel
