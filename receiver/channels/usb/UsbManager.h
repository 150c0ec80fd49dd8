#pragma once

#include <QObject>

#include <string>

// The USB redirection manager, in its first form: the process-wide object the
// start-up creates. It does not register with the redirection driver yet and
// never reports a device; the USB work fills it in behind the same class.
// Instance() from any thread; lives until the process ends.
class UsbManager final : public QObject
{
    Q_OBJECT

public:
    static UsbManager* Instance();

signals:
    void UsbDeviceConnected(std::string& devicePath);
    void UsbDeviceDisconnected(std::string& devicePath);

private:
    UsbManager();
};
