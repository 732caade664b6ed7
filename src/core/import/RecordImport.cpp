// SPDX-License-Identifier: Apache-2.0
#include "import/RecordImport.h"

#include "text/Utf8.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lindrel {

namespace {

// Turns CSV or JSON Lines text into records, and returns how many were written or a refusal naming
// the input and line. importRecords() picks the format; importCsv() draws rows from CsvRows, while
// importJsonLines() cuts the lines and gives each to a JsonLine. Both start a blank record per
// row, set its fields by name through the RecordEncoder and pass it to the RecordWriter. The first
// refusal ends the import, and records written before it stay with the writer.
Refusal rowRefusal(std::string_view input, size_t line, std::string_view reason)
{
    std::string message(input);
    message.append(1, ':').append(std::to_string(line)).append(": ").append(reason);
    return Refusal{std::move(message)};
}

// Puts the field's name before the reason and leaves the rest to rowRefusal(), so a message reads
// "input:3: field NAME: reason".
Refusal fieldRefusal(std::string_view input, size_t line, std::string_view field,
                     std::string_view reason)
{
    std::string text("field ");
    text.append(field).append(": ").append(reason);
    return rowRefusal(input, line, text);
}

constexpr std::string_view kNoSuchField = "no such field in the record type";

// Reads CSV rows one at a time, each value a view of the input or, for a
// quoted value with doubled quotes, of a buffer kept for its column.
class CsvRows {
  public:
    explicit CsvRows(std::string_view text) : text_(text) {}

    // The next row's values in `values`; false at the end of the input. The
    // row's first line is line(). Blank lines are skipped. Refuses a quoted
    // value that is never closed.
    bool next(std::vector<std::string_view>& values, std::optional<std::string>& error)
    {
        // A refusal comes back as true with `error` set, since false means the end of the input.
        // Callers therefore test `error` before they use the values.
        values.clear();
        // Only the LF counts as a line, so a CR LF pair counts once. A line of spaces is not blank
        // here: it gives a row of one value.
        while (at_ < text_.size() && (text_[at_] == '\n' || text_[at_] == '\r')) {
            if (text_[at_] == '\n')
                ++line_;
            ++at_;
        }
        if (at_ >= text_.size())
            return false;
        // Kept apart from line_, which moves on inside quoted values that span lines; a refusal
        // should name the line where the row starts.
        rowLine_ = line_;
        // Most rows hold no quote: their values lie between the commas of
        // their one line, found eight bytes at a time.
        const size_t rowStart = at_;
        size_t from = at_;
        while (true) {
            const size_t i = nextSpecial(from);
            // A quote anywhere in the row sends the whole row to the slower loop below. Going back
            // to rowStart and dropping the values is enough, as line_ has not moved yet.
            if (i < text_.size() && text_[i] == '"') {
                at_ = rowStart;
                values.clear();
                break;
            }
            if (i < text_.size() && text_[i] == ',') {
                // Two commas in a row give an empty value: "a,,b" yields "a", "" and "b".
                values.push_back(text_.substr(from, i - from));
                from = i + 1;
                continue;
            }
            // Here `i` is at the LF or at the end of the text, so a last row without a line end is
            // read as well.
            std::string_view last = text_.substr(from, i - from);
            if (!last.empty() && last.back() == '\r')
                last.remove_suffix(1);
            values.push_back(last);
            // Without a final LF this lands one past the end of the text, so at_ is compared with
            // >= before a new row is read, and offset() may be one more than the text's size.
            at_ = i + 1;
            ++line_;
            return true;
        }
        size_t column = 0;
        while (true) {
            if (column == buffers_.size())
                buffers_.emplace_back();
            std::string_view value;
            // A quote opens a quoted value only as its first character; in a value such as 5" pipe
            // it is plain text.
            if (at_ < text_.size() && text_[at_] == '"') {
                const size_t start = ++at_;
                bool doubled = false;
                while (true) {
                    // Commas and line ends before the closing quote belong to the value. A quote
                    // followed by another is a doubled one, and the search goes on behind the
                    // pair.
                    const size_t quote = text_.find('"', at_);
                    if (quote == std::string_view::npos) {
                        error = "a quoted value is not closed";
                        return true;
                    }
                    if (quote + 1 < text_.size() && text_[quote + 1] == '"') {
                        doubled = true;
                        at_ = quote + 2;
                        continue;
                    }
                    at_ = quote + 1;
                    break;
                }
                // By now at_ is one past the closing quote. For "ab" at the start of the text,
                // start is 1 and at_ is 4, which leaves a length of 2.
                value = text_.substr(start, at_ - 1 - start);
                // Line ends inside the value are counted here, or the rows that follow would be
                // reported with line numbers too low.
                for (char c : value)
                    line_ += c == '\n' ? 1 : 0;
                if (doubled) {
                    std::string& buffer = buffers_[column];
                    buffer.clear();
                    // Each quote in the value is the first of a pair: it is kept and the second
                    // skipped, so say ""hi"" becomes say "hi".
                    for (size_t i = 0; i < value.size(); ++i) {
                        buffer += value[i];
                        if (value[i] == '"')
                            ++i;
                    }
                    value = buffer;
                }
            } else {
                size_t end = at_;
                while (end < text_.size() && text_[end] != ',' && text_[end] != '\n')
                    ++end;
                value = text_.substr(at_, end - at_);
                at_ = end;
            }
            values.push_back(value);
            ++column;
            // A comma promises another value even where nothing follows: a row ending in a comma
            // has an empty last value.
            if (at_ < text_.size() && text_[at_] == ',') {
                ++at_;
                continue;
            }
            // A CR before the LF ends the row as the LF does.
            if (at_ < text_.size() && text_[at_] == '\r')
                ++at_;
            if (!values.empty() && !values.back().empty() && values.back().back() == '\r')
                values.back().remove_suffix(1);
            // At the end of the text neither branch applies and the row is complete. Other text
            // can stand here only behind a closing quote, as in "ab"c, because an unquoted value
            // runs to a comma, an LF or the end.
            if (at_ < text_.size() && text_[at_] == '\n') {
                ++at_;
                ++line_;
            } else if (at_ < text_.size()) {
                error = "text after a quoted value";
                return true;
            }
            return true;
        }
    }

