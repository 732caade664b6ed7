#include "Cli.h"

int main(int argc, char** argv)
{
    return lindrel::runCli(argc, argv);
}
