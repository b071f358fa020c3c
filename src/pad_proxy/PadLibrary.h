#pragma once
#include "pad_proxy/PadProxy.h"

// The proxy state of this loaded library.
PadProxy& ThePadProxy();
