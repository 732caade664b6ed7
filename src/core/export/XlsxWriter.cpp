// SPDX-License-Identifier: Apache-2.0
#include "export/XlsxWriter.h"

#include "data/ParallelRanges.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "os/FileRead.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace lindrel {

namespace {

// Sizes and offsets from here on take the zip64 form.
constexpr uint64_t kZip64From = 0xFFFFFFFF;
uint64_t zip64From = kZip64From;

// A sheet's XML goes to its temporary file a megabyte at a time, and is
// deflated in ranges of a megabyte.
constexpr size_t kFlushAt = size_t(1) << 20;
constexpr size_t kDeflateRange = size_t(1) << 20;
// Deflate looks this far back; a range starts with the bytes before it as
// its dictionary, so that the ranges compress about as well as one stream.
constexpr size_t kWindow = 32768;

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kMainNamespace =
    "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kRelationshipNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

void appendColumnName(std::string& out, uint32_t column)
{
    char letters[4];
    size_t n = 0;
    for (uint32_t c = column + 1; c > 0; c = (c - 1) / 26)
        letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0)
        out += letters[--n];
}

void appendNumber(std::string& out, uint64_t value)
{
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendCellName(std::string& out, uint32_t row, uint32_t column)
{
    appendColumnName(out, column);
    appendNumber(out, uint64_t(row) + 1);
}

bool isXmlSpace(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Text as an element's content: & < > as entities, and the control
// characters that XML does not allow as the workbook's _xHHHH_ escapes.
void appendCellText(std::string& out, std::string_view text)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
        if (!entity && (c >= 0x20 || c == '\t' || c == '\n'))
            continue;
        out.append(text.substr(start, i - start));
        if (entity) {
            out += entity;
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "_x00";
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
            out += '_';
        }
        start = i + 1;
    }
    out.append(text.substr(start));
}

// The first number format of a workbook's own; those below are built in.
constexpr uint32_t kFirstNumberFormatId = 164;

void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint64_t value)
{
    put16(out, static_cast<uint32_t>(value & 0xFFFF));
    put16(out, static_cast<uint32_t>((value >> 16) & 0xFFFF));
}

void put64(std::string& out, uint64_t value)
{
    put32(out, value & 0xFFFFFFFF);
    put32(out, value >> 32);
}

// A raw deflate stream (no zlib header), for one piece of an entry after
// another: each piece but the last ends on a byte with a sync flush, so
// that the pieces, deflated apart, join into one stream.
class Deflater {
  public:
    Deflater() = default;
    ~Deflater()
    {
        if (ready_)
            deflateEnd(&z_);
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Deflates `piece`, `dictionary` being the bytes just before it; answers
    // the deflated bytes, which lie at the start of `room` (grown as needed,
    // never shrunk, so that a room used again is not filled again).
    std::string_view deflatePiece(std::string_view dictionary, std::string_view piece, bool last,
                                  std::string& room)
    {
        if (!ready_) {
            if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                             Z_DEFAULT_STRATEGY) != Z_OK)
                throw std::bad_alloc();
            ready_ = true;
        } else {
            deflateReset(&z_);
        }
        if (!dictionary.empty())
            deflateSetDictionary(&z_, reinterpret_cast<const Bytef*>(dictionary.data()),
                                 static_cast<uInt>(dictionary.size()));
        const size_t bound = deflateBound(&z_, static_cast<uLong>(piece.size())) + 64;
        if (room.size() < bound)
            room.resize(bound);
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z_.avail_in = static_cast<uInt>(piece.size());
        size_t done = 0;
        for (;;) {
            z_.next_out = reinterpret_cast<Bytef*>(room.data() + done);
            z_.avail_out = static_cast<uInt>(room.size() - done);
            const int status = deflate(&z_, last ? Z_FINISH : Z_SYNC_FLUSH);
            done = room.size() - z_.avail_out;
            if (last ? status == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out > 0)
                break;
            room.resize(room.size() * 2);
        }
        return {room.data(), done};
    }

  private:
    z_stream z_{};
    bool ready_ = false;
};

