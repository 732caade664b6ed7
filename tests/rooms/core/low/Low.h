// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "base/Base.h"

// Stays one above whatever base() returns, so 1 + 1 = 2.
inline int low()
{
    return base() + 1;
}
