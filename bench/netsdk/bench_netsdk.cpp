// Logs in many simulated recorders at once and reports the wall time until
// all are online, the peak thread count and the memory per connection.
//
// The simulator runs in a child process, so the figures of this process are
// the SDK's alone. The reference, measured in the same run against the same
// simulator and interleaved with the SDK's rounds: from one thread with
// poll(), TCP connects plus the login exchange (the 80-byte login and its
// reply) in plain mode, which is the same login work with the least any client
// can spend on it; in the SRP-6 modes the same login (probe, handshake, login
// in its envelope) through the SDK's own socket code from one thread per
// core; in the scrambled mode a heartbeat round trip ("reference" says which).
// Beside memory: threads and the stack address space they reserve, per
// connection.
//
// By default the devices are the simulator's fleet identities of the
// profiles nvr, dvr6, ipc and http in turn (each its own account; --profiles
// names others), and every connection is made as the client's device objects
// make it: HTTP check on, alarms subscribed, HTTP-API identities online at
// their login callback with channel information. The reference then runs
// over the identities of the private protocol only, in plain mode unless
// --mode says otherwise. --profiles none gives instead simple devices of one
// login mode (--mode, srp-gcm by default) with the private protocol only, a
// mode the client never uses.
//
// With --pace N,MS the connections start as the client's staggered login
// calls its devices: N at a time, one step every MS ms, in the order of the
// identities. The per-connection latency then comes from connections that
// arrive as the client's do, and memory and threads are read when the
// client's benchmark reads its own: 2 s and 10 s after the last came online.
//
// usage: bench_netsdk [--count N] [--mode plain|scrambled|srp-ofb|srp-gcm] [--profiles nvr,dvr6,ipc,http|none]
//                     [--pace N,MS]
#include "../bench_process.h"
#include "ZTNet.h"
#include "HttpAPI/zt_http_client/zt_http_client.h"
#include "private_proto/msg_head.h"
#include "private_proto/msg_types.h"
#include "private_proto/zt_sync_socket_wrapper.h"
#include "zt_devsim/devsim.h"
#include "zt_devsim/fleet.h"
#include "zt_devsim/session_dirs.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using clk = std::chrono::steady_clock;

double ms_since(clk::time_point t0)
{
    return std::chrono::duration<double, std::milli>(clk::now() - t0).count();
}

long threads_now() { return proc_status_field("Threads:"); }

// Address space of thread stacks: the writable private mappings that sit
// right above a guard of a few pages (how glibc lays out the stacks it
// allocates). The heaps of malloc's arenas also follow an inaccessible
// mapping, the 64 MiB reserve of another arena: they are no stacks.
long stack_kib()
{
    std::ifstream in("/proc/self/maps");
    std::string line;
    unsigned long prev_end = 0;
    bool prev_guard = false;
    long kib = 0;
    while (std::getline(in, line)) {
        unsigned long b = 0, e = 0;
        char perms[8] = {};
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &b, &e, perms) != 3)
            continue;
        const bool anon = line.find('/') == std::string::npos && line.find('[') == std::string::npos;
        if (prev_guard && b == prev_end && anon && !std::strcmp(perms, "rw-p"))
            kib += long((e - b) / 1024);
        prev_guard = anon && !std::strcmp(perms, "---p") && e - b <= 64 * 1024;
        prev_end = e;
    }
    return kib;
}

long rss_kib() { return proc_status_field("VmRSS:"); }

