// Full-screen 1920 x 1080 RAW frames from the loopback test sender to pixels in
// the session window, the stages of that road one by one, and the program's
// start:
//   BM_Road_Frames/N        the whole road: the test sender (in process, its real
//                           ssl endpoint) answers image-update requests with its
//                           moving pattern, a real ReceiverSession with the
//                           windows' DisplayView in a DisplayViewWindow draws
//                           them; N image-update requests
//                           outstanding (the director's MaxImageUpdateRequests).
//                           A frame counts when its endImageUpdate has been drawn.
//   BM_Road_ConnectToFirstFrame
//                           connectAsync to the first full frame drawn.
//   BM_Program_StartToFirstFrame
//                           `tralvic -directory FILE` started as a program (the
//                           one next to this benchmark) to the sender's picture
//                           in its session window, read back from the X server;
//                           with an empty /etc/opt of its own where a private
//                           mount namespace can be made (the start of own-folders
//                           and a mount counted in), so that no installed
//                           settings change what is measured.
//   BM_Stage_Link/ssl|tcp   one frame pushed over Ice to a servant that keeps
//                           nothing: TLS (or plain TCP) and Ice marshalling alone,
//                           through the receiver's own communicator set-up;
//                           ssl_icessl is the same link with IceSSL's own OpenSSL
//                           context, for comparison in the same run.
//   BM_Stage_LinkAndDecode  the same into the image servant and a heap frame buffer.
//   BM_Stage_Decode         the image servant's update road alone, in process.
//   BM_Stage_Draw           the view drawing a whole frame into its X window.
//   BM_Stage_SenderFrame    the test sender making a frame (its own cost, not ours).
// Counters: fps; receiver_cpu_ms, the CPU time per frame of the receiver's
// threads (its communicator's, and the GUI thread on the whole road);
// sender_cpu_ms, that of the rest of the process on the link stages (the
// sender's pushing thread and its communicator's).
// Needs DISPLAY (an Xvfb of 1920 x 1200 or larger). TRALVIC_BENCH_ICE adds Ice
// properties to both ends ("Ice.TCP.RcvSize=4194304 ..."); TRALVIC_BENCH_PROGRAM
// names another tralvic program to start (an older build, for comparison);
// TRALVIC_BENCH_SENDER_PLAIN=1 makes the test sender send each TLS record on its
// own (IceSSL's own context) instead of gathering them.

#include "BufferReuse.h"
#include "DisplayModel.h"
#include "QtCursorFactory.h"
#include "DisplayView.h"
#include "DisplayViewFactory.h"
#include "DisplayViewWindow.h"
#include "StubDirector.h"
#include "IceFacade.h"
#include "IceProperties.h"
#include "ReceiverCommunicator.h"
#include "Logger.h"
#include "NullImageSession.h"
#include "ReceiverImpl.h"
#include "ImageBytes.h"
#include "ReceiverSession.h"
#include "TestSender.h"
#include "TestPattern.h"
#include "ChildProcess.h"
#include "ProgramRun.h"
#include "SessionWindowSearch.h"
#include "TempDir.h"
#include "WithoutMachineEtcOpt.h"
#include "CustomEventInvoker.h"

#include <Ice/Ice.h>

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <sstream>
#include <string>
#include <ctime>
#include <map>
#include <pthread.h>
#include <thread>
#include <vector>

#include <csignal>
#include <pwd.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int64_t kFrameBytes = std::int64_t(kWidth) * kHeight * 4;

using Clock = std::chrono::steady_clock;

// Further Ice properties for both ends, to try settings: TRALVIC_BENCH_ICE holds
// "Name=Value" words separated by spaces.
std::vector<std::string> extraIceProperties()
{
    std::vector<std::string> properties;
    const char* text = std::getenv("TRALVIC_BENCH_ICE");
    std::istringstream words(text ? text : "");
    for (std::string word; words >> word;)
        if (word.find('=') != std::string::npos)
            properties.push_back(word);
    return properties;
}

double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// CPU seconds of the threads an Ice communicator starts (its thread hook).
class ThreadCpu final : public Ice::ThreadNotification
{
public:
    void start() override
    {
        clockid_t clock;
        if (pthread_getcpuclockid(pthread_self(), &clock) != 0)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clocks[pthread_self()] = clock;
    }
    void stop() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto thread = m_clocks.find(pthread_self());
        if (thread != m_clocks.end()) {
            m_ended += cpuSeconds(thread->second);
            m_clocks.erase(thread);
        }
    }
    double seconds() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        double total = m_ended;
        for (const auto& thread : m_clocks)
            total += cpuSeconds(thread.second);
        return total;
    }

