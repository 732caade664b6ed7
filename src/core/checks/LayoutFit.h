// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Progress.h"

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
    size_t fitting = 0;   // records that match a record type and have its length
    size_t total = 0;     // records checked: the text's lines, or its F, V or VB records
};

// Checks every record of `text` against each layout file of `paths` and ranks
// them: the largest share of fitting records first, equal shares in list
// order, then the layouts that could not be read (a folder, a file that
// cannot be opened, a reading error) or checked (a width that is needed and
// is not a whole number, a picture or a record format that cannot be read, a
// bad record descriptor), in list order. A layout's records are the text's
// lines, or for a layout with a RecordFormat the F, V or VB records that the
// text's file holds; they are classified and measured as the layout's own
// checks do (pictures decoded, a V or VB record cut short in a table of
// OCCURS DEPENDING ON fitting). The lines are read once for all layouts, a
// few hundred at a time; `progress` hears the lines done of the text's lines
// every few thousand lines and at the end (while the layouts of records are
// checked, with none done), and when it answers false the ranking ends with
// nothing.
std::optional<std::vector<LayoutFit>> rankLayouts(const DataText& text,
                                                  const std::vector<std::string>& paths,
                                                  const Progress& progress = {});

} // namespace lindrel
