// The device vendors of the qt_ dispatch. Kept apart from qt_sdk_wrapper.h so
// that the device object and the tables that store it need no SDK header.
#pragma once

#include <stdint.h>

enum VendorType : int32_t {
    VendorType_ZT = 0,
    VendorType_HIK = 1,
    VendorType_DH = 2,
    VendorType_ONVIF = 3,
};
