// SPDX-License-Identifier: Apache-2.0
#include "automation/SpreadsheetApplication.h"

#include "automation/Automation.h"
#include "os/AtomicFile.h"
#include "text/Messages.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

static_assert(lindrel::automation::kSheetRows == LXW_ROW_MAX);
#include <unistd.h>

namespace lindrel::automation {
namespace {

std::string latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The workbook library, loaded at the first workbook rather than with the
// program: it brings the system's cryptography library along, and loading
// that costs every start of the program a few milliseconds.
struct WorkbookLibrary {
    decltype(&workbook_new_opt) newWorkbook = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_boolean) writeBoolean = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&lxw_workbook_free) free = nullptr;
    decltype(&lxw_strerror) errorText = nullptr;
};

const WorkbookLibrary& workbookLibrary()
{
    // A failed load throws, and the next workbook tries again.
    static const WorkbookLibrary library = [] {
        void* handle = ::dlopen(LINDREL_XLSXWRITER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw AutomationError(std::string("The workbook library cannot be loaded: ") +
                                  ::dlerror());
        WorkbookLibrary found;
        auto bind = [handle](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                ::dlsym(handle, name));
            if (!function)
                throw AutomationError(std::string("The workbook library lacks ") + name);
        };
        bind(found.newWorkbook, "workbook_new_opt");
        bind(found.addWorksheet, "workbook_add_worksheet");
        bind(found.writeString, "worksheet_write_string");
        bind(found.writeNumber, "worksheet_write_number");
        bind(found.writeBoolean, "worksheet_write_boolean");
        bind(found.close, "workbook_close");
        bind(found.free, "lxw_workbook_free");
        bind(found.errorText, "lxw_strerror");
        return found;
    }();
    return library;
}

std::string tempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

// One workbook of the application, written by libxlsxwriter into a file of
// its own until SaveAs puts it in place.
class Workbook;

// A sheet of a workbook; it keeps its workbook alive.
class Worksheet final : public NamedMembers, public std::enable_shared_from_this<Worksheet> {
  public:
    Worksheet(std::shared_ptr<Workbook> book, size_t index);
    Value invoke(int member, Invoke kind, Args args) override;
    void write(int32_t row, int32_t column, const Value& value);

  private:
    std::shared_ptr<Workbook> book_;
    size_t index_;
};

class Workbook final : public NamedMembers, public std::enable_shared_from_this<Workbook> {
  public:
    Workbook() : NamedMembers("Workbook", {"WorkSheets", "SaveAs", "Close"})
    {
        // The workbook is made in a file of its own and moved to its name by
        // SaveAs; without SaveAs the file is dropped.
        std::string pattern = tempFolder() + "/lindrel-workbook-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            throw AutomationError("No room for a new workbook in " + tempFolder());
        ::close(fd);
        tempPath_ = pattern;
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        book_ = workbookLibrary().newWorkbook(tempPath_.c_str(), &options);
        if (!book_) {
            ::unlink(tempPath_.c_str());
            throw AutomationError("A new workbook cannot be made");
        }
    }
    ~Workbook() override { discard(); }

    Value invoke(int member, Invoke kind, Args args) override;

    lxw_workbook* book() const
    {
        if (!book_)
            throw AutomationError("The workbook is closed");
        return book_;
    }
    // The sheets belong to the library's workbook; each with the last row
    // written to it.
    struct Sheet {
        lxw_worksheet* sheet;
        int32_t lastRow;
    };
    std::vector<Sheet> sheets;

    // The library writes a sheet's rows to its temporary file through the
    // stream's own buffer of a few KiB: a system call for every few rows.
    // A buffer of a MiB, which lives as long as the workbook, makes them few.
    void bufferRows(lxw_worksheet* sheet)
    {
        if (!sheet->optimize_tmpfile)
            return;
        constexpr size_t kRowBuffer = size_t(1) << 20;
        auto buffer = std::make_unique_for_overwrite<char[]>(kRowBuffer);
        if (std::setvbuf(sheet->optimize_tmpfile, buffer.get(), _IOFBF, kRowBuffer) == 0)
            rowBuffers_.push_back(std::move(buffer));
    }

