#include "PhysicalAudioDeviceSessionIce.h"

#include "Logger.h"
#include "Mixer.h"
#include "PhysicalAudioDeviceSessionIceImpl.h"
#include "PlayerThread.h"
#include "QtString.h"

#include <VirtualAudioDeviceSessionIceIntf.h>

#include <Ice/Ice.h>
#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace ZyrAudio {

namespace {

// Whether a client opens on the default server (and closes again).
bool askServer()
{
    jack_status_t status{};
    jack_client_t* client = jack_client_open("testClient", JackNoStartServer, &status);
    if (!client)
        return false;
    jack_client_close(client);
    return true;
}

// How long the GUI waits for the server's answer.
constexpr std::chrono::seconds kProbeLimit{5};

// The question to the server now running: its answer, when the callers stop
// waiting for it, and whether its stall was logged. No answer: none runs.
struct ServerQuestion
{
    std::shared_future<bool> answer;
    std::chrono::steady_clock::time_point deadline;
    std::shared_ptr<std::atomic<bool>> stallLogged;
};

// The last question asked, under its mutex.
struct QuestionRecord
{
    std::mutex mutex;
    ServerQuestion last;
};

QuestionRecord& questions()
{
    static QuestionRecord record;
    return record;
}

// The question a caller waits for: the one still running, else a new one on a
// thread of its own. libjack waits for the server's answers without a limit, so
// a server that takes the connection but never answers (one wedged by other
// clients) holds that thread until it goes; asking once at a time keeps it to
// one thread however often the question comes.
ServerQuestion currentQuestion()
{
    QuestionRecord& record = questions();
    std::lock_guard<std::mutex> lock(record.mutex);
    ServerQuestion& question = record.last;
    const bool running =
        question.answer.valid() && question.answer.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
    if (!running) {
        auto answer = std::make_shared<std::promise<bool>>();
        std::thread([answer] { answer->set_value(askServer()); }).detach();
        question.answer = answer->get_future().share();
        question.deadline = std::chrono::steady_clock::now() + kProbeLimit;
        question.stallLogged = std::make_shared<std::atomic<bool>>(false);
    }
    return question;
}

// The process-wide mixer, made on first use and kept for the rest of the process.
IMixerPtr mixer()
{
    static IMixerPtr mixer;
    if (!mixer)
        mixer = createMixer();
    return mixer;
}

} // namespace

PhysicalAudioDeviceSessionIcePtr PhysicalAudioDeviceSessionIce::create(const Ice::CommunicatorPtr& communicator,
                                                                       const Ice::ObjectAdapterPtr& adapter,
                                                                       PlayMode mode)
{
    PhysicalAudioDeviceSessionIcePtr session = new PhysicalAudioDeviceSessionIce(communicator, adapter, mode);
    session->setServant(new PhysicalAudioDeviceSessionIceImpl(session));
    return session;
}

PhysicalAudioDeviceSessionIce::PhysicalAudioDeviceSessionIce(const Ice::CommunicatorPtr& communicator,
                                                             const Ice::ObjectAdapterPtr& adapter, PlayMode mode)
    : DeviceSessionIce(communicator, adapter)
{
    m_isEnabled = false;
    setMode(mode);
}

PhysicalAudioDeviceSessionIce::~PhysicalAudioDeviceSessionIce()
{
    try {
        disable();
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("PhysicalAudioDeviceSessionIce::~PhysicalAudioDeviceSessionIce: " << e);
    }
    try {
        DeviceSessionIce::disconnect();
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("PhysicalAudioDeviceSessionIce::~PhysicalAudioDeviceSessionIce: " << e);
    }
    // Closing the JACK client may wait on the server without a limit: the
    // caller (the GUI thread, a shutdown) waits for it a few seconds at most,
    // as player goes here, outside the session lock (PlayerThread).
    PlayerThreadPtr player;
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        m_player.swap(player);
    }
}

