// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/BlockArray.h"
#include "data/DataText.h"
#include "os/Progress.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace lindrel {

class RecordClassifier;

// A view of the lines of a data text that a pane shows: all of them, or the
// lines of one record type. It never copies the text; the text must outlive it.
// Copies of a view share its lines.
class LineView {
  public:
    LineView() = default;
    // Every line of the text ("No Filter"), as far as the text has been read.
    static LineView whole(const DataText& text);
    // The lines that `classifier` assigns to `recordType`, in file order.
    // Throws what the classifier throws.
    static LineView ofRecordType(const DataText& text, const RecordClassifier& classifier,
                                 int recordType);
    // The lines `paneLines` of `pane` (positions in it), in that order.
    static LineView subset(const LineView& pane, const std::vector<uint32_t>& paneLines);
    // An empty view of the lines of one record type, for fillRecordType.
    static LineView forRecordType(const DataText& text);
    // Appends the lines of the (complete) text that `classifier` assigns to
    // `recordType` to this view and its copies. Other threads may read the
    // view meanwhile: they see the lines found so far. `progress` hears the
    // lines classified of all the lines now and then; answering false stops.
    // Throws what the classifier throws, keeping the lines found before.
    void fillRecordType(const RecordClassifier& classifier, int recordType,
                        const Progress& progress = {});
    // As fillRecordType, with the lines that `selects` answers true for. It
    // runs on several threads at once, so it keeps any room it reuses in a
    // thread_local of its own; an Error it throws ends the fill as the
    // classifier's does.
    void fillSelected(const std::function<bool(std::string_view line)>& selects,
                      const Progress& progress = {});

    size_t lineCount() const
    {
        return whole_ ? (text_ ? text_->lineCount() : 0) : lines_->indices.published();
    }
    std::string_view line(size_t i) const { return text_->line(textLine(i)); }
    // Lines from .. to-1 of the pane, in place of what `out` held.
    void lines(size_t from, size_t to, std::vector<std::string_view>& out) const;
    // Lines from .. to-1 of the pane read from a copy on this thread while the
    // answer lives (DataText::LocalCopy).
    DataText::LocalCopy localCopy(size_t from, size_t to) const
    {
        if (from >= to)
            return {};
        return {*text_, textLine(from), textLine(to - 1)};
    }
    // The line of the data text that line i of the pane shows.
    size_t textLine(size_t i) const { return whole_ ? i : lines_->indices[i]; }
    // No line of the view is longer (see DataText::longestLine).
    size_t longestLine() const;
    // True when an empty position follows the last line: the pane's text ends
    // with a line break. A filtered pane ends every line it holds with one.
    bool endsWithBreak() const;
    // True when the view shows every line of the text.
    bool isWhole() const { return whole_; }
    const DataText* text() const { return text_; }

  private:
    // Appends the lines that `selects` answers true for; `readsLines` says
    // whether it reads a line's bytes (then they are read from a copy).
    template <class Selects>
    void fill(const Selects& selects, bool readsLines, const Progress& progress);

    struct Lines {
        explicit Lines(size_t capacity) : indices(capacity) {}
        BlockArray<uint32_t> indices;
        std::atomic<size_t> longest{0};
    };

    const DataText* text_ = nullptr;
    bool whole_ = true;
    std::shared_ptr<Lines> lines_;
};

} // namespace lindrel