uint32_t crcOf(std::string_view bytes, uint32_t crc = 0)
{
    return static_cast<uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// The zip container: every entry deflated, with its CRC and sizes in a data
// descriptor after its data, and in the central directory at the end.
class ZipWriter {
  public:
    explicit ZipWriter(ByteSink& out) : out_(out) {}

    // Starts an entry of at most `sizeBound` bytes before deflating.
    void begin(std::string_view name, uint64_t sizeBound)
    {
        Entry e;
        e.name = name;
        e.offset = offset_;
        // Deflate may grow data that does not compress by a little.
        e.zip64 = sizeBound + sizeBound / 1000 + 1024 >= zip64From;
        std::string header;
        put32(header, 0x04034b50);
        put16(header, e.zip64 ? 45 : 20);
        put16(header, kFlags);
        put16(header, 8); // deflated
        put16(header, 0); // time and date: 1980-01-01 00:00
        put16(header, kDosDate);
        put32(header, 0); // CRC and sizes follow the data
        put32(header, e.zip64 ? 0xFFFFFFFF : 0);
        put32(header, e.zip64 ? 0xFFFFFFFF : 0);
        put16(header, static_cast<uint32_t>(name.size()));
        put16(header, e.zip64 ? 20 : 0);
        header += name;
        if (e.zip64) {
            put16(header, 1);
            put16(header, 16);
            put64(header, 0);
            put64(header, 0);
        }
        write(header);
        entries_.push_back(std::move(e));
    }
    // Deflated bytes of the entry, and the bytes they hold.
    void data(std::string_view deflated, std::string_view plain)
    {
        dataOf(deflated, crcOf(plain), plain.size());
    }
    void dataOf(std::string_view deflated, uint32_t crc, uint64_t plainSize)
    {
        Entry& e = entries_.back();
        write(deflated);
        e.crc = static_cast<uint32_t>(crc32_combine(e.crc, crc, static_cast<z_off_t>(plainSize)));
        e.packed += deflated.size();
        e.size += plainSize;
    }
    void end()
    {
        const Entry& e = entries_.back();
        std::string descriptor;
        put32(descriptor, 0x08074b50);
        put32(descriptor, e.crc);
        if (e.zip64) {
            put64(descriptor, e.packed);
            put64(descriptor, e.size);
        } else {
            put32(descriptor, e.packed);
            put32(descriptor, e.size);
        }
        write(descriptor);
    }
    // An entry of bytes held whole.
    void whole(std::string_view name, std::string_view plain)
    {
        begin(name, plain.size());
        std::string room;
        data(Deflater().deflatePiece({}, plain, true, room), plain);
        end();
    }

    // The central directory and its end.
    void finish()
    {
        const uint64_t start = offset_;
        std::string directory;
        for (const Entry& e : entries_) {
            const bool bigSize = e.size >= zip64From;
            const bool bigPacked = e.packed >= zip64From;
            const bool bigOffset = e.offset >= zip64From;
            std::string extra;
            if (bigSize)
                put64(extra, e.size);
            if (bigPacked)
                put64(extra, e.packed);
            if (bigOffset)
                put64(extra, e.offset);
            const bool zip64 = e.zip64 || !extra.empty();
            put32(directory, 0x02014b50);
            put16(directory, zip64 ? 45 : 20); // made by: MS-DOS attributes
            put16(directory, zip64 ? 45 : 20);
            put16(directory, kFlags);
            put16(directory, 8);
            put16(directory, 0);
            put16(directory, kDosDate);
            put32(directory, e.crc);
            put32(directory, bigPacked ? 0xFFFFFFFF : e.packed);
            put32(directory, bigSize ? 0xFFFFFFFF : e.size);
            put16(directory, static_cast<uint32_t>(e.name.size()));
            put16(directory, extra.empty() ? 0 : static_cast<uint32_t>(4 + extra.size()));
            put16(directory, 0); // comment
            put16(directory, 0); // disk
            put16(directory, 0); // internal attributes
            put32(directory, 0); // external attributes
            put32(directory, bigOffset ? 0xFFFFFFFF : e.offset);
            directory += e.name;
            if (!extra.empty()) {
                put16(directory, 1);
                put16(directory, static_cast<uint32_t>(extra.size()));
                directory += extra;
            }
        }
        write(directory);
        const uint64_t size = directory.size();
        const uint64_t count = entries_.size();
        std::string tail;
        const bool zip64 = count >= 0xFFFF || start >= zip64From || size >= zip64From;
        if (zip64) {
            const uint64_t record = offset_;
            put32(tail, 0x06064b50);
            put64(tail, 44); // the record's size after this field
            put16(tail, 45);
            put16(tail, 45);
            put32(tail, 0);
            put32(tail, 0);
            put64(tail, count);
            put64(tail, count);
            put64(tail, size);
            put64(tail, start);
            put32(tail, 0x07064b50); // the locator
            put32(tail, 0);
            put64(tail, record);
            put32(tail, 1);
        }
        put32(tail, 0x06054b50);
        put16(tail, 0);
        put16(tail, 0);
        put16(tail, zip64 ? 0xFFFF : static_cast<uint32_t>(count));
        put16(tail, zip64 ? 0xFFFF : static_cast<uint32_t>(count));
        put32(tail, zip64 ? 0xFFFFFFFF : size);
        put32(tail, zip64 ? 0xFFFFFFFF : start);
        put16(tail, 0);
        write(tail);
    }

  private:
    // A data descriptor follows the data.
    static constexpr uint32_t kFlags = 0x0008;
    static constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;
    struct Entry {
        std::string name;
        uint64_t offset = 0;
        uint32_t crc = 0;
        uint64_t packed = 0;
        uint64_t size = 0;
        bool zip64 = false;
    };
    void write(std::string_view bytes)
    {
        out_.write(bytes);
        offset_ += bytes.size();
    }

    ByteSink& out_;
    uint64_t offset_ = 0;
    std::vector<Entry> entries_;
};

std::string sheetName(size_t index)
{
    return "Sheet" + std::to_string(index + 1);
}

} // namespace