    size_t line() const { return rowLine_; }
    // Where the next row starts.
    size_t offset() const { return at_; }

  private:
    // The first ',', '"' or LF at or after `from`; the end of the text for
    // none.
    size_t nextSpecial(size_t from) const
    {
        const char* p = text_.data();
        const size_t n = text_.size();
        size_t i = from;
        // In little-endian order the lowest bits of the word are its first byte in memory, which
        // the search for the first hit relies on. Other machines use the byte loop alone, with the
        // same answer.
        if constexpr (std::endian::native == std::endian::little) {
            constexpr uint64_t kOnes = 0x0101010101010101u;
            constexpr uint64_t kHigh = 0x8080808080808080u;
            // A byte of the word that equals c: its high bit set in the
            // answer; the lowest one set is always right.
            const auto equal = [](uint64_t word, char c) {
                // The XOR turns bytes equal to c into zero, and the subtraction sets the high bit
                // of a zero byte; ~x drops bytes whose high bit was set before. A borrow can also
                // mark a byte above a real hit: when looking for ',' in ",-" the '-' is marked
                // too. The lowest mark is still real, even after the three answers are joined.
                const uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
                return (x - kOnes) & ~x & kHigh;
            };
            for (; i + 8 <= n; i += 8) {
                uint64_t word;
                // Copied rather than read through a pointer cast, as `i` need not be aligned for a
                // 64-bit read.
                std::memcpy(&word, p + i, 8);
                const uint64_t hits = equal(word, ',') | equal(word, '"') | equal(word, '\n');
                // A hit in byte 3 sets bit 31, and 31 / 8 gives 3 again.
                if (hits != 0)
                    return i + static_cast<size_t>(std::countr_zero(hits)) / 8;
            }
        }
        // Takes the last bytes, fewer than eight after the word loop, and stops at n when nothing
        // is found.
        while (i < n && p[i] != ',' && p[i] != '"' && p[i] != '\n')
            ++i;
        return i;
    }

