// SPDX-License-Identifier: Apache-2.0
#include "automation/SpreadsheetApplication.h"

#include "automation/Automation.h"
#include "export/ByteSink.h"
#include "export/XlsxWriter.h"
#include "os/AtomicFile.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Acts as a small spreadsheet program behind the automation interface and writes its workbooks as
// OOXML. Control goes down from Application through the workbooks, a workbook and its sheets to a
// cell range and a Cell, each call giving the next object; the Cell then hands its value to its
// Worksheet, which passes it to the workbook's XlsxWriter. Sheets, ranges and cells hold shared
// references upwards, so the workbook lives as long as they do. Its sheets share one writer and
// one text buffer. A cell's format must come before its value, rows must not go back up, and
// SaveAs ends the writing.
static_assert(lindrel::automation::kSheetRows == lindrel::XlsxWriter::kRows);

namespace lindrel::automation {
namespace {

// True when `bytes` are well-formed UTF-8.
bool isUtf8(std::string_view bytes)
{
    size_t i = 0;
    // At the top of each round `i` stands on the first byte of a character.
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        size_t length = 1;
        // The bounds of the second byte, which rule out the long forms,
        // the surrogates and what lies past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only begin overlong forms, and 80 to BF are continuation bytes; as first
        // bytes all of these end in the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            // E0 80 80 is refused as an overlong form because 80 is below A0, and ED A0 80, the
            // surrogate U+D800, because A0 is above 9F.
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            low = c == 0xF0 ? 0x90 : 0x80;
            // F4 90 80 80 would be U+110000, one past the last code point, and 90 is above 8F.
            high = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Tested before the next bytes are read: a text ending in a lone C3 has i + 2 one past its
        // size and is refused.
        if (i + length > bytes.size())
            return false;
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        if (second < low || second > high)
            return false;
        // Only the second byte has special bounds; the later ones need just the 10xxxxxx form.
        for (size_t k = 2; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += length;
    }
    return true;
}

// The text of a value, as UTF-8 into `out`; false when the value is not a
// text. Throws AutomationError for a std::u8string that is not UTF-8.
bool textOf(const Value& value, std::string& out)
{
    // Each byte is one Latin-1 character and cannot be malformed, so no check follows: E9 becomes
    // C3 A9.
    if (const auto* bytes = std::get_if<std::string>(&value)) {
        out.clear();
        appendLatin1AsUtf8(out, *bytes);
        return true;
    }
    if (const auto* utf8 = std::get_if<std::u8string>(&value)) {
        out.assign(reinterpret_cast<const char*>(utf8->data()), utf8->size());
        if (!isUtf8(out))
            throw AutomationError("A text in UTF-8 holds bytes that are not UTF-8");
        return true;
    }
    return false;
}

std::string tempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// One workbook of the application, written into a file of its own until
// SaveAs puts it in place.
class Workbook;

// A sheet of a workbook; it keeps its workbook alive.
class Worksheet final : public NamedMembers, public std::enable_shared_from_this<Worksheet> {
  public:
    Worksheet(std::shared_ptr<Workbook> book, size_t index);
    Value invoke(int member, Invoke kind, Args args) override;
    // `style`: the number style of the workbook's writer that a number takes.
    void write(int32_t row, int32_t column, const Value& value, uint32_t style);
    // Gives the writer's style for a number format; the caller hands it back to write().
    uint32_t numberStyle(const Value& format);

  private:
    std::shared_ptr<Workbook> book_;
    // Counted from 0, and the same index for the writer's sheets and for Workbook::lastRows.
    size_t index_;
};

class Workbook final : public NamedMembers, public std::enable_shared_from_this<Workbook> {
  public:
    Workbook() : NamedMembers("Workbook", {"WorkSheets", "SaveAs", "Close"})
    {
        // The workbook is made in a file of its own and moved to its name by
        // SaveAs; without SaveAs the file is dropped.
        std::string pattern = tempFolder() + "/lindrel-workbook-XXXXXX";
        // mkstemp makes the file and puts its real name into `pattern`. Only the name is kept;
        // saveAs opens the file again.
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw AutomationError("No room for a new workbook in " + tempFolder());
        ::close(fd);
        tempPath_ = pattern;
        book_ = std::make_unique<XlsxWriter>(tempFolder());
    }
    ~Workbook() override { discard(); }

    Value invoke(int member, Invoke kind, Args args) override;

