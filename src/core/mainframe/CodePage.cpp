// SPDX-License-Identifier: Apache-2.0
#include "mainframe/CodePage.h"

#include "mainframe/CodePageTables.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace lindrel {

namespace {

// "IBM-037", "cp37", "ibm 1047" -> "cp37", "cp1047"; other names lower case
// without '-', '_' and spaces ("iso88591", "windows1252").
std::string canonical(std::string_view name)
{
    // Both sides of the lookup in find() pass through here, so a spelling only has to reduce to
    // the same text as the table's name, not equal it.
    std::string out;
    for (char c : name) {
        if (c == '-' || c == '_' || c == ' ')
            continue;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The prefix counts only when everything after it reads as one number; going through the
    // number drops leading zeros and makes both prefixes alike: "IBM-037" becomes "ibm037", then
    // 37, then "cp37", just as "cp037" does.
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

// Only the pointers are kept, so the name and the 256 characters must outlive the page.
CodePage::CodePage(const char* name, bool ebcdic, const char32_t* characters)
    : name_(name), ebcdic_(ebcdic), characters_(characters), utf8_(characters)
{
}

// Searches the 256 bytes for each character, and the lowest byte wins if two share one. On false,
// `out` still holds the bytes found before the failing character.
bool CodePage::encode(std::string_view text, std::string& out) const
{
    out.clear();
    size_t i = 0;
    while (i < text.size()) {
        // One UTF-8 sequence, then the byte whose character it is.
        const auto lead = static_cast<unsigned char>(text[i]);
        // A sequence cut short at the end of the text matches no character of this length, so it
        // ends in false.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        bool found = false;
        for (int byte = 0; byte < 256 && !found; ++byte) {
            const std::string_view character = utf8_.of(static_cast<unsigned char>(byte));
            if (character.size() == length && text.compare(i, length, character) == 0) {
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
    // Built on the first call and never changed afterwards, so the pointers handed out stay valid.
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
