// SPDX-License-Identifier: Apache-2.0
#include "data/LineView.h"

#include "data/ParallelRanges.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"

#include <algorithm>
#include <exception>
#include <optional>

namespace lindrel {

// Leaves lines_ null: a whole view maps line i to line i of the text and needs no index list.
LineView LineView::whole(const DataText& text)
{
    LineView pane;
    pane.text_ = &text;
    return pane;
}

LineView LineView::ofRecordType(const DataText& text, const RecordClassifier& classifier,
                                int recordType)
{
    LineView pane = forRecordType(text);
    pane.fillRecordType(classifier, recordType);
    return pane;
}

LineView LineView::forRecordType(const DataText& text)
{
    LineView pane;
    pane.text_ = &text;
    pane.whole_ = false;
    // Sized for the case in which every line matches, by the line count at this moment, so the
    // text should be completely read before this call.
    pane.lines_ = std::make_shared<Lines>(text.lineCount());
    return pane;
}

void LineView::lines(size_t from, size_t to, std::vector<std::string_view>& out) const
{
    out.clear();
    for (size_t i = from; i < to; ++i)
        out.push_back(line(i));
}

LineView LineView::subset(const LineView& pane, const std::vector<uint32_t>& paneLines)
{
    LineView view;
    view.text_ = pane.text_;
    view.whole_ = false;
    view.lines_ = std::make_shared<Lines>(paneLines.size());
    size_t longest = 0;
    for (const uint32_t line : paneLines) {
        const size_t textLine = pane.textLine(line);
        view.lines_->indices.push(static_cast<uint32_t>(textLine));
        longest = std::max(longest, pane.text_->line(textLine).size());
    }
    // Stored before the lines are published, so that no line is offered to readers while the
    // longest length is still too small for it.
    view.lines_->longest.store(longest, std::memory_order_relaxed);
    view.lines_->indices.publish();
    return view;
}

void LineView::fillRecordType(const RecordClassifier& classifier, int recordType,
                              const Progress& progress)
{
    // The classifier itself says whether it looks at the bytes; if it does not, the copy of each
    // stretch can be saved.
    fill([&](std::string_view line) { return classifier.find(line) == recordType; },
         classifier.readsLines(), progress);
}

void LineView::fillSelected(const std::function<bool(std::string_view line)>& selects,
                            const Progress& progress)
{
    // An arbitrary function cannot be asked whether it reads the bytes, so a copy is always made.
    fill(selects, true, progress);
}

template <class Selects>
void LineView::fill(const Selects& selects, bool readsLines, const Progress& progress)
{
    BlockArray<uint32_t>& indices = lines_->indices;
    // Starts from the value already held, so that filling a view that has lines can only raise it.
    size_t longest = lines_->longest.load(std::memory_order_relaxed);
    // The readers see the lines found so far whatever way this ends.
    struct Publish {
        Lines& lines;
        size_t& longest;
        // Runs on a normal end, on a stop by the progress callback and during an exception alike.
        // It holds a reference to the local longest, which therefore has to be declared before it.
        ~Publish()
        {
            lines.longest.store(longest, std::memory_order_relaxed);
            lines.indices.publish();
        }
    } publish{*lines_, longest};

    // Stretches of lines are classified on several threads and join the
    // view in file order. A stretch that meets an error keeps the lines it
    // found before it, as one pass would, and the error is thrown at its turn.
    struct Part {
        std::vector<uint32_t> found;
        size_t longest = 0;
        std::exception_ptr error;
    };
    const size_t n = text_->lineCount();
    // Told after each stretch of lines: often enough for a pane that fills
    // as it goes, seldom enough to cost nothing.
    constexpr size_t kStretch = size_t(1) << 16;
    forEachRange<Part>(
        n, kStretch,
        [&](Part& part, size_t from, size_t to) {
            // A part can serve several stretches in turn, so what the last one left has to go
            // first.
            part.found.clear();
            part.longest = 0;
            part.error = nullptr;
            try {
                std::optional<DataText::LocalCopy> local;
                // The last line is given inclusively, hence to - 1. The copy is made inside the
                // try, so that an Error from making it is also held back until this stretch's
                // turn, and it lives until the last line has been looked at.
                if (readsLines || text_->framing().hasDescriptors())
                    local.emplace(*text_, from, to - 1);
                for (size_t i = from; i < to; ++i) {
                    const std::string_view line = text_->line(i);
                    if (selects(line)) {
                        part.found.push_back(static_cast<uint32_t>(i));
                        part.longest = std::max(part.longest, line.size());
                    }
                }
            } catch (const Error&) {
                part.error = std::current_exception();
            }
        },
        [&](Part& part, size_t, size_t to) {
            // The lines go in before the error is looked at, which keeps those found ahead of the
            // failing line; the Publish destructor then shows them while the exception passes
            // through.
            for (const uint32_t i : part.found)
                indices.push(i);
            longest = std::max(longest, part.longest);
            if (part.error)
                std::rethrow_exception(part.error);
            lines_->longest.store(longest, std::memory_order_relaxed);
            // Published before the progress call, so that a callback that redraws the pane already
            // finds the lines of this stretch.
            indices.publish();
            return !progress || progress(to, n);
        });
}

size_t LineView::longestLine() const
{
    // A default-constructed view counts as whole but has no text, and so answers 0.
    if (whole_)
        return text_ ? text_->longestLine() : 0;
    return lines_->longest.load(std::memory_order_acquire);
}

bool LineView::endsWithBreak() const
{
    if (whole_)
        return text_ && text_->endsWithBreak();
    // A filtered view without lines has no break to end with.
    return lineCount() > 0;
}

} // namespace lindrel
