/*
 * Declares the contract between a session and everything around it: operations going in, and two
 * sets of signals coming out. Nearly every operation is pure, so the concrete session supplies the
 * behaviour; only the relays for the sender's disconnect and reconnect requests have code here.
 * Questions to the user, such as credentials, travel out through signals whose reference or
 * pointer arguments bring the answer back, so they need listeners that finish before the emit
 * returns. QObject has to stay the first base class, since moc requires it there.
 */
#pragma once

#include "CSignal.h"
#include "EmbeddedDisconnectReason.h"
#include "IImageSession.h"

#include <IIceSenderLens.h>
#include <IReceiverIntf.h>
#include <IceUtil/Handle.h>

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QEvent;
class QWidget;

namespace ZyrCore {
// Naming the handle type needs no more than this declaration; code that calls getDeviceFactory and
// uses the result needs the full class, which is why DeviceChannel.h includes
// ReceiverSessionIce.h.
class ReceiverSessionIce;
typedef IceUtil::Handle<ReceiverSessionIce> ReceiverSessionIcePtr;
} // namespace ZyrCore

namespace Utilities {
class VRXStatistics;
}

namespace Receiver {

// These classes appear below only as pointers, so declarations are enough and users of this header
// do not depend on the channel headers.
class DisplayModel;
class ProxyContainer;
class AudioSession;
class MicSession;
class UsbSession;
class KeybdMouseSession;
class ClipboardSession;
class VirtualChannelSession;

// The abstract face of one connection from this receiver to one sender: what the
// UI director, the windows, the automation servants, the image servant and the
// channel wrappers see of a session. Its Qt signals carry the session first (for
// the GUI side); its callback signals carry the same events without it (for the
// automation servants, connectable from any thread).
//
// Threads: created, driven and deleted on the GUI thread. Each operation's header
// comment in ReceiverSession.h says which thread calls it. Qt signals are emitted
// on the thread performing the operation (see ReceiverSession.h); listeners that
// touch widgets hand their work to the GUI thread themselves.
class IReceiverSession : public QObject, public IImageSession
{
    Q_OBJECT

public:
    // name is not applied: the object name stays empty.
    IReceiverSession(QObject* parent, const char* name);
    // Virtual, so deleting a session through an IReceiverSession or QObject pointer runs the
    // concrete destructor first. The callback signals are members of this base and therefore
    // outlive the derived part.
    ~IReceiverSession() override;

    // Callback signals, raised on the thread of the event (see the operation that
    // raises each).
    ZyrUtils::CSignal<> m_connectingSignal;
    ZyrUtils::CSignal<> m_connectedSignal;
    // Fired by reconnectBySender when the sender asks for a reconnect. It carries no argument, so
    // a listener that needs the reconnect info has to use the Qt signal signalReconnect.
    ZyrUtils::CSignal<> m_reconnectSignal;
    ZyrUtils::CSignal<> m_reconnectedSignal;
    ZyrUtils::CSignal<> m_unableToConnectSignal;
    // The reason has aliases: DisconnectByClient is 1 like DisconnectByUser, and
    // DisconnectConnectionError is 5 like DisconnectNetworkTimeout. A switch over it can name only
    // one of each pair.
    ZyrUtils::CSignal<EmbeddedDisconnectReason> m_disconnectedSignal;
    ZyrUtils::CSignal<> m_authenticatingSignal;
    // The Qt signals below have no signalAuthenticated or signalAuthorized, so a listener waiting
    // for either success connects to this signal or to m_authorizedSignal.
    ZyrUtils::CSignal<> m_authenticatedSignal;
    ZyrUtils::CSignal<> m_notAuthenticatedSignal;
    ZyrUtils::CSignal<> m_authorizingSignal;
    ZyrUtils::CSignal<> m_authorizedSignal;
    ZyrUtils::CSignal<> m_notAuthorizedSignal;
    ZyrUtils::CSignal<> m_consoleEnabledSignal;
    ZyrUtils::CSignal<> m_dnsLookupFailedSignal;
    ZyrUtils::CSignal<> m_connectTimeoutSignal;
    // Declared for the automation session; nothing raises it.
    ZyrUtils::CSignal<> m_createVirtualDevicesSignal;
    // This signal and the next two belong to the statuses 0, 1 and 2 of ConnectionStatusThread,
    // which reports changes only: a status that stays at 1 over several periods is reported once.
    ZyrUtils::CSignal<> m_connectionOkSignal;
    ZyrUtils::CSignal<> m_connectionWarningSignal;
    ZyrUtils::CSignal<> m_connectionErrorSignal;
    // The listener writes its answer through the pointer, so it has to do so before it returns;
    // the pointer must not be kept.
    ZyrUtils::CSignal<const PamMessage&, std::string*> m_getPamResponseSignal;
    // The pointers take the same answers as result, username and password of
    // signalGetUsernamePassword; the host name is not passed here.
    ZyrUtils::CSignal<bool*, std::string*, std::string*> m_getUsernamePasswordSignal;
    // The strings are references, so a listener that needs them after it returns has to copy them.
    ZyrUtils::CSignal<const std::string&, const std::string&> m_virtualChannelAddedSignal;
    ZyrUtils::CSignal<const std::string&> m_virtualChannelRemovedSignal;

