#include "IReceiverApplication.h"
