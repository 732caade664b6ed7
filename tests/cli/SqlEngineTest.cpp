// SPDX-License-Identifier: Apache-2.0
// lindrel-cli sql, run in real database engines: the rows of the generated
// statement, written as CSV, must be the bytes that the CSV export writes.
#include "cli/CliRun.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::run;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace fs = std::filesystem;

namespace {

struct Field {
    const char* name;
    const char* size;
};
struct Type {
    const char* description;
    const char* conditionField;
    const char* conditionValue;
    std::vector<Field> fields;
};

std::string layoutText(const std::vector<Type>& types)
{
    std::string s =
        "[Master]\r\nLayoutTitle=Edge\r\nRecordTypeCount=" + std::to_string(types.size()) + "\r\n";
    char key[32];
    for (size_t i = 0; i < types.size(); ++i) {
        std::snprintf(key, sizeof key, "RecordType%03zu-", i + 1);
        const std::string rt = key;
        s += rt + "Description=" + types[i].description + "\r\n";
        s += rt + "ConditionField=" + types[i].conditionField + "\r\n";
        s += rt + "ConditionValue=" + types[i].conditionValue + "\r\n";
        s += rt + "FieldCount=" + std::to_string(types[i].fields.size()) + "\r\n";
        for (size_t j = 0; j < types[i].fields.size(); ++j) {
            std::snprintf(key, sizeof key, "Field%03zu-", j + 1);
            s += rt + key + "Name=" + types[i].fields[j].name + "\r\n";
            s += rt + key + "Size=" + types[i].fields[j].size + "\r\n";
        }
    }
    return s;
}

// Header: a later field is the condition (positions 6 to 9), a row without a
// width, a name with blanks around it. Detail: zero and negative widths, so
// that a field starts before the line. Also X1: the same value at positions 1
// and 2, for lines that Header does not take.
const std::string kEdgeLayout = layoutText({
    {"Header",
     "Code",
     "X1",
     {{"A", "2"}, {"B", "3"}, {"Code", "4"}, {"Note", ""}, {" Rest ", "5"}}},
    {"Detail",
     "K",
     "D",
     {{"K", "1"},
      {"Zero", "0"},
      {"Back", "-3"},
      {"Val", "4"},
      {"Say \"hi\", you", "3"},
      {"Q", "2"}}},
    {"Also X1", "C", " X1 ", {{"C", "2"}, {"Tail", "30"}}},
});
// Lines that end with CR alone; empty, short and unmatched lines; a line that
// both Header and Also X1 take; blanks, tabs, commas, quotes and a Latin-1
// letter at the edges of fields; a backslash.
const std::string kEdgeData = "abxyzX1  note1 more\r"
                              "D12345678\r"
                              "X1 hello\r"
                              "\r"
                              "D\r"
                              "zz\r"
                              "X1xyzX1\tz,\"q\"\r"
                              "D\t\xe9,\"x\"  zz\r"
                              " X1\r"
                              "Da\\b\r";

// Classification that never looks at the line: Never has no field rows, so
// its condition names none, and Always's condition field has a width of 0 and
// an empty value, so it takes every line.
const std::string kConstantLayout = layoutText({
    {"Never", "", "", {}},
    {"Always", "Z", "", {{"Z", "0"}, {"All", "50"}}},
    {"Unreached", "A", "", {{"A", "1"}}},
});

struct EngineCase {
    const char* name;
    std::string layout;     // text of a layout, or empty for the sample
    std::string data;       // bytes of the data file, or a sample's name
    std::vector<int> types; // the record types to compare, from 1
};

void PrintTo(const EngineCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<EngineCase> cases()
{
    return {
        {"bank", "", "bank-statement", {1, 2, 3}},
        {"payroll", "", "payroll", {1, 2, 3}},
        {"edge", kEdgeLayout, kEdgeData, {1, 2, 3}},
        // A record type without field rows has no column to select.
        {"constant", kConstantLayout, "ab\n\nabc", {2, 3}},
    };
}

// The rows as the CSV export writes them.
std::string csv(const std::vector<std::vector<std::string>>& rows)
{
    std::string out;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                out += ',';
            const std::string& v = row[i];
            if (v.find_first_of(",\"\r\n") == std::string::npos) {
                out += v;
                continue;
            }
            out += '"';
            for (char c : v)
                out += c == '"' ? std::string("\"\"") : std::string(1, c);
            out += '"';
        }
        out += '\n';
    }
    return out;
}

