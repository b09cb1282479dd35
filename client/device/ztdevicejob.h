// Work that outlives a click: a job queued for a device (a worker's request,
// a PTZ command, a device-time query, a file export, an awaited reply) names
// its device by a DeviceTicket, taken on the main thread when the job is
// queued, and reaches the device only through the DeviceHold the ticket hands
// out where the job runs, on any thread.
//
// What it promises:
// - While a hold is true, its facade and the facade's device handle stay
//   valid. A logout, an edit (which logs in anew, with a new facade) or a
//   delete of the device meanwhile unregisters the facade at once and frees
//   it on the main thread after the last hold on it has ended; none of them
//   waits for the job.
// - A hold taken after any of these is false, for good: a later login's
//   facade, even at a freed one's address, is another device to the ticket.
//   The job then ends with DeviceTicket::kGone and never reaches the device.
// - Taking and ending a hold wait for nothing but the facade registry's lock.
//
// A hold lasts for the calls of one job, never across a wait for the main
// thread (the facade's last free runs there).
#pragma once

#include "ztdevicedepartures.h"

#include <QtGlobal>

#include <functional>
#include <utility>

class devBase;
class DeviceIteminfo;

class DeviceHold
{
public:
    DeviceHold() = default;
    DeviceHold(DeviceHold&& other) noexcept : m_dev(std::exchange(other.m_dev, nullptr)) {}
    DeviceHold& operator=(DeviceHold&& other) noexcept;
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
    ~DeviceHold() { release(); }

    explicit operator bool() const { return m_dev != nullptr; }
    devBase* facade() const { return m_dev; }
    devBase* operator->() const { return m_dev; }
    // The facade's device handle (null without a hold).
    void* handle() const;
    // Ends the hold early.
    void release();

private:
    friend class DeviceTicket;
    explicit DeviceHold(devBase* held) : m_dev(held) {}
    devBase* m_dev = nullptr;
};

class DeviceTicket
{
public:
    // A job's result when its device was logged out, edited or deleted
    // before it could run.
    static constexpr int kGone = -1000;

    DeviceTicket() = default;
    // The facade as it is now (null: a ticket whose holds are all false).
    explicit DeviceTicket(devBase* facade);
    // The device object's facade as it is now (none while logged out).
    static DeviceTicket of(const DeviceIteminfo* device);
    // The registered facade that owns that device handle now.
    static DeviceTicket ofHandle(void* deviceHandle);

    bool isNull() const { return !m_dev; }
    // Tells tickets' devices apart (a queue's lane); never a way to the
    // device, which only a hold gives.
    const void* id() const { return m_dev; }
    // Whether the ticket's facade is still the registered one (a moment's
    // answer: only a hold keeps it).
    bool alive() const;
    // Callable on any thread.
    DeviceHold hold() const;
    // call(devBase*) under a hold; kGone, without calling, when the device
    // is gone.
    template <class Call>
    int run(Call&& call) const
    {
        DeviceHold h = hold();
        return h ? int(call(h.facade())) : kGone;
    }

private:
    devBase* m_dev = nullptr;
    quint64 m_serial = 0;
};

