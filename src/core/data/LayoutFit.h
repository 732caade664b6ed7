// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/Progress.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace lindrel {

class DataText;

// How well one layout of a list fits a data text.
struct LayoutFit {
    size_t index = 0;     // the layout's position in the list given
    bool checked = false; // false: the layout could not be read or checked
    size_t fitting = 0;   // lines that match a record type and have its length
};

// Checks every line of `text` against each layout file of `paths` and ranks
// them: the most fitting lines first, equal counts in list order, then the
// layouts that could not be read (a folder, a file that cannot be opened, a
// reading error) or checked (a width that is needed and is not a whole
// number), in list order. The text is read once for all layouts, a few
// hundred lines at a time; `progress` hears the lines done of the text's
// lines every few thousand lines and at the end, and when it answers false
// the ranking ends with nothing.
std::optional<std::vector<LayoutFit>> rankLayouts(const DataText& text,
                                                  const std::vector<std::string>& paths,
                                                  const Progress& progress = {});

} // namespace lindrel
