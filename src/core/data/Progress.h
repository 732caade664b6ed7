// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>

namespace lindrel {

// Told now and then how far a long pass has come (`done` of `total`, in the
// pass's own units); answering false stops the pass where it stands. An empty
// function lets the pass run to its end.
using Progress = std::function<bool(uint64_t done, uint64_t total)>;

} // namespace lindrel
