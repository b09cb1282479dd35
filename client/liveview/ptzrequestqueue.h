// The facade's PTZ calls and device-time queries block until the device
// answered, so they run off the GUI thread, in one lane per device
// (ztdevicelanes.h): a device's calls one after another, in the order given,
// beside other devices' calls. Each names its device by a ticket and runs
// under its hold (ztdevicejob.h); each result comes back to the receiver on
// the GUI thread. A device that leaves ends its calls not begun at once with
// DeviceTicket::kGone; one running goes on to its end.
#pragma once

#include "ztdevicejob.h"
#include "ztdevicelanes.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class devBase;

class PtzRequestQueue
{
public:
    PtzRequestQueue();
    // Calls not started are dropped; a running one ends on its own thread and
    // its result reaches nobody. Waits for no device.
    ~PtzRequestQueue();
    PtzRequestQueue(const PtzRequestQueue&) = delete;
    PtzRequestQueue& operator=(const PtzRequestQueue&) = delete;

    // call runs under a hold of the ticket's device; done gets its result,
    // or kGone when the device went first (at once when it went before the post). Calls of
    // one action (a key of the caller's) keep their order. A stop (foldable)
    // whose action's last waiting call is a stop too replaces it there: a
    // hundred stops of one move go out once, and a start posted between two
    // stops keeps both.
    void post(const DeviceTicket& device, std::function<int(devBase*)> call, QObject* receiver,
              std::function<void(int)> done, const std::string& action = std::string(), bool foldable = false);
    // Calls posted and not yet finished.
    int pending() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    DeviceLanes m_lanes;
    int m_departures = 0;
};
