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
    // An empty TMPDIR counts as unset; otherwise the folder's path would start at the root.
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/lindrel-copybook-XXXXXX";
    // mkdtemp replaces the six X's in place, so from here on `folder` holds the name of the folder
    // really made.
    if (!::mkdtemp(folder.data()))
        throw Error(msg::unableToWrite(folder));
    // The folder goes whether the layout could be written or not.
    struct FolderRemoval {
        // A reference is enough, since `folder` is declared before the guard and so is destroyed
        // after it.
        const std::string& folder;
        ~FolderRemoval() { ::rmdir(folder.c_str()); }
    } removal{folder};
    const std::string path = folder + "/layout.ldf";
    writeLayout(path, layout);
    std::string bytes;
    // The result is only kept here, so that the file is removed before a failure is thrown: rmdir
    // takes away an empty folder only.
    const bool read = readWholeFile(path, bytes);
    ::unlink(path.c_str());
    if (!read)
        throw Error(msg::unableToWrite(path));
    return bytes;
}

} // namespace

void checkCopybookOption(const std::string& name, const std::string& value)
{
    if (name == "--record-format" && value != "F" && value != "V" && value != "VB")
        throw UsageError{"--record-format takes F, V or VB"};
    // The group may not be empty but the value may: "=A" is refused, "TYPE=" passes.
    if (name == "--condition") {
        const size_t eq = value.find('=');
        if (eq == std::string::npos || eq == 0)
            throw UsageError{"--condition takes GROUP=VALUE, not '" + value + "'"};
    }
}

int cmdCopybook(const Args& args)
{
    const std::string& copybook = args.positional[0];
    CopybookImportOptions options;
    // An option that was not given leaves `into` as it was, so the defaults of
    // CopybookImportOptions stand.
    auto take = [&args](const char* name, std::string& into) {
        if (const std::string* value = args.option(name))
            into = *value;
    };
    std::string out;
    take("-o", out);
    take("--encoding", options.encoding);
    take("--record-format", options.recordFormat);
    take("--title", options.title);
    take("--condition-field", options.conditionField);
    for (const std::string& condition : args.values("--condition")) {
        // Relies on the '=' that checkCopybookOption demands. The first one splits, so "TYPE=A=B"
        // gives the group "TYPE" and the value "A=B".
        const size_t eq = condition.find('=');
        options.conditions.emplace_back(condition.substr(0, eq), condition.substr(eq + 1));
    }
    // Looked up after the options are taken, so a default encoding goes through the same test as a
    // given one.
    const CodePage* codePage = CodePage::find(options.encoding);
    if (!codePage)
        throw UsageError{"--encoding takes a code page (cp037, cp1047, cp500, cp273... "
                         "cp1140 to cp1149, cp1252, latin1), not '" +
                         options.encoding + "'"};
    // The import gets the code page's own name, not the spelling typed by the user.
    options.encoding = std::string(codePage->name());

    std::string text;
    if (!readWholeFile(copybook, text))
        throw Error(msg::cannotOpenFile(copybook));
    const CopybookImport result = importCopybook(text, copybook, options);
    // Notes stay off standard output, which may be carrying the layout itself.
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "%s\n", note.c_str());
    if (!out.empty()) {
        writeLayout(out, result.layout);
    } else {
        FdSink sink(STDOUT_FILENO, "standard output");
        // writeLayout takes a path, so for standard output the layout goes through a temporary
        // file first.
        sink.write(layoutBytes(result.layout));
    }
    return 0;
}

} // namespace lindrel
