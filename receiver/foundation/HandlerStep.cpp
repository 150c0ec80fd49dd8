#include "HandlerStep.h"

#include "Logger.h"
#include "QtString.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <IceUtil/Exception.h>

namespace ZyrUtilities {

void runHandlerStep(const QObject& handler, const char* step, const std::string& setting,
                    const std::function<void()>& work)
{
    using ::operator<<; // the Ice exception's text
    const char* name = handler.metaObject()->className();
    try {
        work();
    } catch (const IceUtil::Exception& e) {
        ZLOG_ERROR(utf8(name) << "::" << step << ": " << utf8(setting) << ": " << e);
    } catch (const std::exception& e) {
        ZLOG_ERROR(utf8(name) << "::" << step << ": " << utf8(setting) << ": " << utf8(e.what()));
    } catch (...) {
        ZLOG_ERROR(utf8(name) << "::" << step << ": " << utf8(setting) << ": unknown exception");
    }
}

QProperty* findSetting(const std::string& fullName)
{
    return Singleton<Receiver::UserProperties>::Instance()->getProperty(fullName);
}

} // namespace ZyrUtilities
