#include "IceTralvicApp.h"

#include "AutomationControls.h"
#include "CustomEvent.h"
#include "CustomEventObject.h"
#include "GuiThreadHop.h"
#include "IceTralvicControlPanel.h"
#include "IceTralvicSession.h"
#include "ServantRegistration.h"
#include "Globals.h"
#include "IReceiverApplication.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverProgramInfo.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <new>

namespace ZyrTralvic {

namespace {

Receiver::UserProperties& settings()
{
    return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
}

// The value text of the setting, or false when the table does not hold the
// name, the value cannot be read or it is a session's stored password (which a
// settings file does not get either; writing it stays allowed).
bool readSetting(const std::string& name, std::string& value)
{
    try {
        if (Receiver::UserProperties::isSessionPassword(name)) {
            ZLOG_WARN("IceTralvicApp::GetProperty() refuses " << ZyrUtilities::utf8(name)
                                                               << ": a stored password is not handed out");
            return false;
        }
        const ZyrUtilities::QProperty* property = settings().getProperty(name);
        if (!property)
            return false;
        value = property->slotGetValue();
        return true;
    } catch (...) {
        return false;
    }
}


// Carries CreateReceiverSession's work to the GUI thread.
class CreateSessionEvent final : public Utilities::CustomEvent<CreateSessionEvent>
{
};

// CreateReceiverSession's work on the GUI thread: a session servant, which has
// the director make its session. Left empty when that fails.
class CreateSessionObject final : public ZyrUtilities::CustomEventObject
{
public:
    CreateSessionObject(const Ice::ObjectAdapterPtr& adapter, Receiver::IUiDirector* director)
        : m_adapter(adapter), m_uiDirector(director)
    {
    }
    Ice::ObjectPtr servant() const { return m_servant; }

protected:
    void customEvent_() override { m_servant = new IceTralvicSession(m_adapter, *m_uiDirector); }

private:
    Ice::ObjectAdapterPtr m_adapter;
    IceTralvicSession* m_servant = nullptr; // held by no handle until the caller takes it
    Receiver::IUiDirector* m_uiDirector;
};

} // namespace

IceTralvicApp::IceTralvicApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app)
    : m_exitSlot(this, &IceTralvicApp::onExit), m_adapter(adapter), m_app(app), m_uiDirector(app.getDirector())
{
    ZyrUtils::Connect(m_app.m_signalExit, m_exitSlot);
}

IceTralvicApp::~IceTralvicApp()
{
    // An OnExit under way ends before the handler goes.
    m_exitSlot.disconnectAll();
}

void IceTralvicApp::GetVersion(std::string& version, const Ice::Current&)
{
    version = Receiver::ReceiverProgramInfo::Instance()->getReceiverVersion().toStdString();
}

void IceTralvicApp::Start(const Ice::Current&)
{
    Receiver::AutomationControls::getInstance()->start();
}

void IceTralvicApp::Stop(const Ice::Current&)
{
    if (!Receiver::AutomationControls::m_isAppConnected)
        throw IIcePendingException();
    m_app.exit();
}

// Both single-setting operations answer every failure with the one exception
// they declare: any other would reach the controlling program as an unknown one.
void IceTralvicApp::GetProperty(const std::string& name, std::string& value, const Ice::Current&)
{
    if (!readSetting(name, value))
        throw IIceInvalidArgumentException();
}

void IceTralvicApp::SetProperty(const std::string& name, const std::string& value,
                                const Ice::Current&)
{
    // The table creates a per-session setting on first use and ignores a name
    // that is neither a setting nor a per-session name (its result is not
    // examined); its exceptions (a text that does not fit the setting's type)
    // leave the value as it was.
    try {
        settings().setProperty(name, value);
    } catch (...) {
        throw IIceInvalidArgumentException();
    }
}

void IceTralvicApp::LoadProperties(const std::string& file, const Ice::Current&)
{
    try {
        settings().load(file);
    } catch (...) {
        throw IIceFailedException();
    }
}

void IceTralvicApp::SaveProperties(const std::string& file, const Ice::Current&)
{
    try {
        settings().save(file);
    } catch (...) {
        throw IIceFailedException();
    }
}

void IceTralvicApp::CreateReceiverSession(IIceSessionPrx& session, const Ice::Current&)
{
    if (!Receiver::AutomationControls::m_isAppConnected)
        throw IIcePendingException();
    try {
        CreateSessionObject work(m_adapter, m_uiDirector);
        runOnGuiThread(work, new CreateSessionEvent);
        const Ice::ObjectPtr servant = work.servant();
        if (!m_adapter)
            throw IceUtil::NullHandleException(__FILE__, __LINE__);
        // A servant the GUI thread could not make is refused here as an Ice failure.
        session = IIceSessionPrx::uncheckedCast(m_adapter->addWithUUID(servant));
    } catch (const std::bad_alloc&) {
        ZLOG_DEBUG("IceTralvicApp::CreateReceiverSession: Out of memory!");
        throw IIceOutOfMemoryException();
    } catch (const IceUtil::Exception& e) {
        ZLOG_DEBUG("IceTralvicApp::CreateReceiverSession: " << e);
        throw;
    } catch (...) {
        ZLOG_DEBUG("IceTralvicApp::CreateReceiverSession: Unspecified exception!");
        throw IIceFailedException();
    }
}

void IceTralvicApp::AddEventHandler(const IIceAppEventsPrx& handler, const Ice::Current&)
{
    if (!handler)
        throw IIceInvalidArgumentException();
    m_eventHandler = handler;
}

void IceTralvicApp::RemoveEventHandler(const Ice::Current&)
{
    if (!m_eventHandler)
        throw IIceFailedException();
    m_eventHandler = 0;
}

void IceTralvicApp::IsEventHandlerInstalled(bool& installed, const Ice::Current&)
{
    installed = m_eventHandler ? true : false;
}

void IceTralvicApp::CreateControlPanel(IIceControlPanelPrx& panel, const Ice::Current&)
{
    if (!Receiver::AutomationControls::m_isAppConnected) {
        ZLOG_ERROR("IceTralvicApp::CreateControlPanel: Not connected!");
        throw IIcePendingException();
    }
    const auto make = [this]() -> Ice::ObjectPtr { return new IceTralvicControlPanel(*m_uiDirector); };
    panel = registerServant<IIceControlPanelPrx>(m_adapter, make, "IceTralvicApp::CreateControlPanel");
}

void IceTralvicApp::DisableSplash(const Ice::Current&)
{
    Receiver::Globals::isShowSplash = false;
}

void IceTralvicApp::onExit()
{
    try {
        if (m_eventHandler)
            m_eventHandler->OnExit();
    } catch (const IceUtil::Exception&) {
        // The controlling program is gone: the exit goes on.
    } catch (...) {
        ZLOG_ERROR("IceTralvicApp::onExit() Unexpected exception!");
    }
}

IIceAppPtr IceTralvicAppFactory::createIceApp(Ice::ObjectAdapterPtr adapter,
                                              Receiver::IReceiverApplication& app)
{
    return new IceTralvicApp(adapter, app);
}

} // namespace ZyrTralvic
