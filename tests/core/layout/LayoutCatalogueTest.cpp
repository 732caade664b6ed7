// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "layout/LayoutCatalogue.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

using namespace lindrel;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

// Lists the layout files of a folder with their titles, and works out which folders to list from
// the program's folder and the environment. The folder tests point XDG_DATA_HOME, and one of them
// HOME, into a temporary folder. Those variables belong to the whole process, so each such test
// keeps the old values first and sets them back at its end.
TEST(LayoutCatalogue, listsLayoutFilesAndFoldersWithTrimmedTitlesInDirectoryOrder)
{
    TempDir dir;
    writeFile(dir.file("a.ldf"), "[Master]\r\nLayoutTitle= Sales \r\n");
    writeFile(dir.file("b.ldf"), "[Other]\r\nLayoutTitle=Not here\r\n");
    writeFile(dir.file("c.txt"), "[Master]\r\nLayoutTitle=Text\r\n");
    writeFile(dir.file("UPPER.LDF"), "[MASTER]\r\nlayouttitle=\tUp\x01x\t\r\n");
    writeFile(dir.file(".hidden.ldf"), "[Master]\r\nLayoutTitle=Hidden\r\n");
    writeFile(dir.file("same.ldf"), "[Master]\r\nLayoutTitle=Sales\r\n");
    std::filesystem::create_directory(dir.file("x.ldf"));
    ::mkfifo(dir.file("pipe.ldf").c_str(), 0600);

    // The extension matches in any case, and hidden files and folders are listed too. The text
    // file and the pipe are not; opening a pipe with no writer could block. A title comes only
    // from [Master], trimmed at its ends, while a control character inside it stays.
    const std::map<std::string, std::string> expected = {
        {"a.ldf", "Sales"},        {"b.ldf", ""},         {"UPPER.LDF", "Up\x01x"},
        {".hidden.ldf", "Hidden"}, {"same.ldf", "Sales"}, {"x.ldf", ""}};
    // A directory has no fixed order, so the expected order is taken from walking the same folder
    // here.
    std::vector<std::string> order;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (expected.count(name))
            order.push_back(name);
    }

    const std::vector<CatalogueEntry> entries = listLayouts(dir.path());
    ASSERT_EQ(entries.size(), order.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, dir.path() + "/" + order[i]);
        EXPECT_EQ(entries[i].title, expected.at(order[i])) << order[i];
    }
}

TEST(LayoutCatalogue, missingFolderGivesAnEmptyList)
{
    TempDir dir;
    EXPECT_TRUE(listLayouts(dir.file("none")).empty());
}

TEST(LayoutCatalogue, userLayoutFolderFollowsXdgDataHomeAndIsMadeOnFirstUse)
{
    TempDir dir;
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate what getenv returned; afterwards the
    // pointer only tells whether the variable was set.
    const std::string keptXdg = oldXdg ? oldXdg : "";
    ::setenv("HOME", dir.file("home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    EXPECT_EQ(userLayoutFolder(), dir.file("xdg/lindrel/layouts/"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("xdg/lindrel/layouts")));
    // An empty or relative value is treated as if the variable were not set, so the folder falls
    // back to .local/share under HOME.
    for (const char* ignored : {"", "relative/path"}) {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(userLayoutFolder(), dir.file("home/.local/share/lindrel/layouts/")) << ignored;
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(userLayoutFolder(), dir.file("home/.local/share/lindrel/layouts/"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("home/.local/share/lindrel/layouts")));

    ::setenv("HOME", oldHome.c_str(), 1);
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
}

TEST(LayoutCatalogue, layoutFoldersListTheUsersFolderAfterTheProgramsOnce)
{
    TempDir dir;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string keptXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", dir.file("xdg").c_str(), 1);
    const std::string user = dir.file("xdg/lindrel/layouts/");
    // The folder passed in comes first, spelled as given; the user's folder follows with its
    // closing slash.
    EXPECT_EQ(layoutFolders(dir.path()), (std::vector<std::string>{dir.path(), user}));
    // The same folder by another spelling is one folder.
    EXPECT_EQ(layoutFolders(dir.file("xdg/lindrel/../lindrel/layouts")),
              std::vector<std::string>{dir.file("xdg/lindrel/../lindrel/layouts")});
    if (oldXdg)
        ::setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
}
