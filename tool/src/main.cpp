// The enableconstraints executable: the whole run and its exit status.
#include "programrun.h"

int main(int argc, char** argv)
{
    return RunEnableConstraints(argc, argv);
}
