#pragma once

#include <string>
#include <vector>

namespace lindrel {

struct CatalogueEntry {
    std::string title; // LayoutTitle, trimmed; empty when it cannot be read
    std::string path;  // the folder followed by the entry's name
};

// The layouts of a folder: every entry whose name ends in ".ldf" (in any
// letter case) that is a regular file or a folder, hidden ones included, in
// the order the directory delivers them. A folder, or a file without a
// readable Master section or LayoutTitle, has an empty title.
std::vector<CatalogueEntry> listLayouts(const std::string& folder);

// The folder of the running program's executable, with a trailing "/".
std::string programFolder();

} // namespace lindrel
