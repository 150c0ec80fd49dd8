#pragma once

#include "CSlot.h"
#include "DisplayProperties.h"
#include "IReceiverSession.h"
#include "SyncPulseTime.h"
#include "VRXStatistics.h"
#include "ViewPosition.h"

#include <ICodecIntf.h>
#include <ISenderIntf.h>
#include <IceUtil/Handle.h>
#include <IceUtil/Thread.h>
#include <IceUtil/Time.h>

#include <QMutex>
#include <QPointer>
#include <QRecursiveMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SecurityNS {
class ReceiverSecurityContext;
}


namespace Receiver {

class ISessionDisplayView;
class ReceiverImpl;

// The one implementation of IReceiverSession: one connection of this receiver to
// one sender. Owns the display model, the link to the sender (security context,
// proxy container, callback servant), the liveness clock, the statistics, the
// image-request counters, the lens state and the worker threads (connect or
// reconnect, image requests, connection status, sync pulses).
//
// Threads: created, connected, disconnected and deleted on the GUI thread. The
// connect and reconnect sequences run on the session's connect or reconnect
// thread (one of the whole process at a time) and hand their outcome to the GUI
// thread. The image servant's calls (decrementNumImageRequests, sync, lens,
// statistics, slotContinuousUpdate through the model's bufferEnd) come on Ice
// dispatch threads; getPamResponse on the servant's PAM thread; the status and
// prompt slots on the connect or reconnect thread; signalConnectionOk/Warning/Error
// on the connection-status thread. m_connectionMutex is held for the whole of
// disconnect and reconnect.
class ReceiverSession : public IReceiverSession
{
    Q_OBJECT

public:
    class ConnectReconnectThread;
    class ConnectThread;
    class ReconnectThread;
    class RequestImageUpdateThread;
    class ConnectionStatusThread;
    class SyncPulseThread;
    class ConnectObject;

    ReceiverSession(QObject* parent, const char* name);
    ~ReceiverSession() override;
    ReceiverSession(const ReceiverSession&) = delete;
    ReceiverSession& operator=(const ReceiverSession&) = delete;

    // Caller (GUI) thread: ignored while connected or connecting; otherwise
    // m_connectingSignal, host and port from the text and the connect thread. The host is checked where it becomes an Ice endpoint.
    void parseAndConnectAsync(QString text) override;
    // Stops the worker threads, reports the reason and drops the link; nothing
    // when not connected (also while a connect or a reconnect's wait runs). GUI
    // thread; holds m_connectionMutex throughout.
    void disconnect(EmbeddedDisconnectReason reason) override;
    // The sender's reconnect request (GUI thread, connected sessions only): drops
    // the link without a report and starts the reconnect thread.
    void reconnect(const std::string& reconnectInfo) override;

