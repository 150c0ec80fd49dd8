/*
 * Runs a complete test sender on an Ice communicator of its own. start() sets up communicator,
 * adapter and servants and, if the options ask for it, a frame pump; stop() takes them down in an
 * order that keeps threads from waiting on each other, and also clears up after a failed start.
 * Servants, link and pump work around m_state, whose mutex guards script, settings and display
 * size. The receiver's update requests reach the pump through onUpdateRequested(), and the pump
 * gets its frames from makeFrame().
 */
#include "TestSender.h"

#include "AdapterPort.h"
#include "CodecServant.h"
#include "DisplayServant.h"
#include "GatheringSocketBio.h"
#include "LensServant.h"
#include "MainServant.h"
#include "MissingOperations.h"
#include "ReceiverCommunicator.h"
#include "SecurityServant.h"
#include "TestCursor.h"
#include "TlsLinkContext.h"

#include <Ice/Initialize.h>
#include <Ice/ObjectAdapter.h>
#include <Ice/Properties.h>
#include <IceUtil/UUID.h>

#include <chrono>
#include <exception>

namespace TestPeer {

TestSender::TestSender(const SenderOptions& options, const SenderScript& script)
    : m_options(options), m_link(m_state.log)
{
    setScript(script);
    if (options.onewayStrips) {
        m_frames.setBandRows(1);
        m_link.setOnewayUpdates(true);
    }
    // The parts hold references to m_state and m_link, and the hooks capture this. The adapter
    // stays null until start() makes one.
    m_parts.reset(new SenderParts{m_state, m_link, nullptr, [this](bool full) { onUpdateRequested(full); },
                                  [this] { return newDeviceFactory(); }});
}

TestSender::~TestSender()
{
    stop();
}

void TestSender::start()
{
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // Undoes what an earlier stop() set, so that operations can be held again after a restart.
        m_state.stopping = false;
    }
    Ice::InitializationData init;
    init.properties = Ice::createProperties();
    init.properties->setProperty("Ice.Default.EncodingVersion", "1.0");
    init.properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    // Anonymous Diffie-Hellman: OpenSSL 3 offers it only at security level 0, and
    // TLS 1.3 has no anonymous suites.
    init.properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
    init.properties->setProperty("IceSSL.Protocols", "tls1_2");
    init.properties->setProperty("IceSSL.VerifyPeer", "0");
    // Receivers keep their links open for hours without traffic: no idle closing.
    init.properties->setProperty("Ice.ACM.Timeout", "0");
    // Four dispatches at most run at once, and an operation held by the script keeps its thread
    // while it waits.
    init.properties->setProperty("Ice.ThreadPool.Server.Size", "4");
    init.properties->setProperty("Ice.ThreadPool.Server.SizeMax", "4");
    init.properties->setProperty("Ice.ThreadPool.Client.Size", "2");
    init.properties->setProperty("Ice.Warn.Connections", "0");
    init.properties->setProperty("Ice.Warn.Dispatch", "0");
    // Counted in kilobytes, so 8 MB: an uncompressed 1024x768 frame at 4 bytes a pixel takes 3 MB.
    init.properties->setProperty("Ice.MessageSizeMax", "8192");
    for (const std::string& property : m_options.properties) {
        // Split at the first equals sign, so "A=b=c" sets A to "b=c"; an entry without one is
        // skipped. Coming after the defaults above, these replace them.
        const std::string::size_type equals = property.find('=');
        if (equals != std::string::npos)
            init.properties->setProperty(property.substr(0, equals), property.substr(equals + 1));
    }
    if (m_options.gatherWrites)
        m_communicator = Receiver::initializeWithTlsContext(init, [](const Ice::PropertiesPtr& properties) {
            SSL_CTX* context = Receiver::TlsLinkContext::create(properties);
            GatheringSocketBio::gatherWritesOf(context);
            return context;
        });
    else
        m_communicator = Ice::initialize(init);
    // From here on a failure has to take down the communicator too. stop() can do that at any
    // point, as it checks for a pump, adapter or communicator not made yet.
    try {
        m_adapter = m_communicator->createObjectAdapterWithEndpoints(
            "TestSender", "ssl -h " + m_options.host + " -p " + std::to_string(m_options.port));
        m_parts->adapter = m_adapter;
        addServant(new SecurityServant(*m_parts), Identities::Security);
        addServant(new MainServant(*m_parts), Identities::Main);
        addServant(new DisplayServant(*m_parts), Identities::Display);
        addServant(new CodecServant(*m_parts), Identities::Codec);
        addServant(new LensServant(*m_parts), Identities::Lens);
        // With port 0 the system picks one, so endpoint() needs the port the adapter really
        // listens on.
        m_port = listeningPort(m_adapter);
        if (m_options.answerRequests) {
            // The first frame is made before a receiver asks for it.
            const ReceiverSettings settings = this->settings();
            m_frames.prepare(settings.codec, displayWidth(), displayHeight());
        }
        if (m_options.answerRequests || m_options.syncPulseMs > 0) {
            // The pump serves two purposes: without answerRequests it gets a rate of 0 and is
            // there for the sync pulse alone.
            m_pump.reset(new FramePump(
                m_link, m_state.log, [this] { return makeFrame(); },
                m_options.answerRequests ? m_options.fps : 0,
                std::chrono::milliseconds(m_options.syncPulseMs),
                m_options.animateCursor
                    ? FramePump::AfterFrame([this](CallWindow& calls) { moveCursor(calls); })
                    : FramePump::AfterFrame()));
            m_pump->setHeapAhead(m_options.pumpHeap);
            m_pump->start();
        }
        // Comes last: a new adapter holds incoming requests until it is activated, so none is
        // dispatched before servants, port and pump are in place.
        m_adapter->activate();
    } catch (...) {
        stop();
        throw;
    }
}

