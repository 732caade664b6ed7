// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lindrel {

// A profile (INI) file, parsed once. Section and key names are found
// regardless of letter case; a value is the text after the first "=", without
// surrounding blanks and without one pair of matching quotes; at most
// kMaxValue characters of it are returned. A missing file, section or key
// reads as the caller's default. Where a name stands twice, the first wins.
class IniFile {
  public:
    static constexpr size_t kMaxValue = 2047;

    // Reads the file at `path`; a file that cannot be read is an empty profile.
    explicit IniFile(const std::string& path);
    static IniFile fromText(std::string text);

    std::string readString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // The value of a key as readString gives it, as a view into the profile;
    // nothing for a missing section or key.
    std::optional<std::string_view> find(std::string_view section, std::string_view key) const;
    bool hasSection(std::string_view section) const;

    using Keys = std::vector<std::pair<std::string, std::string>>;

    // Erases every section named `section` from the file at `path` and writes
    // it anew at the end with `keys` in order; every other line stays byte for
    // byte. The file is replaced atomically; on any failure it is left as it
    // was and Error("Unable to write to <path>") is thrown.
    static void replaceSection(const std::string& path, std::string_view section, const Keys& keys);

  private:
    IniFile() = default;
    void parse();
    int sectionIndex(std::string_view name) const;

    // The keys of all sections, in file order, as views into text_.
    struct Entry {
        std::string_view key;
        std::string_view value;
        int section;
    };
    // A large layout holds hundreds of thousands of keys: one small open-
    // addressing table (a hash tag and an entry number a slot, 0 for empty)
    // keeps a look-up to a few cache lines, and entries read in file order
    // are read from memory in order.
    const Entry* findEntry(int section, std::string_view key, uint64_t hash) const;

    std::string text_;
    std::vector<std::string_view> sections_;
    std::vector<Entry> entries_;
    std::vector<uint64_t> slots_;
    mutable size_t next_ = 0; // the entry after the one found last
};

} // namespace lindrel
