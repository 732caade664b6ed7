// SPDX-License-Identifier: Apache-2.0
#include "mainframe/CodePage.h"

#include "mainframe/CodePageTables.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <vector>

namespace lindrel {

namespace {

// "IBM-037", "cp37", "ibm 1047" -> "cp37", "cp1047"; other names lower case
// without '-', '_' and spaces ("iso88591", "windows1252").
std::string canonical(std::string_view name)
{
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (std::string_view prefix : {"ibm", "cp"}) {
        if (out.size() > prefix.size() && out.compare(0, prefix.size(), prefix) == 0) {
            unsigned number = 0;
            const char* first = out.data() + prefix.size();
            const char* last = out.data() + out.size();
            auto [end, ec] = std::from_chars(first, last, number);
            if (ec == std::errc{} && end == last)
                return "cp" + std::to_string(number);
        }
    }
    if (out == "latin1" || out == "iso88591" || out == "l1" || out == "iso885911987")
        return "latin1";
    if (out == "windows1252")
        return "cp1252";
    return out;
}

} // namespace

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

CodePage::CodePage(const char* name, bool ebcdic, const char32_t* characters)
    : name_(name), ebcdic_(ebcdic), characters_(characters)
{
    for (int byte = 0; byte < 256; ++byte) {
        std::string text;
        lindrel::appendUtf8(text, characters[byte]);
        Utf8& u = utf8_[byte];
        u.length = static_cast<uint32_t>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            u.bytes[i] = text[i];
    }
}

void CodePage::appendUtf8(std::string& out, std::string_view bytes) const
{
    // Room for the longest text first; each byte then copies its 4 bytes and
    // moves on by its length, without a branch.
    const size_t old = out.size();
    out.resize(old + 4 * bytes.size());
    char* p = out.data() + old;
    for (const char c : bytes) {
        const Utf8& u = utf8_[static_cast<unsigned char>(c)];
        std::memcpy(p, u.bytes, 4);
        p += u.length;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

bool CodePage::encode(std::string_view text, std::string& out) const
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        // One UTF-8 sequence, then the byte whose character it is.
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        bool found = false;
        for (int byte = 0; byte < 256 && !found; ++byte) {
            const Utf8& u = utf8_[byte];
            if (u.length == length && text.compare(i, length, u.bytes, length) == 0) {
                out += static_cast<char>(byte);
                found = true;
            }
        }
        if (!found)
            return false;
        i += length;
    }
    return true;
}

const CodePage* CodePage::find(std::string_view name)
{
    static const std::vector<CodePage> pages = [] {
        std::vector<CodePage> out;
        out.reserve(static_cast<size_t>(kCodePageTableCount));
        for (int i = 0; i < kCodePageTableCount; ++i) {
            const CodePageTable& table = kCodePageTables[i];
            out.emplace_back(table.name, table.ebcdic, table.characters);
        }
        return out;
    }();
    const std::string wanted = canonical(name);
    for (const CodePage& page : pages) {
        if (canonical(page.name()) == wanted)
            return &page;
    }
    return nullptr;
}

} // namespace lindrel