bool PhysicalAudioDeviceSessionIce::isSupported()
{
    // The caller, the GUI thread, waits for the answer until the question's
    // deadline at most: a question still running past it counts as no server,
    // and callers that come while it still runs answer so at once.
    ServerQuestion question;
    try {
        question = currentQuestion();
    } catch (const std::system_error& e) {
        ZLOG_ERROR("PhysicalAudioDeviceSessionIce::isSupported: cannot ask the JACK server: " << e.what());
        return false;
    }
    if (question.answer.wait_until(question.deadline) == std::future_status::ready)
        return question.answer.get();
    // Once for the question, however many callers find it stalled.
    if (!question.stallLogged->exchange(true))
        ZLOG_ERROR("PhysicalAudioDeviceSessionIce::isSupported: the JACK server did not answer within "
                   << std::chrono::duration_cast<std::chrono::seconds>(kProbeLimit).count()
                   << " s; audio output is off");
    return false;
}

void PhysicalAudioDeviceSessionIce::playBeep()
{
}

double PhysicalAudioDeviceSessionIce::getMasterVolume()
{
    double volume = 1.0;
    try {
        mixer()->getVolume(MixerLineMaster, &volume);
    } catch (...) {
        // A mixer that fails reads as full volume (or what it wrote before failing).
    }
    return volume;
}

void PhysicalAudioDeviceSessionIce::setMasterVolume(double volume)
{
    try {
        mixer()->setVolume(MixerLineMaster, volume);
    } catch (...) {
        // Mixer failures never reach the volume control.
    }
}

void PhysicalAudioDeviceSessionIce::setMode(PlayMode mode)
{
    // Opening and closing JACK clients wait a few seconds at most (PlayerThread).
    PlayerThreadPtr player = mode == PlayDefault ? PlayerThread::start() : PlayerThreadPtr();
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        m_player.swap(player);
    }
    // The previous player is let go here, outside the session lock.
}

PlayerThreadPtr PhysicalAudioDeviceSessionIce::playerThread() const
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    return m_player;
}

void PhysicalAudioDeviceSessionIce::setRecorderFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                                      std::int32_t samplesPerSec)
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    if (!m_isConnected || !m_isAlive)
        return;
    try {
        VirtualAudioDeviceSessionIceIntfPrx::uncheckedCast(m_remoteOnewayPrx)
            ->setRecorderFormat(channels, bitsPerSample, samplesPerSec);
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("PhysicalAudioDeviceSessionIce::setRecorderFormat: " << e);
    }
}

template <class Call> void PhysicalAudioDeviceSessionIce::withPlayer(Call call)
{
    // Not under the session lock, and on the player's own thread: one waiting
    // in libjack for a server that stopped answering must hold neither the
    // dispatch thread (the communicator's end waits for it), enable, disable
    // nor the session's end.
    if (const PlayerThreadPtr player = playerThread())
        call(*player);
}

void PhysicalAudioDeviceSessionIce::openStream(std::int16_t channels, std::int16_t bitsPerSample,
                                               std::int32_t samplesPerSec)
{
    withPlayer([&](IPlayer& player) { player.openStream(channels, bitsPerSample, samplesPerSec); });
}

void PhysicalAudioDeviceSessionIce::startStream()
{
    withPlayer([](IPlayer& player) { player.startStream(); });
}

void PhysicalAudioDeviceSessionIce::appendToStream(const std::vector<std::uint8_t>& data)
{
    {
        IceUtil::RecMutex::Lock lock(m_mutex);
        updateBytesReceived();
    }
    withPlayer([&](IPlayer& player) { player.appendToStream(data); });
}

void PhysicalAudioDeviceSessionIce::setStreamFormat(std::int16_t channels, std::int16_t bitsPerSample,
                                                    std::int32_t samplesPerSec)
{
    withPlayer([&](IPlayer& player) { player.setStreamFormat(channels, bitsPerSample, samplesPerSec); });
}

void PhysicalAudioDeviceSessionIce::pauseStream()
{
    withPlayer([](IPlayer& player) { player.pauseStream(); });
}

void PhysicalAudioDeviceSessionIce::closeStream()
{
    withPlayer([](IPlayer& player) { player.closeStream(); });
}

void PhysicalAudioDeviceSessionIce::setStreamVolume(double volume)
{
    withPlayer([&](IPlayer& player) { player.setStreamVolume(volume); });
}

void PhysicalAudioDeviceSessionIce::enable()
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    DeviceSessionIce::enable();
}

void PhysicalAudioDeviceSessionIce::disable()
{
    IceUtil::RecMutex::Lock lock(m_mutex);
    DeviceSessionIce::disable();
}

} // namespace ZyrAudio
