// SPDX-License-Identifier: Apache-2.0
// The workbook export, on small panes: it writes
// a valid file (a zip whose every member inflates to its recorded size and
// CRC, with the parts of a workbook), or it fails with an Error, the old file
// intact; no temporary file is left behind either way.
#include "FuzzCommon.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "export/TableExport.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <zlib.h>

using namespace lindrel;

namespace {

constexpr size_t kMaxLines = 8;
constexpr size_t kMaxFields = 32;

std::string workbookTemp;   // the temporary folder of the workbooks (TMPDIR)
std::string workbookFolder; // the folder of the exported workbook

uint32_t u16(std::string_view b, size_t at)
{
    FUZZ_CHECK(at + 2 <= b.size());
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8;
}

uint64_t u32(std::string_view b, size_t at)
{
    return u16(b, at) | uint64_t(u16(b, at + 2)) << 16;
}

uint64_t u64(std::string_view b, size_t at)
{
    return u32(b, at) | u32(b, at + 4) << 32;
}

std::string inflateRaw(std::string_view in, size_t size)
{
    std::string out(size, '\0');
    z_stream z{};
    FUZZ_CHECK(inflateInit2(&z, -MAX_WBITS) == Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    const int status = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    FUZZ_CHECK(status == Z_STREAM_END && z.avail_out == 0);
    return out;
}

// Checks the zip container of a workbook; answers the names of its members.
std::set<std::string> zipMembers(std::string_view zip)
{
    FUZZ_CHECK(zip.size() >= 22 && zip.substr(0, 4) == "PK\x03\x04");
    const size_t eocd = zip.rfind("PK\x05\x06");
    FUZZ_CHECK(eocd != std::string_view::npos && eocd + 22 <= zip.size());
    uint64_t entries = u16(zip, eocd + 10);
    uint64_t at = u32(zip, eocd + 16);
    if (at == 0xffffffff || entries == 0xffff) {
        // The zip64 end record, through its locator just before.
        FUZZ_CHECK(eocd >= 20 && zip.substr(eocd - 20, 4) == "PK\x06\x07");
        const uint64_t end64 = u64(zip, eocd - 20 + 8);
        FUZZ_CHECK(end64 + 56 <= zip.size() && zip.substr(end64, 4) == "PK\x06\x06");
        entries = u64(zip, end64 + 32);
        at = u64(zip, end64 + 48);
    }
    std::set<std::string> names;
    for (uint64_t e = 0; e < entries; ++e) {
        FUZZ_CHECK(at + 46 <= zip.size() && zip.substr(at, 4) == "PK\x01\x02");
        const uint32_t method = u16(zip, at + 10);
        const uint64_t crc = u32(zip, at + 16);
        uint64_t packed = u32(zip, at + 20), size = u32(zip, at + 24);
        const uint32_t nameLength = u16(zip, at + 28), extraLength = u16(zip, at + 30);
        const uint32_t commentLength = u16(zip, at + 32);
        uint64_t local = u32(zip, at + 42);
        const std::string name(zip.substr(at + 46, nameLength));
        // Sizes and offset that do not fit 32 bits stand in the zip64 extra field.
        for (uint64_t x = at + 46 + nameLength; x + 4 <= at + 46 + nameLength + extraLength;) {
            const uint32_t id = u16(zip, x), length = u16(zip, x + 2);
            if (id == 1) {
                uint64_t p = x + 4;
                if (size == 0xffffffff)
                    size = u64(zip, p), p += 8;
                if (packed == 0xffffffff)
                    packed = u64(zip, p), p += 8;
                if (local == 0xffffffff)
                    local = u64(zip, p);
            }
            x += 4 + length;
        }
        FUZZ_CHECK(local + 30 <= zip.size() && zip.substr(local, 4) == "PK\x03\x04");
        const uint64_t start = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        FUZZ_CHECK(start + packed <= zip.size());
        const std::string_view stored = zip.substr(start, packed);
        FUZZ_CHECK(method == 0 || method == 8);
        const std::string content = method == 8 ? inflateRaw(stored, size) : std::string(stored);
        FUZZ_CHECK(content.size() == size);
        FUZZ_CHECK(crc32(0, reinterpret_cast<const Bytef*>(content.data()), uInt(size)) == crc);
        names.insert(name);
        at += 46 + nameLength + extraLength + commentLength;
    }
    return names;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t entriesOf(const std::string& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder),
                                std::filesystem::directory_iterator()));
}

// The process's open file descriptors.
size_t openFiles()
{
    return entriesOf("/proc/self/fd");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    workbookTemp = fuzz::makeTempFolder("lindrel-fuzz-workbook-temp");
    workbookFolder = fuzz::makeTempFolder("lindrel-fuzz-workbook");
    ::setenv("TMPDIR", workbookTemp.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::LayoutAndData input = fuzz::splitInput(data, size);
    if (input.layout.recordTypes.empty())
        return 0;
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({input.layout.recordTypes[0]});
    if (layout.fields(0).size() > kMaxFields)
        return 0;
    // A small pane: the first lines of the data.
    size_t end = 0;
    for (size_t lines = 0; end < input.data.size() && lines < kMaxLines; ++end) {
        if (input.data[end] == '\n')
            ++lines;
    }
    const DataText text = DataText::fromBytes(input.data.substr(0, end));

    const std::string path = workbookFolder + "/book.xlsx";
    {
        std::ofstream(path, std::ios::binary) << "old";
    }
    const size_t filesBefore = openFiles();
    bool saved = false;
    try {
        exportRecordsToFile(ExportFormat::Xlsx, {LineView::whole(text), layout}, path);
        saved = true;
    } catch (const Error&) {
    }
    // Every file the export opened is closed again, whether it failed or not.
    FUZZ_CHECK(openFiles() == filesBefore);
    FUZZ_CHECK(entriesOf(workbookTemp) == 0);
    FUZZ_CHECK(entriesOf(workbookFolder) == 1);
    const std::string written = readAll(path);
    if (!saved) {
        FUZZ_CHECK(written == "old");
        return 0;
    }
    const std::set<std::string> members = zipMembers(written);
    for (const char* part : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"})
        FUZZ_CHECK(members.count(part) == 1);
    return 0;
}
