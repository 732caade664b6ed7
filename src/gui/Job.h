// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "BackgroundRunner.h"

namespace lindrel {

// The main window's runner of busy jobs, by the name under which the export
// flow takes it: a BackgroundRunner in every respect.
class Job final : public BackgroundRunner {
  public:
    using BackgroundRunner::BackgroundRunner;
};

} // namespace lindrel
