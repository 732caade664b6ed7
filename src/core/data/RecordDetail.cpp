#include "data/RecordDetail.h"

#include "text/Text.h"

namespace lindrel {

std::string numericValue(std::string_view value, int64_t width, std::string_view decimals)
{
    if (value.find('.') != std::string_view::npos)
        return std::string(value);
    int32_t d = 0;
    if (!isBlank(decimals)) {
        std::string digits;
        for (char c : decimals) {
            if (c != '.')
                digits += c;
        }
        d = toInt(digits);
    }
    if (d <= 0)
        return std::string(value);
    std::string out(cut(value, 1, width - d));
    out += '.';
    out += cut(value, width - d + 1, d);
    return out;
}

void cutRecord(const RecordType& recordType, std::string_view line, std::vector<DetailRow>& rows)
{
    rows.clear();
    rows.reserve(recordType.fields.size());
    int64_t position = 1;
    int number = 0;
    for (const FieldRow& field : recordType.fields) {
        DetailRow& row = rows.emplace_back();
        row.number = std::to_string(++number);
        row.name = field.name + ":";
        if (isBlank(field.size))
            continue;
        const int64_t width = toInt(field.size);
        const std::string_view value = cut(line, position, width);
        if (trim(field.type) == "N")
            row.value = numericValue(value, width, field.dec);
        else
            row.value = std::string(value);
        position += width;
    }
}

} // namespace lindrel
