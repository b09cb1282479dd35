// The device facade (least form of what start-up calls, until the device
// access layer is built).
#pragma once

class devBase
{
public:
    // Hands the start parameters (JSON text) to the maker's backend: a
    // non-empty "vantic p2p directory" becomes the network SDK's P2P folder,
    // "max hardware decode num" the player's hardware decoder limit.
    // -3 for a text that is no JSON object, else 0.
    static int initVanticNetParam(const char* json);
};
