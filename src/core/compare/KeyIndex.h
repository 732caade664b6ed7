// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lindrel {

// The records of one file by key, for pairing them with another file's: each
// record's key bytes and number, at most 40 bytes a record beside the key
// bytes. Records are added first, all of them, in file order; then seal()
// makes the index, and take() hands out the records of a key in the order
// they were added, each once.
class KeyIndex final {
  public:
    // Adds a record. Throws std::length_error past 2^32 - 2 records.
    void add(std::string_view key, uint64_t record);
    // Makes the index of the records added; add() may not follow.
    void seal();
    // The first record of `key` not yet taken, now taken; none when every
    // record of the key is taken or there is none.
    std::optional<uint64_t> take(std::string_view key);
    // Calls f(record) for every record not taken, in the order they were added.
    template <class F> void forEachLeft(F&& f) const
    {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!taken_[i])
                f(entries_[i].record);
        }
    }
    size_t size() const { return entries_.size(); }

  private:
    struct Entry {
        uint64_t keyAt = 0;
        uint64_t record = 0;
        uint32_t keyLength = 0;
        uint32_t next = 0; // the next record of the same key, plus 1; 0 for none
    };
    static constexpr uint32_t kExhausted = UINT32_MAX; // a slot whose records are all taken

    std::string_view keyOf(const Entry& e) const { return {keys_.data() + e.keyAt, e.keyLength}; }
    // The slot of `key`: the one holding it, or the empty one where it goes.
    size_t slotOf(std::string_view key, uint64_t hash) const;

    std::vector<char> keys_;
    std::vector<Entry> entries_;
    std::vector<bool> taken_;
    // Entry index plus 1 of the first record of a key not taken; 0 empty.
    std::vector<uint32_t> slots_;
};

} // namespace lindrel
