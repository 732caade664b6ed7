#pragma once

#include "data/DataText.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lindrel {

class RecordClassifier;

// A view of the lines of a data text that a pane shows: all of them, or the
// lines of one record type. It never copies the text; the text must outlive it.
class LineView {
  public:
    LineView() = default;
    // Every line of the text ("No Filter").
    static LineView whole(const DataText& text);
    // The lines that `classifier` assigns to `recordType`, in file order.
    // Throws what the classifier throws.
    static LineView ofRecordType(const DataText& text, const RecordClassifier& classifier,
                                 int recordType);
    // The lines `paneLines` of `pane` (positions in it), in that order.
    static LineView subset(const LineView& pane, std::vector<uint32_t> paneLines);

    size_t lineCount() const { return whole_ ? (text_ ? text_->lineCount() : 0) : lines_.size(); }
    std::string_view line(size_t i) const { return text_->line(whole_ ? i : lines_[i]); }
    // Lines from .. to-1 of the pane, in place of what `out` held.
    void lines(size_t from, size_t to, std::vector<std::string_view>& out) const;
    // The line of the data text that line i of the pane shows.
    size_t textLine(size_t i) const { return whole_ ? i : lines_[i]; }
    // True when an empty position follows the last line: the pane's text ends
    // with a line break. A filtered pane ends every line it holds with one.
    bool endsWithBreak() const;

  private:
    const DataText* text_ = nullptr;
    bool whole_ = true;
    std::vector<uint32_t> lines_;
};

} // namespace lindrel