    // Operations, in their fixed order.
    virtual void parseAndConnectAsync(QString text) = 0;
    // This name hides QObject::disconnect for anyone holding a session. Code that wants to undo a
    // signal connection has to write QObject::disconnect explicitly.
    virtual void disconnect(EmbeddedDisconnectReason reason) = 0;
    virtual void reconnect(const std::string& reconnectInfo) = 0;
    virtual int getId() const = 0;
    // The view's position in its parent; any thread (a copy the GUI thread keeps).
    virtual int x() const = 0;
    virtual int y() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Differs from getHostname further down only in case. They are two separate virtual functions,
    // and a concrete session has to implement both.
    virtual QString GetHostName() const = 0;
    virtual DisplayModel* getDisplayModel() const = 0;
    virtual QWidget* getDisplayViewWidget() const = 0;
    virtual ProxyContainer* getProxies() const = 0;
    virtual void clear() const = 0;
    virtual void setShowAuthenticationDialogs() = 0;
    virtual void setHideAuthenticationDialogs() = 0;
    virtual bool isShowAuthenticationDialogs() const = 0;
    virtual void setEventHandlerInstalled() = 0;
    virtual void setEventHandlerRevoked() = 0;
    virtual bool isEventHandlerInstalled() const = 0;
    virtual void usbEnable(bool on) = 0;
    // Comes from IImageSession, like the other operations marked override; declaring it pure again
    // leaves the implementation to the concrete session.
    Utilities::VRXStatistics& getStats() override = 0;
    virtual std::uint64_t getBandwidthReceived() const = 0;
    virtual std::uint64_t getBandwidthSent() const = 0;
    virtual std::int64_t getNumFrameBufferUpdates() const = 0;
    virtual std::int64_t getNumModifyUpdates() const = 0;
    virtual std::int64_t getNumCopyUpdates() const = 0;
    virtual std::int64_t getNumInputUpdates() const = 0;
    virtual std::int64_t getNumFrameBufferBytesUpdated() const = 0;
    virtual bool isConnected() const = 0;
    virtual bool isConnecting() const = 0;
    // Not const, unlike isConnected and isConnecting, so it cannot be called through a const
    // session.
    virtual bool IsConnectionAlive() = 0;
    virtual int getConnectionStatus() = 0;
    virtual void connectAsync(QString text) = 0;
    virtual void reconnectAsync(QString text, const std::string& reconnectInfo) = 0;
    virtual bool isFirstConnectAttempt() const = 0;
    // The result can be null, and callers have to test it: createDeviceChannel logs and throws a
    // null-handle error, while removeDeviceChannel only logs.
    virtual ZyrCore::ReceiverSessionIcePtr getDeviceFactory() = 0;
    virtual AudioSession* createAudioSession() = 0;
    virtual MicSession* createMicSession() = 0;
    virtual UsbSession* createUsbSession() = 0;
    virtual void destroyUsbSession() = 0;
    virtual KeybdMouseSession* createKeybdMouseSession() = 0;
    virtual KeybdMouseSession* getKeybdMouseSession() = 0;
    virtual ClipboardSession* createClipboardSession() = 0;
    virtual ClipboardSession* getClipboardSession() = 0;
    virtual VirtualChannelSession* createVirtualChannelSession(const std::string& name) = 0;
    virtual void addVirtualChannelSession(VirtualChannelSession* channel) = 0;
    virtual VirtualChannelSession* getVirtualChannelSession(const std::string& id) const = 0;
    // Returned by value: changing the vector does not change the session's own list, but the
    // pointers still refer to the live channels.
    virtual std::vector<VirtualChannelSession*> getVirtualChannels() const = 0;
    virtual void destroyAllSessions() = 0;
    virtual void setErrorTimeout(int ms) = 0;
    virtual void setWarnTimeout(int ms) = 0;
    void sync() override = 0;
    virtual void enableGlobalImageUpdate() = 0;
    virtual void disableGlobalImageUpdate() = 0;
    virtual void enableMatchReceiverResolution() = 0;
    virtual void disableMatchReceiverResolution() = 0;
    virtual void enableMatchReceiverPhysicalDisplays() = 0;
    virtual void disableMatchReceiverPhysicalDisplays() = 0;
    virtual void setDisplayResolution(int x, int y, int width, int height) = 0;
    // Both results come back through the pointers.
    virtual void getDisplayResolution(int* width, int* height) = 0;
    virtual void setExperienceMode(const QString& mode) = 0;
    virtual void setMinimumImageQuality(int value) = 0;
    virtual void setMinimumUpdateRate(int value) = 0;
    virtual void setDesiredBandwidth(int value) = 0;
    virtual void emitSignalFromEvent(QEvent* event) = 0;
    virtual QString getHostname() const = 0;
    void decrementNumImageRequests() override = 0;
    virtual void setMaxImageUpdateRequests(int count) = 0;
    virtual void setAuthenticatorId(const QString& id) = 0;
    virtual bool isCodecLossless() const = 0;
    virtual bool isExperienceModeSupported() const = 0;
    void enableLens() override = 0;
    void disableLens() override = 0;
    virtual bool isLensEnabled() const = 0;
    virtual std::vector<Sender::IIceLensRect> getLensViewport() const = 0;
    void setLensViewport(const Sender::IIceLensViewport& viewport) override = 0;
    virtual Sender::IIceLensRect getLensBoundingBox() const = 0;

public slots:
    // A connection made to any of these slots through this interface reaches the concrete
    // session's override, because moc's generated code makes an ordinary virtual call.
    virtual void slotSetCodecQuality(int quality) = 0;
    virtual void slotSetQualityBoost(bool isBoostEnabled) = 0;
    virtual void slotSendCtrlAltDel() = 0;
    virtual void slotContinuousUpdate() = 0;
    virtual void slotRequestImageUpdateFromSender() = 0;
    virtual void slotRequestImageUpdatesFromSenderContinuously() = 0;
    // An overload of the slot above. A connection has to say which one it means, by the full
    // signature in SLOT() or by a cast of the member pointer.
    virtual void slotRequestImageUpdatesFromSenderContinuously(bool on) = 0;
    virtual void slotResolutionModified(int width, int height) = 0;
    virtual void slotQuasiMode(bool on) = 0;
    virtual void slotQuasiKey(int key) = 0;
    // The non-const reference rules out a plain queued connection, which would have to copy the
    // argument.
    virtual void slotUsbDeviceConnected(std::string& devicePath) = 0;
    virtual void slotUsbDeviceDisconnected(std::string& devicePath) = 0;
    // Everything after hostname is an answer written into the emitter's variables. The slot
    // therefore has to finish before the emit returns, by a direct or a blocking connection.
    virtual void slotGetUsernamePassword(std::string hostname, bool& result, std::string& username,
                                         std::string& password) = 0;
    virtual void slotGetNewPassword(std::string hostname, bool& result, std::string& username,
                                    std::string& oldPassword, std::string& newPassword) = 0;
    virtual void slotPasswordChangeRequired() = 0;
    virtual void slotPasswordChangeFailure() = 0;
    virtual void slotNewPasswordTooShort() = 0;
    virtual void slotOldPasswordInvalid() = 0;
    virtual void slotStatusAuthenticating() = 0;
    virtual void slotStatusAuthorizing() = 0;
    virtual void slotStatusAuthenticated() = 0;
    virtual void slotStatusAuthorized() = 0;

public:
    void getPamResponse(const PamMessage& message, std::string& response) override = 0;