    int getId() const override { return m_id; }
    // The view widget's position in its parent, as the GUI thread last saw it
    // (any thread); 0 without a widget.
    int x() const override;
    int y() const override;
    int width() const override;
    int height() const override;
    QString GetHostName() const override;
    DisplayModel* getDisplayModel() const override { return m_displayModel; }
    // The view's widget (null once the window that adopted it deleted it).
    QWidget* getDisplayViewWidget() const override;
    ProxyContainer* getProxies() const override { return m_proxies; }
    void clear() const override;
    void setShowAuthenticationDialogs() override { m_showAuthenticationDialogs = true; }
    void setHideAuthenticationDialogs() override { m_showAuthenticationDialogs = false; }
    bool isShowAuthenticationDialogs() const override { return m_showAuthenticationDialogs; }
    void setEventHandlerInstalled() override { m_isEventHandlerInstalled = true; }
    void setEventHandlerRevoked() override { m_isEventHandlerInstalled = false; }
    bool isEventHandlerInstalled() const override { return m_isEventHandlerInstalled; }
    void usbEnable(bool on) override;
    Utilities::VRXStatistics& getStats() override { return m_stats; }
    std::uint64_t getBandwidthReceived() const override;
    std::uint64_t getBandwidthSent() const override;
    std::int64_t getNumFrameBufferUpdates() const override { return m_stats.getNumFramebufferUpdates(); }
    std::int64_t getNumModifyUpdates() const override { return m_stats.getNumModifyUpdates(); }
    std::int64_t getNumCopyUpdates() const override { return m_stats.getNumCopyUpdates(); }
    std::int64_t getNumInputUpdates() const override { return m_stats.getNumInputUpdates(); }
    std::int64_t getNumFrameBufferBytesUpdated() const override { return m_stats.getNumFrameBufferBytesUpdated(); }
    bool isConnected() const override { return m_isConnected; }
    // True while a connect or reconnect thread runs. Any thread.
    bool isConnecting() const override;
    // Pings the sender before its first pulse, then checks the device factory;
    // holds m_connectionMutex throughout (nothing in the receiver calls it).
    bool IsConnectionAlive() override;
    // 0 ok, 1 warning, 2 error; no session lock. Connection-status thread.
    int getConnectionStatus() override;
    // GUI thread: parseAndConnectAsync; a failure to start is reported as unable to connect.
    void connectAsync(QString text) override;
    // GUI thread: the reconnect thread, unless a connect or reconnect thread runs;
    // the session's own host and port are used, not text.
    void reconnectAsync(QString text, const std::string& reconnectInfo) override;
    bool isFirstConnectAttempt() const override { return m_isFirstConnectAttempt; }
    ZyrCore::ReceiverSessionIcePtr getDeviceFactory() override;
    // Device channels (GUI thread). Each create operation makes its channel at
    // both ends when connected (null otherwise) and keeps the wrapper, which the
    // session owns; a failure reaches the caller and keeps no wrapper.
    AudioSession* createAudioSession() override;
    MicSession* createMicSession() override;
    UsbSession* createUsbSession() override;
    // USB off, then the USB wrapper deleted. GUI thread (or the thread that disconnects).
    void destroyUsbSession() override;
    KeybdMouseSession* createKeybdMouseSession() override;
    KeybdMouseSession* getKeybdMouseSession() override { return m_keybdMouseSession; }
    ClipboardSession* createClipboardSession() override;
    ClipboardSession* getClipboardSession() override { return m_clipboardSession; }
    // Plug-in virtual channels: a registry on one thread (the caller's), emptied
    // by the teardown; this receiver's device factory opens no channel, so the
    // create operation of a connected session always throws.
    VirtualChannelSession* createVirtualChannelSession(const std::string& name) override;
    // Takes ownership of channel (a wrapper not registered yet, not null: the
    // teardown deletes every entry); announces it with m_virtualChannelAddedSignal.
    void addVirtualChannelSession(VirtualChannelSession* channel) override;
    // The first wrapper of that id; throws ZyrUtilities::Exception when none.
    VirtualChannelSession* getVirtualChannelSession(const std::string& id) const override;
    std::vector<VirtualChannelSession*> getVirtualChannels() const override;
    // Deletes every channel wrapper: keyboard and mouse, audio, microphone,
    // clipboard, the plug-in channels (each announced removed first), USB.
    // Catches nothing; a plug-in channel leaves the list as it is deleted, so a
    // failed announcement leaves only channels that still exist. GUI thread.
    void destroyAllSessions() override;
    void setErrorTimeout(int ms) override;
    void setWarnTimeout(int ms) override;
    // The sender's pulse (Ice dispatch thread).
    void sync() override;
    void enableGlobalImageUpdate() override;
    void disableGlobalImageUpdate() override;
    void enableMatchReceiverResolution() override { m_matchReceiverResolution = true; }
    void disableMatchReceiverResolution() override { m_matchReceiverResolution = false; }
    void enableMatchReceiverPhysicalDisplays() override { m_matchReceiverPhysicalDisplays = true; }
    void disableMatchReceiverPhysicalDisplays() override { m_matchReceiverPhysicalDisplays = false; }
    // Asks the sender for the window's physical displays (matching on) or for
    // width x height; the sender's not-supported (simple way) and not-authorized
    // answers reach the caller, every other failure is logged. Caller's thread
    // (blocks for the two-way calls; talks to the X server).
    void setDisplayResolution(int x, int y, int width, int height) override;
    // The sender's display size; outputs untouched when the sender cannot say.
    void getDisplayResolution(int* width, int* height) override;
    void setExperienceMode(const QString& mode) override;
    void setMinimumImageQuality(int value) override;
    void setMinimumUpdateRate(int value) override;
    void setDesiredBandwidth(int value) override;
    // GUI thread: a posted connect-state event becomes its Qt and callback signals.
    void emitSignalFromEvent(QEvent* event) override;
    QString getHostname() const override { return GetHostName(); }
    // One frame ended (Ice dispatch thread); never below 0.
    void decrementNumImageRequests() override;
    // GUI thread. Asks the sender (two-way, no lock held) whether it prefetches;
    // a sender that says no changes nothing.
    void setMaxImageUpdateRequests(int count) override;
    void setAuthenticatorId(const QString& id) override;
    bool isCodecLossless() const override;
    bool isExperienceModeSupported() const override { return m_isExperienceModeSupported; }
    void enableLens() override;
    void disableLens() override;
    bool isLensEnabled() const override;
    std::vector<Sender::IIceLensRect> getLensViewport() const override;
    void setLensViewport(const Sender::IIceLensViewport& viewport) override;
    Sender::IIceLensRect getLensBoundingBox() const override;