    // The way to the writer for sheets and cells: after Close or SaveAs it throws, so objects
    // still held by a caller cannot write any more.
    XlsxWriter& book() const
    {
        if (!book_)
            throw AutomationError("The workbook is closed");
        return *book_;
    }
    // The last row written to each sheet.
    std::vector<int32_t> lastRows;
    // Shared by all sheets of the workbook and overwritten by the next text or format, so nothing
    // may keep a view of it.
    std::string text; // a cell's text as UTF-8

  private:
    void saveAs(const std::string& path);
    // May run more than once, as when the destructor follows Close: an empty tempPath_ means that
    // no file is left to remove.
    void discard()
    {
        book_.reset();
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
            tempPath_.clear();
        }
    }

    std::unique_ptr<XlsxWriter> book_;
    std::string tempPath_;
};

// One handle on a place in a sheet. The format and the written mark belong to this object, not to
// the place, so NumberFormat and Value must be set through the same Cell.
class Cell final : public NamedMembers {
  public:
    Cell(std::shared_ptr<Worksheet> sheet, int32_t row, int32_t column)
        : NamedMembers("Cell", {"Value", "NumberFormat"}), sheet_(std::move(sheet)), row_(row),
          column_(column)
    {
    }
    Value invoke(int member, Invoke kind, Args args) override
    {
        // Both members can only be set; a read or a method call fails here.
        if (kind != Invoke::PropertyPut || args.size() != 1)
            fail(member, kind);
        if (memberName(member) == "Value") {
            sheet_->write(row_, column_, args[0], style_);
            // Set only after write() has returned, so a refused value leaves the format open to
            // change.
            written_ = true;
        } else {
            // The cell's XML is written with its value.
            if (written_)
                throw AutomationError("The number format of a cell is set before its value");
            style_ = sheet_->numberStyle(args[0]);
        }
        return {};
    }

  private:
    std::shared_ptr<Worksheet> sheet_;
    int32_t row_, column_;
    // The style passed to the writer when no NumberFormat was set.
    uint32_t style_ = 0;
    bool written_ = false;
};

class CellRange final : public NamedMembers {
  public:
    explicit CellRange(std::shared_ptr<Worksheet> sheet)
        : NamedMembers("Range", {"Item"}), sheet_(std::move(sheet))
    {
    }
    Value invoke(int member, Invoke kind, Args args) override
    {
        if (kind != Invoke::PropertyGet || args.size() != 2)
            fail(member, kind);
        const int32_t row = intArgument(args, 0, "row of a cell");
        const int32_t column = intArgument(args, 1, "column of a cell");
        // Checked here because Worksheet::write subtracts 1 and converts to unsigned: row 0 would
        // become 4294967295.
        if (row < 1 || row > int32_t(XlsxWriter::kRows))
            throw AutomationError(msg::rowOutsideSheet(row, kSheetRows));
        if (column < 1 || column > int32_t(XlsxWriter::kColumns))
            throw AutomationError(msg::columnOutsideSheet(column, XlsxWriter::kColumns));
        // Each read of Item makes a new Cell, without the format set on an earlier one for the
        // same place.
        return std::shared_ptr<Object>(std::make_shared<Cell>(sheet_, row, column));
    }

