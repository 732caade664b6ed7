// SPDX-License-Identifier: Apache-2.0
#include "data/RecordClassifier.h"

#include "mainframe/CheckedLayout.h"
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
    // Equal sizes also keep b[i] within bounds in the loop.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

} // namespace

RecordClassifier::RecordClassifier(const CheckedLayout& layout) : layout_(&layout)
{
    // One plan is added per record type even when it can never match, so a plan's index is the
    // record type's index.
    plans_.reserve(layout.recordTypeCount());
    for (size_t k = 0; k < layout.recordTypeCount(); ++k) {
        Plan& plan = plans_.emplace_back();
        const RecordCondition& condition = layout.condition(k);
        plan.kind = condition.kind;
        plan.start = condition.start;
        plan.width = condition.width;
        plan.value = condition.value;
        // Plans left here compare raw bytes of the line, or need no comparison at all.
        if (!layout.decodes() || condition.kind != Plan::Kind::Compare || condition.field < 0)
            continue;
        plan.decodedField = condition.field;
        const CodePage* page = layout.settings().codePage;
        const CheckedLayout::Field& f = layout.fields(k)[static_cast<size_t>(condition.field)];
        const bool text = f.picture ? f.picture->kind == PictureKind::Alphanumeric : f.type != 'N';
        // Encoding the value once saves decoding the field on every line. Numbers, fields with
        // dependsOn set and values the page cannot encode stay with the decoded comparison.
        if (page && text && f.dependsOn < 0 && page->encode(plan.value, plan.encoded)) {
            plan.compareEncoded = true;
            // The field's start counts from 0, while cut takes positions from 1.
            plan.start = static_cast<int64_t>(f.start) + 1;
            plan.width = static_cast<int64_t>(f.width);
        }
    }
    // A lone type may skip matching because find answers 0 for a line without a match anyway. A
    // failing plan is excluded, since its error must still be raised.
    onlyOne_ = plans_.size() == 1 && plans_[0].kind != Plan::Kind::Fail;
    for (const Plan& plan : plans_) {
        if (plan.kind == Plan::Kind::Fail) {
            // Keeping the first failure is enough: tryMatch goes through the plans in order and
            // returns at the first failing one it reaches, so no later error is ever reported.
            failure_ = plan.value;
            break;
        }
    }
}

bool RecordClassifier::canFail() const
{
    return std::any_of(plans_.begin(), plans_.end(),
                       [](const Plan& plan) { return plan.kind == Plan::Kind::Fail; });
}

void RecordClassifier::raiseFailure() const
{
    throw Error(failure_);
}

int RecordClassifier::tryMatch(std::string_view line) const
{
    for (size_t i = 0; i < plans_.size(); ++i) {
        const Plan& plan = plans_[i];
        // The order of the tests matters: an encoded plan also has a decodedField, and both sorts
        // have kind Compare, so the most special case comes first.
        if (plan.compareEncoded) {
            std::string_view field = cut(line, plan.start, plan.width);
            const CodePage& page = *layout_->settings().codePage;
            // Trims by what the bytes mean in the code page, before any decoding.
            while (!field.empty() && page.isTrimmed(static_cast<unsigned char>(field.front())))
                field.remove_prefix(1);
            while (!field.empty() && page.isTrimmed(static_cast<unsigned char>(field.back())))
                field.remove_suffix(1);
            if (sameText(field, plan.encoded))
                return static_cast<int>(i);
        } else if (plan.decodedField >= 0) {
            // One buffer a thread: calls on several threads do not share it, and its memory is
            // reused from line to line.
            thread_local std::string value;
            layout_->value(i, static_cast<size_t>(plan.decodedField), line, value);
            if (sameText(trim(value), plan.value))
                return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Compare) {
            // For the value "AB", a field "AB " differs in size, is trimmed and then matches.
            const std::string_view field = cut(line, plan.start, plan.width);
            // The value is trimmed: a field of its size equals it only as it
            // stands, and then trimming can be skipped.
            if (field.size() == plan.value.size() ? sameText(field, plan.value)
                                                  : sameText(trim(field), plan.value))
                return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Always) {
            return static_cast<int>(i);
        } else if (plan.kind == Plan::Kind::Fail) {
            return kFailed;
        }
    }
    // Plans of kind Never enter no branch above, so the loop passes over them.
    return -1;
}

} // namespace lindrel