struct XlsxWriter::Sheet {
    int fd = -1;
    bool failed = false;
    std::string xml;     // not yet in the file
    uint64_t staged = 0; // bytes in the file
    // The row being written: its cells, each whole, in the order written.
    bool inRow = false;
    uint32_t row = 0;
    std::string pending;
    std::vector<Cell> cells;
    bool inOrder = true;
    // The cells' extent.
    bool any = false;
    uint32_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

void XlsxWriter::zip64FromForTesting(uint64_t bytes)
{
    zip64From = bytes == UINT64_MAX ? kZip64From : bytes;
}

XlsxWriter::XlsxWriter(std::string tempFolder) : tempFolder_(std::move(tempFolder)) {}

XlsxWriter::~XlsxWriter()
{
    for (Sheet& s : sheets_) {
        if (s.fd >= 0)
            ::close(s.fd);
    }
}

bool XlsxWriter::addSheet()
{
    std::string pattern = tempFolder_ + "/lindrel-sheet-XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    ::unlink(pattern.c_str());
    Sheet& s = sheets_.emplace_back();
    s.fd = fd;
    return true;
}

void XlsxWriter::startCell(size_t sheet, uint32_t row, uint32_t column)
{
    Sheet& s = sheets_[sheet];
    if (s.inRow && row != s.row)
        endRow(s);
    if (!s.inRow) {
        s.inRow = true;
        s.row = row;
    }
    if (!s.cells.empty() && column <= s.cells.back().column)
        s.inOrder = false;
    s.cells.push_back({column, s.pending.size()});
    if (!s.any) {
        s.any = true;
        s.firstRow = row;
        s.firstColumn = s.lastColumn = column;
    }
    s.lastRow = row;
    s.firstColumn = std::min(s.firstColumn, column);
    s.lastColumn = std::max(s.lastColumn, column);
    s.pending += "<c r=\"";
    appendCellName(s.pending, row, column);
    s.pending += '"';
}

bool XlsxWriter::writeText(size_t sheet, uint32_t row, uint32_t column, std::string_view utf8)
{
    if (utf8.empty())
        return true;
    if (utf8.size() > kMaxTextLength) {
        const auto characters =
            static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            }));
        if (characters > kMaxTextLength)
            return false;
    }
    startCell(sheet, row, column);
    std::string& out = sheets_[sheet].pending;
    out += " t=\"inlineStr\"><is><t";
    if (isXmlSpace(static_cast<unsigned char>(utf8.front())) ||
        isXmlSpace(static_cast<unsigned char>(utf8.back())))
        out += " xml:space=\"preserve\"";
    out += '>';
    appendCellText(out, utf8);
    out += "</t></is></c>";
    return true;
}

void XlsxWriter::writeNumber(size_t sheet, uint32_t row, uint32_t column, double value,
                             uint32_t style)
{
    startCell(sheet, row, column);
    std::string& out = sheets_[sheet].pending;
    if (style != 0) {
        out += " s=\"";
        appendNumber(out, style);
        out += '"';
    }
    out += "><v>";
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    out += "</v></c>";
}