void raise_nofile(rlim_t want)
{
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return;
    rlim_t target = std::min<rlim_t>(std::max(want, r.rlim_cur), r.rlim_max);
    if (target > r.rlim_cur) {
        r.rlim_cur = target;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// Child: one simulator process with count devices (with profiles, the
// fleet's identities of those profiles in turn); their ports go to the pipe;
// it lives until the pipe from the parent closes.
[[noreturn]] void run_simulator(int count, zt_devsim::LoginMode mode, const std::vector<std::string>& profiles,
                                int port_fd, int hold_fd)
{
    std::vector<std::unique_ptr<zt_devsim::Device>> devices;
    std::unique_ptr<zt_devsim::Fleet> fleet;
    try {
        if (!profiles.empty()) {
            zt_devsim::FleetOptions o;
            o.count = size_t(count);
            o.profiles = profiles;
            fleet = std::make_unique<zt_devsim::Fleet>(o);
        }
        for (int i = 0; i < count; ++i) {
            uint16_t p = 0;
            if (fleet) {
                p = fleet->port(size_t(i));
            } else {
                zt_devsim::DeviceConfig c;
                c.name = "bench" + std::to_string(i);
                c.login = mode;
                c.channels = 1;
                devices.push_back(std::make_unique<zt_devsim::Device>(c));
                p = devices.back()->port();
            }
            if (::write(port_fd, &p, sizeof p) != sizeof p)
                _exit(1);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "simulator: %s\n", e.what());
        _exit(1);
    }
    ::close(port_fd);
    char b;
    while (::read(hold_fd, &b, 1) > 0) {
    }
    zt_devsim::remove_session_dirs(); // _exit skips the devices' destructors
    _exit(0); // the devices' threads need no orderly end here
}

std::vector<std::string> split_list(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(',', at), text.size());
        if (end > at)
            out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Reference: connect to every port, send the login (or a heartbeat), read
// the whole reply. Returns the wall time in ms, or -1 when a connection failed.
// The login is "admin" "123456", or users[i] passwords[i] where given.
double plain_round_trips(const std::vector<uint16_t>& ports, bool login, const std::vector<std::string>& users = {},
                         const std::vector<std::string>& passwords = {})
{
    std::vector<uint8_t> request(sizeof(MsgHeadWrap));
    if (login) {
        request.resize(sizeof(MsgHeadWrap) + 80, 0);
        std::memcpy(request.data() + sizeof(MsgHeadWrap), "admin", 5);
        std::memcpy(request.data() + sizeof(MsgHeadWrap) + 36, "123456", 6);
    }
    const auto t0 = clk::now();
    std::vector<pollfd> fds(ports.size());
    std::vector<int> state(ports.size(), 0); // 0 connecting, 1 waiting for the answer, 2 done
    std::vector<size_t> got(ports.size(), 0);
    std::vector<std::vector<uint8_t>> replies(ports.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(ports[i]);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
            ::close(s);
            return -1;
        }
        fds[i] = {s, POLLOUT, 0};
    }
    size_t done = 0;
    bool ok = true;
    while (done < ports.size() && ok) {
        if (::poll(fds.data(), fds.size(), 10000) <= 0) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < fds.size(); ++i) {
            if (!fds[i].revents || state[i] == 2)
                continue;
            if (fds[i].revents & (POLLERR | POLLHUP)) {
                ok = false;
                break;
            }
            if (state[i] == 0 && (fds[i].revents & POLLOUT)) {
                MsgHeadWrap h = login ? ztnet::make_head(ztnet::msg::kLogin, 0, 80)
                                      : ztnet::make_head(ztnet::msg::kHeartbeat, 0, 0);
                std::memcpy(request.data(), &h, sizeof h);
                if (login && i < users.size() && i < passwords.size()) {
                    std::fill(request.begin() + sizeof h, request.end(), 0);
                    std::memcpy(request.data() + sizeof h, users[i].data(), std::min<size_t>(users[i].size(), 32));
                    std::memcpy(request.data() + sizeof h + 36, passwords[i].data(),
                                std::min<size_t>(passwords[i].size(), 32));
                }
                if (::send(fds[i].fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
                    ok = false;
                    break;
                }
                state[i] = 1;
                fds[i].events = POLLIN;
            } else if (state[i] == 1 && (fds[i].revents & POLLIN)) {
                char buf[4096];
                ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    ok = false;
                    break;
                }
                got[i] += size_t(n);
                std::vector<uint8_t>& r = replies[i];
                if (r.size() < sizeof(MsgHeadWrap))
                    r.insert(r.end(), buf, buf + std::min<size_t>(size_t(n), sizeof(MsgHeadWrap) - r.size()));
                MsgHeadWrap rh{};
                if (r.size() == sizeof rh)
                    std::memcpy(&rh, r.data(), sizeof rh);
                if (r.size() == sizeof rh && login && rh.AckFlag != 0) {
                    ok = false;
                    break;
                }
                if (r.size() == sizeof rh && got[i] >= sizeof rh + rh.MsgSize) {
                    state[i] = 2;
                    fds[i].events = 0;
                    ++done;
                }
            }
        }
    }
    const double ms = ms_since(t0);
    for (auto& p : fds)
        ::close(p.fd);
    return ok ? ms : -1;
}

// The account of every simulated device.
class BenchAccount : public SocketOwner {
public:
    void srp_account(std::string& user, std::string& password) override
    {
        user = "admin";
        password = "123456";
    }
    int negotiated_mode() override { return 0; }
};

