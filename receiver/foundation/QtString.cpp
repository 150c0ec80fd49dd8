/*
 * Lets QString texts and Ice exceptions be written to wide log streams, passing their narrow bytes
 * through WideText::writeBytes.
 */
#include "QtString.h"

#include "WideText.h"

#include <IceUtil/Exception.h>

#include <ostream>

namespace ZyrUtilities {

std::string QtString::convertToUtf8StdString(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData()); // stops at the first NUL
}

} // namespace ZyrUtilities

std::wostream& operator<<(std::wostream& out, const QString& text)
{
    return ZyrUtilities::WideText::writeBytes(out,
                                              ZyrUtilities::QtString::convertToUtf8StdString(text));
}

std::wostream& operator<<(std::wostream& out, const IceUtil::Exception& e)
{
    if (e.ice_file() && e.ice_line() > 0) {
        ZyrUtilities::WideText::writeBytes(out, e.ice_file());
        out << L':' << e.ice_line() << L": ";
    }
    const std::string id = e.ice_id();
    // Only a leading "::" is dropped: "::Ice::TimeoutException" is written as
    // "Ice::TimeoutException".
    return ZyrUtilities::WideText::writeBytes(out, id.rfind("::", 0) == 0 ? id.substr(2) : id);
}
