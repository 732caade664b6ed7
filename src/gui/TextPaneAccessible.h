// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lindrel {

// Lets screen readers read the text pane: its name, the text of the caret
// line and the caret's column in it (the pane's lines can be millions, so the
// text interface covers the caret line). Safe to call more than once.
void installTextPaneAccessibility();

} // namespace lindrel
