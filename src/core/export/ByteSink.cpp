// SPDX-License-Identifier: Apache-2.0
#include "export/ByteSink.h"

#include "os/AtomicFile.h"
#include "os/FileRead.h"
#include "text/Error.h"
#include "text/Messages.h"

namespace lindrel {

void FdSink::write(std::string_view bytes)
{
    if (!writeFully(fd_, bytes))
        throw Error(msg::unableToWrite(name_));
}

namespace {

// The bridge between a writer that knows only ByteSink and the file that writeWholeFile opens: it
// borrows the file and turns a false from write() into an Error that names the path.
class AtomicFileSink final : public ByteSink {
  public:
    explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
    void write(std::string_view bytes) override
    {
        if (!file_.write(bytes))
            throw Error(msg::unableToWrite(file_.path()));
    }
    std::string name() const override { return file_.path(); }

  private:
    AtomicFile& file_;
};

} // namespace

Expected<bool> writeWholeFile(const std::string& path, const Refusal& cannotCreate,
                              const std::function<bool(ByteSink&)>& write)
{
    // Declared before the sink, which keeps a reference to it, so that it is destroyed after the
    // sink.
    AtomicFile file(path);
    if (!file.open())
        return cannotCreate;
    AtomicFileSink sink(file);
    if (!write(sink))
        return false; // the file's destructor drops the temporary file
    // A failed commit is thrown, not refused: the file was created by now, so `cannotCreate` would
    // tell the user something untrue.
    if (!file.commit(/*sync=*/false))
        throw Error(msg::unableToWrite(path));
    return true;
}

} // namespace lindrel