void TestSender::addServant(const Ice::ObjectPtr& servant, const char* identity)
{
    // The wrapper gets the shared state so that the script's missing and held operations can apply
    // to the servant.
    m_adapter->add(new MissingOperations(servant, m_state), Ice::stringToIdentity(identity));
}

void TestSender::stop()
{
    {
        // Held answers go on, so that the adapter's end does not wait for them.
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // Set under the mutex, so a waiter cannot check the flag, miss the notification and then
        // sleep on.
        m_state.stopping = true;
    }
    m_state.scriptChanged.notify_all();
    if (m_pump)
        m_pump->stop();
    m_link.clear();
    if (m_adapter) {
        try {
            // Waits for running dispatches to finish. A failure here is logged and the teardown
            // goes on.
            m_adapter->destroy();
        } catch (const std::exception& e) {
            m_state.log.add("Sender.stop.error", e.what());
        }
    }
    {
        // The conversations fail fast once the adapter's connections are gone.
        std::unique_lock<std::mutex> lock(m_state.mutex);
        m_state.conversationEnded.wait_for(lock, std::chrono::seconds(10),
                                           [this] { return m_state.conversations == 0; });
    }
    std::vector<SenderDeviceFactoryPtr> factories;
    {
        std::lock_guard<std::mutex> lock(m_factoriesMutex);
        // Swapped out under the lock and destroyed outside it, so no factory is torn down with
        // m_factoriesMutex held.
        factories.swap(m_factories);
    }
    for (const SenderDeviceFactoryPtr& factory : factories) {
        try {
            factory->destroy();
        } catch (const std::exception& e) {
            m_state.log.add("Sender.stop.error", e.what());
        }
    }
    if (m_communicator) {
        try {
            m_communicator->destroy();
        } catch (const std::exception& e) {
            m_state.log.add("Sender.stop.error", e.what());
        }
    }
    // Kept until now because onUpdateRequested() reads m_pump on dispatch threads. With these
    // members null, a second stop(), such as the destructor's, skips them.
    m_pump.reset();
    m_adapter = 0;
    m_parts->adapter = 0;
    m_communicator = 0;
}

int TestSender::port() const
{
    return m_port;
}

std::string TestSender::endpoint() const
{
    return "ssl -h " + m_options.host + " -p " + std::to_string(m_port);
}

std::string TestSender::securityProxyString() const
{
    return std::string(Identities::Security) + ":" + endpoint();
}

Ice::CommunicatorPtr TestSender::communicator() const
{
    return m_communicator;
}

SenderScript TestSender::script() const
{
    return m_state.read([](const SenderState& s) { return s.script; });
}

