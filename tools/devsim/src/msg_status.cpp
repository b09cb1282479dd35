// The client's status requests after a login (main type 890): the device
// answers each with the report of the same sub type.
#include "private_handlers.h"

#include "http_upgrade.h"
#include "zt_devsim/profiles.h"

namespace zt_devsim {
namespace {

constexpr uint16_t kStatusRequest = 890;

After status_request(PrivateRequest& r)
{
    // The version report needs no scripted answers: the device knows its firmware.
    if (r.head.sub == 615)
        return r.reply(0, version_report(r.dev.cfg)) ? After::next : After::close;
    const auto& answers = r.dev.cfg.status_answers;
    if (!answers)
        return After::unhandled;
    Bytes body;
    switch (r.head.sub) {
    case 610: body = answers->all_status; break;
    case 611: {
        std::vector<Bytes> records(size_t(r.dev.cfg.channels), answers->remote_record);
        for (size_t i = 0; i < records.size() && i < answers->remote_records.size(); ++i)
            records[i] = answers->remote_records[i];
        body = remote_status_report(answers->remote_record_size, records);
        break;
    }
    case 612:
    case 613: body = Bytes(16, 0); break;
    default: return After::unhandled;
    }
    return r.reply(0, body) ? After::next : After::close;
}

} // namespace

void add_status_handlers(PrivateHandlers& t) { t[kStatusRequest] = &status_request; }

} // namespace zt_devsim
