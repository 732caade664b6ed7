// SPDX-License-Identifier: Apache-2.0
#include "layout/LayoutCatalogue.h"

#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "os/ProgramFolder.h"
#include "text/Text.h"

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace lindrel {
namespace {

// Finds layout files and reads their titles. listAllLayouts visits the program's folder, then the
// user's; listLayouts filters the names in each, and catalogueEntry parses each match for its
// title. Entries keep the order readdir gives, and a folder that cannot be opened adds none.
bool hasLayoutExtension(const std::string& name)
{
    // Keeps the unsigned size() - 4 from wrapping on short names.
    if (name.size() < 4)
        return false;
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext)
        c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return ext == ".ldf";
}

bool isFileOrFolder(const dirent& entry, const std::string& path)
{
    if (entry.d_type == DT_REG || entry.d_type == DT_DIR)
        return true;
    // Some file systems report no type, and a link's type says nothing of its target, so both are
    // settled by stat, which follows links. A dangling link fails there and is left out.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK)
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode));
}

} // namespace

std::vector<CatalogueEntry> listLayouts(const std::string& folder)
{
    std::vector<CatalogueEntry> entries;
    std::string prefix = folder;
    // An empty folder stays empty, so paths in the current directory come out as bare names.
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
    if (!dir)
        return entries;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !hasLayoutExtension(name))
            continue;
        std::string path = prefix + name;
        if (!isFileOrFolder(*entry, path))
            continue;
        entries.push_back(catalogueEntry(std::move(path)));
    }
    ::closedir(dir);
    return entries;
}

CatalogueEntry catalogueEntry(std::string path)
{
    const IniFile ini(path);
    // The profile has been read by now, so `path` can be moved. An unreadable one still gives an
    // entry, with an empty title.
    return {std::string(trim(ini.readString(kMasterSection, "LayoutTitle", ""))), std::move(path)};
}

std::string userLayoutFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // An unset, empty or relative value falls back to the folder under HOME.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home ? home : "") + "/.local/share";
    }
    std::string folder = base + "/lindrel/layouts/";
    std::error_code ec;
    // A failure is ignored and the path returned all the same; listing it then finds nothing.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

std::vector<std::string> layoutFolders(const std::string& programLayouts)
{
    std::vector<std::string> folders{programLayouts};
    std::string user = userLayoutFolder();
    std::error_code ec;
    // Compares the folders themselves, not their spelling, so one reached by two paths is not
    // listed twice. On an error the result is false and the user's folder is added.
    if (!std::filesystem::equivalent(programLayouts, user, ec))
        folders.push_back(std::move(user));
    return folders;
}

std::vector<CatalogueEntry> listAllLayouts()
{
    std::vector<CatalogueEntry> entries;
    for (const std::string& folder : layoutFolders(programFolder())) {
        for (CatalogueEntry& e : listLayouts(folder))
            entries.push_back(std::move(e));
    }
    return entries;
}

} // namespace lindrel
