// SPDX-License-Identifier: Apache-2.0
#include "Cli.h"

#include "Version.h"
#include "data/DataText.h"
#include "data/DataValidation.h"
#include "data/LayoutFit.h"
#include "data/LineCheck.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "export/ByteSink.h"
#include "export/SqlQuery.h"
#include "export/TableExport.h"
#include "export/WorkbookExport.h"
#include "layout/IniFile.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "os/FileRead.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace lindrel {
namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  lindrel-cli list [FOLDER]\n"
    "  lindrel-cli layout LAYOUT [--write OUT]\n"
    "  lindrel-cli filter LAYOUT DATA [--type K]\n"
    "  lindrel-cli show LAYOUT DATA [--type K] [--line N]\n"
    "  lindrel-cli validate LAYOUT DATA [--type K] [--all]\n"
    "  lindrel-cli stats LAYOUT DATA\n"
    "  lindrel-cli fit DATA [FOLDER]\n"
    "  lindrel-cli export LAYOUT DATA --type K --format html|csv [-o OUT]\n"
    "  lindrel-cli export LAYOUT DATA --type K --format xlsx -o OUT\n"
    "  lindrel-cli sql LAYOUT --type K [--dialect sqlite|duckdb|postgres|spark]\n"
    "                  [--table NAME] [--column NAME]\n"
    "  lindrel-cli --help | -h\n"
    "  lindrel-cli --version | -V\n"
    "\n"
    "list without FOLDER lists the program's folder, then the user's layouts in\n"
    "$XDG_DATA_HOME/lindrel/layouts (~/.local/share/lindrel/layouts).\n"
    "K counts the record types of the layout from 1; 0 or none is every line.\n"
    "N counts the lines of the pane from 1.\n"
    "validate --all lists every line of a wrong length, not only the first;\n"
    "stats counts the lines of each record type and the file's fit; fit ranks\n"
    "the layouts of FOLDER (default: the program's folder) by how many lines\n"
    "they fit.\n"
    "Exit status: 0 nothing wrong, 1 a line of a wrong length (or, for stats,\n"
    "unmatched), 2 an error, 64 a usage error.\n";

struct UsageError {
    std::string message;
};

struct Args {
    std::string command;
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    const std::string* option(const std::string& name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? nullptr : &it->second;
    }
};

Args parseArgs(int argc, char** argv)
{
    if (argc < 2)
        throw UsageError{"no command given"};
    Args args;
    args.command = argv[1];
    static const char* const kValued[] = {"--type",  "--line",    "--format", "-o",
                                          "--write", "--dialect", "--table",  "--column"};
    static const char* const kFlags[] = {"--all"};
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        bool valued = false, flag = false;
        for (const char* name : kValued)
            valued = valued || a == name;
        for (const char* name : kFlags)
            flag = flag || a == name;
        if (valued) {
            if (i + 1 >= argc)
                throw UsageError{a + " needs a value"};
            args.options[a] = argv[++i];
        } else if (flag) {
            args.options[a];
        } else if (a.size() > 1 && a[0] == '-') {
            throw UsageError{"unknown option " + a};
        } else {
            args.positional.push_back(a);
        }
    }
    return args;
}

void expect(const Args& args, size_t minPositional, size_t maxPositional,
            std::initializer_list<const char*> allowed)
{
    if (args.positional.size() < minPositional || args.positional.size() > maxPositional)
        throw UsageError{"wrong number of arguments for " + args.command};
    for (const auto& [name, value] : args.options) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || name == a;
        if (!ok)
            throw UsageError{name + " does not go with " + args.command};
    }
}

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
    Layout layout;
    DataText text;
    int recordType = -1; // -1: every line
    LineView pane;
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

void openSession(const Args& args, Session& s)
{
    s.layout = loadLayout(args.positional[0]);
    const int64_t k = recordTypeOption(args, s.layout);
    s.text = DataText::load(args.positional[1]);
    s.recordType = static_cast<int>(k) - 1;
    if (s.recordType < 0) {
        s.pane = LineView::whole(s.text);
    } else {
        const RecordClassifier classifier(s.layout.recordTypes);
        s.pane = LineView::ofRecordType(s.text, classifier, s.recordType);
    }
}

int cmdList(const Args& args)
{
    expect(args, 0, 1, {});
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
    expect(args, 1, 1, {"--write"});
    const Layout layout = loadLayout(args.positional[0]);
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
            item({"field", ks, std::to_string(++j), f.name, f.type, f.width, f.decimals, f.description});
            out.maybeFlush();
        }
    }
    out.flush();
    return kExitOk;
}

int cmdFilter(const Args& args)
{
    expect(args, 2, 2, {"--type"});
    Session s;
    openSession(args, s);
    Output out;
    const size_t n = s.pane.lineCount();
    for (size_t i = 0; i < n; ++i) {
        out.buf() += s.pane.line(i);
        out.buf() += '\n';
        out.maybeFlush();
    }
    out.flush();
    return kExitOk;
}

