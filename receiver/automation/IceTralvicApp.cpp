#include "IceTralvicApp.h"

#include "AutomationControls.h"
#include "Globals.h"
#include "IReceiverApplication.h"
#include "Logger.h"
#include "QtString.h"
#include "ReceiverProgramInfo.h"

namespace ZyrTralvic {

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

void IceTralvicApp::GetProperty(const std::string&, std::string&, const Ice::Current&)
{
    throw IIceInvalidArgumentException();
}

void IceTralvicApp::SetProperty(const std::string&, const std::string&, const Ice::Current&)
{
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
