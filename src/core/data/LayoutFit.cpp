#include "data/LayoutFit.h"

#include "data/LineCheck.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "os/FileRead.h"
#include "text/Error.h"

#include <algorithm>

namespace lindrel {
namespace {

// The fitting lines of one layout, or nothing when it cannot be read or
// checked. Throws nothing but a cancellation, as an empty result.
std::optional<size_t> fittingLines(const DataText& text, const std::string& path,
                                   const std::atomic<bool>* cancel, bool& cancelled)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    const LayoutReadResult read = readLayout(IniFile::fromText(std::move(bytes)));
    if (!read.error.empty())
        return std::nullopt;
    try {
        const std::vector<RecordType>& types = read.layout.recordTypes;
        const RecordClassifier classifier(types);
        LineCheckOptions options;
        options.listProblems = false;
        options.cancel = cancel;
        const LineCheckResult result =
            checkLines(LineView::whole(text), classifier, types, options);
        cancelled = result.cancelled;
        return result.fitting();
    } catch (const Error&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<std::vector<LayoutFit>>
rankLayouts(const DataText& text, const std::vector<std::string>& paths,
            const std::function<void(size_t done, size_t count)>& progress,
            const std::atomic<bool>* cancel)
{
    std::vector<LayoutFit> fits;
    fits.reserve(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        bool cancelled = false;
        const std::optional<size_t> fitting = fittingLines(text, paths[i], cancel, cancelled);
        if (cancelled)
            return std::nullopt;
        fits.push_back({i, fitting.has_value(), fitting.value_or(0)});
        if (progress)
            progress(i + 1, paths.size());
    }
    std::stable_sort(fits.begin(), fits.end(), [](const LayoutFit& a, const LayoutFit& b) {
        if (a.checked != b.checked)
            return a.checked;
        return a.fitting > b.fitting;
    });
    return fits;
}

} // namespace lindrel
