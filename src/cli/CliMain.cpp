// SPDX-License-Identifier: Apache-2.0
#include "Cli.h"

int main(int argc, char** argv)
{
    return lindrel::runCli(argc, argv);
}
