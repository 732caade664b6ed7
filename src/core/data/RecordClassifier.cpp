// SPDX-License-Identifier: Apache-2.0
#include "data/RecordClassifier.h"

#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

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
}

int RecordClassifier::match(std::string_view line) const
{
    for (size_t i = 0; i < plans_.size(); ++i) {
        const Plan& plan = plans_[i];
        if (plan.kind == Plan::Kind::Compare) {
            const std::string_view field = cut(line, plan.start, plan.width);
            // The value is trimmed: a field of its size equals it only as it
            // stands, and then trimming can be skipped.
            if (field.size() == plan.value.size() ? sameText(field, plan.value)
                                                  : sameText(trim(field), plan.value))
                return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Fail) {
            throw Error(plan.value);
        }
    }
    return -1;
}

} // namespace lindrel