int cmdShow(const Args& args)
{
    expect(args, 2, 2, {"--type", "--line"});
    Session s;
    openSession(args, s);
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
    const RecordClassifier classifier(s.layout.recordTypes);
    const int t = classifier.find(line);
    Output out;
    std::string& b = out.buf();
    std::vector<DetailRow> rows;
    std::string description;
    if (!s.layout.recordTypes.empty()) {
        const RecordType& rt = s.layout.recordTypes[static_cast<size_t>(t)];
        description = rt.description;
        cutRecord(rt, line, rows);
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
    if (s.layout.recordTypes.empty() && s.pane.lineCount() > 0)
        throw Error(std::string(msg::kNoRecordTypes));
    const LineCheckResult result = checkLines(s.pane, classifier, s.layout.recordTypes);
    Output out;
    std::string& b = out.buf();
    for (const LineProblem& p : result.problems) {
        if (!p.wrongLength())
            continue;
        appendRow(b, {Decimal(int64_t(p.line) + 1), Decimal(int64_t(p.recordType) + 1),
                      s.layout.recordTypes[p.recordType].description, Decimal(p.expected),
                      Decimal(p.actual)});
        out.maybeFlush();
    }
    const bool ok = result.wrongLength == 0;
    b += ok ? std::string(msg::kAllRecordsOk)
            : msg::incorrectLengthCount(result.wrongLength, result.total);
    b += '\n';
    out.flush();
    return ok ? kExitOk : kExitInvalid;
}

int cmdValidate(const Args& args)
{
    expect(args, 2, 2, {"--type", "--all"});
    Session s;
    openSession(args, s);
    const RecordClassifier classifier(s.layout.recordTypes);
    if (args.has("--all"))
        return validateAll(s, classifier);
    const ValidationResult result = validateData(s.pane, classifier, s.layout.recordTypes);
    Output out;
    out.buf() = result.message() + "\n";
    out.flush();
    return result.ok() ? kExitOk : kExitInvalid;
}

int cmdStats(const Args& args)
{
    expect(args, 2, 2, {});
    Session s;
    openSession(args, s);
    const RecordClassifier classifier(s.layout.recordTypes);
    LineCheckOptions options;
    options.listProblems = false;
    const LineCheckResult result = checkLines(s.pane, classifier, s.layout.recordTypes, options);
    Output out;
    std::string& b = out.buf();
    for (size_t k = 0; k < result.recordTypes.size(); ++k) {
        const RecordTypeLines& r = result.recordTypes[k];
        appendRow(b, {"record-type", Decimal(int64_t(k) + 1), s.layout.recordTypes[k].description,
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
    expect(args, 1, 2, {});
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
        appendRow(out.buf(),
                  {f.checked ? fitPercent(f.fitting, text.lineCount()) : "-", e.title, e.path});
    }
    out.flush();
    return kExitOk;
}

int cmdExport(const Args& args)
{
    expect(args, 2, 2, {"--type", "--format", "-o"});
    const std::string* format = args.option("--format");
    if (!format || (*format != "html" && *format != "csv" && *format != "xlsx"))
        throw UsageError{"--format takes html, csv or xlsx"};
    if (*format == "xlsx" && !args.has("-o"))
        throw UsageError{"a workbook needs -o OUT"};
    requireRecordType(args);
    Session s;
    openSession(args, s);
    const RecordType& rt = s.layout.recordTypes[static_cast<size_t>(s.recordType)];
    if (*format == "xlsx") {
        exportWorkbook(s.pane, rt, *args.option("-o"));
        return kExitOk;
    }
    const ExportFormat f = *format == "html" ? ExportFormat::Html : ExportFormat::Csv;
    if (const std::string* target = args.option("-o")) {
        exportTableToFile(f, s.pane, rt, *target);
    } else {
        FdSink sink(STDOUT_FILENO, "standard output");
        writeTable(f, s.pane, rt, sink);
    }
    return kExitOk;
}

int cmdSql(const Args& args)
{
    expect(args, 1, 1, {"--type", "--dialect", "--table", "--column"});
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
    const Layout layout = loadLayout(args.positional[0]);
    const int64_t k = recordTypeOption(args, layout);
    Output out;
    out.buf() = sqlQuery(layout.recordTypes, static_cast<size_t>(k - 1), options);
    out.flush();
    return kExitOk;
}

// --help or -h anywhere, or --version or -V as the command: the usage or the
// version on standard output.
bool printHelpOrVersion(int argc, char** argv)
{
    const char* text = nullptr;
    for (int i = 1; i < argc && !text; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h" || (i == 1 && a == "help"))
            text = kUsage;
    }
    const std::string version = "lindrel-cli " LINDREL_VERSION "\n";
    if (!text && argc >= 2 &&
        (std::string_view(argv[1]) == "--version" || std::string_view(argv[1]) == "-V"))
        text = version.c_str();
    if (!text)
        return false;
    Output out;
    out.buf() = text;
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
        if (args.command == "list")
            return cmdList(args);
        if (args.command == "layout")
            return cmdLayout(args);
        if (args.command == "filter")
            return cmdFilter(args);
        if (args.command == "show")
            return cmdShow(args);
        if (args.command == "validate")
            return cmdValidate(args);
        if (args.command == "stats")
            return cmdStats(args);
        if (args.command == "fit")
            return cmdFit(args);
        if (args.command == "export")
            return cmdExport(args);
        if (args.command == "sql")
            return cmdSql(args);
        throw UsageError{"unknown command " + args.command};
    } catch (const UsageError& e) {
        std::fprintf(stderr, "lindrel-cli: %s\n%s", e.message.c_str(), kUsage);
        return kExitUsage;
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", msg::errorBoxText(e.what()).c_str());
        return kExitError;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s\n", msg::errorBoxText("Out of memory").c_str());
        return kExitError;
    }
}

} // namespace lindrel
