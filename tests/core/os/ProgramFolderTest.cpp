// SPDX-License-Identifier: Apache-2.0
#include "os/ProgramFolder.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lindrel;

// Needs a file named lindrel_core_tests beside the running program, its name appended straight
// after the folder's closing slash.
TEST(ProgramFolder, isTheExecutablesFolder)
{
    const std::string folder = programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(folder + "lindrel_core_tests"));
}
