/*
 * Gives the interface's virtual destructor its one out-of-line definition.
 */
#include "IUsbChannel.h"

IUsbChannel::~IUsbChannel() = default;