// Reference of the encrypted modes: the same login work per device (the
// probe, the SRP-6 handshake, the login in its envelope) through the SDK's
// own socket code, from one thread per core taking the devices in turn, the
// connections kept open until all are in. Wall time in ms, -1 on a failure.
double srp_logins(const std::vector<uint16_t>& ports)
{
    static BenchAccount account;
    std::vector<std::unique_ptr<ZTSyncSocketWrapper>> open(ports.size());
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    const auto t0 = clk::now();
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            std::unique_ptr<MsgBuf> reply(new MsgBuf);
            for (size_t i; ok && (i = next++) < ports.size();) {
                auto s = std::make_unique<ZTSyncSocketWrapper>(&account, "[reference]");
                bool done = s->Socket("127.0.0.1", ports[i], "[reference]", true);
                if (done) {
                    s->set_timeouts(5000, 15000);
                    done = s->ConnectWithTimeout(5000);
                }
                uint8_t rec[80] = {};
                std::memcpy(rec, "admin", 5);
                std::memcpy(rec + 36, "123456", 6);
                const MsgHeadWrap h = ztnet::make_head(ztnet::msg::kLogin, 0, 80);
                done = done && s->SendAndRecvMsg(h, rec, *reply, true, false, "[reference]", nullptr) &&
                       reply->head.AckFlag == 0;
                if (!done)
                    ok = false;
                open[i] = std::move(s);
            }
        });
    for (auto& w : workers)
        w.join();
    const double ms = ms_since(t0);
    for (auto& s : open)
        if (s)
            s->Close(0);
    return ok ? ms : -1;
}

struct Fleet {
    std::mutex mu;
    std::condition_variable cv;
    int online = 0;
    int failures = 0; // statuses 2 and login failures on the way
};

struct Slot {
    Fleet* fleet;
    bool http = false; // an HTTP-API identity of the fleet
    bool online = false;
    clk::time_point started{}, online_at{};
};

struct Latency {
    size_t connections = 0;
    double p50 = -1, p99 = -1, max = -1;
};

// Login latency (start call to login success) of the connections that came
// online; with only_http set, of the HTTP-API ones or of the others.
Latency login_latency(const std::vector<Slot>& slots, int only_http = -1)
{
    std::vector<double> ms;
    for (const Slot& s : slots)
        if (s.online && (only_http < 0 || s.http == (only_http == 1)))
            ms.push_back(std::chrono::duration<double, std::milli>(s.online_at - s.started).count());
    Latency l;
    l.connections = ms.size();
    if (ms.empty())
        return l;
    std::sort(ms.begin(), ms.end());
    auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size())))]; };
    l.p50 = at(0.5);
    l.p99 = at(0.99);
    l.max = ms.back();
    return l;
}

void print_login_latency(const char* what, const Latency& l)
{
    if (l.connections)
        std::printf("%s p50 %.1f ms, p99 %.1f ms, max %.1f ms (%zu connections)\n", what, l.p50, l.p99, l.max,
                    l.connections);
}

void on_status(uint32_t id, void*, void* user)
{
    Slot* s = static_cast<Slot*>(user);
    std::lock_guard<std::mutex> lk(s->fleet->mu);
    if ((id == ZTNetMsgLoginSuccess || id == ZTNetMsgHttpLoginSuccess || id == ZTNetMsgHttpsLoginSuccess) &&
        !s->online) {
        s->online = true;
        s->online_at = clk::now();
        ++s->fleet->online;
        s->fleet->cv.notify_all();
    } else if (id == ZTNetMsgConnectFail || (id >= 102 && id <= 113)) {
        ++s->fleet->failures;
    }
}

// HTTP-API logins: online once the callback carries the channel information.
void on_http_status(uint32_t id, const char*, const char* channels, void* user)
{
    if (channels && *channels)
        on_status(id, nullptr, user);
}

void on_alarm(uint16_t, void*, uint32_t, void*) {}

} // namespace

