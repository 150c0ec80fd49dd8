/*
 * Passes wide text to printf as UTF-8, keeping percent signs literal.
 */
#include "Logger.h"

#include "WideText.h"

ZyrUtilities::Logger g_logger;

namespace ZyrUtilities {

void Logger::write(const std::wstring& text)
{
    printf("%s", WideText::toUtf8(text).c_str());
}

} // namespace ZyrUtilities
