/*
 * Starts a group of simulated devices from one set of options and changes the behaviour of a
 * single one by its index. The constructor fills in a profile, lets the tweak hook edit it and
 * then starts the device. The login and channel-count calls read the device's current faults,
 * change a few fields and set them again, so the other faults stay. An index out of range throws
 * std::out_of_range from at().
 */
#include "zt_devsim/fleet.h"

#include <mutex>

namespace zt_devsim {

// One device with its profile. The mutex guards stalled, which gathers paths over several
// stall_http calls.
struct Fleet::Identity {
    Profile profile;
    std::unique_ptr<Device> device;
    std::mutex mu;
    std::map<std::string, HttpReplyFault> stalled;
};

Fleet::Fleet(const FleetOptions& o)
{
    for (size_t i = 0; i < o.count; ++i) {
        auto id = std::make_unique<Identity>();
        // Profiles are dealt out in turn: with two names, devices 0 and 2 get the first, 1 and 3
        // the second.
        const std::string& name = o.profiles.empty() ? std::string("nvr") : o.profiles[i % o.profiles.size()];
        id->profile = make_profile(name);
        DeviceConfig& c = id->profile.config;
        c.name = "devsim-" + name + "-" + std::to_string(i + 1);
        c.port = o.first_port ? uint16_t(o.first_port + i) : 0;
        c.user = o.shared_account ? o.user : o.user_prefix + std::to_string(i + 1);
        c.password = o.shared_account ? o.password : o.password_prefix + std::to_string(i + 1);
        c.media = o.media;
        // Runs before the start, so what the hook changes reaches the device.
        if (o.tweak)
            o.tweak(i, id->profile);
        id->device = start_profile_device(id->profile);
        ids_.push_back(std::move(id));
    }
}

Fleet::~Fleet() = default;

size_t Fleet::size() const { return ids_.size(); }
Device& Fleet::device(size_t i) { return *ids_.at(i)->device; }
const Profile& Fleet::profile(size_t i) const { return ids_.at(i)->profile; }
uint16_t Fleet::port(size_t i) const { return ids_.at(i)->device->port(); }
std::string Fleet::user(size_t i) const { return ids_.at(i)->profile.config.user; }
std::string Fleet::password(size_t i) const { return ids_.at(i)->profile.config.password; }

void Fleet::refuse_login(size_t i, Refusal reason)
{
    Device& d = device(i);
    Faults f = d.faults();
    f.login_result = uint16_t(reason);
    d.set_faults(f);
}

void Fleet::drop(size_t i, bool accept)
{
    Device& d = device(i);
    if (!accept)
        d.stop_accepting();
    d.drop_connections();
}

void Fleet::accept_reconnect(size_t i)
{
    device(i).resume_accepting();
}

void Fleet::lock_out(size_t i, uint32_t seconds, uint32_t attempts)
{
    Device& d = device(i);
    Faults f = d.faults();
    f.login_result = uint16_t(Refusal::LockedOut);
    f.lock_seconds = seconds;
    f.lock_limit = attempts;
    d.set_faults(f);
    d.drop_connections();
}

void Fleet::set_channels(size_t i, int channels)
{
    Identity& id = *ids_.at(i);
    // The rewrite owns this copy; id.profile keeps its numbers, so profile(i) still reports the
    // configured ones.
    Profile changed = id.profile;
    changed.numbers["ChannelNum"] = uint64_t(channels);
    Device& d = *id.device;
    Faults f = d.faults();
    f.info_rewrite = [changed](Bytes& b) { apply_profile(changed, b); };
    d.set_faults(f);
    d.drop_connections();
}

int Fleet::push_report(size_t i, uint16_t kind, const Bytes& payload)
{
    return device(i).push_report(kind, payload);
}

void Fleet::stall_http(size_t i, const std::string& path)
{
    Identity& id = *ids_.at(i);
    std::lock_guard<std::mutex> lk(id.mu);
    // Starts from defaults, so the profile's two bodies are put in again and paths stalled earlier
    // come from id.stalled.
    HttpFaults f;
    if (id.profile.http) {
        f.bodies["/API/Login/DeviceInfo/Get"] = id.profile.http_device_info;
        f.bodies["/API/Login/ChannelInfo/Get"] = id.profile.http_channel_info;
    }
    id.stalled[path] = HttpReplyFault::Silent;
    f.reply_faults = id.stalled;
    id.device->set_http_faults(f);
}

} // namespace zt_devsim