    // The servant is being destroyed (its thread): the container's
    // notifyReceiverImplDeleted.
    void notifyReceiverImplDeleted() override;
    // PAM prompt (servant's PAM thread): emits signalGetPamResponse.
    void getPamResponse(const PamMessage& message, std::string& response) override;

public slots:
    void slotSetCodecQuality(int quality) override;
    void slotSetQualityBoost(bool isBoostEnabled) override;
    void slotSendCtrlAltDel() override;
    void slotContinuousUpdate() override;
    void slotRequestImageUpdateFromSender() override;
    void slotRequestImageUpdatesFromSenderContinuously() override;
    void slotRequestImageUpdatesFromSenderContinuously(bool on) override;
    void slotResolutionModified(int width, int height) override;
    void slotQuasiMode(bool on) override { emit signalQuasiMode(on); }
    void slotQuasiKey(int key) override { emit signalQuasiKey(key); }
    // The USB manager's notices (its listener thread, or the thread inside
    // usbEnable(true)): the device goes to, or leaves, this session's USB
    // connection while the session is connected and has a USB channel.
    void slotUsbDeviceConnected(std::string& devicePath) override;
    void slotUsbDeviceDisconnected(std::string& devicePath) override;
    void slotGetUsernamePassword(std::string hostname, bool& result, std::string& username,
                                 std::string& password) override;
    void slotGetNewPassword(std::string hostname, bool& result, std::string& username, std::string& oldPassword,
                            std::string& newPassword) override;
    void slotPasswordChangeRequired() override { passwordChangeRequired(); }
    void slotPasswordChangeFailure() override { passwordChangeFailure(); }
    void slotNewPasswordTooShort() override { newPasswordTooShort(); }
    void slotOldPasswordInvalid() override { oldPasswordInvalid(); }
    void slotStatusAuthenticating() override;
    void slotStatusAuthorizing() override;
    void slotStatusAuthenticated() override;
    void slotStatusAuthorized() override;

public:
    // GUI thread, once the link is up (from the hand-off): the view's setup,
    // the codec, the clock reset, the sender's time-out, the pulse, status and
    // request threads, then signalConnected and m_connectedSignal (reconnected:
    // signalReconnected and m_reconnectedSignal), and the view shown.
    virtual void connected(Sender::IDisplayPropertiesPtr properties);
    virtual void reconnected(Sender::IDisplayPropertiesPtr properties);
    virtual void getUsernamePassword(std::string hostname, bool& result, std::string& username,
                                     std::string& password);
    virtual void getNewPassword(std::string hostname, bool& result, std::string& username, std::string& oldPassword,
                                std::string& newPassword);
    virtual void passwordChangeRequired() { emit signalPasswordChangeRequired(*this); }
    virtual void passwordChangeFailure() { emit signalPasswordChangeFailure(*this); }
    virtual void newPasswordTooShort() { emit signalNewPasswordTooShort(*this); }
    virtual void oldPasswordInvalid() { emit signalOldPasswordInvalid(*this); }
    // setSyncTimeout(m_errorTimeout) one-way (-1 when never set).
    virtual void setSenderTimeout();
    // GUI thread: a new ConnectThread (or ReconnectThread with the reconnect
    // information) in m_connectReconnectThread, started and detached.
    virtual void createConnectThread();
    virtual void createReconnectThread(const std::string& reconnectInfo);
    // GUI thread (never the connect thread): stops a running connect or
    // reconnect thread and waits until it has ended. A stopped thread gives up
    // its turn, its hand-off and its credential prompt, so the wait never
    // depends on the GUI thread.
    virtual void destroyConnectReconnectThread();
    virtual void createSyncPulseThread();
    virtual void destroySyncPulseThread();
    virtual void createConnectionStatusThread();
    virtual void destroyConnectionStatusThread();
    virtual void createRequestImageUpdateThread();
    virtual void destroyRequestImageUpdateThread();
    virtual void getLensFromSender();
    virtual void initLens();
    // Appends, in enumeration order, every local physical display that lies
    // wholly inside the rectangle.
    virtual void addActivePhysicalDisplaysInWindow(ZyrDisplayInt::DisplayPropertiesList& list, int x, int y,
                                                   int width, int height);
    virtual void addActivePhysicalDisplay(int index, ZyrDisplayInt::DisplayPropertiesList& list);
    // Moves the list so that its first display sits at 0,0.
    virtual void setFirstDisplayPrimary(ZyrDisplayInt::DisplayPropertiesList& list);

