// A Qt application under the receiver's display-loss guard whose GUI thread is
// stuck in Xlib: another thread holds the display's lock for ever. Once stuck
// it says "wedged" on standard output. When its X server goes, none of the
// application's threads can notice; only the guard's own watch of the server
// can end it (status 1, the guard's line on standard error).
#include "DisplayLossGuard.h"

#include <Ice/Ice.h>

#include <QApplication>
#include <QX11Info>

#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

#include <X11/Xlib.h>

int main(int argc, char** argv)
{
    XInitThreads();
    QApplication application(argc, argv);
    if (!QX11Info::isPlatformX11())
        return 2;
    Ice::CommunicatorHolder ice(argc, argv);
    const Receiver::DisplayLossGuard guard(ice.communicator());
    Display* display = QX11Info::display();
    std::promise<void> locked;
    std::thread holder([display, &locked] {
        XLockDisplay(display);
        locked.set_value();
        for (;;)
            pause();
    });
    holder.detach();
    locked.get_future().wait();
    std::puts("wedged");
    std::fflush(stdout);
    XSync(display, False);
    return 0;
}
