// The registry's tour collection made again from the test's fresh base
// file (it is made once per process otherwise); dropped again, with the
// live page's running marks, when the object goes.
#pragma once

class ZTCruisePlans;

namespace zt_fake {

class FreshCruisePlans
{
public:
    FreshCruisePlans();
    ~FreshCruisePlans();
    FreshCruisePlans(const FreshCruisePlans&) = delete;
    FreshCruisePlans& operator=(const FreshCruisePlans&) = delete;
    ZTCruisePlans* operator->() const;
    ZTCruisePlans* get() const;
};

} // namespace zt_fake