    std::string_view text_;
    size_t at_ = 0;
    size_t line_ = 1;
    size_t rowLine_ = 1;
    std::vector<std::string> buffers_;
};

// How many bytes of input pass between two reports of what is done.
constexpr size_t kReportEvery = size_t(16) << 20;

// The first row names the fields, in any order and not necessarily all of them; every later row is
// one record. Fields without a column keep what start() gives them.
Expected<size_t> importCsv(std::string_view input, std::string_view text,
                           const RecordEncoder& encoder, RecordWriter& writer,
                           const std::function<void(size_t)>& read)
{
    CsvRows rows(text);
    std::vector<std::string_view> values;
    std::optional<std::string> error;
    // Input that is empty or only line ends has no header and counts as zero records, not as a
    // refusal.
    if (!rows.next(values, error))
        return size_t{0};
    if (error)
        return rowRefusal(input, rows.line(), *error);
    std::vector<int> fieldOf;
    for (std::string_view name : values) {
        const int field = encoder.fieldNamed(name);
        if (field < 0)
            return fieldRefusal(input, rows.line(), name, kNoSuchField);
        // Maps a column to its field once, so the rows need no lookup by name. When a name occurs
        // twice, the later column is set last.
        fieldOf.push_back(field);
    }
    const std::vector<CheckedLayout::Field>& fields = encoder.layout().fields(encoder.recordType());
    std::string record;
    size_t count = 0;
    size_t reported = 0;
    while (rows.next(values, error)) {
        if (error)
            return rowRefusal(input, rows.line(), *error);
        // A longer row would index past fieldOf. A shorter one is accepted, and its missing fields
        // stay as start() left them.
        if (values.size() > fieldOf.size())
            return rowRefusal(input, rows.line(),
                              "the row has " + std::to_string(values.size()) +
                                  " values, the header " + std::to_string(fieldOf.size()) +
                                  " names");
        // The same string serves every row, so it is started afresh or values of the row before
        // would show through.
        encoder.start(record);
        for (size_t c = 0; c < values.size(); ++c) {
            const auto field = static_cast<size_t>(fieldOf[c]);
            const Expected<void> set = encoder.set(record, field, values[c], false);
            if (!set)
                return fieldRefusal(input, rows.line(), fields[field].name, set.refusal().message);
        }
        // The length is asked for once all the values are set, since it is worked out from the
        // record's contents.
        writer.write(std::string_view(record).substr(0, encoder.length(record)));
        ++count;
        // Checked between rows, so reports come at least kReportEvery bytes apart, and the stretch
        // after the last one is not reported. An empty `read` is not called.
        if (read && rows.offset() >= reported + kReportEvery) {
            reported = rows.offset();
            read(reported);
        }
    }
    return count;
}

// Reads one JSON object a line: its keys and its values that are strings,
// numbers, booleans (as their text) or null (as empty).
class JsonLine {
  public:
    // Reads a single line: at_ only moves forward, so each line needs a new object.
    explicit JsonLine(std::string_view text) : text_(text) {}

    enum class Kind { String, Number, Null };

