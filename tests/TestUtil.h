// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lindrel::test {

// A fresh folder under /tmp, removed with everything in it at the end.
class TempDir {
  public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lindrel-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A layout of two record types: "Header" (K 1, Title 4), recognised by H, and
// "Detail" (K 1, Id 3, Note without a width, Amount 5 numeric with 2
// decimals), recognised by D.
inline std::string ordersLayout(const std::string& title, const std::string& defaultData = "")
{
    return "[Master]\r\nLayoutTitle=" + title +
           "\r\nLayoutDescription=For tests\r\n"
           "DefaultDataFile=" +
           defaultData +
           "\r\nRecordTypeCount=2\r\n"
           "RecordType001-Description=Header\r\nRecordType001-ConditionField=K\r\n"
           "RecordType001-ConditionValue=H\r\nRecordType001-FieldCount=2\r\n"
           "RecordType001-Field001-Name=K\r\nRecordType001-Field001-Size=1\r\n"
           "RecordType001-Field002-Name=Title\r\nRecordType001-Field002-Size=4\r\n"
           "RecordType002-Description=Detail\r\nRecordType002-ConditionField=K\r\n"
           "RecordType002-ConditionValue=D\r\nRecordType002-FieldCount=4\r\n"
           "RecordType002-Field001-Name=K\r\nRecordType002-Field001-Size=1\r\n"
           "RecordType002-Field002-Name=Id\r\nRecordType002-Field002-Size=3\r\n"
           "RecordType002-Field003-Name=Note\r\nRecordType002-Field003-Size=\r\n"
           "RecordType002-Field004-Name=Amount\r\nRecordType002-Field004-Type=N\r\n"
           "RecordType002-Field004-Size=5\r\nRecordType002-Field004-Dec=2\r\n";
}

} // namespace lindrel::test
