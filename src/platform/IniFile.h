#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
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
    bool hasSection(std::string_view section) const;

    using Keys = std::vector<std::pair<std::string, std::string>>;

    // Erases every section named `section` from the file at `path` and writes
    // it anew at the end with `keys` in order; every other line stays byte for
    // byte. The file is replaced atomically; on any failure it is left as it
    // was and Error("Unable to write to <path>") is thrown.
    static void replaceSection(const std::string& path, std::string_view section,
                               const Keys& keys);

private:
    IniFile() = default;
    void parse();

    std::string text_;
    std::string lower_; // the text in lower case; the keys below point into it
    // "section\nkey" would need an allocation per key; instead one map of
    // sections, each a map of keys, all views into lower_ and text_.
    std::unordered_map<std::string_view, std::unordered_map<std::string_view, std::string_view>>
        sections_;
};

} // namespace lindrel