void XlsxWriter::writeBoolean(size_t sheet, uint32_t row, uint32_t column, bool value)
{
    startCell(sheet, row, column);
    sheets_[sheet].pending += value ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
}

uint32_t XlsxWriter::numberStyle(std::string_view format)
{
    if (format.empty() || format == "General")
        return 0;
    const auto known = std::find(numberFormats_.begin(), numberFormats_.end(), format);
    if (known == numberFormats_.end()) {
        numberFormats_.emplace_back(format);
        return static_cast<uint32_t>(numberFormats_.size());
    }
    return static_cast<uint32_t>(known - numberFormats_.begin()) + 1;
}

void XlsxWriter::endRow(Sheet& s)
{
    s.xml += "<row r=\"";
    appendNumber(s.xml, uint64_t(s.row) + 1);
    s.xml += "\">";
    if (s.inOrder) {
        s.xml += s.pending;
    } else {
        // By column; of two values of a cell the later one.
        std::vector<size_t> order(s.cells.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return s.cells[a].column < s.cells[b].column; });
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t i = order[k];
            if (k + 1 < order.size() && s.cells[order[k + 1]].column == s.cells[i].column)
                continue;
            const size_t end = i + 1 < s.cells.size() ? s.cells[i + 1].at : s.pending.size();
            s.xml.append(s.pending, s.cells[i].at, end - s.cells[i].at);
        }
    }
    s.xml += "</row>";
    s.inRow = false;
    s.pending.clear();
    s.cells.clear();
    s.inOrder = true;
    if (s.xml.size() >= kFlushAt)
        flush(s);
}

bool XlsxWriter::flush(Sheet& s)
{
    if (!s.failed && !writeFully(s.fd, s.xml))
        s.failed = true;
    s.staged += s.xml.size();
    s.xml.clear();
    return !s.failed;
}