    // The image servant reports the sender's requests through these: they emit
    // signalDisconnectBySender, or signalReconnect then m_reconnectSignal.
    void disconnectBySender() override;
    // The Qt signal goes first, so directly connected listeners have already run when the callback
    // listeners are told.
    void reconnectBySender(const std::string& info) override;

signals:
    // This signal and the next two carry no session, so a receiver connected to several sessions
    // cannot tell from the arguments which one emitted.
    void signalSendCtrlAltDel();
    void signalQuasiMode(bool on);
    void signalQuasiKey(int key);
    // Qt cannot queue a reference to a session, which is not copyable. A listener on another
    // thread therefore connects directly and posts its own work onward.
    void signalConnected(IReceiverSession&);
    void signalDisconnectBySender(IReceiverSession&);
    void signalReconnect(IReceiverSession&, const std::string&);
    void signalReconnected(IReceiverSession&);
    void signalDisconnecting(IReceiverSession&);
    // Carries no reason; the reason is given only to listeners of m_disconnectedSignal.
    void signalDisconnected(IReceiverSession&);
    void signalNotAuthenticatedException(IReceiverSession&);
    void signalNotAuthorizedException(IReceiverSession&);
    void signalAuthenticationCancelled(IReceiverSession&);
    void signalUnableToConnect(IReceiverSession&);
    void signalRaskConsoleEnabledException(IReceiverSession&);
    void signalConnectionOk(IReceiverSession&);
    void signalConnectionWarning(IReceiverSession&);
    void signalConnectionError(IReceiverSession&);
    void signalDisconnect(IReceiverSession&);
    // PamMessage is written with its namespace because string-based connections compare signatures
    // as text, and the SIGNAL() text has to match this spelling.
    void signalGetPamResponse(IReceiverSession& receiverSession, const Receiver::PamMessage& message,
                              std::string& response);
    void signalGetUsernamePassword(IReceiverSession& receiverSession, std::string hostname, bool& result,
                                   std::string& username, std::string& password);
    // Like signalGetUsernamePassword, but with the old and the new password as separate answers.
    void signalGetNewPassword(IReceiverSession& receiverSession, std::string hostname, bool& result,
                              std::string& username, std::string& oldPassword, std::string& newPassword);
    void signalPasswordChangeRequired(IReceiverSession&);
    void signalNewPasswordTooShort(IReceiverSession&);
    void signalOldPasswordInvalid(IReceiverSession&);
    void signalPasswordChangeFailure(IReceiverSession&);
    void signalDnsLookupFailed(IReceiverSession&);
    void signalConnectTimeout(IReceiverSession&);
    void signalAuthenticating(IReceiverSession&);
    void signalAuthorizing(IReceiverSession&);
    void signalLensModified(IReceiverSession&);
    void signalCodecChanged(IReceiverSession&);
    void signalExperienceModeNotSupported(IReceiverSession&);
};

} // namespace Receiver
