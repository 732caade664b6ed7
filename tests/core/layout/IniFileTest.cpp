// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "layout/IniFile.h"
#include "text/Error.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lindrel;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

// Reads ini text through IniFile, parsed from a string or opened from a path, and rewrites one
// section of a file on disk with the static replaceSection. Readers ask readString for a section,
// a key and a default, and get the default back when the section, the key or the file is missing.
// The writing tests compare whole files byte for byte, so line endings count as part of the
// result.
TEST(IniFileRead, followsTheProfileReadingRules)
{
    const IniFile ini = IniFile::fromText("[Other]\r\n"
                                          "Key=other\r\n"
                                          "[master]\r\n"
                                          "key = spaced value \r\n"
                                          "Quoted=\"a b\"\r\n"
                                          "Single=' c '\r\n"
                                          "Unmatched=\"d'\r\n"
                                          "Eq=a=b=c\r\n"
                                          "Empty=\r\n"
                                          "KEY=second wins not\n"
                                          "NoEquals\n");
    // Names match in any case, and the first of two equal keys wins, so the later KEY line changes
    // nothing. The Key of [Other] stays out of it.
    EXPECT_EQ(ini.readString("MASTER", "Key", "x"), "spaced value");
    EXPECT_EQ(ini.readString("Master", "quoted", "x"), "a b");
    EXPECT_EQ(ini.readString("Master", "Single", "x"), " c ");
    // Quotes come off only as a matching pair; a double quote closed by a single one stays as
    // text.
    EXPECT_EQ(ini.readString("Master", "Unmatched", "x"), "\"d'");
    EXPECT_EQ(ini.readString("Master", "Eq", "x"), "a=b=c");
    // A key with nothing after its equals sign is present, so it gives an empty string and not the
    // default.
    EXPECT_EQ(ini.readString("Master", "Empty", "x"), "");
    EXPECT_EQ(ini.readString("Master", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Nowhere", "Key", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("Other", "key", "x"), "other");
    EXPECT_TRUE(ini.hasSection("MASTER"));
    EXPECT_FALSE(ini.hasSection("Nowhere"));
}

TEST(IniFileRead, returnsAtMost2047Characters)
{
    const std::string longValue(5000, 'v');
    const IniFile ini = IniFile::fromText("[Master]\nLong=" + longValue + "\n");
    EXPECT_EQ(ini.readString("Master", "Long", ""), std::string(2047, 'v'));
}

TEST(IniFileRead, missingOrUnreadableFileGivesDefaults)
{
    TempDir dir;
    EXPECT_EQ(IniFile(dir.file("missing.ini")).readString("Master", "A", "d"), "d");
    // The path here is a folder: it exists but has no text to read, and that counts as missing.
    EXPECT_EQ(IniFile(dir.path()).readString("Master", "A", "d"), "d");
}

TEST(IniFileWrite, replacesTheSectionAndKeepsEveryOtherLineByteForByte)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    writeFile(path,
              "; note\n[First]\nA=1\n\n[MASTER]\r\nOld=gone\r\nOld2=gone\r\n[Last]\r\nZ = 26");
    // [MASTER] matches "Master". The old section goes and the new one is appended at the end, so
    // the last line, "Z = 26", first gets the line end it lacked. Lines that ended in a bare LF
    // keep it.
    IniFile::replaceSection(path, "Master", {{"K1", "v1"}, {"K2", ""}});
    EXPECT_EQ(readFile(path), "; note\n[First]\nA=1\n\n[Last]\r\nZ = 26\r\n"
                              "[Master]\r\nK1=v1\r\nK2=\r\n");
}

TEST(IniFileWrite, createsAMissingFile)
{
    TempDir dir;
    const std::string path = dir.file("new.ini");
    IniFile::replaceSection(path, "Master", {{"A", "b"}});
    EXPECT_EQ(readFile(path), "[Master]\r\nA=b\r\n");
}

TEST(IniFileWrite, failureLeavesNothingBehindAndNamesTheFile)
{
    TempDir dir;
    // A folder where the file should go, and a file in a missing folder.
    std::filesystem::create_directory(dir.file("taken.ini"));
    for (const std::string& path : {dir.file("taken.ini"), dir.file("missing/x.ini")}) {
        try {
            IniFile::replaceSection(path, "Master", {{"A", "b"}});
            FAIL() << path;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        }
    }
    // The one entry left is the folder taken.ini: no temporary file remains, and the missing
    // folder was not created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}
