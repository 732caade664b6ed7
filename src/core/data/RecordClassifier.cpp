// SPDX-License-Identifier: Apache-2.0
#include "data/RecordClassifier.h"

#include "mainframe/LayoutDecoder.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>

namespace lindrel {
namespace {

// Condition values are a few characters long: a plain loop beats a call to
// memcmp on every line.
bool sameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

RecordClassifier::RecordClassifier(const std::vector<RecordType>& recordTypes)
{
    plans_.reserve(recordTypes.size());
    for (const RecordType& rt : recordTypes) {
        Plan& plan = plans_.emplace_back();
        const std::string_view name = trim(rt.conditionField);
        if (rt.takesOtherRecords && name.empty()) {
            plan.kind = Plan::Kind::Always;
            continue;
        }
        int64_t sum = 0;
        for (const FieldRow& row : rt.fields) {
            int32_t width = 0;
            if (!tryToInt(row.width, width)) {
                plan.kind = Plan::Kind::Fail;
                plan.value = msg::notAnInteger(row.width);
                break;
            }
            if (trim(row.name) == name) {
                plan.kind = Plan::Kind::Compare;
                plan.start = sum + 1;
                plan.width = width;
                plan.value = std::string(trim(rt.conditionValue));
                break;
            }
            sum += width;
        }
    }
    onlyOne_ = plans_.size() == 1 && plans_[0].kind != Plan::Kind::Fail;
}

bool RecordClassifier::canFail() const
{
    return std::any_of(plans_.begin(), plans_.end(),
                       [](const Plan& plan) { return plan.kind == Plan::Kind::Fail; });
}

RecordClassifier::RecordClassifier(const std::vector<RecordType>& recordTypes,
                                   const LayoutDecoder& decoder)
    : RecordClassifier(recordTypes)
{
    if (!decoder.decodes())
        return;
    decoder_ = &decoder;
    for (size_t k = 0; k < plans_.size(); ++k) {
        Plan& plan = plans_[k];
        if (plan.kind != Plan::Kind::Compare)
            continue;
        const std::string_view name = trim(recordTypes[k].conditionField);
        const std::vector<LayoutDecoder::Field>& fields = decoder.fields(k);
        for (size_t j = 0; j < fields.size(); ++j) {
            if (fields[j].name == name) {
                plan.decodedField = static_cast<int>(j);
                const CodePage* page = decoder.settings().codePage;
                const LayoutDecoder::Field& f = fields[j];
                const bool text =
                    f.picture ? f.picture->kind == PictureKind::Alphanumeric : f.type != 'N';
                if (page && text && f.dependsOn < 0 && page->encode(plan.value, plan.encoded)) {
                    plan.compareEncoded = true;
                    plan.start = static_cast<int64_t>(f.start) + 1;
                    plan.width = static_cast<int64_t>(f.width);
                }
                break;
            }
        }
    }
}

int RecordClassifier::match(std::string_view line) const
{
    for (size_t i = 0; i < plans_.size(); ++i) {
        const Plan& plan = plans_[i];
        if (plan.compareEncoded) {
            std::string_view field = cut(line, plan.start, plan.width);
            const CodePage& page = *decoder_->settings().codePage;
            while (!field.empty() && page.isTrimmed(static_cast<unsigned char>(field.front())))
                field.remove_prefix(1);
            while (!field.empty() && page.isTrimmed(static_cast<unsigned char>(field.back())))
                field.remove_suffix(1);
            if (sameText(field, plan.encoded))
                return static_cast<int>(i);
        } else if (plan.decodedField >= 0) {
            thread_local std::string value;
            decoder_->value(i, static_cast<size_t>(plan.decodedField), line, value);
            if (sameText(trim(value), plan.value))
                return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Compare) {
            const std::string_view field = cut(line, plan.start, plan.width);
            // The value is trimmed: a field of its size equals it only as it
            // stands, and then trimming can be skipped.
            if (field.size() == plan.value.size() ? sameText(field, plan.value)
                                                  : sameText(trim(field), plan.value))
                return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Always) {
            return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Fail) {
            throw Error(plan.value);
        }
    }
    return -1;
}

} // namespace lindrel
