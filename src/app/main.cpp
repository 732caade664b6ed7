#include "Application.h"

int main(int argc, char** argv)
{
    return lindrel::runApplication(argc, argv);
}
