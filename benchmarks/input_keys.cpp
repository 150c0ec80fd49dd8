// What one key costs on its way to the sender:
//   BM_Keysym2Ucs           a character keysym to its code point (the table
//                           search: no more than ten comparisons).
//   BM_TranslateKeyEvent    an X key event to the record sent, on the X server's
//                           map (client-side lookups, no round trip).
//   BM_KeyToSender          keys pressed and released through the keyboard and
//                           mouse channel to a loopback sender half over tcp
//                           (one-way calls), 100 at a time, each hundred ending
//                           with one two-way call that the sender answers after
//                           every key before it.
// Needs DISPLAY for the last two (any X server; an Xvfb of your own is best):
// the channel works on the Qt application's X connection, as in the receiver.

#include "Keysym2Ucs.h"
#include "SenderKeybdMouseDevice.h"
#include "SenderState.h"
#include "TestCommunicator.h"
#include "X11KeybdMouseReceiverSessionIce.h"
#include "XvfbGuard.h"

#include <Ice/Ice.h>
#include <IceUtil/UUID.h>

#include <QGuiApplication>
#include <QX11Info>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

using ZyrKeybdMouse::X11KeybdMouseReceiverSessionIce;

Display* display()
{
    return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
}

XEvent keyEvent(bool press, unsigned long keysym)
{
    XEvent event{};
    event.xkey.type = press ? KeyPress : KeyRelease;
    event.xkey.display = display();
    event.xkey.keycode = XKeysymToKeycode(display(), keysym);
    return event;
}

void BM_Keysym2Ucs(benchmark::State& state)
{
    std::vector<unsigned long> keysyms;
    for (std::size_t i = 0; i < ZyrKeybdMouse::keysymtabSize; i += 7)
        keysyms.push_back(ZyrKeybdMouse::keysymtab[i].keysym);
    long sum = 0;
    for (auto _ : state)
        for (unsigned long keysym : keysyms)
            sum += ZyrKeybdMouse::keysym2ucs(keysym);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(keysyms.size()));
}
BENCHMARK(BM_Keysym2Ucs);

void BM_TranslateKeyEvent(benchmark::State& state)
{
    if (!display()) {
        state.SkipWithError("no X display");
        return;
    }
    std::vector<XEvent> events;
    for (unsigned long keysym : {XK_a, XK_Shift_L, XK_F10, XK_KP_Home, XK_KP_Equal, XK_apostrophe})
        events.push_back(keyEvent(true, keysym));
    unsigned long keysym = 0;
    for (auto _ : state)
        for (XEvent& event : events)
            benchmark::DoNotOptimize(
                X11KeybdMouseReceiverSessionIce::translateKeyEvent(&event, false, keysym));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(events.size()));
}
BENCHMARK(BM_TranslateKeyEvent);

void BM_KeyToSender(benchmark::State& state)
{
    if (!display()) {
        state.SkipWithError("no X display");
        return;
    }
    // The sender's half on a communicator of its own, recording nothing, taking
    // each connection's calls in order.
    const TestSupport::TestCommunicator senderCommunicator(TestSupport::Transport::Tcp,
                                                           {"Ice.ThreadPool.Server.Serialize=1"});
    const TestSupport::TestCommunicator receiverCommunicator;
    const Ice::CommunicatorPtr& senderSide = senderCommunicator.get();
    const Ice::CommunicatorPtr& receiverSide = receiverCommunicator.get();
    const Ice::ObjectAdapterPtr adapter = senderSide->createObjectAdapterWithEndpoints(
        "BenchSender", senderCommunicator.loopbackEndpoints());
    adapter->activate();
    TestPeer::SenderState senderState;
    senderState.log.setRecording(false);
    const TestPeer::SenderKeybdMouseDevicePtr senderHalf =
        TestPeer::SenderKeybdMouseDevice::create(senderSide, adapter, senderState);
    const Ice::ObjectPrx senderProxy =
        senderHalf->createServant("", "BenchSender", IceUtil::generateUUID());

    const ZyrKeybdMouse::X11KeybdMouseReceiverSessionIcePtr channel =
        X11KeybdMouseReceiverSessionIce::create(receiverSide, nullptr);
    channel->connect(ZyrCore::SessionIceIntfPrx::uncheckedCast(
                         receiverSide->stringToProxy(senderSide->proxyToString(senderProxy))),
                     nullptr, "", "BenchReceiver", IceUtil::generateUUID());
    const auto answered = ZyrKeybdMouse::KeybdMouseSessionIceIntfPrx::uncheckedCast(
        channel->getRemoteTwowayProxy());

    XEvent press = keyEvent(true, XK_a);
    XEvent release = keyEvent(false, XK_a);
    constexpr int kKeys = 100;
    for (auto _ : state) {
        for (int i = 0; i < kKeys / 2; ++i) {
            channel->handleXEvent(&press);
            channel->handleXEvent(&release);
        }
        answered->isRelativeMouseMoveSupported();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);

    channel->destroy();
    senderHalf->destroy();
}
BENCHMARK(BM_KeyToSender)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    std::unique_ptr<QGuiApplication> app;
    if (TestSupport::haveXDisplay())
        app.reset(new QGuiApplication(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
