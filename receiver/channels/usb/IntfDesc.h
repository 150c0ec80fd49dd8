#pragma once

#include "Desc.h"
#include "EpDesc.h"

#include <list>
#include <memory>

// One alternate setting of an interface: a copy of its 9-byte interface
// descriptor and its endpoints in descriptor order.
class IntfDesc final : public Desc
{
public:
    virtual ~IntfDesc() = default;

    // Copies the interface descriptor at data's read position and builds its endpoints.
    void create(CfgData& data, int ordinal);

    unsigned char number() const { return intf_desc[2]; }
    unsigned char alternate() const { return intf_desc[3]; }

    unsigned char intf_desc[9] = {};
    int index = 0; // ordinal within the interface, from 1
    int num_endpoints = 0;
    std::unique_ptr<std::list<std::unique_ptr<EpDesc>>> ep_list; // none until create
};