  private:
    std::shared_ptr<Worksheet> sheet_;
};

Worksheet::Worksheet(std::shared_ptr<Workbook> book, size_t index)
    : NamedMembers("Worksheet", {"Cells"}), book_(std::move(book)), index_(index)
{
}

Value Worksheet::invoke(int member, Invoke kind, Args args)
{
    if (kind != Invoke::PropertyGet || !args.empty())
        fail(member, kind);
    // shared_from_this needs a sheet that a shared_ptr already owns, which is why sheets are made
    // with make_shared only.
    return std::shared_ptr<Object>(std::make_shared<CellRange>(shared_from_this()));
}

uint32_t Worksheet::numberStyle(const Value& format)
{
    std::string& code = book_->text;
    if (!textOf(format, code))
        throw AutomationError("A number format is a text");
    // The cast matters where char is signed: UTF-8 bytes from 80 up would be negative and count as
    // control characters.
    if (std::any_of(code.begin(), code.end(), [](char c) { return uint8_t(c) < 0x20; }))
        throw AutomationError("A number format holds no control characters");
    return book_->book().numberStyle(code);
}

void Worksheet::write(int32_t row, int32_t column, const Value& value, uint32_t style)
{
    // Fetched first, so that a closed workbook is refused before the last row changes.
    XlsxWriter& book = book_->book(); // still open
    int32_t& lastRow = book_->lastRows[index_];
    // An equal row passes, so the cells of one row can follow each other. With 5 as the last row,
    // 5 and 9 are taken and 4 is refused.
    if (row < lastRow)
        throw AutomationError("Row " + std::to_string(row) + " comes after row " +
                              std::to_string(lastRow) + ": a sheet is written from top to bottom");
    // Moves on before the value is looked at, so even a refused or empty value at row 7 rules out
    // row 6 from then on.
    lastRow = row;
    // Callers count from 1 and the writer from 0: row 1, column 3 becomes 0 and 2.
    const auto r = uint32_t(row - 1);
    const auto c = uint32_t(column - 1);
    if (textOf(value, book_->text)) {
        // The apostrophe only marks a text cell.
        std::string_view t(book_->text);
        // Only one apostrophe goes: '0012 is stored as the text 0012, and ''a as 'a.
        if (!t.empty() && t.front() == '\'')
            t.remove_prefix(1);
        if (!book.writeText(index_, r, c, t))
            throw AutomationError("The cell cannot be written: a text holds at most " +
                                  std::to_string(XlsxWriter::kMaxTextLength) + " characters");
    } else if (const auto* whole = std::get_if<int32_t>(&value)) {
        // A double holds every int32_t exactly, so nothing is rounded.
        book.writeNumber(index_, r, c, double(*whole), style);
    } else if (const auto* number = std::get_if<double>(&value)) {
        if (!std::isfinite(*number))
            throw AutomationError("A number in a cell must be finite");
        book.writeNumber(index_, r, c, *number, style);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        // The style goes with numbers only; texts and truth values are written without it.
        book.writeBoolean(index_, r, c, *flag);
    } else if (!std::holds_alternative<std::monostate>(value)) {
        // Reached by an object. An empty value passes the test above and writes no cell.
        throw AutomationError("A cell takes a text, a number or a truth value");
    }
}

class Worksheets final : public NamedMembers {
  public:
    explicit Worksheets(std::shared_ptr<Workbook> book)
        : NamedMembers("Worksheets", {"Add", "Item", "Count"}), book_(std::move(book))
    {
    }
    Value invoke(int member, Invoke kind, Args args) override
    {
        const std::string& name = memberName(member);
        if (name == "Add" && kind == Invoke::Method && args.empty()) {
            // The writer adds its sheet before lastRows grows, so both lists keep the same indexes
            // even when the writer refuses. The 0 lets any row from 1 come first.
            if (!book_->book().addSheet())
                throw AutomationError("No sheet can be added to the workbook");
            book_->lastRows.push_back(0);
            return std::shared_ptr<Object>(
                std::make_shared<Worksheet>(book_, book_->lastRows.size() - 1));
        }
        if (name == "Item" && kind == Invoke::PropertyGet && args.size() == 1) {
            const int32_t i = intArgument(args, 0, "number of a sheet");
            if (i < 1 || size_t(i) > book_->lastRows.size())
                throw AutomationError("The workbook has no sheet " + std::to_string(i));
            // A new object for the same sheet. The last row is kept in the workbook, so the top to
            // bottom rule holds across all objects of one sheet.
            return std::shared_ptr<Object>(std::make_shared<Worksheet>(book_, size_t(i - 1)));
        }
        if (name == "Count" && kind == Invoke::PropertyGet && args.empty())
            return int32_t(book_->lastRows.size());
        fail(member, kind);
    }

