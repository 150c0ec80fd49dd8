#include "IceProperties.h"

#include "AutomationControls.h"
#include "SettingKeys.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <Ice/Initialize.h>

#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Receiver {

namespace {

bool routerEnabled(const UserProperties& table)
{
    const auto* setting = table.getProperty(UserProperties::fullName(Keys::NetworkRouterIsEnabled));
    return setting && setting->slotGetValueAsBool();
}

std::string routerName(const UserProperties& table)
{
    const auto* setting = table.getProperty(UserProperties::fullName(Keys::NetworkRouterName));
    return setting ? setting->slotGetValue() : std::string();
}

// The site-wide Ice configuration file.
const char* const configFile = "/etc/opt/vadidurarizu/tralvic/config";

// The built-in values, the router branch and the configuration file over the
// empty set properties.
void fillIceProperties(const Ice::PropertiesPtr& properties, const UserProperties& table)
{
    properties->setProperty("Ice.MessageSizeMax", "2048");
    properties->setProperty("Ice.Override.ConnectTimeout", "5000");
    properties->setProperty("Ice.Plugin.IceSSL", "IceSSL:createIceSSL");
    properties->setProperty("IceSSL.VerifyPeer", "0");
    // Anonymous Diffie-Hellman: OpenSSL 3 offers it only at security level 0, and
    // TLS 1.3 has no anonymous suites at all.
    properties->setProperty("IceSSL.Ciphers", "ADH:@SECLEVEL=0");
    properties->setProperty("IceSSL.Protocols", "tls1_2");
    properties->setProperty("Ice.Default.Host", "127.0.0.1");
    // Senders speak the 1.0 encoding.
    properties->setProperty("Ice.Default.EncodingVersion", "1.0");

    // Ice 3.7 still takes Ice.ACM.Client and Ice.ACM.Server as the idle
    // time-outs (and warns that the names are old); it no longer reads
    // Ice.MonitorConnections and warns of it as unknown.
    if (routerEnabled(table)) {
        properties->setProperty("Ice.Default.Router", routerName(table));
        properties->setProperty("Ice.RetryIntervals", "0");
        properties->setProperty("Ice.MonitorConnections", "60");
        properties->setProperty("Ice.ACM.Client", "60");
        properties->setProperty("Ice.ACM.Server", "60");
    } else {
        properties->setProperty("Ice.RetryIntervals", "-1");
        properties->setProperty("Ice.ACM.Client", "0");
        properties->setProperty("Ice.ACM.Server", "0");
    }

    properties->setProperty("Receiver.Endpoints", "ssl -p 0");
    properties->setProperty("Ice.Warn.Connections", "0");
    // Four threads a pool, each connection's messages one at a time: a
    // connection is not read while its message runs, so a sender faster than
    // the receiver is slowed by TCP.
    properties->setProperty("Ice.ThreadPool.Client.Size", "4");
    properties->setProperty("Ice.ThreadPool.Client.SizeMax", "4");
    properties->setProperty("Ice.ThreadPool.Client.SizeWarn", "0");
    properties->setProperty("Ice.ThreadPool.Client.Serialize", "1");
    properties->setProperty("Ice.ThreadPool.Server.Size", "4");
    properties->setProperty("Ice.ThreadPool.Server.SizeMax", "4");
    properties->setProperty("Ice.ThreadPool.Server.SizeWarn", "0");
    properties->setProperty("Ice.ThreadPool.Server.Serialize", "1");
    properties->setProperty("Ice.Trace.Network", "0");
    properties->setProperty("Ice.Trace.Protocol", "0");
    properties->setProperty("IceSSL.Trace.Security", "0");

    if (QFileInfo::exists(QString::fromUtf8(configFile)))
        properties->load(configFile);
}

} // namespace

Ice::PropertiesPtr initIceProperties()
{
    Ice::PropertiesPtr properties = Ice::createProperties();
    try {
        fillIceProperties(properties, *ZyrUtilities::Singleton<UserProperties>::Instance());
        return properties;
    } catch (...) {
        std::fputs("main: Unhandled Exception.\n", stderr);
        std::fflush(stderr);
        // An automation hook made by the option scan goes first: its
        // communicator would outlive the global destruction of exit().
        AutomationControls::destroy();
        std::exit(1);
    }
}

} // namespace Receiver