    // Image requests: the limit to the prefetch count (true) or 1.
    void enableImagePrefetch(bool on);
    // Codec negotiation with the sender (GUI thread, blocks for the sender's list).
    void initCodec();
    // The servant switched decoder (Ice dispatch thread): signalCodecChanged.
    void onCodecChanged(const ZyrCodec::ImageCodec codec);
protected:
    // Worker thread (never the GUI thread): posts event to the GUI thread and
    // waits, polling every 80 ms, until it was handled, the application closes
    // or the calling connect or reconnect thread was stopped. ConnectedEvent
    // runs connected(properties), ReconnectedEvent reconnected, any other event
    // emitSignalFromEvent. The event's ownership passes here.
    void postCustomEvent(QEvent* event, Sender::IDisplayPropertiesPtr properties);

    // Connect thread: the connect sequence, its failures reported by event (the
    // console refusal directly), the link dropped after any failure.
    void connectSync();
    // Connect thread, after a failure: requests off, flags cleared, then the
    // device factory, the security context and the proxy container go.
    void cleanFailedConnect();
    // Reconnect thread: the connect sequence with the reconnect information
    // (authenticator "Default", no prompt); any failure ends in DisconnectEvent.
    void reconnectSync(const std::string& reconnectInfo);
    void cleanFailedReconnect();

