// SPDX-License-Identifier: Apache-2.0
// The numbers' bytes as a real COBOL compiler writes them: GnuCOBOL compiles
// cobol/values.cob (binary fields big-endian, in halfwords, fullwords and
// doublewords, as on the host), which writes records of COMP-3, COMP and
// signed and unsigned DISPLAY fields and DISPLAYs the same values. Every
// decoded field must read as the program displayed it.

#include "CobolValues.h"
#include "TestUtil.h"

#include "mainframe/FieldDecoder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

using namespace lindrel;
using lindrel::test::CobolField;
using lindrel::test::cobolRecordFields;
using lindrel::test::kCobolValuesSource;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::trimmed;

namespace {

class CobolFixture : public testing::TestWithParam<const char*> {};

TEST_P(CobolFixture, everyFieldReadsAsTheProgramDisplaysIt)
{
    if (std::system("command -v cobc > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "cobc (Debian gnucobol3) is not installed; scripts/setup.sh installs it";
    TempDir dir;
    const std::string compile = "cobc -x -fbinary-size=2-4-8 -fbinary-byteorder=big-endian " +
                                std::string(GetParam()) + " -o '" + dir.file("values") + "' '" +
                                kCobolValuesSource + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;
    const std::string run = "cd '" + dir.path() + "' && ./values > shown.txt";
    ASSERT_EQ(std::system(run.c_str()), 0);

    const std::vector<CobolField> fields = cobolRecordFields();
    ASSERT_EQ(fields.size(), 15u);
    size_t recordLength = 0;
    for (const CobolField& f : fields)
        recordLength += static_cast<size_t>(f.picture.size);
    const std::string data = readFile(dir.file("values.dat"));
    std::istringstream shown(readFile(dir.file("shown.txt")));
    ASSERT_EQ(data.size() % recordLength, 0u);
    ASSERT_EQ(data.size() / recordLength, 16u);

    std::string value;
    std::string line;
    for (size_t record = 0; record * recordLength < data.size(); ++record) {
        ASSERT_TRUE(std::getline(shown, line));
        std::istringstream cells(line);
        size_t offset = record * recordLength;
        for (const CobolField& f : fields) {
            std::string cell;
            std::getline(cells, cell, '|');
            const std::string_view bytes(data.data() + offset, static_cast<size_t>(f.picture.size));
            offset += bytes.size();
            const DecodeStatus status = decodeValue(f.picture, bytes, {}, value);
            std::string hex;
            appendHex(hex, bytes);
            EXPECT_EQ(status, DecodeStatus::Value) << f.name << " record " << record << " " << hex;
            EXPECT_EQ(trimmed(value), trimmed(cell))
                << f.name << " record " << record << " " << hex;
        }
    }
}

// GnuCOBOL's own sign of a DISPLAY field off the host (0x70 plus the digit
// when negative), and the host's overpunch letters ('{' 'A'-'I', '}' 'J'-'R').
INSTANTIATE_TEST_SUITE_P(SignConventions, CobolFixture, testing::Values("", "-fsign=EBCDIC"));

} // namespace