private:
    mutable std::mutex m_mutex;
    std::map<pthread_t, clockid_t> m_clocks;
    double m_ended = 0;
};
typedef IceUtil::Handle<ThreadCpu> ThreadCpuPtr;

// A receiver communicator: the receiver's own Ice properties and the extra
// ones, with a CPU clock on its threads; the receiver's own set-up, or plain
// Ice::initialize (IceSSL's own OpenSSL context) for comparison.
struct MeteredCommunicator
{
    Ice::CommunicatorPtr communicator;
    ThreadCpuPtr threads;
};

MeteredCommunicator makeReceiverCommunicator(bool receiverSetUp)
{
    Ice::InitializationData init;
    init.properties = Receiver::initIceProperties();
    for (const std::string& property : extraIceProperties()) {
        const std::string::size_type equals = property.find('=');
        init.properties->setProperty(property.substr(0, equals), property.substr(equals + 1));
    }
    MeteredCommunicator made;
    made.threads = new ThreadCpu;
    init.threadHook = made.threads;
    made.communicator = receiverSetUp ? Receiver::initializeReceiverCommunicator(init) : Ice::initialize(init);
    return made;
}

// The facade's communicator, once made.
Ice::CommunicatorPtr g_facadeCommunicator;

// The receiver's communicator, bound to the facade once.
const MeteredCommunicator& receiverCommunicator()
{
    static const MeteredCommunicator communicator = [] {
        MeteredCommunicator made = makeReceiverCommunicator(true);
        Receiver::IceFacade::Instance()->init(made.communicator);
        g_facadeCommunicator = made.communicator;
        return made;
    }();
    return communicator;
}

// The same properties with IceSSL's own OpenSSL context, made once when first
// needed (main thread).
std::unique_ptr<MeteredCommunicator> iceSslMade;

const MeteredCommunicator& iceSslCommunicator()
{
    if (!iceSslMade)
        iceSslMade.reset(new MeteredCommunicator(makeReceiverCommunicator(false)));
    return *iceSslMade;
}

// A full-screen test sender that answers every image-update request at once,
// with the moving pattern or with its frame 0 each time.
enum class Motion { Moving, Still };

std::unique_ptr<TestPeer::TestSender> startSender(Motion motion = Motion::Still)
{
    receiverCommunicator();
    TestPeer::SenderOptions options;
    options.answerRequests = true;
    options.fps = 0;
    options.properties = extraIceProperties();
    const char* plain = std::getenv("TRALVIC_BENCH_SENDER_PLAIN");
    options.gatherWrites = !plain || !*plain;
    TestPeer::SenderScript script;
    script.width = kWidth;
    script.height = kHeight;
    std::unique_ptr<TestPeer::TestSender> sender(new TestPeer::TestSender(options, script));
    sender->frames().setStill(motion == Motion::Still);
    sender->start();
    return sender;
}

// Counts the frames the view has drawn: bufferEnd comes after the frame's paint,
// on the Ice dispatch thread.
class FrameCounter
{
public:
    void frameDrawn()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_frames;
        m_drawn.notify_all();
    }
    int frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    // Runs the GUI thread until more than `seen` frames are drawn; false after timeout.
    bool waitBeyond(int seen, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const Clock::time_point end = Clock::now() + timeout;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_drawn.wait_for(lock, std::chrono::milliseconds(2), [&] { return m_frames > seen; }))
                    return true;
            }
            if (Clock::now() > end)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_drawn;
    int m_frames = 0;
};

