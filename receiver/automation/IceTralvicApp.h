#pragma once

#include "CSlot.h"
#include "IceAppFactory.h"

#include <IceTralvicTypeInfo.h>

#include <Ice/ObjectAdapter.h>

namespace Receiver {
class IReceiverApplication;
class IUiDirector;
} // namespace Receiver

namespace ZyrTralvic {

// The one application object of an embedded run as the controlling program
// drives it: the servant of IIceApp. Start releases the waiting start-up; Stop
// sends OnExit to the event handler and ends the run; the settings are read and
// written singly or through files; each CreateReceiverSession makes a session
// servant (on the GUI thread) and each CreateControlPanel a control-panel servant,
// both registered in this servant's adapter and kept by it alone.
// Threads: the automation dispatch thread; onExit on the thread that runs the
// application's exit (Stop's). Held by the automation adapter; the application
// and its UI director outlive it.
class IceTralvicApp final : public IIceApp
{
public:
    IceTralvicApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app);
    ~IceTralvicApp() override;

    void GetVersion(std::string& version, const Ice::Current&) override;
    void Start(const Ice::Current&) override;
    // IIcePendingException before Start; otherwise the application's exit(), which
    // sends OnExit to the handler before this returns.
    void Stop(const Ice::Current&) override;
    // The value text of the setting of that full name from the receiver's settings
    // table; IIceInvalidArgumentException for a name the table does not hold, a
    // value that cannot be read, or a session's stored password
    // ("Tralvic.Session.<n>.Password", left out of settings files too; SetProperty
    // still writes it). Adds nothing to the table.
    void GetProperty(const std::string& name, std::string& value, const Ice::Current&) override;
    // Gives the setting of that full name the value text (a per-session name is
    // created on first use; the setting's handlers hear of a change), also a
    // setting whose own flag says it may not change (that flag only greys out
    // its widgets). A name that is neither a setting nor a per-session name is
    // ignored. IIceInvalidArgumentException for a text that does not fit the
    // setting's type; nothing changes then.
    void SetProperty(const std::string& name, const std::string& value,
                     const Ice::Current&) override;
    // Applies a settings file (lines the settings refuse are logged and
    // skipped; a missing file changes nothing); IIceFailedException for any
    // other failure.
    void LoadProperties(const std::string& file, const Ice::Current&) override;
    // Writes the settings into file, in name order, leaving out the session
    // passwords (see UserProperties::save); IIceFailedException for a failure
    // other than a file that cannot be written.
    void SaveProperties(const std::string& file, const Ice::Current&) override;
    // IIcePendingException before Start. Waits until the GUI thread has made the
    // servant and its session; an Ice failure reaches the caller as it is.
    void CreateReceiverSession(IIceSessionPrx& session, const Ice::Current&) override;
    // IIceInvalidArgumentException for a null handler; a further one replaces it.
    void AddEventHandler(const IIceAppEventsPrx& handler, const Ice::Current&) override;
    // IIceFailedException when no handler is installed.
    void RemoveEventHandler(const Ice::Current&) override;
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override;
    // IIcePendingException before Start (with an ERROR line).
    void CreateControlPanel(IIceControlPanelPrx& panel, const Ice::Current&) override;
    void DisableSplash(const Ice::Current&) override;

private:
    // Slot of the application's exit signal: OnExit to the event handler. Ice
    // failures (the controlling program gone) are dropped silently.
    virtual void onExit();

    ZyrUtils::CSlot<IceTralvicApp> m_exitSlot;
    Ice::ObjectAdapterPtr m_adapter;
    Receiver::IReceiverApplication& m_app;
    Receiver::IUiDirector* m_uiDirector;
    IIceAppEventsPrx m_eventHandler;
};

// The factory that embedded mode installs: makes an IceTralvicApp.
class IceTralvicAppFactory final : public IceAppFactory
{
public:
    IIceAppPtr createIceApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app) override;
};

} // namespace ZyrTralvic
