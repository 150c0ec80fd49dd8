#pragma once

#include "UsbWire.h"

// Base of the descriptor-tree objects that the sender names by handle
// (configurations, interface alternate settings, endpoints). Each gets a handle
// of its own from a process-wide counter: unique among all objects ever made in
// the process, never the default control pipe's handle nor the all-pipes value,
// and never an address of the receiver's memory.
class Desc
{
public:
    Desc();
    UsbWire::UsbHandle handle;
};