    // Calls `take(key, value, kind)` for each member; a refusal of it ends
    // the line. Refuses with the reason when the line is not such an object.
    template <class Take> std::optional<std::string> read(Take take)
    {
        // Members are handed to `take` as they are met, before the rest of the line is checked. A
        // caller must not act on the whole object until this returns nothing. A repeated key is
        // handed over each time.
        skipSpace();
        if (!eat('{'))
            return std::string("not a JSON object");
        skipSpace();
        // An object without members is valid, and `take` is then never called.
        if (eat('}'))
            return end();
        while (true) {
            skipSpace();
            std::string_view key;
            if (!readString(key, keyBuffer_))
                return std::string("a key is not a JSON string");
            skipSpace();
            if (!eat(':'))
                return std::string("a ':' is missing after a key");
            skipSpace();
            std::string_view value;
            Kind kind = Kind::String;
            if (at_ < text_.size() && text_[at_] == '"') {
                if (!readString(value, valueBuffer_))
                    return std::string("a string is not closed");
            } else if (literal("null")) {
                // `value` stays empty; the kind alone tells null from an empty string.
                kind = Kind::Null;
            } else if (literal("true")) {
                value = "true";
            } else if (literal("false")) {
                value = "false";
            } else {
                // The characters are gathered, not converted: -1.5e3 reaches `take` as these six
                // characters, with no rounding through a double.
                const size_t start = at_;
                while (at_ < text_.size() &&
                       (std::isdigit(static_cast<unsigned char>(text_[at_])) || text_[at_] == '-' ||
                        text_[at_] == '+' || text_[at_] == '.' || text_[at_] == 'e' ||
                        text_[at_] == 'E'))
                    ++at_;
                // Nothing gathered means the value starts with something else, such as the '{' or
                // '[' of a nested value, which is not taken.
                if (at_ == start)
                    return std::string("a value is not a string, a number or null");
                value = text_.substr(start, at_ - start);
                kind = Kind::Number;
            }
            if (std::optional<std::string> refused = take(key, value, kind))
                return refused;
            skipSpace();
            // After a comma the loop insists on a key, so {"A":1,} is refused.
            if (eat(','))
                continue;
            if (eat('}'))
                return end();
            return std::string("a ',' or '}' is missing");
        }
    }

