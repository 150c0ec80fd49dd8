#include "IceTralvicApp.h"

#include "AutomationControls.h"
#include "AutomationSettingCheck.h"
#include "Globals.h"
#include "IReceiverApplication.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverProgramInfo.h"
#include "Singleton.h"
#include "UserProperties.h"

namespace ZyrTralvic {

namespace {

Receiver::UserProperties& settings()
{
    return *ZyrUtilities::Singleton<Receiver::UserProperties>::Instance();
}

// The value text of the setting, or false when the table does not hold the
// name or the value cannot be read.
bool readSetting(const std::string& name, std::string& value)
{
    try {
        const ZyrUtilities::QProperty* property = settings().getProperty(name);
        if (!property)
            return false;
        value = property->slotGetValue();
        return true;
    } catch (...) {
        return false;
    }
}

// Writes the value text, creating a per-session setting on first use. A name that
// is neither a setting nor a per-session name changes nothing and is no error:
// controlling programs send settings of other products through the same call.
// False when the setting is read-only, the text does not fit the setting's type
// or the value may not come from a controlling program (the value then stays).
bool writeSetting(const std::string& name, const std::string& value)
{
    try {
        Receiver::UserProperties& table = settings();
        if (!table.isPropertyNameValid(name)) {
            ZLOG_DEBUG("IceTralvicApp::SetProperty() ignores the unknown setting " << ZyrUtilities::utf8(name));
            return true;
        }
        const ZyrUtilities::QProperty* property = table.getProperty(name);
        if (property && !property->isMutable())
            return false;
        const std::string refusal = AutomationSettingCheck::refusal(name, value);
        if (!refusal.empty()) {
            ZLOG_WARN("IceTralvicApp::SetProperty() refuses " << ZyrUtilities::utf8(name) << ": "
                                                               << ZyrUtilities::utf8(refusal));
            return false;
        }
        return table.setProperty(name, value);
    } catch (...) {
        return false;
    }
}

} // namespace

IceTralvicApp::IceTralvicApp(Ice::ObjectAdapterPtr adapter, Receiver::IReceiverApplication& app)
    : m_adapter(adapter), m_app(app), m_exitSlot(this, &IceTralvicApp::onExit)
{
    ZyrUtils::Connect(m_app.m_signalExit, m_exitSlot);
}

IceTralvicApp::~IceTralvicApp() = default;

void IceTralvicApp::GetVersion(std::string& version, const Ice::Current&)
{
    version = Receiver::ReceiverProgramInfo::Instance()->getReceiverVersion().toStdString();
}

void IceTralvicApp::Start(const Ice::Current&)
{
    if (Receiver::AutomationControls* hook = Receiver::AutomationControls::getInstance())
        hook->start();
}

void IceTralvicApp::Stop(const Ice::Current&)
{
    if (!Receiver::AutomationControls::m_isAppConnected)
        throw IIcePendingException();
    m_app.exit();
}

void IceTralvicApp::GetProperty(const std::string& name, std::string& value, const Ice::Current&)
{
    if (!readSetting(name, value))
        throw IIceInvalidArgumentException();
}

void IceTralvicApp::SetProperty(const std::string& name, const std::string& value,
                                const Ice::Current&)
{
    if (!writeSetting(name, value))
        throw IIceInvalidArgumentException();
}

void IceTralvicApp::LoadProperties(const std::string&, const Ice::Current&)
{
    throw IIceFailedException();
}

void IceTralvicApp::SaveProperties(const std::string&, const Ice::Current&)
{
    throw IIceFailedException();
}

void IceTralvicApp::CreateReceiverSession(IIceSessionPrx&, const Ice::Current&)
{
    throw IIceFailedException();
}

void IceTralvicApp::AddEventHandler(const IIceAppEventsPrx& handler, const Ice::Current&)
{
    if (!handler)
        throw IIceInvalidArgumentException();
    IceUtil::Mutex::Lock guard(m_mutex);
    m_handler = handler;
}

void IceTralvicApp::RemoveEventHandler(const Ice::Current&)
{
    IceUtil::Mutex::Lock guard(m_mutex);
    m_handler = 0;
}

void IceTralvicApp::IsEventHandlerInstalled(bool& installed, const Ice::Current&)
{
    IceUtil::Mutex::Lock guard(m_mutex);
    installed = m_handler ? true : false;
}

void IceTralvicApp::CreateControlPanel(IIceControlPanelPrx&, const Ice::Current&)
{
    throw IIceFailedException();
}

void IceTralvicApp::DisableSplash(const Ice::Current&)
{
    Receiver::Globals::isShowSplash = false;
}

void IceTralvicApp::onExit()
{
    IIceAppEventsPrx handler;
    {
        IceUtil::Mutex::Lock guard(m_mutex);
        handler = m_handler;
    }
    if (!handler)
        return;
    try {
        handler->OnExit();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR("IceTralvicApp::onExit: " << e);
    }
}

IIceAppPtr IceTralvicAppFactory::createIceApp(Ice::ObjectAdapterPtr adapter,
                                              Receiver::IReceiverApplication& app)
{
    return new IceTralvicApp(adapter, app);
}

} // namespace ZyrTralvic
