// Devices of a fixture base.db loaded by the real registry, each with its
// facade over the recording backend, and connection statuses fired at them.
#pragma once

#include "alarm_intake.h"
#include "model_test_env.h"

#include "deviceiteminfo.h"
#include "inprocess_test.h"
#include "model_servicelocator.h"
#include "recording_backend.h"
#include "ztdevbase.h"
#include "ztequipmentmodel.h"

#include <cstring>

namespace devicetest {

namespace rb = recording_backend;
using modeltest::Registry;

constexpr int kChannels = 4;

// A registry with n all-analog recorders of four channels, loaded and
// logged in (the backend holds their connections).
struct Loaded {
    Registry r;
    bool ok = false;

    explicit Loaded(int devices)
    {
        zt_fake::alarmIntake().clear();
        modeltest::mainWindow();
        if (!r.ok())
            return;
        zt_fake::DeviceFixtureSpec spec;
        spec.devices = devices;
        spec.channelsPerDevice = kChannels;
        if (!r.write(spec))
            return;
        rb::script("zt_get_channel_number", kChannels);
        rb::script("zt_get_analogy_channel_number", kChannels);
        rb::onCall("zt_get_login_rsp", [](const rb::Call& c, void*) {
            static const char reply[] = R"({"ChannelNum":4,"AnalogChNum":4})";
            auto* buffer = reinterpret_cast<char*>(c.raw.at(1));
            if (int(c.raw.at(2)) > int(sizeof reply))
                std::memcpy(buffer, reply, sizeof reply);
        });
        ok = r.load() && clienttest::waitFor([&] {
            for (DeviceIteminfo* d : devices_())
                if (!d->facade())
                    return false;
            return true;
        });
    }
    static QList<DeviceIteminfo*> devices_() { return Model_ServiceLocator::getDevicesModel()->devices().values(); }
    DeviceIteminfo* device(qint64 id) { return Model_ServiceLocator::getDevicesModel()->getDevItemByID(id); }
};

// Fires one connection status and waits until the device handled it.
inline bool fire(DeviceIteminfo* d, const QByteArray& text)
{
    if (!d->facade())
        return false;
    bool handled = false;
    QObject ctx;
    QObject::connect(d, &DeviceIteminfo::webConnectstatus, &ctx, [&] { handled = true; });
    if (!rb::fireConnection(d->facade()->deviceHandle(), text.toStdString()))
        return false;
    // Statuses that announce nothing are done once the posted event ran.
    clienttest::waitFor([&] { return handled; }, 300);
    return true;
}

inline QByteArray status(const char* word)
{
    return QByteArray("{\"status\":\"") + word + "\"}";
}

} // namespace devicetest
