// SPDX-License-Identifier: Apache-2.0
#include "compare/KeyIndex.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace lindrel {
namespace {

uint64_t mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

uint64_t hashOf(std::string_view key)
{
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ key.size();
    size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        h = mix(h ^ word) * 31;
    }
    uint64_t rest = 0;
    if (i < key.size())
        std::memcpy(&rest, key.data() + i, key.size() - i);
    return mix(h ^ rest);
}

} // namespace

void KeyIndex::add(std::string_view key, uint64_t record)
{
    if (entries_.size() >= kExhausted - 1)
        throw std::length_error("too many records to pair by key");
    Entry e;
    e.keyAt = keys_.size();
    e.keyLength = static_cast<uint32_t>(key.size());
    e.record = record;
    keys_.insert(keys_.end(), key.begin(), key.end());
    entries_.push_back(e);
}

size_t KeyIndex::slotOf(std::string_view key, uint64_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t s = hash & mask;; s = (s + 1) & mask) {
        const uint32_t held = slots_[s];
        if (held == 0)
            return s;
        if (held != kExhausted && keyOf(entries_[held - 1]) == key)
            return s;
    }
}

void KeyIndex::seal()
{
    taken_.assign(entries_.size(), false);
    slots_.assign(std::bit_ceil(entries_.size() * 2 + 2), 0);
    // From the last record to the first, each goes before the records of its
    // key already in place, so that a key's records follow in file order.
    for (size_t i = entries_.size(); i-- > 0;) {
        const std::string_view key = keyOf(entries_[i]);
        const size_t s = slotOf(key, hashOf(key));
        entries_[i].next = slots_[s];
        slots_[s] = static_cast<uint32_t>(i + 1);
    }
}

std::optional<uint64_t> KeyIndex::take(std::string_view key)
{
    if (slots_.empty())
        return std::nullopt;
    const size_t s = slotOf(key, hashOf(key));
    const uint32_t held = slots_[s];
    if (held == 0)
        return std::nullopt;
    const Entry& e = entries_[held - 1];
    taken_[held - 1] = true;
    slots_[s] = e.next == 0 ? kExhausted : e.next;
    return e.record;
}

} // namespace lindrel
