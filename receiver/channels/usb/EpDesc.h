#pragma once

#include "Desc.h"

class CfgData;

// One endpoint of an interface alternate setting: a copy of its 7-byte endpoint descriptor.
class EpDesc final : public Desc
{
public:
    virtual ~EpDesc() = default;

    // Copies the endpoint descriptor at data's read position and walks on to the
    // next interface or endpoint descriptor.
    void create(CfgData& data, int ordinal);

    unsigned char address() const { return ep_desc[2]; }
    unsigned char attributes() const { return ep_desc[3]; }

    unsigned char ep_desc[7] = {};
    int index = 0; // ordinal within the alternate setting, from 1
};