  private:
    void saveAs(const std::string& path);
    void discard()
    {
        if (book_) {
            closeRowFiles(/*emptySheetsOnly=*/false);
            workbookLibrary().free(book_);
            book_ = nullptr;
        }
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
            tempPath_.clear();
        }
    }

    // In constant-memory mode each sheet keeps its rows in a temporary file,
    // which the library closes only when workbook_close writes the rows of a
    // sheet that has any. Its free, and workbook_close on a sheet without a
    // cell, leave the file open: a descriptor, and the rows' disk space, held
    // until the program ends. Closes the files of every sheet, or of the
    // sheets without a cell, before the library lets go of the sheets.
    void closeRowFiles(bool emptySheetsOnly)
    {
        lxw_sheet* sheet = nullptr;
        STAILQ_FOREACH(sheet, book_->sheets, list_pointers)
        {
            if (sheet->is_chartsheet)
                continue;
            lxw_worksheet* rows = sheet->u.worksheet;
            const bool empty = rows->dim_rowmin == LXW_ROW_MAX;
            if (rows->optimize_tmpfile && (empty || !emptySheetsOnly)) {
                std::fclose(rows->optimize_tmpfile);
                rows->optimize_tmpfile = nullptr;
            }
        }
    }

    lxw_workbook* book_ = nullptr;
    std::string tempPath_;
    // Freed after the destructor's discard() has closed the streams that use them.
    std::vector<std::unique_ptr<char[]>> rowBuffers_;
};

class Cell final : public NamedMembers {
  public:
    Cell(std::shared_ptr<Worksheet> sheet, int32_t row, int32_t column)
        : NamedMembers("Cell", {"Value"}), sheet_(std::move(sheet)), row_(row), column_(column)
    {
    }
    Value invoke(int member, Invoke kind, Args args) override
    {
        if (kind != Invoke::PropertyPut || args.size() != 1)
            fail(member, kind);
        sheet_->write(row_, column_, args[0]);
        return {};
    }

  private:
    std::shared_ptr<Worksheet> sheet_;
    int32_t row_, column_;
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
        if (row < 1 || row > int32_t(LXW_ROW_MAX))
            throw AutomationError(msg::rowOutsideSheet(row, kSheetRows));
        if (column < 1 || column > int32_t(LXW_COL_MAX))
            throw AutomationError(msg::columnOutsideSheet(column, LXW_COL_MAX));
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
    return std::shared_ptr<Object>(std::make_shared<CellRange>(shared_from_this()));
}

