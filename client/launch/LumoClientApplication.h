#pragma once

// The receiver automation client of one receiver session. Its constructor
// does the whole start-up: it finds the receiver installation, starts the
// client's one receiver process or joins it, waits (with a limit, watching the
// process) until the receiver has announced its automation interface in the
// endpoint file, creates the session's own object adapter for the receiver's
// callbacks, registers the application and session event sinks, starts the
// receiver application and creates one receiver session with its virtual
// display. Then the launcher writes the session's settings (SetProperty), and
// connectTo connects the session, supervises it once a second and finally
// leaves the receiver (stopping it with the last session).
//
// Shared by every object of the class: the receiver process and the session
// count, the communicator and the IIceApp proxy (their holders), the endpoint
// file. Each object has its own adapter, receiver session, virtual display
// and sink registrations.
//
// Threads: made, used and deleted on the session's connection thread, under
// the launcher's client-library lock while it is made and configured; the
// constructor adds the receiver-library lock for the start-up and the stop
// takes it too. The sinks it registers are called on the communicator's
// dispatch threads. No member has a lock. Nothing here throws except
// Shutdown (through connectTo) when the receiver cannot be stopped at all.

#include "CxAssignmentQueue.h"
#include "IceTralvicTypeInfo.h"
#include "LumoComponentApp.h"

#include <Ice/ObjectAdapter.h>

#include <memory>
#include <stdexcept>
#include <string>

class IceTralvicEndpoint;

namespace ostrel_dovra_clientlib {
class CxLumoReceiverAppEvents;
class CxLumoReceiverSessionEvents;
} // namespace ostrel_dovra_clientlib

// The receiver could not be started or did not announce its automation
// interface.
class ReceiverStartError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class LumoClientApplication : public LumoComponentApp
{
public:
    // flags: bit 0 starts the receiver without its splash screen, bit 1 hides
    // the receiver session's own credential dialogs (the session sink answers
    // the prompts). Never throws; a failure is written to the system log and
    // leaves the object as the failed step left it.
    LumoClientApplication(ostrel_dovra_clientlib::CxLumoReceiverAppEvents* appEvents,
                          ostrel_dovra_clientlib::CxLumoReceiverSessionEvents* sessionEvents, int flags);
    ~LumoClientApplication() override;
    LumoClientApplication(const LumoClientApplication&) = delete;
    LumoClientApplication& operator=(const LumoClientApplication&) = delete;

    void GetVersion(std::string& version) override;
    void connectTo(const ostrel_dovra_clientlib::CxAssignment& assignment) override;
    void disconnect() override;
    void Stop() override;
    void FinishConnection() override {}
    bool IsReceiverEnded() override { return m_IsReceiverEnded; }
    void SetActive() override { m_IsActive = true; }

    // The start-up steps, in the order setupApplication runs them.
    virtual void Start();
    virtual void Shutdown();
    virtual void setupApplication(ostrel_dovra_clientlib::CxLumoReceiverAppEvents* appEvents,
                                  ostrel_dovra_clientlib::CxLumoReceiverSessionEvents* sessionEvents);
    virtual void CreateObjectAdapter();
    virtual void AddApplicationEventHandler(ostrel_dovra_clientlib::CxLumoReceiverAppEvents* sink);
    virtual void CreateReceiverSession();
    virtual void AddSessionEventHandler(ostrel_dovra_clientlib::CxLumoReceiverSessionEvents* sink);
    virtual void BeforeStart() {}

    // One receiver setting by its full name ("Tralvic.Audio.IsEnabled"). A
    // refusal or a failed call is written to the debug log; never throws.
    void SetProperty(const std::string& name, const std::string& value);
    // value keeps what it held when the call fails; the int form reads the
    // text's leading decimal number (0 without one).
    void GetProperty(const std::string& name, std::string& value);
    void GetProperty(const std::string& name, int& value);
    void IdentifySession(ostrel_dovra_clientlib::CxAssignment assignment) { (void)assignment; }

    // Whether the receiver is release wanted ("5.1.3") or later; asks it
    // every time; false when it cannot be asked.
    bool isLumoReceiverVersionAtLeast(std::string wanted);
    // The comparison: three dot-separated decimal fields weighted 1000000,
    // 1000 and 1 (a missing field counts as 0), compared unsigned.
    static bool isVersionAtLeast(std::string version, std::string wanted);
    void SetSessionWindowProperties(ostrel_dovra_clientlib::CxAssignment assignment);

    // The receiver process and its endpoint file.
    void LocateReceiverDirectory();
    void GetLibraryDirectory();
    std::string GetIcePropsFilePath();
    void StartReceiverProcess();
    void StopReceiverProcess();
    void StartAudioHelper();
    void StopAudioHelper();
    void waitForIcePropsFile();
    void RemoveIcePropsFile();

    // Whether this session counts among the receiver's sessions (from its
    // start-up to its stop).
    bool IsCountedIn() const { return m_CountedIn; }

    // The program ends: releases the shared receiver proxy and destroys the
    // shared communicator that running sessions still hold (the receiver keeps
    // running). Takes no launcher lock, so a session start-up stuck on the
    // receiver cannot hold the program's end. Main thread, after the event
    // loop ended.
    static void ReleaseAutomationClient();
    // The client's end, for stopped sessions that still wait for the
    // receiver: the shared communicator is destroyed at once, so that every
    // automation call in flight fails and the sessions leave, and no new one
    // is made. Takes no launcher lock. Any thread.
    static void AbortAutomationClient();

protected:
    Ice::ObjectAdapterPtr m_Adapter;
    ZyrTralvic::IIceSessionPrx m_Session;
    ZyrTralvic::IIceVirtualDisplayPrx m_VirtualDisplay;
    ZyrTralvic::IIceAppEventsPrx m_AppEventsProxy;
    ZyrTralvic::IIceSessionEventsPrx m_SessionEventsProxy;
    bool m_DisableSplash = false;
    bool m_HideAuthenticationDialogs = false;
    std::string m_IcePropsFilePath;
    bool m_IsSetUp = false;
    bool m_CountedIn = false;
    bool m_IsReceiverEnded = false;
    bool m_IsActive = true;
    std::string m_ReceiverDirectory;
    std::string m_LibraryDirectory;
    std::unique_ptr<IceTralvicEndpoint> m_Endpoint;

private:
    class ConnectionLock;
    // connectTo's parts: the connect request with its busy retries, then the
    // once-a-second supervision until the session is over.
    void requestConnect(const std::string& host, ostrel_dovra_clientlib::CxAssignmentRef assignment);
    void supervise(const ostrel_dovra_clientlib::CxAssignment& assignment, const std::string& host,
                   ConnectionLock& lock);
    // One supervision cycle; false when the session is over.
    bool superviseOnce(const ostrel_dovra_clientlib::CxAssignment& assignment,
                       const std::string& host, ConnectionLock& lock, bool& ipRetrySent);
    void serveWindowGeometry(const ostrel_dovra_clientlib::CxAssignment& assignment);
    // Removes a stale endpoint file of ours before a new receiver writes it.
    void prepareEndpointFile();
    // Reads the endpoint file's first line if the file may be trusted.
    bool readEndpointLine(std::string& line);
    // The last session's clean-up: shared Ice objects, receiver, file, helper.
    void stopSharedReceiver();
    void runAudioHelper(const char* argument);
    // "Tralvic.Session.<number>.<rest>".
    static std::string sessionKey(int lumoSessionId, const char* rest);
};
