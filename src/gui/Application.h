// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lindrel {

// The program: its three windows, created once in order (main window, layout
// editor, About box), and the message loop until the main window closes.
// An error during start-up is shown and ends the program with status 1.
int runApplication(int argc, char** argv);

} // namespace lindrel
