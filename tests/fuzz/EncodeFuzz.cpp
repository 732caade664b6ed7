// SPDX-License-Identifier: Apache-2.0
// The field encoders against the decoders on any bytes. The input's first
// byte picks the code page and the float format, the text up to the first
// newline after it is a picture, and the rest is a field's bytes. Properties:
// a value that the bytes decode to, once encoded, decodes to the same value
// (an edited one to a value that encodes to the same bytes);
// a zoned field's value is always written again; a refusal is a Refusal,
// never a crash nor an exception.
#include "FuzzCommon.h"

#include "layout/Picture.h"
#include "mainframe/FieldDecoder.h"
#include "mainframe/FieldEncoder.h"

#include <optional>
#include <string>

using namespace lindrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned options = bytes[0];
    std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const size_t newline = rest.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    const std::optional<Picture> picture = parsePicture(rest.substr(0, newline));
    if (!picture)
        return 0;
    std::string_view field = rest.substr(newline + 1);
    if (field.size() < static_cast<size_t>(picture->size))
        return 0;
    field = field.substr(0, static_cast<size_t>(picture->size));

    static const char* const kCodePages[] = {"", "cp037", "latin1", "cp1140"};
    DecodeSettings settings;
    if (const char* name = kCodePages[options & 3]; *name)
        settings.codePage = CodePage::find(name);
    settings.ieeeFloat = options & 4;

    std::string value;
    if (decodeValue(*picture, field, settings, value) != DecodeStatus::Value)
        return 0;
    const FieldEncoder encoder(settings);
    std::string written(static_cast<size_t>(picture->size), '\0');
    const Expected<void> encoded = encoder.encodeValue(*picture, value, written.data());
    FUZZ_CHECK(encoded || picture->kind != PictureKind::Zoned);
    if (!encoded)
        return 0;
    std::string again;
    const DecodeStatus status = decodeValue(*picture, written, settings, again);
    // An edited picture without a 9 draws zero as blanks, as COBOL does.
    if (status == DecodeStatus::Blank && picture->kind == PictureKind::NumericEdited &&
        value.find_first_not_of("0.-") == std::string::npos)
        return 0;
    FUZZ_CHECK(status == DecodeStatus::Value);
    if (picture->kind != PictureKind::NumericEdited) {
        FUZZ_CHECK(again == value);
        return 0;
    }
    // An edited field's text may hold a value in a form its picture does not
    // draw ("1.5" in a picture without decimals); the picture's own form
    // reads back the same.
    std::string rewritten(written.size(), '\0');
    FUZZ_CHECK(encoder.encodeValue(*picture, again, rewritten.data()));
    FUZZ_CHECK(rewritten == written);
    return 0;
}
