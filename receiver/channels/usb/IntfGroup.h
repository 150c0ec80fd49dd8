#pragma once

#include "IntfDesc.h"

#include <list>
#include <memory>

// One interface of a configuration: its alternate settings, which directly
// follow one another in the descriptors, and the one currently selected.
class IntfGroup final
{
public:
    virtual ~IntfGroup() = default;

    void create(CfgData& data, int ordinal);

    int index = 0;    // ordinal within the configuration, from 1
    int intf_num = 0; // bInterfaceNumber of every alternate setting
    int last_alt = 0; // ordinal, from 0, of the last alternate setting added
    std::unique_ptr<std::list<std::unique_ptr<IntfDesc>>> intf_list;
    IntfDesc* current_intf = nullptr; // the first alternate setting until one is selected
};
