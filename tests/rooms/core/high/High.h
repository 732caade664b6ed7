// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "Version.h"
#include "base/Base.h"
#include "low/Low.h"

// Sums the two lower layers: low() gives 2, base() 1, so 3.
inline int high()
{
    return low() + base();
}