    // The steps the connect and reconnect sequences share up to the device
    // factory: the security context for authenticatorId and reconnectInfo, the
    // sender's id, a new servant (m_receiverImpl) and proxy container, the
    // session's slots on the context and the servant (_ConnectStatusSignals),
    // the container's init (log-in, callback, sender interfaces), the sender's
    // display properties (returned) and lens. Throws what the facade, the
    // container and Ice throw; the caller's clean-up drops what was made.
    Sender::IDisplayPropertiesPtr linkToSender(const QString& authenticatorId, const std::string& reconnectInfo);
    // The connect's form: the session's authenticator, no reconnect information.
    Sender::IDisplayPropertiesPtr linkToSender() { return linkToSender(m_authenticatorId, std::string()); }
    // Connect or reconnect thread: the security context's prompts, notices and
    // phases to the session's slots (direct connections), then the servant's
    // codec change to m_codecChangedSlot.
    void _ConnectStatusSignals();
    // The receiver-side device factory, paired with the sender's (its proxy
    // pointed at the host and port the session reached), with m_errorTimeout as
    // its time-out. An Ice error is logged with failureLine and thrown.
    void pairDeviceFactory(
        const char* failureLine = "ReceiverSession::connectSync() Exception creating device factory ");
    // Host and port of the next connect (parsed by the connect sequence).
    void setSenderAddress(const QString& host, unsigned int port);
    // Calls one of the display interface's int setters while connected; a
    // missing operation is a DEBUG line, another Ice error an ERROR line.
    void setTuningValue(const std::function<void(const Sender::ISenderDisplayIntfPrx&)>& call,
                        const char* missingLine, const char* failureLine);
    // A copy of the device-factory handle (null when none). Any thread.
    ZyrCore::ReceiverSessionIcePtr deviceFactory() const;
    // The servant the sender calls, once the link is up (null before and after).
    // Any thread.
    IceUtil::Handle<ReceiverImpl> receiverImpl() const;


private:
    friend class RequestImageUpdateThread;
    friend class ConnectionStatusThread;
    friend class SyncPulseThread;

    // The display view (null once the window that adopted it deleted it).
    ISessionDisplayView* displayView() const;

    // Runs one step of a disconnect or reconnect; a failure is logged as
    // operation's ("disconnect()", "reconnect()") and goes no further.
    static void teardownStep(const char* operation, const std::function<void()>& step);
    // postCustomEvent's hand-off; true when the GUI thread handled the event (or
    // began to: a listener inside may stop the thread).
    bool handOver(QEvent* event, const Sender::IDisplayPropertiesPtr& properties);
    // The link's release after the worker threads have stopped, each step also
    // after a failure of the one before (logged as operation's, e.g.
    // "disconnect()"): the channel wrappers, the device factory, the security
    // context (told not to contact the sender unless senderReachable) and the
    // proxy container.
    void releaseLink(bool senderReachable, const char* operation);
    // The clean-up of a failed connect or reconnect: the device factory, the
    // security context (it closes itself at the sender) and the proxy container;
    // an exception is logged as failureLine and ends it.
    void dropFailedLink(const char* failureLine);
    // Destroys the device factory (its device sessions, then its pairing and
    // servant) and drops it. Throws what destroy throws, after dropping it.
    void destroyDeviceFactory();
    // Deletes the security context (told first that the sender is gone unless
    // senderReachable) and then the proxy container, which waits for the
    // servant's end.
    void deleteSecurityContext(bool senderReachable);
    void deleteProxies();
    // One pass of the request thread: the limit from the copy rate, then top up.
    void requestImageUpdates();
    // The current connection's proxies, copied under m_proxiesMutex so a caller
    // on another thread can make its remote call without any lock while a
    // disconnect deletes the container. Null handles when not linked.
    Sender::ISenderIntfPrx senderProxy();
    Sender::ISenderDisplayIntfPrx displayProxy();
    ZyrCodec::ICodecIntfPrx codecProxy(bool oneway);
    // Clears the security context's reachable flag.
    void markSenderUnreachable();
    Sender::IIceLensRect toBoundingBox(const std::vector<Sender::IIceLensRect>& viewport) const;
    void clearExposedFromLens(const Sender::IIceLensRect& oldBox, const Sender::IIceLensRect& newBox) const;
    void connectModelAndView();
    // GUI thread, connected or reconnected: the view's setup with the sender's size.
    void setupDisplayView(const Sender::IDisplayPropertiesPtr& properties);

    static int m_sessionCount;

