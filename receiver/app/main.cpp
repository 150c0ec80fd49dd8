// The receiver program.

#include "ReceiverMain.h"

int main(int argc, char** argv)
{
    return Receiver::receiverMain(argc, argv);
}
