// SPDX-License-Identifier: Apache-2.0
// The record splitter and the field decoders on any bytes. The input's first
// byte picks the record format and its options, the text up to the first
// newline after it is a picture, and the rest is the file. Properties: every
// record lies inside the file, in order and apart; the records found piece by
// piece are those found at once; the only error is Error; a decoded number is
// decimal text without "-0", and an invalid or blank value is empty.
#include "FuzzCommon.h"

#include "data/RecordSplitter.h"
#include "layout/Picture.h"
#include "mainframe/FieldDecoder.h"
#include "text/Error.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace lindrel;

namespace {

bool isDecimalText(std::string_view text)
{
    if (text.empty())
        return false;
    if (text[0] == '-') {
        text.remove_prefix(1);
        if (text.find_first_not_of("0.") == std::string_view::npos)
            return false; // "-0", "-0.00"
    }
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    if (whole.empty() || whole.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (whole.size() > 1 && whole[0] == '0')
        return false;
    if (point == std::string_view::npos)
        return true;
    const std::string_view places = text.substr(point + 1);
    return !places.empty() && places.find_first_not_of("0123456789") == std::string_view::npos;
}

std::optional<std::vector<RecordSpan>> splitInPieces(std::string_view file,
                                                     const RecordFraming& framing, size_t piece)
{
    std::vector<RecordSpan> records;
    RecordSplitter splitter(framing);
    size_t at = 0;
    for (size_t known = std::min(piece, file.size());;
         known = std::min(file.size(), known + piece)) {
        const bool final = known == file.size();
        at = splitter.split(file.substr(0, known), at, final, [&](uint64_t rdw, uint32_t length) {
            records.push_back({rdw + 4, length});
        });
        if (!splitter.failure().empty())
            return std::nullopt;
        if (final)
            return records;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const unsigned options = bytes[0];
    std::string_view rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    const size_t newline = rest.find('\n');
    const std::string_view pictureText = rest.substr(0, newline);
    const std::string_view file =
        newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);

    RecordFraming framing;
    framing.format = static_cast<RecordFormat>(options & 3);
    framing.recordLength = 1 + ((options >> 4) & 15);
    framing.littleEndian = options & 4;
    framing.lengthOmitsDescriptor = options & 8;

    const Expected<std::vector<RecordSpan>> split = splitRecords(file, framing);
    const bool refused = !split;
    const std::vector<RecordSpan> records = split ? *split : std::vector<RecordSpan>{};
    uint64_t end = 0;
    for (const RecordSpan& r : records) {
        FUZZ_CHECK(r.offset >= end);
        FUZZ_CHECK(r.offset + r.length <= file.size());
        end = r.offset + r.length;
    }
    if (framing.hasDescriptors()) {
        const size_t piece = 1 + (options >> 4);
        const std::optional<std::vector<RecordSpan>> pieces = splitInPieces(file, framing, piece);
        FUZZ_CHECK(pieces.has_value() == !refused);
        FUZZ_CHECK(!pieces || *pieces == records);
    }

    const std::optional<Picture> picture = parsePicture(pictureText);
    if (!picture)
        return 0;
    FUZZ_CHECK(picture->size > 0);
    DecodeSettings settings;
    settings.codePage = CodePage::find((options & 16) ? "cp037" : "latin1");
    settings.ieeeFloat = options & 32;
    std::string value;
    for (size_t at = 0; at < file.size(); at += static_cast<size_t>(picture->size)) {
        const std::string_view field = file.substr(at, static_cast<size_t>(picture->size));
        const DecodeStatus status = decodeValue(*picture, field, settings, value);
        // The number writer gives the same, and its path of two words for
        // up to sixteen digits what its digits' buffer gives.
        if (writesNumber(*picture)) {
            const bool ebcdic = settings.codePage->isEbcdic();
            char room[kNumberRoom];
            DecodeStatus numberStatus = DecodeStatus::Invalid;
            const char* numberEnd = writeNumber(*picture, field, ebcdic, room, numberStatus);
            const std::string_view written(room, static_cast<size_t>(numberEnd - room));
            FUZZ_CHECK(numberStatus == status);
            FUZZ_CHECK(written == (status == DecodeStatus::Value ? value : std::string()));
            char bufferRoom[kNumberRoom];
            DecodeStatus bufferStatus = DecodeStatus::Invalid;
            const char* bufferEnd =
                writeBufferedNumber(*picture, field, ebcdic, bufferRoom, bufferStatus);
            FUZZ_CHECK(bufferStatus == numberStatus);
            FUZZ_CHECK(std::string_view(bufferRoom, static_cast<size_t>(bufferEnd - bufferRoom)) ==
                       written);
        }
        if (status != DecodeStatus::Value) {
            FUZZ_CHECK(value.empty());
            continue;
        }
        if (picture->kind != PictureKind::Alphanumeric && picture->kind != PictureKind::Float)
            FUZZ_CHECK(isDecimalText(value));
    }
    return 0;
}
