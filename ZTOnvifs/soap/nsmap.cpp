// The XML namespace table of the generated bindings (one for all services).
#include "soapH.h"
#include "DeviceBinding.nsmap"
