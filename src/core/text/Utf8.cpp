// SPDX-License-Identifier: Apache-2.0
#include "text/Utf8.h"

#include <bit>
#include <cstring>

namespace lindrel {

namespace {

// How many bytes at the start of `bytes` are below 0x80: text is mostly such
// runs, which go across as they are.
size_t asciiRun(std::string_view bytes)
{
    size_t i = 0;
    // Eight bytes at a time: only a byte of 0x80 or above sets a top bit.
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        word &= 0x8080808080808080u;
        if (word != 0) {
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<size_t>(std::countr_zero(word)) / 8;
            else
                return i + static_cast<size_t>(std::countl_zero(word)) / 8;
        }
    }
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80)
        ++i;
    return i;
}

void appendLatin1Byte(std::string& out, unsigned char byte)
{
    const char pair[2] = {static_cast<char>(0xC0 | (byte >> 6)),
                          static_cast<char>(0x80 | (byte & 0x3F))};
    out.append(pair, 2);
}

// Appends `bytes` run by run: each run of bytes below 0x80 in one piece, and
// `other` for each byte from 0x80 on, which returns how many bytes it took.
template <class Other> void appendRuns(std::string& out, std::string_view bytes, Other other)
{
    while (!bytes.empty()) {
        const size_t run = asciiRun(bytes);
        if (run > 0) {
            out.append(bytes.data(), run);
            bytes.remove_prefix(run);
        }
        if (!bytes.empty())
            bytes.remove_prefix(other(bytes));
    }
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

void appendLatin1AsUtf8(std::string& out, std::string_view bytes)
{
    appendRuns(out, bytes, [&out](std::string_view rest) {
        appendLatin1Byte(out, static_cast<unsigned char>(rest.front()));
        return size_t{1};
    });
}

void appendAsUtf8(std::string& out, std::string_view bytes)
{
    appendRuns(out, bytes, [&out](std::string_view rest) {
        const size_t length = utf8SequenceLength(rest);
        if (length > 0) {
            out.append(rest.data(), length);
            return length;
        }
        appendLatin1Byte(out, static_cast<unsigned char>(rest.front()));
        return size_t{1};
    });
}

size_t utf8SequenceLength(std::string_view bytes)
{
    if (bytes.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    size_t length = 0;
    // The bounds of the second byte, which rule out the overlong forms, the
    // surrogates and what lies beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(bytes[1]);
    if (second < low || second > high)
        return 0;
    for (size_t k = 2; k < length; ++k) {
        if ((static_cast<unsigned char>(bytes[k]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

bool isUtf8(std::string_view bytes)
{
    while (!bytes.empty()) {
        bytes.remove_prefix(asciiRun(bytes));
        if (bytes.empty())
            break;
        const size_t length = utf8SequenceLength(bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix(length);
    }
    return true;
}

ByteUtf8::ByteUtf8(const char32_t* characters)
{
    for (int byte = 0; byte < 256; ++byte) {
        std::string text;
        appendUtf8(text, characters[byte]);
        Glyph& glyph = glyphs_[byte];
        std::memset(glyph.bytes, 0, sizeof glyph.bytes);
        std::memcpy(glyph.bytes, text.data(), text.size());
        glyph.length = static_cast<uint32_t>(text.size());
    }
}

void ByteUtf8::append(std::string& out, std::string_view bytes) const
{
    // Room for the longest text first; each byte then copies its 4 bytes and
    // moves on by its length, without a branch.
    const size_t old = out.size();
    out.resize(old + 4 * bytes.size());
    char* p = out.data() + old;
    for (const char c : bytes) {
        const Glyph& glyph = glyphs_[static_cast<unsigned char>(c)];
        std::memcpy(p, glyph.bytes, 4);
        p += glyph.length;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

} // namespace lindrel