void Worksheet::write(int32_t row, int32_t column, const Value& value)
{
    book_->book(); // still open
    Workbook::Sheet& sheet = book_->sheets[index_];
    if (row < sheet.lastRow)
        throw AutomationError("Row " + std::to_string(row) + " comes after row " +
                              std::to_string(sheet.lastRow) +
                              ": a sheet is written from top to bottom");
    sheet.lastRow = row;
    lxw_worksheet* const target = sheet.sheet;
    const auto r = lxw_row_t(row - 1);
    const auto c = lxw_col_t(column - 1);
    lxw_error error = LXW_NO_ERROR;
    if (const auto* text = std::get_if<std::string>(&value)) {
        // The apostrophe only marks a text cell.
        std::string_view t(*text);
        if (!t.empty() && t.front() == '\'')
            t.remove_prefix(1);
        if (!t.empty())
            error = workbookLibrary().writeString(target, r, c, latin1ToUtf8(t).c_str(), nullptr);
    } else if (const auto* number = std::get_if<int32_t>(&value)) {
        error = workbookLibrary().writeNumber(target, r, c, double(*number), nullptr);
    } else if (const auto* flag = std::get_if<bool>(&value)) {
        error = workbookLibrary().writeBoolean(target, r, c, *flag, nullptr);
    } else if (!std::holds_alternative<std::monostate>(value)) {
        throw AutomationError("A cell takes a text, a number or a truth value");
    }
    if (error != LXW_NO_ERROR)
        throw AutomationError(std::string("The cell cannot be written: ") +
                              workbookLibrary().errorText(error));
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
            lxw_worksheet* sheet = workbookLibrary().addWorksheet(book_->book(), nullptr);
            if (!sheet)
                throw AutomationError("No sheet can be added to the workbook");
            book_->bufferRows(sheet);
            book_->sheets.push_back({sheet, 0});
            return std::shared_ptr<Object>(
                std::make_shared<Worksheet>(book_, book_->sheets.size() - 1));
        }
        if (name == "Item" && kind == Invoke::PropertyGet && args.size() == 1) {
            const int32_t i = intArgument(args, 0, "number of a sheet");
            if (i < 1 || size_t(i) > book_->sheets.size())
                throw AutomationError("The workbook has no sheet " + std::to_string(i));
            return std::shared_ptr<Object>(std::make_shared<Worksheet>(book_, size_t(i - 1)));
        }
        if (name == "Count" && kind == Invoke::PropertyGet && args.empty())
            return int32_t(book_->sheets.size());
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

void Workbook::saveAs(const std::string& path)
{
    book();
    closeRowFiles(/*emptySheetsOnly=*/true);
    const lxw_error error = workbookLibrary().close(book_);
    book_ = nullptr; // freed by workbook_close
    // The workbook is written into its own file first: a failure there (a
    // full disk, say) is a failure to write the user's file.
    if (error != LXW_NO_ERROR)
        throw AutomationError(msg::unableToWrite(path));
    // Into place only when complete; an old file of the name stays until then.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(tempPath_.c_str(), 0666 & ~mask);
    if (::rename(tempPath_.c_str(), path.c_str()) == 0) {
        tempPath_.clear();
        return;
    }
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
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = file.write(std::string_view(buffer, size_t(n)));
    }
    if (in >= 0)
        ::close(in);
    if (!ok || !file.commit(/*sync=*/false))
        throw AutomationError(msg::unableToWrite(path));
    discard();
}

class Workbooks final : public NamedMembers {
  public:
    Workbooks() : NamedMembers("Workbooks", {"Add", "Item", "Count"}) {}
    Value invoke(int member, Invoke kind, Args args) override
    {
        const std::string& name = memberName(member);
        if (name == "Add" && kind == Invoke::Method && args.empty()) {
            books_.push_back(std::make_shared<Workbook>());
            return std::shared_ptr<Object>(books_.back());
        }
        if (name == "Item" && kind == Invoke::PropertyGet && args.size() == 1) {
            const int32_t i = intArgument(args, 0, "number of a workbook");
            if (i < 1 || size_t(i) > books_.size())
                throw AutomationError("There is no workbook " + std::to_string(i));
            return std::shared_ptr<Object>(books_[size_t(i - 1)]);
        }
        if (name == "Count" && kind == Invoke::PropertyGet && args.empty())
            return int32_t(books_.size());
        fail(member, kind);
    }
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
        if (name == "Workbooks" && kind == Invoke::PropertyGet && args.empty())
            return std::shared_ptr<Object>(workbooks_);
        if (name == "Quit" && kind == Invoke::Method && args.empty()) {
            workbooks_->clear();
            return {};
        }
        fail(member, kind);
    }

  private:
    std::shared_ptr<Workbooks> workbooks_;
    bool visible_ = false;
    bool displayAlerts_ = true;
};

} // namespace

std::shared_ptr<Object> newSpreadsheetApplication()
{
    return std::make_shared<Application>();
}

} // namespace lindrel::automation
