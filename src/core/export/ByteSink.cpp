// SPDX-License-Identifier: Apache-2.0
#include "export/ByteSink.h"

#include "os/AtomicFile.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <cerrno>
#include <unistd.h>

namespace lindrel {

void FdSink::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Error(msg::unableToWrite(name_));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

namespace {

class AtomicFileSink final : public ByteSink {
  public:
    explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
    void write(std::string_view bytes) override
    {
        if (!file_.write(bytes))
            throw Error(msg::unableToWrite(file_.path()));
    }

  private:
    AtomicFile& file_;
};

} // namespace

void writeWholeFile(const std::string& path, const std::string& cannotCreate,
                    const std::function<void(ByteSink&)>& write)
{
    AtomicFile file(path);
    if (!file.open())
        throw Error(cannotCreate, Error::Kind::CannotCreateFile);
    AtomicFileSink sink(file);
    write(sink);
    if (!file.commit(/*sync=*/false))
        throw Error(msg::unableToWrite(path));
}

} // namespace lindrel
