/*
 * Hands the command line to RunMorvik, whose result becomes the exit code.
 */
#include "ClientStartup.h"

int main(int argc, char** argv)
{
    return RunMorvik(argc, argv);
}