void TestSender::setScript(const SenderScript& script)
{
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        m_state.script = script;
        // Each call with an empty id makes a new UUID. To keep the current one, change a copy from
        // script() and set that.
        if (m_state.script.senderId.empty())
            m_state.script.senderId = "test-sender-" + IceUtil::generateUUID();
        // Size and quality factor start over from the script, replacing what the receiver had set;
        // updateScript() leaves them as they are.
        m_state.width = script.width;
        m_state.height = script.height;
        m_state.settings.qualityFactor = script.qualityFactor;
    }
    m_state.scriptChanged.notify_all();
}

void TestSender::updateScript(const std::function<void(SenderScript&)>& change)
{
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // Runs with the mutex held, so change must not call script(), settings() or anything else
        // that locks it.
        change(m_state.script);
    }
    m_state.scriptChanged.notify_all();
}

ReceiverSettings TestSender::settings() const
{
    return m_state.read([](const SenderState& s) { return s.settings; });
}

int TestSender::displayWidth() const
{
    return m_state.read([](const SenderState& s) { return s.width; });
}

int TestSender::displayHeight() const
{
    return m_state.read([](const SenderState& s) { return s.height; });
}

ImageFrame TestSender::makeFrame()
{
    ZyrCodec::ImageCodec codec;
    int width, height;
    {
        // One lock for all three, so width and height belong to the same resolution; two separate
        // reads could straddle a change. The frame is drawn after the lock is released.
        std::lock_guard<std::mutex> lock(m_state.mutex);
        codec = m_state.settings.codec;
        width = m_state.width;
        height = m_state.height;
    }
    return m_frames.nextFrame(codec, width, height);
}

void TestSender::moveCursor(CallWindow& calls)
{
    const Receiver::IReceiverIntfPrx receiver = m_link.receiver();
    if (!receiver)
        return;
    // The shape is pushed once for each new receiver; after that only positions are sent.
    if (receiver != m_cursorShown) {
        m_link.pushCursorShape(TestCursor::arrow());
        m_cursorShown = receiver;
    }
    short x = 0, y = 0;
    TestCursor::position(m_cursorStep++, displayWidth(), displayHeight(), x, y);
    m_link.sendCursorPosition(x, y, calls);
}

void TestSender::pushPatternFrame()
{
    int width, height;
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        width = m_state.width;
        height = m_state.height;
    }
    // RAW whatever codec the receiver has set, and sent straight through the link, not by the
    // pump.
    m_link.pushFrame(*m_frames.nextFrame(ZyrCodec::CodecRaw, width, height));
}

void TestSender::changeResolution(int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(m_state.mutex);
        // Stored before the receiver is told, so frames made after the push have the new size. The
        // lock is released first, since the receiver may call back into a servant that needs it.
        m_state.width = width;
        m_state.height = height;
    }
    m_link.pushResolution(width, height);
}

void TestSender::onUpdateRequested(bool)
{
    // The pump may exist for sync pulses alone, and then requests are ignored. Full and partial
    // requests are treated alike.
    if (m_pump && m_options.answerRequests)
        m_pump->requestUpdate();
}

ZyrCore::SenderSessionIceIntfPrx TestSender::newDeviceFactory()
{
    // A factory pairs once: every connect and reconnect of the receiver gets its own.
    const SenderDeviceFactoryPtr factory = SenderDeviceFactory::create(m_communicator, m_adapter, m_state);
    ZyrCore::SenderSessionIceIntfPrx proxy;
    try {
        proxy = factory->listen();
    } catch (...) {
        // A factory that never listened (the adapter is going: a held question
        // answered while the sender stops) still holds its servant, which holds it.
        factory->destroy();
        throw;
    }
    std::lock_guard<std::mutex> lock(m_factoriesMutex);
    // Listed only once it listens; stop() destroys the factories found here.
    m_factories.push_back(factory);
    return proxy;
}

SenderDeviceFactoryPtr TestSender::deviceFactory() const
{
    std::lock_guard<std::mutex> lock(m_factoriesMutex);
    // The newest factory belongs to the latest connect; before the first one the handle is null.
    return m_factories.empty() ? SenderDeviceFactoryPtr() : m_factories.back();
}

} // namespace TestPeer
