// Facades that fail on command: while a FakeFacades lives, every facade a
// device object makes is a real one (the maker's backend) whose file
// conversions the test steers: run for real, refused, started but silent,
// or ended by the player's error report.
#pragma once

#include <atomic>

namespace zt_fake {

class FakeFacades
{
public:
    enum class Convert { Real, Refuse, Silent, Error };

    FakeFacades();
    ~FakeFacades();
    FakeFacades(const FakeFacades&) = delete;
    FakeFacades& operator=(const FakeFacades&) = delete;

    static std::atomic<Convert> convert;
    // Conversions started and stopped through the fake facades.
    static std::atomic<int> converts;
    static std::atomic<int> convertStops;
};

} // namespace zt_fake
