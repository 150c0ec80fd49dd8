#pragma once

// The records the management operations of CxCommunication exchange with
// their callers (the session bar and the save-layout dialog). Plain values
// that hold nothing of the SOAP messages.

#include <string>
#include <vector>

namespace ostrel_dovra_clientlib {

// One monitor layout the server knows for an access device.
struct CxMonitorLayoutEntry
{
    std::string name;
    int isDefault = 0; // the server's IsDefault as received (1 marks the default)
};

// One session window of a layout to save.
struct CxLayoutEntry
{
    int isResource = 0;
    std::string label; // the caller's own text; not sent
    std::string name;
    std::string friendlyName;
    bool isUsbDefault = false;
    bool isCommonPolicyDefault = false;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A layout to save, filled by the save-layout dialog.
struct CxLayoutRecord
{
    std::string userId;
    std::string serialNumber;    // the access device's
    std::string monitorLayoutId; // empty: an unmanaged layout
    std::vector<CxLayoutEntry> entries; // in the order to send
};

// The outcome of an access-restriction query.
struct CxGenericReturn
{
    int errorCode = 0; // the SOAP error of a failed call, else the server's ErrorCode
    std::string errorDescription;
    std::string message;
};

} // namespace ostrel_dovra_clientlib