// A session with the real view in its window, connected as the UI director does:
// connectAsync, then on signalConnected the request limit, continuous updates and
// the window shown.
class ViewedSession
{
public:
    explicit ViewedSession(int maxRequests) : m_maxRequests(maxRequests)
    {
        Receiver::IDisplayViewFactory::install(&m_views);
        m_session = std::make_unique<Receiver::ReceiverSession>(nullptr, "ReceiverSession");
        Receiver::IDisplayViewFactory::install(nullptr);
        m_window = std::make_unique<Receiver::DisplayViewWindow>(m_director);
        m_window->setDisplayViewWidget(static_cast<Receiver::DisplayView*>(m_session->getDisplayViewWidget()));
        Receiver::DisplayModel* model = m_session->getDisplayModel();
        QObject::connect(model, &Receiver::DisplayModel::signalResolutionModified, m_window.get(),
                         &Receiver::DisplayViewWindow::slotResolutionModified, Qt::DirectConnection);
        QObject::connect(model, &Receiver::DisplayModel::bufferEnd, [this] { m_counter.frameDrawn(); });
        using S = Receiver::IReceiverSession;
        QObject::connect(m_session.get(), &S::signalConnected, [this](S& session) {
            session.setMaxImageUpdateRequests(m_maxRequests);
            session.slotRequestImageUpdatesFromSenderContinuously();
            m_window->connected("127.0.0.1");
        });
    }
    ~ViewedSession()
    {
        m_session->disconnect(DisconnectByReceiver);
        m_window.reset();
        m_session.reset();
    }

    void connect(int port) { m_session->connectAsync(QString("127.0.0.1:%1").arg(port)); }
    FrameCounter& counter() { return m_counter; }
    Receiver::DisplayModel& model() { return *m_session->getDisplayModel(); }
    Receiver::DisplayViewWindow& window() { return *m_window; }

private:
    int m_maxRequests;
    Receiver::DisplayViewFactory m_views;
    ViewTest::StubDirector m_director;
    FrameCounter m_counter;
    std::unique_ptr<Receiver::ReceiverSession> m_session;
    std::unique_ptr<Receiver::DisplayViewWindow> m_window;
};

void BM_Road_Frames(benchmark::State& state)
{
    std::unique_ptr<TestPeer::TestSender> sender = startSender(Motion::Moving);
    {
        ViewedSession viewed(static_cast<int>(state.range(0)));
        viewed.connect(sender->port());
        // Past the first frames, whose window may still be settling.
        if (!viewed.counter().waitBeyond(3)) {
            state.SkipWithError("no frames drawn");
            return;
        }
        int seen = viewed.counter().frames();
        const int first = seen;
        // The receiver works on its communicator's threads and on this, the GUI thread.
        const auto receiverCpu = [] {
            return receiverCommunicator().threads->seconds() + cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        };
        const double cpuStart = receiverCpu();
        for (auto _ : state) {
            if (!viewed.counter().waitBeyond(seen)) {
                state.SkipWithError("frames stopped");
                break;
            }
            seen = viewed.counter().frames();
        }
        // Frames counted as they were drawn: an iteration may see more than one.
        const int drawn = std::max(1, seen - first);
        state.counters["fps"] = benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kIsRate);
        state.counters["receiver_cpu_ms"] = 1000 * (receiverCpu() - cpuStart) / drawn;
        state.SetBytesProcessed(drawn * kFrameBytes);
    }
    sender->stop();
}
BENCHMARK(BM_Road_Frames)->Arg(1)->Arg(4)->Arg(8)->MinTime(3.0)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Road_ConnectToFirstFrame(benchmark::State& state)
{
    std::unique_ptr<TestPeer::TestSender> sender = startSender();
    for (auto _ : state) {
        ViewedSession viewed(4);
        const Clock::time_point start = Clock::now();
        viewed.connect(sender->port());
        const bool drawn = viewed.counter().waitBeyond(0);
        const std::chrono::duration<double> took = Clock::now() - start;
        if (!drawn) {
            state.SkipWithError("no first frame");
            break;
        }
        state.SetIterationTime(took.count());
    }
    sender->stop();
}
BENCHMARK(BM_Road_ConnectToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// True when a row across the middle of the view shows frame 0 of pattern, as
// far as the row is on the screen (the session window may reach past its
// edge, and the server reads a window's pixels only where it is on screen).
bool showsPattern(Display* display, Window view, const std::string& pattern)
{
    const int row = kHeight / 2;
    int rootX = 0, rootY = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, view, DefaultRootWindow(display), 0, 0, &rootX, &rootY,
                               &child))
        return false;
    const int first = std::max(0, -rootX);
    const int last = std::min(kWidth, DisplayWidth(display, DefaultScreen(display)) - rootX);
    if (last - first < kWidth / 2)
        return false;
    XImage* image = XGetImage(display, view, first, row, static_cast<unsigned>(last - first), 1,
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool same = true;
    for (int x = first; x < last && same; ++x)
        same = (XGetPixel(image, x - first, 0) & 0xFFFFFFu) ==
               TestPeer::TestPattern::pixel(pattern, x, row, 0);
    XDestroyImage(image);
    return same;
}