    QRecursiveMutex m_connectionMutex;
    ZyrUtils::CSlot<ReceiverSession, ZyrCodec::ImageCodec const> m_codecChangedSlot;
    std::string m_senderId;
    int m_id = 0;
    QString m_hostname;
    unsigned int m_port = 42966;
    std::atomic<bool> m_isConnected{false};
    std::atomic<bool> m_isReconnecting{false};
    Utilities::SyncPulseTime m_syncPulseTime;
    int m_errorTimeout = -1;
    int m_warnTimeout = -1;
    Utilities::VRXStatistics m_stats;
    DisplayModel* m_displayModel = nullptr;
    // Made by the installed IDisplayViewFactory. The window that adopts the view's
    // widget owns it from then on; m_displayViewObject turns null when it goes.
    ISessionDisplayView* m_displayView = nullptr;
    QPointer<QObject> m_displayViewObject;
    // The view widget's position, kept by the GUI thread for every thread.
    std::unique_ptr<ViewPosition> m_viewPosition;
    // Guards the context pointer (the status thread clears its reachable flag,
    // the stop of the connect thread closes its connection).
    std::mutex m_securityContextMutex;
    SecurityNS::ReceiverSecurityContext* m_securityContext = nullptr;
    // Guards the container pointer for the proxy copies of other threads; held
    // while the container is deleted.
    mutable std::mutex m_proxiesMutex;
    ProxyContainer* m_proxies = nullptr;
    // The servant of the current connect or reconnect, from its creation until
    // it reports its end (notifyReceiverImplDeleted). Set on the connect
    // thread, read on Ice threads: under m_receiverImplMutex. While the link
    // comes up only Ice holds the servant (the container's clean-up waits for
    // its end), so only a call of that servant reads it then.
    mutable std::mutex m_receiverImplMutex;
    ReceiverImpl* m_receiverImpl = nullptr;
    // The session's own hold on the servant once the link is up: the session's
    // threads use it until the link is released, also when Ice is destroyed
    // under them (the end after a lost X display). Dropped by the teardown
    // before the container waits for the servant's end.
    IceUtil::Handle<ReceiverImpl> m_receiverImplHold;
    // Guards the device-factory handle: set on the connect thread, dropped on
    // the GUI thread, read by the statistics and the status thread.
    mutable std::mutex m_deviceFactoryMutex;
    ZyrCore::ReceiverSessionIcePtr m_deviceFactory;
    // The channel wrappers, owned; null when the channel does not exist.
    AudioSession* m_audioSession = nullptr;
    MicSession* m_micSession = nullptr;
    // Read by the USB notices on the listener thread: set and deleted under
    // m_usbMutex, which the notices hold while they use it.
    std::recursive_mutex m_usbMutex;
    UsbSession* m_usbSession = nullptr;
    KeybdMouseSession* m_keybdMouseSession = nullptr;
    ClipboardSession* m_clipboardSession = nullptr;
    std::vector<VirtualChannelSession*> m_virtualChannels;
    std::atomic<bool> m_continuousUpdate{false};
    // Under m_imageRequestMutex.
    bool m_requestFullUpdate = true;
    // Written by the automation servant on its dispatch thread, read by the
    // prompts on the connect thread.
    std::atomic<bool> m_showAuthenticationDialogs{true};
    std::atomic<bool> m_isEventHandlerInstalled{false};
    bool m_matchReceiverResolution = false;
    // Written by the settings handler on the GUI thread, read by
    // setDisplayResolution on the thread that asks (the automation servant's
    // dispatch thread).
    std::atomic<bool> m_matchReceiverPhysicalDisplays{false};
    mutable QMutex m_imageRequestMutex;
    int m_numImageRequests = 0;
    int m_maxImageRequests = 1;
    int m_imagePrefetchCount = 1;
    QString m_authenticatorId;
    bool m_isFirstConnectAttempt = true;
    bool m_isExperienceModeSupported = false;
    mutable std::mutex m_lensMutex;
    bool m_isLensEnabled = false;
    std::vector<Sender::IIceLensRect> m_lensViewport;
    // The connect or reconnect thread of the last request; replaced on the GUI
    // thread only while no such thread is alive, so its own thread reads it.
    IceUtil::Handle<ConnectReconnectThread> m_connectReconnectThread;
    IceUtil::Handle<SyncPulseThread> m_syncPulseThread;
    IceUtil::Handle<ConnectionStatusThread> m_connectionStatusThread;
    // Guards the request thread's handle, read by frame ends on Ice threads.
    std::mutex m_threadHandleMutex;
    IceUtil::Handle<RequestImageUpdateThread> m_requestImageUpdateThread;
};

} // namespace Receiver
