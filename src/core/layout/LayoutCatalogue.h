// SPDX-License-Identifier: Apache-2.0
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

// The entry of the layout at `path`, as a folder's list gives it.
CatalogueEntry catalogueEntry(std::string path);

// The folder of the user's own layouts, with a trailing "/":
// $XDG_DATA_HOME/lindrel/layouts, or ~/.local/share/lindrel/layouts when
// XDG_DATA_HOME is unset, empty or not an absolute path (HOME gives ~). The
// folder is made, with its parents, when it does not exist; a failure to
// make it is not an error (the folder then lists no layouts).
std::string userLayoutFolder();

// The folders whose layouts a user sees, in list order: `programLayouts` (the
// program's own folder, or the one the window was given), then the user's
// layout folder, unless both are the same folder.
std::vector<std::string> layoutFolders(const std::string& programLayouts);

// The layouts that a user sees: those of each of layoutFolders(programFolder())
// in turn.
std::vector<CatalogueEntry> listAllLayouts();

} // namespace lindrel
