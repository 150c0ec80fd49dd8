#pragma once

#include "CSlot.h"
#include "IceAppFactory.h"

#include <IceTralvicTypeInfo.h>

#include <Ice/ObjectAdapter.h>
#include <IceUtil/Mutex.h>

namespace Receiver {
class IReceiverApplication;
}

namespace ZyrTralvic {

// The automation application servant, in its first form: it answers what the
// start-up and the end of an embedded run need (GetVersion, Start, Stop with
// OnExit to the controlling program's event handler, DisableSplash, the event
// handler itself) and the single settings (GetProperty, SetProperty), and refuses
// everything else with IIceFailedException until the automation work replaces it
// behind the same factory. Ice dispatch threads; held by the automation adapter;
// the application outlives it.
class IceTralvicApp final : public IIceApp
{
public:
    IceTralvicApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app);
    ~IceTralvicApp() override;

    void GetVersion(std::string& version, const Ice::Current&) override;
    void Start(const Ice::Current&) override;
    // IIcePendingException before Start; otherwise the application's exit().
    void Stop(const Ice::Current&) override;
    // The value text of the setting of that full name from the receiver's settings
    // table; IIceInvalidArgumentException for a name the table does not hold or a
    // value that cannot be read. Adds nothing to the table.
    void GetProperty(const std::string& name, std::string& value, const Ice::Current&) override;
    // Gives the setting of that full name the value text (a per-session name is
    // created on first use; the setting's handlers hear of a change). A name that
    // is neither a setting nor a per-session name is ignored.
    // IIceInvalidArgumentException for a read-only setting, a text that does not
    // fit the setting's type, or a browser or log file that AutomationSettingCheck
    // refuses; nothing changes then.
    void SetProperty(const std::string& name, const std::string& value,
                     const Ice::Current&) override;
    void LoadProperties(const std::string&, const Ice::Current&) override;
    void SaveProperties(const std::string&, const Ice::Current&) override;
    void CreateReceiverSession(IIceSessionPrx&, const Ice::Current&) override;
    void AddEventHandler(const IIceAppEventsPrx& handler, const Ice::Current&) override;
    void RemoveEventHandler(const Ice::Current&) override;
    void IsEventHandlerInstalled(bool& installed, const Ice::Current&) override;
    void CreateControlPanel(IIceControlPanelPrx&, const Ice::Current&) override;
    void DisableSplash(const Ice::Current&) override;

private:
    // Slot of the application's exit signal: OnExit to the event handler.
    void onExit();

    Ice::ObjectAdapterPtr m_adapter;
    Receiver::IReceiverApplication& m_app;
    IceUtil::Mutex m_mutex; // guards m_handler
    IIceAppEventsPrx m_handler;
    ZyrUtils::CSlot<IceTralvicApp> m_exitSlot;
};

// The factory that embedded mode installs: makes an IceTralvicApp.
class IceTralvicAppFactory final : public IceAppFactory
{
public:
    IIceAppPtr createIceApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app) override;
};

} // namespace ZyrTralvic
