// SPDX-License-Identifier: Apache-2.0
#include "Application.h"

int main(int argc, char** argv)
{
    // The exit status is the event loop's result, or 1 after an exception.
    return lindrel::runApplication(argc, argv);
}