// Rows ended by 0x1E, fields parted by 0x1F.
std::vector<std::vector<std::string>> split(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\x1e', from);
        if (end == std::string::npos)
            end = text.size();
        std::vector<std::string>& row = rows.emplace_back();
        const std::string line = text.substr(from, end - from);
        size_t f = 0;
        for (size_t sep; (sep = line.find('\x1f', f)) != std::string::npos; f = sep + 1)
            row.push_back(line.substr(f, sep - f));
        row.push_back(line.substr(f));
        from = end + 1;
    }
    return rows;
}

std::string latin1FromUtf8(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xE0) == 0xC0 && i + 1 < text.size())
            out += static_cast<char>(((c & 0x1F) << 6) | (text[++i] & 0x3F));
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool onPath(const std::string& program)
{
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// One case's files: the layout, the data, and the data's lines one a line as
// lindrel-cli reads them (which turns CR and CR LF line ends into LF).
class CaseFiles {
  public:
    explicit CaseFiles(const EngineCase& c)
    {
        if (c.layout.empty()) {
            layout = std::string(LINDREL_BIN_DIR) + "/" + c.data + ".ldf";
            data = std::string(LINDREL_SAMPLES_DIR) + "/" + c.data + ".txt";
        } else {
            writeFile(layout, c.layout);
            writeFile(data, c.data);
        }
        const CliRun r = cli(dir, "filter " + quote(layout) + " " + quote(data));
        EXPECT_EQ(r.status, 0) << r.err;
        writeFile(lines, r.out);
    }

    std::string exported(int k) const
    {
        const CliRun r = cli(dir, "export " + quote(layout) + " " + quote(data) + " --type " +
                                      std::to_string(k) + " --format csv");
        EXPECT_EQ(r.status, 0) << r.err;
        return r.out;
    }

    // The file that holds the statement for record type k.
    std::string query(int k, const std::string& dialect) const
    {
        const CliRun r = cli(dir, "sql " + quote(layout) + " --type " + std::to_string(k) +
                                      " --dialect " + dialect);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string path = dir.file("q.sql");
        writeFile(path, r.out);
        return path;
    }

    TempDir dir;
    std::string layout = dir.file("t.ldf");
    std::string data = dir.file("d.txt");
    std::string lines = dir.file("lines.txt");
};

class EngineTest : public ::testing::TestWithParam<EngineCase> {
  protected:
    CaseFiles files{GetParam()};
    const TempDir& dir = files.dir;
    const std::string& lines = files.lines;
    std::string exported(int k) const { return files.exported(k); }
    std::string query(int k, const std::string& dialect) const { return files.query(k, dialect); }
};

class SqliteTest : public EngineTest {};

TEST_P(SqliteTest, queryGivesTheRowsOfTheCsvExport)
{
    if (!onPath("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    // The loading of the manual: csv mode keeps empty lines; the unit
    // separator is a column separator that the data never holds.
    const std::string db = quote(dir.file("t.db"));
    CliRun r = run(dir, "sqlite3 -batch " + db + " 'CREATE TABLE lines(line TEXT)' " +
                            "-cmd '.mode csv' -cmd '.separator \"\\037\" \"\\n\"' " + "'.import " +
                            lines + " lines'");
    ASSERT_EQ(r.status, 0) << r.err;
    for (int k : GetParam().types) {
        SCOPED_TRACE("record type " + std::to_string(k));
        r = run(dir, "sqlite3 -batch -ascii -header " + db + " <" + quote(query(k, "sqlite")));
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string expected = exported(k);
        if (r.out.empty()) // sqlite3 writes no header without rows
            EXPECT_EQ(expected.find('\n'), expected.size() - 1) << expected;
        else
            EXPECT_EQ(csv(split(r.out)), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteTest, ::testing::ValuesIn(cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// A PostgreSQL server of the test's own, in a temporary folder, reached
// through a socket there. As root, the server runs as the postgres user.
class Postgres {
  public:
    Postgres()
    {
        for (const char* version : {"17", "16", "15", "14", "13"}) {
            const std::string bin = std::string("/usr/lib/postgresql/") + version + "/bin/";
            if (fs::exists(bin + "initdb")) {
                bin_ = bin;
                break;
            }
        }
        if (bin_.empty())
            return;
        const bool root = ::geteuid() == 0;
        as_ = root ? "runuser -u postgres -- " : "";
        if (root && std::system(("chown postgres " + quote(dir_.path())).c_str()) != 0)
            return;
        const std::string cluster = quote(dir_.file("cluster"));
        if (std::system((as_ + bin_ + "initdb -N -A trust -U lindrel -E UTF8 --locale=C -D " +
                         cluster + " >/dev/null")
                            .c_str()) != 0)
            return;
        const std::string options = "-c fsync=off -c listen_addresses='' -k " + dir_.path();
        started_ = std::system((as_ + bin_ + "pg_ctl -w -s -D " + cluster + " -l " +
                                quote(dir_.file("log")) + " -o " + quote(options) + " start")
                                   .c_str()) == 0;
    }
    ~Postgres()
    {
        // A server that does not stop goes with the test's folder.
        if (started_ && std::system((as_ + bin_ + "pg_ctl -w -s -m fast -D " +
                                     quote(dir_.file("cluster")) + " stop")
                                        .c_str()) != 0)
            return;
    }
    bool started() const { return started_; }
    // psql on the server's database, reading SQL from `script`.
    std::string psql(const std::string& script) const
    {
        return "psql -X -q -v ON_ERROR_STOP=1 -h " + quote(dir_.path()) +
               " -U lindrel -d postgres -f " + quote(script);
    }

  private:
    TempDir dir_;
    std::string bin_;
    std::string as_;
    bool started_ = false;
};

// One server for every case: making a cluster takes seconds.
TEST(PostgresTest, queriesGiveTheRowsOfTheCsvExport)
{
    const Postgres server;
    if (!server.started())
        GTEST_SKIP() << "no PostgreSQL server could be started";
    for (const EngineCase& c : cases()) {
        SCOPED_TRACE(c.name);
        const CaseFiles files(c);
        const TempDir& dir = files.dir;
        // The loading of the manual: text format, a delimiter that the data
        // never holds, backslashes doubled, the bytes read as Latin-1.
        const std::string doubled = dir.file("lines.pg");
        ASSERT_EQ(
            std::system(
                ("sed 's/\\\\/\\\\\\\\/g' " + quote(files.lines) + " >" + quote(doubled)).c_str()),
            0);
        const std::string load = dir.file("load.sql");
        writeFile(load, "DROP TABLE IF EXISTS lines;\nCREATE TABLE lines(line text);\n"
                        "\\copy lines FROM '" +
                            doubled +
                            "' WITH (FORMAT text, DELIMITER E'\\x1f', ENCODING 'LATIN1')\n");
        CliRun r = run(dir, server.psql(load));
        ASSERT_EQ(r.status, 0) << r.err;
        for (int k : c.types) {
            SCOPED_TRACE("record type " + std::to_string(k));
            r = run(dir, server.psql(files.query(k, "postgres")) + " -A -F " + quote("\x1f") +
                             " -R " + quote("\x1e") + " -P footer=off");
            ASSERT_EQ(r.status, 0) << r.err;
            std::string out = latin1FromUtf8(r.out);
            if (!out.empty() && out.back() == '\n')
                out.pop_back();
            out += '\x1e';
            EXPECT_EQ(csv(split(out)), files.exported(k));
        }
    }
}

// DuckDB from the npm package that scripts/setup.sh installs into the build,
// run through a stand-in for its shell (tests/duckdb/duckdb.cjs).
bool duckDbInstalled()
{
    return onPath("node") && fs::exists(std::string(LINDREL_DUCKDB_MODULES) + "/@duckdb/node-api");
}
constexpr const char* kNoDuckDb =
    "DuckDB is not installed: scripts/setup.sh installs @duckdb/node-api into the build";

// The command that runs `sql` in DuckDB; its rows are ended by 0x1E and their
// values parted by 0x1F, the column names first, in UTF-8.
std::string duckDb(const std::string& sql)
{
    return std::string("node ") + quote(LINDREL_DUCKDB_RUNNER) + " " +
           quote(LINDREL_DUCKDB_MODULES) + " -c " + quote(sql);
}

// The loading of the manual: one VARCHAR column, no quote, no escape, no
// header, the bytes read as Latin-1, the dialect given rather than sniffed.
std::string duckDbLoad(const std::string& lines)
{
    return "CREATE TABLE lines AS SELECT * FROM read_csv('" + lines +
           "', columns = {'line': 'VARCHAR'}, header = false, quote = '', escape = '', "
           "delim = '\\x1f', new_line = '\\n', encoding = 'latin-1', auto_detect = false);\n";
}

class DuckDbTest : public EngineTest {};

TEST_P(DuckDbTest, queryGivesTheRowsOfTheCsvExport)
{
    if (!duckDbInstalled())
        GTEST_SKIP() << kNoDuckDb;
    for (int k : GetParam().types) {
        SCOPED_TRACE("record type " + std::to_string(k));
        const CliRun r = run(dir, duckDb(duckDbLoad(lines) + readFile(query(k, "duckdb"))));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(csv(split(latin1FromUtf8(r.out))), exported(k));
    }
}

// A decimal number in one written form: "-" only when not zero, no leading
// zeros but one before the point, no point without places, no trailing zeros
// after it: "-000012.50" and "-12.5" are both "-12.5". Empty when `text` is
// not an optional sign, digits and an optional point with digits.
std::string decimalNormalForm(std::string text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    const size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string places = point == std::string::npos ? "" : text.substr(point + 1);
    if ((whole.empty() && places.empty()) ||
        whole.find_first_not_of("0123456789") != std::string::npos ||
        places.find_first_not_of("0123456789") != std::string::npos)
        return {};
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    places.erase(places.find_last_not_of('0') + 1);
    if (whole.empty())
        whole = "0";
    const bool zero = whole == "0" && places.empty();
    return (negative && !zero ? "-" : "") + whole + (places.empty() ? "" : "." + places);
}

// The number that a numeric field's text holds with `decimals` implied
// places (the last `decimals` digits, when the text has no point of its
// own), in decimalNormalForm; empty when the text is not a number.
std::string impliedDecimal(const std::string& text, int decimals)
{
    if (decimals <= 0 || text.find('.') != std::string::npos || text.empty())
        return decimalNormalForm(text);
    const size_t sign = text[0] == '-' || text[0] == '+' ? 1 : 0;
    std::string digits = text.substr(sign);
    if (digits.size() < static_cast<size_t>(decimals))
        digits.insert(0, static_cast<size_t>(decimals) - digits.size(), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
    return decimalNormalForm(text.substr(0, sign) + digits);
}

// The type and decimals of each exported field of record type k, as
// `lindrel-cli layout` lists the field rows: the rows with a width.
struct ColumnType {
    bool numeric = false;
    int decimals = 0;
};
std::vector<ColumnType> columnTypes(const TempDir& dir, const std::string& layout, int k)
{
    const CliRun r = cli(dir, "layout " + quote(layout));
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<ColumnType> types;
    size_t from = 0;
    for (size_t end; (end = r.out.find('\n', from)) != std::string::npos; from = end + 1) {
        std::vector<std::string> cells;
        const std::string row = r.out.substr(from, end - from);
        size_t f = 0;
        for (size_t tab; (tab = row.find('\t', f)) != std::string::npos; f = tab + 1)
            cells.push_back(row.substr(f, tab - f));
        cells.push_back(row.substr(f));
        if (cells.size() < 7 || cells[0] != "field" || cells[1] != std::to_string(k) ||
            cells[5].find_first_not_of(" \t") == std::string::npos)
            continue;
        ColumnType& t = types.emplace_back();
        t.numeric = cells[4] == "N";
        t.decimals = std::atoi(cells[6].c_str());
    }
    return types;
}

bool isFiller(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name == "filler";
}

// DuckDB's read_json of the JSON lines export gives the values of the query:
// text as the same text, a numeric field's digits as the number they stand
// for with the field's decimals, and a numeric field that holds no number as
// null (which the runner writes as nothing). FILLER is not exported.
TEST_P(DuckDbTest, jsonLinesExportGivesTheValuesOfTheQuery)
{
    if (!duckDbInstalled())
        GTEST_SKIP() << kNoDuckDb;
    for (int k : GetParam().types) {
        SCOPED_TRACE("record type " + std::to_string(k));
        const std::string jsonl = dir.file("t.jsonl");
        CliRun r = cli(dir, "export " + quote(files.layout) + " " + quote(files.data) + " --type " +
                                std::to_string(k) + " --format jsonl -o " + quote(jsonl));
        ASSERT_EQ(r.status, 0) << r.err;
        const CliRun q = run(dir, duckDb(duckDbLoad(lines) + readFile(query(k, "duckdb"))));
        ASSERT_EQ(q.status, 0) << q.err;
        const auto expected = split(q.out);
        const std::vector<std::string>& names = expected.at(0);
        const std::vector<ColumnType> types = columnTypes(dir, files.layout, k);
        ASSERT_EQ(types.size(), names.size());
        // Every column as text, named as the query names it.
        std::string columns;
        for (const std::string& name : names) {
            std::string literal;
            for (char c : name)
                literal += c == '\'' ? std::string("''") : std::string(1, c);
            columns += std::string(columns.empty() ? "" : ", ") + "'" + literal + "': 'VARCHAR'";
        }
        r = run(dir, duckDb("SELECT * FROM read_json('" + jsonl +
                            "', format = 'newline_delimited', columns = {" + columns + "});"));
        ASSERT_EQ(r.status, 0) << r.err;
        const auto actual = split(r.out);
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 1; i < expected.size(); ++i) {
            ASSERT_EQ(actual[i].size(), names.size()) << "row " << i;
            for (size_t j = 0; j < names.size(); ++j) {
                if (isFiller(names[j]))
                    continue;
                SCOPED_TRACE("row " + std::to_string(i) + ", column " + names[j]);
                const std::string& value = expected[i][j];
                if (!types[j].numeric)
                    EXPECT_EQ(actual[i][j], value);
                else if (const std::string number = impliedDecimal(value, types[j].decimals);
                         !number.empty())
                    EXPECT_EQ(decimalNormalForm(actual[i][j]), number) << value;
                else
                    EXPECT_EQ(actual[i][j], "") << value;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DuckDbTest, ::testing::ValuesIn(cases()),
                         [](const auto& test) { return std::string(test.param.name); });

// The text of the fenced block that follows `marker` in the manual's page.
std::string manualCommand(const std::string& marker)
{
    const std::string page = readFile(std::string(LINDREL_DOCS_DIR) + "/sql.md");
    const size_t at = page.find(marker);
    if (at == std::string::npos)
        return {};
    const size_t from = page.find("```sh\n", at);
    const size_t to = page.find("\n```", from);
    return from == std::string::npos || to == std::string::npos
               ? std::string()
               : page.substr(from + 6, to - from - 6);
}

// The manual's one command from a fixed-width file to Parquet, run as it
// stands in a shell whose duckdb is the stand-in: the Parquet file holds the
// rows of the CSV export.
TEST(DuckDbParquetTest, manualsCommandWritesTheRowsOfTheCsvExport)
{
    if (!duckDbInstalled())
        GTEST_SKIP() << kNoDuckDb;
    const std::string command = manualCommand("<!-- fixed-width to Parquet -->");
    ASSERT_FALSE(command.empty()) << "docs/sql.md lacks the Parquet command";
    const TempDir dir;
    const std::string shim = dir.file("duckdb");
    writeFile(shim, "#!/bin/sh\n[ \"$1\" = -c ] || exit 64\nexec node " +
                        quote(LINDREL_DUCKDB_RUNNER) + " " + quote(LINDREL_DUCKDB_MODULES) +
                        " -c \"$2\" >/dev/null\n");
    fs::permissions(shim, fs::perms::owner_all);
    fs::copy_file(std::string(LINDREL_BIN_DIR) + "/bank-statement.ldf",
                  dir.file("bank-statement.ldf"));
    fs::copy_file(std::string(LINDREL_SAMPLES_DIR) + "/bank-statement.txt",
                  dir.file("bank-statement.txt"));
    CliRun r = run(dir, "cd " + quote(dir.path()) + " && PATH=" + quote(dir.path()) + ":" +
                            quote(std::string(LINDREL_BIN_DIR)) + ":\"$PATH\" XDG_DATA_HOME=" +
                            quote(dir.file("data")) + " bash -eo pipefail -c " + quote(command));
    ASSERT_EQ(r.status, 0) << r.err;
    r = run(dir, duckDb("FROM '" + dir.file("details.parquet") + "';"));
    ASSERT_EQ(r.status, 0) << r.err;
    const CliRun e = cli(dir, "export " + quote(dir.file("bank-statement.ldf")) + " " +
                                  quote(dir.file("bank-statement.txt")) + " --type 2 --format csv");
    ASSERT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(csv(split(latin1FromUtf8(r.out))), e.out);
}

// Selections by value: a Detail of a text field, an N field of two decimals
// (one value with a point of its own, one cut by the line's end, one that is
// no number, one blank), a date and a code of a Latin-1 letter. Header's
// Title is a name that Detail lacks: unknown there.
const std::string kWhereLayout =
    "[Master]\r\nLayoutTitle=Where\r\nRecordTypeCount=2\r\n"
    "RecordType001-Description=Header\r\nRecordType001-ConditionField=K\r\n"
    "RecordType001-ConditionValue=H\r\nRecordType001-FieldCount=2\r\n"
    "RecordType001-Field001-Name=K\r\nRecordType001-Field001-Size=1\r\n"
    "RecordType001-Field002-Name=Title\r\nRecordType001-Field002-Size=10\r\n"
    "RecordType002-Description=Detail\r\nRecordType002-ConditionField=K\r\n"
    "RecordType002-ConditionValue=D\r\nRecordType002-FieldCount=5\r\n"
    "RecordType002-Field001-Name=K\r\nRecordType002-Field001-Size=1\r\n"
    "RecordType002-Field002-Name=Name\r\nRecordType002-Field002-Size=8\r\n"
    "RecordType002-Field003-Name=Amount\r\nRecordType002-Field003-Type=N\r\n"
    "RecordType002-Field003-Size=7\r\nRecordType002-Field003-Dec=2\r\n"
    "RecordType002-Field004-Name=Day\r\nRecordType002-Field004-Type=D\r\n"
    "RecordType002-Field004-Size=8\r\n"
    "RecordType002-Field005-Name=Code\r\nRecordType002-Field005-Size=3\r\n";
const std::string kWhereData = "HSTATEMENT\n"
                               "DALICE   001234520250101ABC\n"
                               "DBOB     -00015020241231XY \n"
                               "D        1X3450020250102   \n"
                               "DCAROL          20250615\xC9  \n"
                               "DDAVE    00001.5        Z  \n"
                               "DEVE     12345\n";

// Each engine's rows for `sql --where`, as CSV, against those of export --where.
TEST(WhereEngineTest, everyEngineSelectsTheRowsOfExportWhere)
{
    const std::vector<std::string> expressions = {
        "Amount > 100",
        "Amount <= -1.5",
        "Amount = 1.5",
        "Amount in (123.45, 12345)",
        "Amount is invalid",
        "Amount is empty",
        "not Amount > 0",
        "Amount <> 123.45 and Day is not empty",
        "Name starts with 'AL' or Name ends with 'OL'",
        "Name contains 'O'",
        "Name < 'BOB'",
        "Day >= '20250101' and not Code = 'ABC'",
        "Code in ('ABC', '\xC9')",
        "Code is empty",
        "Title = 'STATEMENT' or Name = 'BOB'",
    };
    const EngineCase where{"where", kWhereLayout, kWhereData, {2}};
    const CaseFiles files(where);
    const TempDir& dir = files.dir;
    const Postgres server;
    const std::string db = quote(dir.file("t.db"));
    CliRun r = run(dir, "sqlite3 -batch " + db + " 'CREATE TABLE lines(line TEXT)' " +
                            "-cmd '.mode csv' -cmd '.separator \"\\037\" \"\\n\"' " + "'.import " +
                            files.lines + " lines'");
    ASSERT_EQ(r.status, 0) << r.err;
    if (server.started()) {
        const std::string load = dir.file("load.sql");
        writeFile(load, "CREATE TABLE lines(line text);\n\\copy lines FROM '" + files.lines +
                            "' WITH (FORMAT text, DELIMITER E'\\x1f', ENCODING 'LATIN1')\n");
        r = run(dir, server.psql(load));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    size_t selecting = 0;
    for (const std::string& expression : expressions) {
        SCOPED_TRACE(expression);
        const std::string w = " --where " + quote(expression);
        const CliRun e = cli(dir, "export " + quote(files.layout) + " " + quote(files.data) +
                                      " --type 2 --format csv" + w);
        ASSERT_EQ(e.status, 0) << e.err;
        const std::string header = e.out.substr(0, e.out.find('\n') + 1);
        selecting += e.out.size() > header.size() ? 1 : 0;
        const auto query = [&](const std::string& dialect) {
            const CliRun q =
                cli(dir, "sql " + quote(files.layout) + " --type 2 --dialect " + dialect + w);
            EXPECT_EQ(q.status, 0) << q.err;
            const std::string path = dir.file("q.sql");
            writeFile(path, q.out);
            return path;
        };
        r = run(dir, "sqlite3 -batch -ascii -header " + db + " <" + quote(query("sqlite")));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.empty() ? header : csv(split(r.out)), e.out) << "SQLite";
        if (server.started()) {
            r = run(dir, server.psql(query("postgres")) + " -A -F " + quote("\x1f") + " -R " +
                             quote("\x1e") + " -P footer=off");
            ASSERT_EQ(r.status, 0) << r.err;
            std::string out = latin1FromUtf8(r.out);
            if (!out.empty() && out.back() == '\n')
                out.pop_back();
            out += '\x1e';
            EXPECT_EQ(csv(split(out)), e.out) << "PostgreSQL";
        }
        if (duckDbInstalled()) {
            r = run(dir, duckDb(duckDbLoad(files.lines) + readFile(query("duckdb"))));
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(csv(split(latin1FromUtf8(r.out))), e.out) << "DuckDB";
        }
    }
    // The table means something only while most expressions take rows.
    EXPECT_GE(selecting, expressions.size() - 2);
}

} // namespace
