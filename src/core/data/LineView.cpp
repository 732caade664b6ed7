#include "data/LineView.h"

#include "data/RecordClassifier.h"

namespace lindrel {

LineView LineView::whole(const DataText& text)
{
    LineView pane;
    pane.text_ = &text;
    return pane;
}

LineView LineView::ofRecordType(const DataText& text, const RecordClassifier& classifier,
                                int recordType)
{
    LineView pane;
    pane.text_ = &text;
    pane.whole_ = false;
    const size_t n = text.lineCount();
    pane.lines_.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (classifier.find(text.line(i)) == recordType)
            pane.lines_.push_back(static_cast<uint32_t>(i));
    }
    if (pane.lines_.size() < pane.lines_.capacity() / 2)
        pane.lines_.shrink_to_fit();
    return pane;
}

void LineView::lines(size_t from, size_t to, std::vector<std::string_view>& out) const
{
    out.clear();
    for (size_t i = from; i < to; ++i)
        out.push_back(line(i));
}

LineView LineView::subset(const LineView& pane, std::vector<uint32_t> paneLines)
{
    LineView view;
    view.text_ = pane.text_;
    view.whole_ = false;
    for (uint32_t& line : paneLines)
        line = static_cast<uint32_t>(pane.textLine(line));
    view.lines_ = std::move(paneLines);
    return view;
}

bool LineView::endsWithBreak() const
{
    if (whole_)
        return text_ && text_->endsWithBreak();
    return !lines_.empty();
}

} // namespace lindrel
