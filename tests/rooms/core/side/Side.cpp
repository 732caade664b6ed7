// SPDX-License-Identifier: Apache-2.0
#include "low/Low.h"

int side()
{
    return low();
}
