// SPDX-License-Identifier: Apache-2.0
#include "mainframe/RecordFormat.h"

#include "text/Error.h"
#include "text/Messages.h"

#include <cctype>
#include <charconv>

namespace lindrel {

namespace {

// Turns the layout's free-text settings into a RecordFraming, or refuses the first one it does not
// know. Each keyword is normalised by lower() before it is compared, and a blank one keeps the
// default that RecordFraming starts with. Refusals quote the layout's own text, not the normalised
// one.
std::string lower(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // Spaces go wherever they stand, so "V B" reads as "vb". The cast below is needed because
        // tolower is undefined for negative char values.
        if (c != ' ')
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

Expected<RecordFraming> recordFraming(const Layout& layout, uint64_t longestRecordType)
{
    RecordFraming framing;
    const std::string format = lower(layout.recordFormat);
    if (format.empty())
        framing.format = RecordFormat::Lines;
    else if (format == "f" || format == "fb")
        framing.format = RecordFormat::Fixed;
    else if (format == "v")
        framing.format = RecordFormat::Variable;
    else if (format == "vb")
        framing.format = RecordFormat::Blocked;
    else
        return Refusal{msg::unknownLayoutValue("RecordFormat", layout.recordFormat, "F, V or VB")};

    // The two descriptor settings are checked for every format, so a wrong one is refused even
    // where no descriptors exist.
    const std::string order = lower(layout.rdwByteOrder);
    if (order == "little")
        framing.littleEndian = true;
    else if (!order.empty() && order != "big")
        return Refusal{
            msg::unknownLayoutValue("RdwByteOrder", layout.rdwByteOrder, "big or little")};
    const std::string length = lower(layout.rdwLength);
    if (length == "data")
        framing.lengthOmitsDescriptor = true;
    else if (!length.empty() && length != "total")
        return Refusal{msg::unknownLayoutValue("RdwLength", layout.rdwLength, "total or data")};

    if (framing.format == RecordFormat::Fixed) {
        const std::string& text = layout.recordLength;
        uint64_t value = 0;
        if (text.find_first_not_of(' ') == std::string::npos) {
            value = longestRecordType;
        } else {
            const size_t first = text.find_first_not_of(' ');
            const size_t last = text.find_last_not_of(' ') + 1;
            auto [end, ec] = std::from_chars(text.data() + first, text.data() + last, value);
            // " 80 " gives 80, while "80x" stops before the end and is refused. A minus sign or a
            // number beyond 64 bits sets the error code.
            if (ec != std::errc{} || end != text.data() + last)
                return Refusal{msg::notAnInteger(text)};
        }
        // Zero comes from a written 0 or from a blank text when longestRecordType is 0.
        if (value == 0)
            return Refusal{std::string(msg::kNoRecordLength)};
        framing.recordLength = value;
    }
    return framing;
}

} // namespace lindrel