int main(int argc, char** argv)
{
    int count = 1000;
    std::string mode_name;
    // The client's own mode: its devices of every kind, HTTP check on.
    std::vector<std::string> profiles{"nvr", "dvr6", "ipc", "http"};
    int pace_per_step = 0, pace_step_ms = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--profiles"))
            profiles = std::strcmp(argv[i + 1], "none") ? split_list(argv[i + 1]) : std::vector<std::string>{};
        if (!std::strcmp(argv[i], "--pace") &&
            (std::sscanf(argv[i + 1], "%d,%d", &pace_per_step, &pace_step_ms) != 2 || pace_per_step < 1 ||
             pace_step_ms < 0)) {
            std::fprintf(stderr, "--pace takes <connections per step>,<ms per step>\n");
            return 2;
        }
        if (!std::strcmp(argv[i], "--count"))
            count = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--mode"))
            mode_name = argv[i + 1];
    }
    if (mode_name.empty())
        mode_name = profiles.empty() ? "srp-gcm" : "plain";
    auto mode = zt_devsim::login_mode_from_name(mode_name);
    if (!mode) {
        std::fprintf(stderr, "unknown mode %s\n", mode_name.c_str());
        return 2;
    }
    // The simulator holds a listening and an accepted socket per device.
    raise_nofile(rlim_t(count) * 3 + 256);
    rlimit r{};
    getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < rlim_t(count) * 2 + 64) {
        std::fprintf(stderr, "RLIMIT_NOFILE %llu is too low for %d devices\n", (unsigned long long)r.rlim_cur, count);
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);

    int ports_pipe[2], hold_pipe[2];
    if (::pipe2(ports_pipe, O_CLOEXEC) != 0 || ::pipe2(hold_pipe, O_CLOEXEC) != 0)
        return 1;
    pid_t child = ::fork();
    if (child == 0) {
        ::close(ports_pipe[0]);
        ::close(hold_pipe[1]);
        run_simulator(count, *mode, profiles, ports_pipe[1], hold_pipe[0]);
    }
    ::close(ports_pipe[1]);
    ::close(hold_pipe[0]);
    std::vector<uint16_t> ports;
    uint16_t p;
    while (ports.size() < size_t(count) && ::read(ports_pipe[0], &p, sizeof p) == sizeof p)
        ports.push_back(p);
    ::close(ports_pipe[0]);
    if (ports.size() != size_t(count)) {
        std::fprintf(stderr, "the simulator started %zu of %d devices\n", ports.size(), count);
        return 1;
    }

    std::vector<std::string> users(ports.size(), "admin"), passwords(ports.size(), "123456");
    if (!profiles.empty())
        for (size_t i = 0; i < ports.size(); ++i) {
            users[i] = "user" + std::to_string(i + 1);
            passwords[i] = "pass" + std::to_string(i + 1);
        }
    // The fleet's HTTP-API identities take no part in the reference.
    std::vector<uint16_t> reference_ports;
    std::vector<std::string> reference_users, reference_passwords;
    for (size_t i = 0; i < ports.size(); ++i)
        if (profiles.empty() || profiles[i % profiles.size()] != "http") {
            reference_ports.push_back(ports[i]);
            reference_users.push_back(users[i]);
            reference_passwords.push_back(passwords[i]);
        }
    const bool srp_reference = *mode == zt_devsim::LoginMode::SrpOfb || *mode == zt_devsim::LoginMode::SrpGcm;
    const bool login_reference = *mode == zt_devsim::LoginMode::Plain || srp_reference;
    auto reference = [&]() {
        const double ms =
            srp_reference ? srp_logins(reference_ports)
                          : plain_round_trips(reference_ports, login_reference, reference_users, reference_passwords);
        if (ms < 0) {
            std::fprintf(stderr, "the reference's round trips failed\n");
            std::exit(1);
        }
        return ms;
    };
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::vector<double> plain_runs{reference()};

    ZTNetInit();
    // Certificates pinned by earlier runs (the pin file beside the program
    // outlives them, and their simulators had certificates of their own on
    // the same ports) would refuse this run's HTTPS logins.
    char pin_dir[] = "/tmp/bench_netsdk_pins.XXXXXX";
    const bool own_pins = ::mkdtemp(pin_dir) != nullptr;
    if (own_pins)
        zt::zt_http_set_cert_pin_file(std::string(pin_dir) + "/pins.txt");
    // Let the transport's I/O threads settle before the baseline figures.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long threads_before = threads_now();
    const long stack_before = stack_kib();
    const long rss_before = rss_kib();
    std::atomic<long> peak_threads{threads_before};
    std::atomic<bool> sampling{true};
    std::thread sampler([&] {
        while (sampling) {
            long t = threads_now();
            if (t > peak_threads)
                peak_threads = t;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    Fleet fleet;
    std::vector<Slot> slots(size_t(count), Slot{&fleet});
    for (size_t i = 0; i < slots.size() && !profiles.empty(); ++i)
        slots[i].http = profiles[i % profiles.size()] == "http";
    std::vector<void*> handles(size_t(count), nullptr);
    const bool paced = pace_per_step > 0;
    const auto t0 = clk::now();
    for (int i = 0; i < count; ++i) {
        if (paced && i % pace_per_step == 0)
            std::this_thread::sleep_until(t0 + std::chrono::milliseconds(i / pace_per_step * pace_step_ms));
        ZTNetConnectionParam cp;
        std::memset(&cp, 0, sizeof cp);
        cp.address = "127.0.0.1";
        cp.port = ports[size_t(i)];
        cp.user = users[size_t(i)].c_str();
        cp.password = passwords[size_t(i)].c_str();
        if (!profiles.empty()) {
            cp.http_check = 1;
            cp.subscribe_alarm = 1;
            cp.alarm_callback = &on_alarm;
            cp.http_callback = &on_http_status;
        }
        cp.auto_reconnect = 1;
        cp.user_data = &slots[size_t(i)];
        cp.status_callback = &on_status;
        slots[size_t(i)].started = clk::now();
        handles[size_t(i)] = ZTNetConnectionStartV1(&cp);
    }
    const double started_ms = ms_since(t0);
    const double floor_ms = std::chrono::duration<double, std::milli>(slots.back().started - slots.front().started).count();
    bool all;
    {
        std::unique_lock<std::mutex> lk(fleet.mu);
        all = fleet.cv.wait_for(lk, std::chrono::seconds(60), [&] { return fleet.online == count; });
    }
    const double online_ms = ms_since(t0);
    clk::time_point last_online = t0;
    {
        std::lock_guard<std::mutex> lk(fleet.mu);
        for (const Slot& s : slots)
            if (s.online)
                last_online = std::max(last_online, s.online_at);
    }
    // Memory once every connection sits in its session loop; paced, at the
    // client benchmark's two moments after the last came online.
    const int moment_ms = paced ? 2000 : 200, idle_moment_ms = paced ? 10000 : -1;
    std::this_thread::sleep_until((paced ? last_online : clk::now()) + std::chrono::milliseconds(moment_ms));
    const long rss_online = rss_kib();
    const long threads_online = threads_now();
    const long stack_online = stack_kib();
    long rss_idle = -1, threads_idle = -1;
    if (paced) {
        std::this_thread::sleep_until(last_online + std::chrono::milliseconds(idle_moment_ms));
        rss_idle = rss_kib();
        threads_idle = threads_now();
    }
    int online, failures;
    {
        std::lock_guard<std::mutex> lk(fleet.mu);
        online = fleet.online;
        failures = fleet.failures;
    }

    const auto t1 = clk::now();
    for (void*& h : handles)
        ZTNetConnectionStop(&h);
    const double stop_ms = ms_since(t1);
    // The reference again after the SDK's round, and once more, so the SDK's
    // figure sits between reference runs of the same minutes.
    plain_runs.push_back(reference());
    plain_runs.push_back(reference());
    const double plain_ms = median(plain_runs);
    sampling = false;
    sampler.join();
    ZTNetRelease();
    if (own_pins) {
        ::unlink((std::string(pin_dir) + "/pins.txt").c_str());
        ::rmdir(pin_dir);
    }
    ::close(hold_pipe[1]);
    ::waitpid(child, nullptr, 0);

    const double rss_per_conn = double(rss_online - rss_before) / count;
    const double threads_per_conn = double(threads_online - threads_before) / count;
    const double stack_per_conn = double(stack_online - stack_before) / count;
    const double rss_idle_per_conn = paced ? double(rss_idle - rss_before) / count : -1;
    const double threads_idle_per_conn = paced ? double(threads_idle - threads_before) / count : -1;
    // Threads must not grow with the fleet: logged-in sessions share a few
    // reactors and the logins a bounded set of job tasks, so at most one
    // thread per 20 connections (each with the task pool's 2 MiB stack, a
    // tenth more for guard pages and thread-local blocks). Memory per
    // connection stays at or below the 39 KiB a thread per connection cost.
    const bool threads_ok = threads_per_conn <= 0.05 && stack_per_conn <= 0.05 * 1.1 * 2048;
    const bool memory_ok = rss_per_conn <= 39.0;
    // The 39 KiB hold for the private protocol's simple devices; the
    // client's mode (TLS sessions of the HTTP API, the HTTP check's
    // connections) has no such figure: its memory is the reference of
    // bench_device_login, printed, not judged here.
    const bool memory_judged = profiles.empty();
    const bool met = all && threads_ok && (!memory_judged || memory_ok);
    std::string profile_list;
    for (const std::string& p : profiles)
        profile_list += (profile_list.empty() ? "" : ",") + p;
    std::printf("devices:                       %d (%s%s%s)\n", count, mode_name.c_str(), profiles.empty() ? "" : ", ",
                profile_list.c_str());
    std::printf("reference (%s): %.1f ms for all (median of %zu, load %.1f)\n",
                srp_reference ? "SRP-6 logins, one thread per core" : login_reference ? "plain login exchange" : "heartbeat round trip", plain_ms, plain_runs.size(), load[0]);
    if (paced)
        std::printf("paced:                         %d connections every %d ms, the last started at %.1f ms\n",
                    pace_per_step, pace_step_ms, floor_ms);
    std::printf("SDK logins, all online:         %.1f ms (starts returned after %.1f ms)%s\n", online_ms, started_ms,
                all ? "" : "  NOT ALL ONLINE");
    std::printf("stop of all connections:        %.1f ms\n", stop_ms);
    std::printf("threads: before %ld, online %ld, peak %ld\n", threads_before, threads_online, peak_threads.load());
    std::printf("RSS: before %ld KiB, %d ms after online %ld KiB, %.1f KiB per connection\n", rss_before, moment_ms,
                rss_online, rss_per_conn);
    if (paced)
        std::printf("%d ms after online: %.1f KiB, %.2f threads per connection\n", idle_moment_ms, rss_idle_per_conn,
                    threads_idle_per_conn);
    std::printf("thread stacks: before %ld KiB, online %ld KiB, %.1f KiB reserved per connection\n", stack_before,
                stack_online, stack_per_conn);
    const Latency all_latency = login_latency(slots), private_latency = login_latency(slots, 0),
                  http_latency = login_latency(slots, 1);
    print_login_latency("per-connection login latency: ", all_latency);
    if (!profiles.empty()) {
        print_login_latency("  of the private protocol:    ", private_latency);
        print_login_latency("  of the HTTP API:            ", http_latency);
    }
    auto latency_json = [](const Latency& l) {
        char b[160];
        std::snprintf(b, sizeof b, "{\"connections\": %zu, \"p50_ms\": %.1f, \"p99_ms\": %.1f, \"max_ms\": %.1f}",
                      l.connections, l.p50, l.p99, l.max);
        return std::string(b);
    };
    std::printf("{\"devices\": %d, \"mode\": \"%s\", \"profiles\": \"%s\", \"online\": %d, \"failures_on_the_way\": %d, "
                "\"all_online_ms\": %.1f, \"plain_tcp_round_trip_ms\": %.1f, \"ratio_to_plain\": %.2f, "
                "\"stop_all_ms\": %.1f, \"peak_threads\": %ld, \"threads_before\": %ld, "
                "\"threads_per_connection\": %.3f, \"stack_kib_per_connection\": %.1f, "
                "\"threads_judged_ok\": %s, \"rss_kib_per_connection\": %.1f, \"memory_judged_ok\": %s, \"reference\": \"%s\", "
                "\"reference_runs\": %zu, \"load_average\": %.1f, \"pace_per_step\": %d, \"pace_step_ms\": %d, "
                "\"schedule_floor_ms\": %.1f, \"moment_ms\": %d, \"idle_moment_ms\": %d, "
                "\"rss_kib_per_connection_idle\": %.1f, \"threads_per_connection_idle\": %.3f, "
                "\"login_latency\": %s, \"private_login_latency\": %s, \"http_login_latency\": %s, "
                "\"http_check\": %s, \"memory_judged\": %s, \"met\": %s}\n",
                count, mode_name.c_str(), profile_list.c_str(), online, failures, online_ms, plain_ms, online_ms / plain_ms, stop_ms,
                peak_threads.load(), threads_before, threads_per_conn, stack_per_conn, threads_ok ? "true" : "false",
                rss_per_conn, memory_ok ? "true" : "false", srp_reference ? "srp_login" : login_reference ? "login" : "heartbeat", plain_runs.size(), load[0],
                pace_per_step, pace_step_ms, floor_ms, moment_ms, idle_moment_ms, rss_idle_per_conn,
                threads_idle_per_conn, latency_json(all_latency).c_str(), latency_json(private_latency).c_str(),
                latency_json(http_latency).c_str(), profiles.empty() ? "false" : "true",
                memory_judged ? "true" : "false", met ? "true" : "false");
    std::fflush(stdout);
    if (!all)
        return 1;
    return met ? 0 : 2;
}
