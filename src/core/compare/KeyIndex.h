// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Memory.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lindrel {

// The records of one file by key, for pairing them with another file's: a
// table of 32 bytes a slot, about 1.3 slots a record, and the bytes of keys
// longer than 12 bytes beside it. Records are added in file order; take()
// then hands out the records of a key in that order, each once.
class KeyIndex final {
  public:
    // Room for `records` records. Throws std::length_error for 2^32 - 2 or
    // more.
    explicit KeyIndex(size_t records);

    // The hash of a key, for add(), take() and prefetch().
    static uint64_t hashOf(std::string_view key);
    // Adds a record, up to the number given at construction; throws
    // std::length_error past it.
    void add(std::string_view key, uint64_t hash, uint64_t record);
    // Starts reading the slot where `hash` begins, ahead of add() or take().
    void prefetch(uint64_t hash) const;
    // The first record of `key` not yet taken, now taken; none when every
    // record of the key is taken or there is none.
    std::optional<uint64_t> take(std::string_view key, uint64_t hash);
    // The records not taken, in the order they were added.
    std::vector<uint64_t> left() const;

  private:
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kInline = 12;
    static constexpr uint32_t kFollower = 0x80000000; // in keyLength: not the first of its key
    static constexpr uint64_t kTaken = uint64_t(1) << 63;
    struct Slot {
        uint64_t record = 0;     // the record plus 1, kTaken once taken; 0: empty
        uint32_t next = kNone;   // the slot of the key's next record
        uint32_t cursor = kNone; // of a key's first slot: its last slot while
                                 // adding, then the slot of the first record not taken
        uint32_t keyLength = 0;  // and kFollower
        char key[kInline] = {};  // the key, or its offset in keys_ when longer
    };
    static_assert(sizeof(Slot) == 32);

    std::string_view keyOf(const Slot& s) const;
    // The first slot of `key`, or the empty slot where it goes.
    size_t find(std::string_view key, uint64_t hash) const;
    size_t start(uint64_t hash) const { return static_cast<size_t>(hash % slotCount_); }

    // The table, of huge pages: its reads are all over it, and each read of
    // a 4 KiB page would first cost a walk of the page tables.
    HugePageRoom room_;
    Slot* slots_ = nullptr;
    size_t slotCount_ = 0;
    std::vector<char> keys_;
    size_t added_ = 0;
    size_t capacity_ = 0;
    bool sealed_ = false;
};

} // namespace lindrel