int ignoreXError(Display*, XErrorEvent*)
{
    return 0; // a window gone between two requests: the search goes on
}

std::string userName()
{
    const passwd* entry = getpwuid(getuid());
    return entry ? entry->pw_name : "";
}

// `tralvic -directory FILE` as a user starts it, to the sender's still picture
// in its session window: polled on a connection of this benchmark's own, every
// millisecond once the window is there.
void BM_Program_StartToFirstFrame(benchmark::State& state)
{
    std::unique_ptr<TestPeer::TestSender> sender = startSender();
    const std::string pattern = sender->frames().pattern();
    const std::string host = "127.0.0.1:" + std::to_string(sender->port());
    TestSupport::TempDir home;
    const std::string directory = home.write("directory.txt", "ANYDOMAIN " + userName() + " " + host + "\n");
    const std::map<std::string, std::string> environment{
        {"HOME", home.path()}, {"XDG_CONFIG_HOME", home.path()}, {"XDG_RUNTIME_DIR", home.path()}};
    const char* other = std::getenv("TRALVIC_BENCH_PROGRAM");
    const std::string program = other && *other ? other : TestSupport::binDir() + "/tralvic";
    // None of the installation's files the machine may hold.
    const TestSupport::WithoutMachineEtcOpt etcOpt;
    if (!etcOpt.skipReason().empty()) {
        state.SkipWithError(etcOpt.skipReason().c_str());
        return;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no X display");
        return;
    }
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        TestSupport::ChildProcess receiver(etcOpt.program(program), etcOpt.args(program, {"-directory", directory}),
                                           environment, home.path());
        const Clock::time_point end = start + std::chrono::seconds(20);
        Window view = 0;
        bool shown = false;
        while (!shown && Clock::now() < end && receiver.isRunning()) {
            if (!view)
                view = TestSupport::findSessionView(display, host, kWidth, kHeight);
            shown = view && showsPattern(display, view, pattern);
            if (!shown)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const std::chrono::duration<double> took = Clock::now() - start;
        receiver.signal(SIGTERM);
        receiver.waitExit();
        if (!shown) {
            state.SkipWithError(("no first frame: " + receiver.err()).c_str());
            break;
        }
        state.SetIterationTime(took.count());
    }
    XSetErrorHandler(previous);
    XCloseDisplay(display);
    sender->stop();
}
BENCHMARK(BM_Program_StartToFirstFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The bands the test sender sends for one full-screen frame.
const std::vector<TestPeer::ImageUpdate>& fullFrame()
{
    static const std::vector<TestPeer::ImageUpdate> frame =
        TestPeer::FrameSource::patternFrame("bars", kWidth, kHeight, 0);
    return frame;
}

// The image servant with the updates dropped: what is left is the link.
class LinkOnlyServant final : public Receiver::ReceiverImpl
{
public:
    using Receiver::ReceiverImpl::ReceiverImpl;
    void putImageUpdate(ZyrCodec::ImageCodec, Ice::Short, Ice::Short, Ice::Short, Ice::Short, const Imagery::Bytes&,
                        const Ice::Current&) override
    {
    }
    void endImageUpdate(Ice::Int, const Ice::Current&) override {}
};

// Frames pushed by the sender's ReceiverLink from the sender's communicator to a
// servant on an adapter of a receiver communicator.
void pushFrames(benchmark::State& state, const MeteredCommunicator& receiver, const std::string& protocol,
                bool decode)
{
    std::unique_ptr<TestPeer::TestSender> sender = startSender();
    Receiver::DisplayModel model(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>());
    model.setResolution(kWidth, kHeight);
    TestSupport::NullImageSession session;
    Ice::ObjectPtr servant = decode ? Ice::ObjectPtr(new Receiver::ReceiverImpl(session, model))
                                    : Ice::ObjectPtr(new LinkOnlyServant(session, model));
    Ice::ObjectAdapterPtr adapter =
        receiver.communicator->createObjectAdapterWithEndpoints("", protocol + " -h 127.0.0.1 -p 0");
    Ice::ObjectPrx proxy = adapter->addWithUUID(servant);
    adapter->activate();
    TestPeer::CallLog log;
    TestPeer::ReceiverLink link(log);
    link.setReceiver(Receiver::IReceiverIntfPrx::uncheckedCast(
        sender->communicator()->stringToProxy(receiver.communicator->proxyToString(proxy))));
    const std::vector<TestPeer::ImageUpdate>& frame = fullFrame();
    link.pushFrame(frame); // the connection and its handshake
    const double receiverStart = receiver.threads->seconds();
    const double processStart = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state)
        link.pushFrame(frame);
    const double frames = static_cast<double>(state.iterations());
    const double receiving = receiver.threads->seconds() - receiverStart;
    // The rest of the process is the sender: this thread and its communicator's.
    const double sending = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart - receiving;
    state.counters["sender_cpu_ms"] = 1000 * sending / frames;
    state.counters["receiver_cpu_ms"] = 1000 * receiving / frames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
    link.clear();
    adapter->destroy();
    sender->stop();
}