  private:
    std::optional<std::string> end()
    {
        // Spaces and the CR of a CR LF line end may follow the object; a second object on the line
        // may not.
        skipSpace();
        if (at_ != text_.size())
            return std::string("text after the object");
        return std::nullopt;
    }
    void skipSpace()
    {
        // LF is not listed because the lines are cut at it before they get here.
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    bool eat(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool literal(std::string_view word)
    {
        // at_ moves only on a match, which lets read() try one word after another. Only the word
        // itself is compared: nullx matches null here and is refused afterwards for the missing
        // ',' or '}'.
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }
    bool hex4(uint32_t& out)
    {
        // Exactly four digits are read, in either case: 00e9 gives 233. After a failure at_ may
        // have moved, so callers give up the line.
        if (at_ + 4 > text_.size())
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                return false;
            out = out * 16 + static_cast<uint32_t>(digit);
        }
        return true;
    }
    // A string's text: a view of the line, or of `buffer` when it holds
    // escapes.
    bool readString(std::string_view& out, std::string& buffer)
    {
        // False stands for a missing opening quote as well as for a bad escape or an unclosed
        // string.
        if (!eat('"'))
            return false;
        const size_t start = at_;
        // Without a backslash before the closing quote the text can be used where it lies, with no
        // copy.
        while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\')
            ++at_;
        if (at_ < text_.size() && text_[at_] == '"') {
            out = text_.substr(start, at_ - start);
            ++at_;
            return true;
        }
        // The first backslash ends the plain scan: what came before it is copied, and the rest is
        // added piece by piece as it is decoded.
        buffer.assign(text_.substr(start, at_ - start));
        while (at_ < text_.size() && text_[at_] != '"') {
            if (text_[at_] != '\\') {
                buffer += text_[at_++];
                continue;
            }
            // A backslash as the line's last character has nothing to escape.
            if (++at_ >= text_.size())
                return false;
            const char e = text_[at_++];
            switch (e) {
            case 'n':
                buffer += '\n';
                break;
            case 't':
                buffer += '\t';
                break;
            case 'r':
                buffer += '\r';
                break;
            case 'b':
                buffer += '\b';
                break;
            case 'f':
                buffer += '\f';
                break;
            case 'u': {
                uint32_t c = 0;
                if (!hex4(c))
                    return false;
                // Characters above U+FFFF come as two escapes, a high and a low half, which must
                // follow each other directly. D83D and DE00 give 0x10000 + 0xF400 + 0x200, which
                // is U+1F600.
                if (c >= 0xD800 && c < 0xDC00) {
                    uint32_t low = 0;
                    if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                }
                lindrel::appendUtf8(buffer, static_cast<char32_t>(c));
                break;
            }
            default:
                buffer += e;
                break;
            }
        }
        // The loop also ends where the line does, and the string is then unclosed.
        if (!eat('"'))
            return false;
        out = buffer;
        return true;
    }

    std::string_view text_;
    size_t at_ = 0;
    // Key and value have a buffer each, as `take` gets both at once and decoding the value must
    // not overwrite the key.
    std::string keyBuffer_;
    std::string valueBuffer_;
};

Expected<size_t> importJsonLines(std::string_view input, std::string_view text,
                                 const RecordEncoder& encoder, RecordWriter& writer,
                                 const std::function<void(size_t)>& read)
{
    const std::vector<CheckedLayout::Field>& fields = encoder.layout().fields(encoder.recordType());
    std::string record;
    size_t count = 0;
    size_t line = 0;
    // The field of the key met at each place of the line before, so that
    // lines that list their keys in one order look each name up once.
    std::vector<std::pair<std::string, int>> keys;
    size_t at = 0;
    size_t reported = 0;
    while (at < text.size()) {
        // Blank lines are counted too, so the number in a message is the line's place in the
        // input.
        ++line;
        size_t end = text.find('\n', at);
        // The last line may lack its LF. `at` then ends one past the text, which stops the loop.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view row = text.substr(at, end - at);
        at = end + 1;
        if (row.find_first_not_of(" \t\r") == std::string_view::npos)
            continue;
        encoder.start(record);
        JsonLine json(row);
        size_t place = 0;
        // Holds the full message of a field that was refused. The empty text the callback returns
        // only makes read() stop.
        std::optional<Refusal> refusal;
        const std::optional<std::string> error =
            json.read([&](std::string_view key, std::string_view value, JsonLine::Kind kind) {
                if (place == keys.size())
                    keys.emplace_back();
                auto& [known, field] = keys[place++];
                // A key that differs from the one last met at this place is looked up and replaces
                // it, so lines with changing key order are still read correctly, only with more
                // lookups.
                if (known != key) {
                    known.assign(key);
                    field = encoder.fieldNamed(key);
                }
                if (field < 0) {
                    refusal = fieldRefusal(input, line, key, kNoSuchField);
                    return std::optional<std::string>("");
                }
                // A null is set as empty text, the same as an empty CSV value. The last argument
                // tells the encoder that the value was a JSON number; strings and booleans arrive
                // as text.
                const Expected<void> set =
                    encoder.set(record, static_cast<size_t>(field),
                                kind == JsonLine::Kind::Null ? std::string_view{} : value,
                                kind == JsonLine::Kind::Number);
                if (!set) {
                    refusal = fieldRefusal(input, line, fields[static_cast<size_t>(field)].name,
                                           set.refusal().message);
                    return std::optional<std::string>("");
                }
                return std::optional<std::string>();
            });
        // Tested before `error`, which is also set in this case but holds only the empty text; the
        // other order would lose the field's name and reason.
        if (refusal)
            return std::move(*refusal);
        if (error)
            return rowRefusal(input, line, "bad JSON line: " + *error);
        // Reached only when the whole line was read and every member set, so a bad line leaves no
        // half-filled record in the output.
        writer.write(std::string_view(record).substr(0, encoder.length(record)));
        ++count;
        if (read && at >= reported + kReportEvery) {
            reported = at;
            read(reported);
        }
    }
    return count;
}

} // namespace

// `inputName` is used only in messages. Every format other than Csv is read as JSON Lines, so a
// new format needs a branch of its own here.
Expected<size_t> importRecords(std::string_view inputName, std::string_view rows,
                               ImportFormat format, const RecordEncoder& encoder,
                               RecordWriter& writer, const std::function<void(size_t)>& read)
{
    if (format == ImportFormat::Csv)
        return importCsv(inputName, rows, encoder, writer, read);
    return importJsonLines(inputName, rows, encoder, writer, read);
}

} // namespace lindrel