  private:
    std::shared_ptr<Workbook> book_;
};

Value Workbook::invoke(int member, Invoke kind, Args args)
{
    const std::string& name = memberName(member);
    if (name == "WorkSheets" && kind == Invoke::PropertyGet && args.empty())
        return std::shared_ptr<Object>(std::make_shared<Worksheets>(shared_from_this()));
    // The path must be a std::string, whose bytes are used as they are; a std::u8string falls
    // through to fail().
    if (name == "SaveAs" && kind == Invoke::Method && args.size() == 1 &&
        std::holds_alternative<std::string>(args[0])) {
        saveAs(std::get<std::string>(args[0]));
        return {};
    }
    if (name == "Close" && kind == Invoke::Method && args.empty()) {
        discard();
        return {};
    }
    fail(member, kind);
}

// Works once for a workbook: the writer is gone afterwards whether the save succeeded or not, and
// a second SaveAs meets "The workbook is closed".
void Workbook::saveAs(const std::string& path)
{
    // The workbook is written into its own file first: a failure there (a
    // full disk, say) is a failure to write the user's file.
    XlsxWriter& writer = book();
    bool saved = false;
    // No O_CREAT: the file is the one mkstemp made in the constructor.
    const int out = ::open(tempPath_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out >= 0) {
        try {
            FdSink sink(out, tempPath_);
            saved = writer.save(sink);
        } catch (const Error&) {
            saved = false;
        }
        // close() stands first so that it runs even after a failed save; its own failure counts
        // too, since a write error may show only there.
        saved = ::close(out) == 0 && saved;
    }
    book_.reset();
    if (!saved)
        throw AutomationError(msg::unableToWrite(path));
    // Into place only when complete; an old file of the name stays until then.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempPath_.c_str(), 0666 & ~mask);
    if (::rename(tempPath_.c_str(), path.c_str()) == 0) {
        // The name no longer belongs to this workbook, so discard() must not unlink it later.
        tempPath_.clear();
        return;
    }
    // errno is still that of rename; no other call may come between. EXDEV means that the two
    // paths are on different file systems.
    if (errno != EXDEV)
        throw AutomationError(msg::unableToWrite(path));
    // Another file system: copied beside the target, then renamed.
    AtomicFile file(path);
    const int in = ::open(tempPath_.c_str(), O_RDONLY | O_CLOEXEC);
    bool ok = in >= 0 && file.open();
    char buffer[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 is the end of the file and a success; a negative count is a read error and stops the
        // commit.
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = file.write(std::string_view(buffer, size_t(n)));
    }
    if (in >= 0)
        ::close(in);
    // commit is reached only after a full copy, so a broken copy does not replace the old file.
    // After a failure the temporary file stays until the workbook is closed or destroyed.
    if (!ok || !file.commit(/*sync=*/false))
        throw AutomationError(msg::unableToWrite(path));
    // The writer is already gone; this removes the temporary file, which the copy left in place.
    discard();
}

class Workbooks final : public NamedMembers {
  public:
    Workbooks() : NamedMembers("Workbooks", {"Add", "Item", "Count"}) {}
    Value invoke(int member, Invoke kind, Args args) override
    {
        const std::string& name = memberName(member);
        if (name == "Add" && kind == Invoke::Method && args.empty()) {
            // The list holds a reference, so a workbook lives on after its caller lets go, until
            // Quit clears the list.
            books_.push_back(std::make_shared<Workbook>());
            return std::shared_ptr<Object>(books_.back());
        }
        if (name == "Item" && kind == Invoke::PropertyGet && args.size() == 1) {
            const int32_t i = intArgument(args, 0, "number of a workbook");
            // Closing a workbook does not take it off the list, so the numbers of the others do
            // not shift and Count still includes it.
            if (i < 1 || size_t(i) > books_.size())
                throw AutomationError("There is no workbook " + std::to_string(i));
            return std::shared_ptr<Object>(books_[size_t(i - 1)]);
        }
        if (name == "Count" && kind == Invoke::PropertyGet && args.empty())
            return int32_t(books_.size());
        fail(member, kind);
    }
    // Drops the list's references only; a workbook that a caller still holds stays usable.
    void clear() { books_.clear(); }

  private:
    std::vector<std::shared_ptr<Workbook>> books_;
};

class Application final : public NamedMembers {
  public:
    Application()
        : NamedMembers("Application", {"Visible", "DisplayAlerts", "Workbooks", "Quit"}),
          workbooks_(std::make_shared<Workbooks>())
    {
    }
    Value invoke(int member, Invoke kind, Args args) override
    {
        const std::string& name = memberName(member);
        // Picks the stored flag for the two boolean properties, so that one pair of tests serves
        // both; null for the other members.
        bool* flag = name == "Visible"         ? &visible_
                     : name == "DisplayAlerts" ? &displayAlerts_
                                               : nullptr;
        if (flag && kind == Invoke::PropertyPut && args.size() == 1 &&
            std::holds_alternative<bool>(args[0])) {
            *flag = std::get<bool>(args[0]);
            return {};
        }
        if (flag && kind == Invoke::PropertyGet && args.empty())
            return *flag;
        // The same collection each time, unlike the sheet collection, because it owns the list of
        // workbooks.
        if (name == "Workbooks" && kind == Invoke::PropertyGet && args.empty())
            return std::shared_ptr<Object>(workbooks_);
        if (name == "Quit" && kind == Invoke::Method && args.empty()) {
            // The application itself stays usable, and a later Add starts again at workbook 1.
            workbooks_->clear();
            return {};
        }
        fail(member, kind);
    }

  private:
    std::shared_ptr<Workbooks> workbooks_;
    // The two flags are only stored and read back; nothing in the application acts on them.
    bool visible_ = false;
    bool displayAlerts_ = true;
};

} // namespace

std::shared_ptr<Object> newSpreadsheetApplication()
{
    // Each call makes an application of its own, with its own list of workbooks.
    return std::make_shared<Application>();
}

} // namespace lindrel::automation
