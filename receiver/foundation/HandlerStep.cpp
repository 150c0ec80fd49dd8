/*
 * Runs a handler's slot body under a catch-all that logs the failure with class, slot and setting,
 * and looks settings up by full name in the process-wide table.
 */
#include "HandlerStep.h"

#include "Logger.h"
#include "QtString.h"
#include "Singleton.h"
#include "UserProperties.h"

#include <IceUtil/Exception.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace ZyrUtilities {

namespace {

// The handler's own class ("Receiver::AudioIsEnabledHandler"), also where it
// declares no meta-object of its own.
std::string className(const QObject& handler)
{
    const char* mangled = typeid(handler).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so free releases it; when it fails, the
    // mangled name is used instead.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

} // namespace

void runHandlerStep(const QObject& handler, const char* slot, const std::string& setting,
                    const std::function<void()>& work)
{
    using ::operator<<; // the Ice exception's text
    try {
        work();
    } catch (...) {
        std::string where = className(handler) + "::" + slot + ": ";
        // An empty setting adds nothing: the prefix is then just
        // "Receiver::AudioIsEnabledHandler::slotUiHandler: ".
        if (!setting.empty())
            where += setting + ": ";
        try {
            // Rethrows the exception in flight to sort it by type; the Ice clause comes first
            // because IceUtil::Exception derives from std::exception.
            throw;
        } catch (const IceUtil::Exception& e) {
            ZLOG_ERROR(utf8(where) << e);
        } catch (const std::exception& e) {
            ZLOG_ERROR(utf8(where) << utf8(e.what()));
        } catch (...) {
            ZLOG_ERROR(utf8(where) << "unknown exception");
        }
    }
}

QProperty* findSetting(const std::string& fullName)
{
    return Singleton<Receiver::UserProperties>::Instance()->getProperty(fullName);
}

} // namespace ZyrUtilities
