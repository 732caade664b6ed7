// SPDX-License-Identifier: Apache-2.0
#include "CopybookCommand.h"

#include "copybook/CopybookImport.h"
#include "export/ByteSink.h"
#include "layout/LayoutFile.h"
#include "mainframe/CodePage.h"
#include "os/FileRead.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace lindrel {
namespace {

// The layout file's bytes, as the layout writer writes them: through a file
// of a folder of its own, which is removed after.
std::string layoutBytes(const Layout& layout)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lindrel-copybook-XXXXXX";
    if (!::mkdtemp(folder.data()))
        throw Error(msg::unableToWrite(folder));
    const std::string path = folder + "/layout.ldf";
    std::string bytes;
    try {
        writeLayout(path, layout);
    } catch (...) {
        ::rmdir(folder.c_str());
        throw;
    }
    const bool read = readWholeFile(path, bytes);
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    if (!read)
        throw Error(msg::unableToWrite(path));
    return bytes;
}

} // namespace

int runCopybookCommand(int argc, char** argv)
{
    std::string copybook, out;
    CopybookImportOptions options;
    bool haveCopybook = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw CopybookUsageError{std::string(a) + " needs a value"};
            return argv[++i];
        };
        if (a == "-o") {
            out = value();
        } else if (a == "--encoding") {
            options.encoding = value();
        } else if (a == "--record-format") {
            options.recordFormat = value();
            if (options.recordFormat != "F" && options.recordFormat != "V" &&
                options.recordFormat != "VB")
                throw CopybookUsageError{"--record-format takes F, V or VB"};
        } else if (a == "--title") {
            options.title = value();
        } else if (a == "--condition-field") {
            options.conditionField = value();
        } else if (a == "--condition") {
            const std::string condition = value();
            const size_t eq = condition.find('=');
            if (eq == std::string::npos || eq == 0)
                throw CopybookUsageError{"--condition takes GROUP=VALUE, not '" + condition + "'"};
            options.conditions.emplace_back(condition.substr(0, eq), condition.substr(eq + 1));
        } else if (a.size() > 1 && a[0] == '-') {
            throw CopybookUsageError{"unknown option " + std::string(a)};
        } else if (!haveCopybook) {
            copybook = a;
            haveCopybook = true;
        } else {
            throw CopybookUsageError{"wrong number of arguments for copybook"};
        }
    }
    if (!haveCopybook)
        throw CopybookUsageError{"wrong number of arguments for copybook"};
    const CodePage* codePage = CodePage::find(options.encoding);
    if (!codePage)
        throw CopybookUsageError{"--encoding takes a code page (cp037, cp1047, cp500, cp273... "
                                 "cp1140 to cp1149, cp1252, latin1), not '" +
                                 options.encoding + "'"};
    options.encoding = std::string(codePage->name());

    std::string text;
    if (!readWholeFile(copybook, text))
        throw Error(msg::cannotOpenFile(copybook));
    const CopybookImport result = importCopybook(text, copybook, options);
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "%s\n", note.c_str());
    if (!out.empty()) {
        writeLayout(out, result.layout);
    } else {
        FdSink sink(STDOUT_FILENO, "standard output");
        sink.write(layoutBytes(result.layout));
    }
    return 0;
}

} // namespace lindrel
