// SPDX-License-Identifier: Apache-2.0
#include "compare/KeyIndex.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>

namespace lindrel {

// A hash table with linear probing that pairs records by key, also when a key occurs more than
// once. The first record of a key takes the head slot; later ones take follower slots, chained
// from it through `next`. Once add has brought in the records, take hands out those of a key in
// the order they were added, and left lists the ones not taken. The first take changes what the
// heads' cursors mean, so no add may follow it.
KeyIndex::KeyIndex(size_t records) : capacity_(records)
{
    if (records >= kNone - 1)
        throw std::length_error("too many records to pair by key");
    // A table a third empty keeps the runs of linear probing short.
    slotCount_ = records + records / 3 + 1;
    slots_ = reinterpret_cast<Slot*>(room_.atLeast(slotCount_ * sizeof(Slot)));
    std::uninitialized_fill_n(slots_, slotCount_, Slot{});
}

uint64_t KeyIndex::hashOf(std::string_view key)
{
    return std::hash<std::string_view>{}(key);
}

std::string_view KeyIndex::keyOf(const Slot& s) const
{
    const uint32_t length = s.keyLength & ~kFollower;
    if (length <= kInline)
        return {s.key, length};
    // A longer key lies in keys_ and the slot holds its offset, which stays right when keys_ grows
    // and moves its bytes.
    uint64_t at = 0;
    std::memcpy(&at, s.key, sizeof at);
    return {keys_.data() + at, length};
}

size_t KeyIndex::find(std::string_view key, uint64_t hash) const
{
    const size_t size = slotCount_;
    // The loop ends because there are more slots than add admits records: 9 + 3 + 1 = 13 for 9
    // records. Slots are never emptied again, so reaching a free one proves the key absent.
    for (size_t i = start(hash);; i = i + 1 == size ? 0 : i + 1) {
        const Slot& s = slots_[i];
        if (s.record == 0)
            return i;
        if (!(s.keyLength & kFollower) && keyOf(s) == key)
            return i;
    }
}

void KeyIndex::prefetch(uint64_t hash) const
{
    __builtin_prefetch(&slots_[start(hash)]);
}

void KeyIndex::add(std::string_view key, uint64_t hash, uint64_t record)
{
    if (added_ == capacity_ || key.size() >= kFollower)
        throw std::length_error("too many records to pair by key");
    ++added_;
    const size_t first = find(key, hash);
    size_t at = first;
    Slot* head = nullptr;
    if (slots_[first].record != 0) {
        // A later record of a key goes into the next empty slot, after the
        // key's last one.
        head = &slots_[first];
        const size_t size = slotCount_;
        while (slots_[at].record != 0)
            at = at + 1 == size ? 0 : at + 1;
    }
    Slot& s = slots_[at];
    s.record = record + 1;
    s.keyLength = static_cast<uint32_t>(key.size()) | (head ? kFollower : 0);
    if (key.size() <= kInline) {
        std::memcpy(s.key, key.data(), key.size());
    } else {
        const uint64_t offset = keys_.size();
        keys_.insert(keys_.end(), key.begin(), key.end());
        std::memcpy(s.key, &offset, sizeof offset);
    }
    if (head) {
        // While records come in, the head's cursor is the key's last slot, at first the head
        // itself; the new slot is linked behind that one and becomes the last.
        slots_[head->cursor].next = static_cast<uint32_t>(at);
        head->cursor = static_cast<uint32_t>(at);
    } else {
        s.cursor = static_cast<uint32_t>(at);
    }
}

std::optional<uint64_t> KeyIndex::take(std::string_view key, uint64_t hash)
{
    if (!sealed_) {
        // The cursors held the last slot of each key while records came in.
        for (size_t i = 0; i < slotCount_; ++i) {
            // From here on a head's cursor is the key's next slot to take, beginning with the head
            // itself.
            if (slots_[i].record != 0 && !(slots_[i].keyLength & kFollower))
                slots_[i].cursor = static_cast<uint32_t>(i);
        }
        sealed_ = true;
    }
    const size_t first = find(key, hash);
    Slot& head = slots_[first];
    if (head.record == 0 || head.cursor == kNone)
        return std::nullopt;
    Slot& s = slots_[head.cursor];
    const uint64_t record = s.record - 1;
    // The flag keeps the slot nonzero, so find still probes past it, while left skips it.
    s.record |= kTaken;
    head.cursor = s.next;
    return record;
}

std::vector<uint64_t> KeyIndex::left() const
{
    std::vector<uint64_t> records;
    for (const Slot& s : std::span(slots_, slotCount_)) {
        if (s.record != 0 && !(s.record & kTaken))
            records.push_back(s.record - 1);
    }
    // Slots lie in hash order, so the record numbers need sorting to come out ascending.
    std::sort(records.begin(), records.end());
    return records;
}

} // namespace lindrel
