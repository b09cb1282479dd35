// How an address typed for a device login is reached (by address or by P2P,
// and which P2P): the device management page's add dialog decides, and sets
// these when it loads; the account login's device tab asks here.
#pragma once

#include <QString>

struct ZTDeviceLoginKind {
    static inline void (*general)(bool& isAddress, int& loginType, int& port, QString& unused, QString& id) = nullptr;
    static inline void (*edition)(bool& isAddress, int& loginType, int& port, QString& unused, QString id) = nullptr;
};
