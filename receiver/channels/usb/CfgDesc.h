#pragma once

#include "CfgData.h"
#include "Desc.h"
#include "IntfGroup.h"

#include <list>
#include <memory>

// One configuration: a copy of its 9-byte configuration descriptor, its
// interfaces in descriptor order, and the raw bytes it was built from.
class CfgDesc final : public Desc
{
public:
    virtual ~CfgDesc() = default;

    // Builds the configuration from data, whose read position is at its
    // configuration descriptor; keeps data.
    void create(std::unique_ptr<CfgData> data, int ordinal);

    unsigned char value() const { return cfg_desc[5]; } // bConfigurationValue

    unsigned char cfg_desc[9] = {};
    int index = 0; // ordinal, from 1
    int num_interfaces = 0;
    std::unique_ptr<std::list<std::unique_ptr<IntfGroup>>> group_list;
    std::unique_ptr<CfgData> cfg_data;
};