bool XlsxWriter::save(ByteSink& out)
{
    for (Sheet& s : sheets_) {
        if (s.inRow)
            endRow(s);
        if (!flush(s))
            return false;
    }
    const size_t n = sheets_.size();
    ZipWriter zip(out);

    std::string types =
        std::string(kXmlDeclaration) +
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/"
        "content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/docProps/app.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.extended-properties+xml\"/>"
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (size_t i = 0; i < n; ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
                 ".xml\" ContentType=\"application/"
                 "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    types += "</Types>";
    zip.whole("[Content_Types].xml", types);

    zip.whole("_rels/.rels",
              std::string(kXmlDeclaration) +
                  "<Relationships "
                  "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" +
                  std::string(kRelationshipNamespace) +
                  "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                  "<Relationship Id=\"rId2\" "
                  "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
                  "core-properties\" Target=\"docProps/core.xml\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" +
                  std::string(kRelationshipNamespace) +
                  "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>");

    std::string app =
        std::string(kXmlDeclaration) +
        "<Properties "
        "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
        "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
        "<Application>Lindrel</Application><HeadingPairs><vt:vector size=\"2\" "
        "baseType=\"variant\"><vt:variant><vt:lpstr>Worksheets</vt:lpstr></vt:variant>"
        "<vt:variant><vt:i4>" +
        std::to_string(n) +
        "</vt:i4></vt:variant></vt:vector></HeadingPairs><TitlesOfParts><vt:vector size=\"" +
        std::to_string(n) + "\" baseType=\"lpstr\">";
    for (size_t i = 0; i < n; ++i)
        app += "<vt:lpstr>" + sheetName(i) + "</vt:lpstr>";
    app += "</vt:vector></TitlesOfParts></Properties>";
    zip.whole("docProps/app.xml", app);

    char now[32] = "1980-01-01T00:00:00Z";
    const std::time_t seconds = std::time(nullptr);
    std::tm utc{};
    if (::gmtime_r(&seconds, &utc))
        std::strftime(now, sizeof now, "%Y-%m-%dT%H:%M:%SZ", &utc);
    zip.whole("docProps/core.xml",
              std::string(kXmlDeclaration) +
                  "<cp:coreProperties "
                  "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                  "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                  "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                  "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
                  "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" +
                  now + "</dcterms:created><dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + now +
                  "</dcterms:modified></cp:coreProperties>");

    std::string book = std::string(kXmlDeclaration) + "<workbook xmlns=\"" +
                       std::string(kMainNamespace) + "\" xmlns:r=\"" +
                       std::string(kRelationshipNamespace) +
                       "\"><bookViews><workbookView/></bookViews><sheets>";
    std::string rels = std::string(kXmlDeclaration) +
                       "<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < n; ++i) {
        const std::string id = "rId" + std::to_string(i + 1);
        book += "<sheet name=\"" + sheetName(i) + "\" sheetId=\"" + std::to_string(i + 1) +
                "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + std::string(kRelationshipNamespace) +
                "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
    }
    book += "</sheets></workbook>";
    rels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" +
            std::string(kRelationshipNamespace) +
            "/styles\" Target=\"styles.xml\"/></Relationships>";
    zip.whole("xl/workbook.xml", book);
    zip.whole("xl/_rels/workbook.xml.rels", rels);
    // The default style, then a style for each number format asked for.
    std::string styles =
        std::string(kXmlDeclaration) + "<styleSheet xmlns=\"" + std::string(kMainNamespace) + "\">";
    std::string formatStyles;
    if (!numberFormats_.empty()) {
        styles += "<numFmts count=\"" + std::to_string(numberFormats_.size()) + "\">";
        for (size_t i = 0; i < numberFormats_.size(); ++i) {
            const std::string id = std::to_string(kFirstNumberFormatId + i);
            styles += "<numFmt numFmtId=\"" + id + "\" formatCode=\"";
            appendHtml(styles, numberFormats_[i]); // & < > and " as entities
            styles += "\"/>";
            formatStyles += "<xf numFmtId=\"" + id +
                            "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                            "applyNumberFormat=\"1\"/>";
        }
        styles += "</numFmts>";
    }
    styles += "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/>"
              "<family val=\"2\"/></font></fonts><fills count=\"2\"><fill><patternFill "
              "patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
              "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/>"
              "<diagonal/></border></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" "
              "fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs><cellXfs count=\"" +
              std::to_string(numberFormats_.size() + 1) +
              "\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>" +
              formatStyles +
              "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" "
              "builtinId=\"0\"/></cellStyles></styleSheet>";
    zip.whole("xl/styles.xml", styles);

    for (size_t i = 0; i < n; ++i) {
        const Sheet& s = sheets_[i];
        std::string head = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" +
                           std::string(kMainNamespace) + "\" xmlns:r=\"" +
                           std::string(kRelationshipNamespace) + "\"><dimension ref=\"";
        if (!s.any) {
            head += "A1";
        } else {
            appendCellName(head, s.firstRow, s.firstColumn);
            if (s.lastRow != s.firstRow || s.lastColumn != s.firstColumn) {
                head += ':';
                appendCellName(head, s.lastRow, s.lastColumn);
            }
        }
        head += "\"/><sheetViews><sheetView ";
        if (i == 0)
            head += "tabSelected=\"1\" ";
        head += "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>"
                "<sheetData>";
        const std::string_view tail =
            "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
            "header=\"0.3\" footer=\"0.3\"/></worksheet>";

        zip.begin("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                  head.size() + s.staged + tail.size());
        std::string room;
        zip.data(Deflater().deflatePiece({}, head, false, room), head);
        // The rows, deflated in ranges on several threads, joined in order.
        struct Part {
            std::string in, room;
            std::string_view out; // in room
            Deflater deflater;
            uint32_t crc = 0;
            bool failed = false;
        };
        const bool whole = forEachRange<Part>(
            s.staged, kDeflateRange,
            [&](Part& part, size_t from, size_t to) {
                const size_t dictionary = std::min(from, kWindow);
                part.in.resize(to - from + dictionary);
                part.failed = !readFully(s.fd, part.in.data(), part.in.size(), from - dictionary);
                if (part.failed)
                    return;
                const std::string_view all(part.in);
                const std::string_view piece = all.substr(dictionary);
                part.out =
                    part.deflater.deflatePiece(all.substr(0, dictionary), piece, false, part.room);
                part.crc = crcOf(piece);
            },
            [&](const Part& part, size_t from, size_t to) {
                if (part.failed)
                    return false;
                zip.dataOf(part.out, part.crc, to - from);
                return true;
            });
        if (!whole)
            return false;
        zip.data(Deflater().deflatePiece({}, tail, true, room), tail);
        zip.end();
    }
    zip.finish();
    return true;
}

} // namespace lindrel
