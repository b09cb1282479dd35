/*
 * Puts a ztDev subclass behind the facade creation hook and steers its file conversions through
 * static atomics, which can be changed while facades are in use. Calls other than starting and
 * stopping a conversion go to ztDev unchanged.
 */
#include "fake_facade.h"

#include "ztdev.h"

namespace zt_fake {

std::atomic<FakeFacades::Convert> FakeFacades::convert{FakeFacades::Convert::Real};
std::atomic<int> FakeFacades::converts{0};
std::atomic<int> FakeFacades::convertStops{0};

namespace {

// Handed out for conversions that run nowhere.
char s_token;

class SteeredFacade : public ztDev
{
public:
    using ztDev::ztDev;

    void* startConvertFile(const char* json, qt_status_callback callback, void* user) override
    {
        // Counted before the mode is looked at, so refused conversions count too.
        ++FakeFacades::converts;
        switch (FakeFacades::convert.load()) {
        case FakeFacades::Convert::Real:
            return ztDev::startConvertFile(json, callback, user);
        case FakeFacades::Convert::Refuse:
            return nullptr;
        case FakeFacades::Convert::Silent:
            return &s_token;
        case FakeFacades::Convert::Error:
            // The player's order: some progress, then the failed target.
            callback("{\"progress\": 10}", user);
            callback("{\"progress\": -1}", user);
            return &s_token;
        }
        return nullptr;
    }

    int stopConvertFile(void* handle) override
    {
        ++FakeFacades::convertStops;
        // The token stands for no real conversion, so it must not reach the backend; other handles
        // do.
        return handle == &s_token ? 0 : ztDev::stopConvertFile(handle);
    }
};

devBase* makeSteered(VendorType vendor)
{
    return new SteeredFacade(vendor, nullptr);
}

} // namespace

FakeFacades::FakeFacades()
{
    // The statics outlive the object, so each new one starts from the real mode and zero counts.
    convert = Convert::Real;
    converts = 0;
    convertStops = 0;
    devBase::s_createHook = &makeSteered;
}

FakeFacades::~FakeFacades()
{
    // The hook is a single slot that ParamFacades uses too, so only one such object should live at
    // a time.
    devBase::s_createHook = nullptr;
}

} // namespace zt_fake
