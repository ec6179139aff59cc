#include "programrun.h"

int main(int argc, char** argv)
{
    return RunEnableConstraints(argc, argv);
}
