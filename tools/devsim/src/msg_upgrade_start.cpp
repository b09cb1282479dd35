// The device starting a firmware upgrade on the client's word (main types
// 320: the prepared FTP file, 361: the maker's online firmware): it takes
// the request when it has newer firmware, reports its progress on the
// connection (status report 203: percent, then 1 while it writes, 0 when
// done) and restarts, which ends the connection; the client then logs in
// again.
#include "private_handlers.h"

#include <chrono>
#include <thread>

namespace zt_devsim {
namespace {

constexpr uint16_t kFtpUpgrade = 320, kOnlineUpgrade = 361;
constexpr uint16_t kStatusReport = 890, kUpgradeProgress = 203;
constexpr int kSteps[] = {0, 25, 50, 75, 100};

bool progress(PrivateRequest& r, int percent, int status)
{
    MsgHead h;
    h.type = kStatusReport;
    h.sub = kUpgradeProgress;
    return r.conn.send_msg(h, Bytes{uint8_t(percent), uint8_t(status), 0, 0});
}

After upgrade_start(PrivateRequest& r)
{
    if (r.dev.cfg.firmware_offered.empty() || r.dev.cfg.firmware_offered == r.dev.cfg.firmware_version)
        return r.reply(1, Bytes(4, 0)) ? After::next : After::close;
    if (!r.reply(0, Bytes(4, 0)))
        return After::close;
    for (int percent : kSteps) {
        if (!progress(r, percent, 1))
            return After::close;
        // A device writes its flash for a while; the client shows each step.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    progress(r, 100, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return After::close; // the restart
}

} // namespace

void add_upgrade_start_handlers(PrivateHandlers& t)
{
    t[kFtpUpgrade] = &upgrade_start;
    t[kOnlineUpgrade] = &upgrade_start;
}

} // namespace zt_devsim
