#include "UsbManager.h"

#include "Logger.h"

UsbManager* UsbManager::Instance()
{
    static UsbManager* manager = new UsbManager();
    return manager;
}

UsbManager::UsbManager()
{
    ZLOG_DEBUG("UsbManager::UsbManager: USB redirection is not available in this build");
}