void BM_Stage_Link(benchmark::State& state, const char* protocol, bool receiverSetUp)
{
    pushFrames(state, receiverSetUp ? receiverCommunicator() : iceSslCommunicator(), protocol, false);
}
BENCHMARK_CAPTURE(BM_Stage_Link, ssl, "ssl", true)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stage_Link, ssl_icessl, "ssl", false)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stage_Link, tcp, "tcp", true)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Stage_LinkAndDecode(benchmark::State& state)
{
    pushFrames(state, receiverCommunicator(), "ssl", true);
}
BENCHMARK(BM_Stage_LinkAndDecode)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Stage_Decode(benchmark::State& state)
{
    Receiver::DisplayModel model(nullptr, nullptr, std::make_unique<Cursors::QtCursorFactory>());
    model.setResolution(kWidth, kHeight);
    TestSupport::NullImageSession session;
    Receiver::ReceiverImplPtr servant = new Receiver::ReceiverImpl(session, model);
    const std::vector<TestPeer::ImageUpdate>& frame = fullFrame();
    for (auto _ : state) {
        servant->beginImageUpdate(Ice::emptyCurrent);
        for (const TestPeer::ImageUpdate& band : frame)
            servant->putImageUpdate(band.codec, static_cast<Ice::Short>(band.x), static_cast<Ice::Short>(band.y),
                                    static_cast<Ice::Short>(band.width), static_cast<Ice::Short>(band.height),
                                    Imagery::bytesOf(band.data), Ice::emptyCurrent);
        servant->endImageUpdate(static_cast<Ice::Int>(frame.size()), Ice::emptyCurrent);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Stage_Decode)->UseRealTime()->Unit(benchmark::kMillisecond);

// The view of an unconnected session in its shown window, its model's X frame
// buffer marked dirty whole and ended, as a frame end does: the paint and the
// server's copy into the window (awaited with XSync).
void BM_Stage_Draw(benchmark::State& state)
{
    ViewedSession viewed(1);
    Receiver::DisplayModel& model = viewed.model();
    model.setResolution(kWidth, kHeight);
    viewed.window().connected("127.0.0.1");
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (auto _ : state) {
        model.updateExtents(0, 0, kWidth, kHeight);
        model.end();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(state.iterations() * kFrameBytes);
}
BENCHMARK(BM_Stage_Draw)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Stage_SenderFrame(benchmark::State& state, const char* pattern)
{
    // A moving pattern: every frame is made anew, the next one while this one is
    // handed out (a still sender makes one only).
    TestPeer::FrameSource source;
    source.setPattern(pattern);
    for (auto _ : state)
        benchmark::DoNotOptimize(source.nextFrame(ZyrCodec::CodecRaw, kWidth, kHeight));
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Stage_SenderFrame, bars, "bars")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stage_SenderFrame, gradient, "gradient")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // As both programs do (tralvic, test-sender).
    ZyrUtilities::keepFreedLargeBuffers();
    g_logger.setLevel(ZyrUtilities::Log::NONE);
    ZyrUtilities::CustomEventInvoker::initMainThreadId();
    XInitThreads();
    if (!std::getenv("DISPLAY")) {
        std::fputs("bench_receiver_end_to_end needs an X display (DISPLAY): start an Xvfb of 1920x1200\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_facadeCommunicator)
        g_facadeCommunicator->destroy();
    if (iceSslMade)
        iceSslMade->communicator->destroy();
    return 0;
}
