/*
 * Parses the fleet options, starts a simulated device fleet and then serves text commands until
 * told to stop. run_fleet checks every option before it builds the fleet, writes the optional list
 * file once the fleet exists, and prints a summary. Its loop then collects standard input into
 * whole lines and hands each to runCommand, which checks the words with the small helpers and
 * calls the fleet. Wrong options end with status 2, a failed start or an unwritable list file with
 * 1, a normal stop with 0.
 */
#include "fleet_cli.h"

#include "zt_devsim/fleet.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zt_devsim_cli {

// The ranges and refusal codes named here are enforced separately by run_fleet, runCommand and
// knownRefusal, so a change to one has to be made in the other as well.
const char* const kFleetUsage = R"(fleet options (zt_devsim --fleet N [options]):
  --fleet N          N identities (1 to 1000), each a device of its own
  --profiles LIST    comma-separated profiles given out in turn
                     (nvr, dvr6, ipc, fisheye, http, nvr16; default nvr)
  --port N           identity i listens on N + i (default 0: free ports)
  --user-prefix U    account of identity i: U<i+1> (default user)
  --password-prefix P          and P<i+1> (default pass)
  --shared-account   every identity takes --user / --password instead
  --user U, --password P   the shared account (default admin / 123456)
  --list FILE        writes one line per identity: index, profile, port,
                     user, password (tab-separated), then "ready"
  --commands         reads commands from standard input, one a line; the
                     fleet stops at the end of the input
commands (I is the identity's index from 0):
  refuse I CODE      later logins answer CODE (0 accepts again; 10 logged
                     in, 11 no user, 12 bad password, 13 address filtered,
                     14 disabled, 15 must change password, 16 forced close,
                     18 locked out, 50 no right, 66 too many users)
  drop I accept|refuse   closes its connections; the reconnection is accepted
                         or refused until "accept I"
  accept I           takes connections again
  lock I SECONDS ATTEMPTS   the login-lock report for the next logins
  channels I N       later logins report N channels (the client logs in again)
  report I KIND HEX  pushes one binary report (payload in hex)
  stall I PATH       HTTP API requests on PATH get no answer
Each command answers one line, "ok ..." or "error ...".
)";

namespace {

// Takes a decimal number only if the whole text is used up: "12x" stops at the x and fails. The
// empty test is needed because strtol leaves end at the terminator for "", which would otherwise
// pass as 0. Text too large for a long comes back as the type's limit, which the callers' ranges
// exclude. out is written even when the result is false.
bool number(const std::string& text, long& out, long low, long high)
{
    char* end = nullptr;
    out = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && out >= low && out <= high;
}

// Appends one byte per two digits, so "0aff" adds 10 and 255. An empty text succeeds and adds
// nothing. On failure the bytes converted so far stay in out, so the caller must discard it.
bool hexBytes(const std::string& hex, zt_devsim::Bytes& out)
{
    if (hex.size() % 2)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long v = std::strtol(pair.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        out.push_back(uint8_t(v));
    }
    return true;
}

bool knownRefusal(long code)
{
    for (long c : {0L, 10L, 11L, 12L, 13L, 14L, 15L, 16L, 18L, 50L, 66L})
        if (code == c)
            return true;
    return false;
}

// One command line against the fleet; the answer line.
std::string runCommand(zt_devsim::Fleet& fleet, const std::string& line)
{
    std::istringstream in(line);
    std::string verb, a, b, c;
    in >> verb >> a >> b >> c;
    if (verb.empty())
        return std::string();
    long index = 0;
    // The identity is checked before the verb, so an unknown verb with a bad index is answered as
    // a bad identity. A missing word is left empty, which number refuses.
    if (!number(a, index, 0, long(fleet.size()) - 1))
        return "error bad identity " + a;
    const size_t i = size_t(index);
    long x = 0, y = 0;
    // Arguments are tested as part of each condition, so a known verb with a bad argument falls
    // through to the final else: "refuse 0 17" passes number, fails knownRefusal and is answered
    // "error bad command: refuse 0 17".
    if (verb == "refuse" && number(b, x, 0, 65535) && knownRefusal(x)) {
        fleet.refuse_login(i, zt_devsim::Refusal(uint16_t(x)));
    } else if (verb == "drop" && (b == "accept" || b == "refuse")) {
        fleet.drop(i, b == "accept");
    } else if (verb == "accept") {
        fleet.accept_reconnect(i);
    } else if (verb == "lock" && number(b, x, 1, 86400) && number(c, y, 0, 1000)) {
        fleet.lock_out(i, uint32_t(x), uint32_t(y));
    } else if (verb == "channels" && number(b, x, 1, 256)) {
        fleet.set_channels(i, int(x));
    } else if (verb == "report" && number(b, x, 0, 65535)) {
        zt_devsim::Bytes payload;
        if (!hexBytes(c, payload))
            return "error bad payload";
        // Returns from here because the answer carries the count from push_report instead of the
        // verb and index. Without a third argument the payload is empty.
        return "ok " + std::to_string(fleet.push_report(i, uint16_t(x), payload)) + " connections";
    } else if (verb == "stall" && !b.empty() && b[0] == '/') {
        fleet.stall_http(i, b);
    } else {
        return "error bad command: " + line;
    }
    return "ok " + verb + " " + a;
}

// Empty items are dropped: "nvr,,ipc," gives nvr and ipc, while "," gives an empty list, which
// --profiles refuses.
std::vector<std::string> split(const std::string& list)
{
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(list);
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

} // namespace

int run_fleet(int argc, char** argv, volatile int* stop)
{
    zt_devsim::FleetOptions o;
    std::string list;
    bool commands = false;
    long port = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string v = hasValue ? argv[i + 1] : std::string();
        long n = 0;
        bool ok = true, takes = true;
        // The comma expression stores the count only after number has accepted it, and yields true
        // so that ok stays set.
        if (a == "--fleet")
            ok = number(v, n, 1, 1000) && (o.count = size_t(n), true);
        else if (a == "--profiles")
            o.profiles = split(v), ok = !o.profiles.empty();
        else if (a == "--port")
            ok = number(v, port, 0, 65535);
        else if (a == "--user-prefix")
            o.user_prefix = v;
        else if (a == "--password-prefix")
            o.password_prefix = v;
        else if (a == "--user")
            o.user = v;
        else if (a == "--password")
            o.password = v;
        else if (a == "--list")
            list = v;
        else if (a == "--shared-account")
            o.shared_account = true, takes = false;
        else if (a == "--commands")
            commands = true, takes = false;
        else
            ok = false, takes = false;
        // takes marks options that use up the next argument. The second test catches a text option
        // at the end of the line, whose v is merely empty; an unknown option arrives here with ok
        // false.
        if (!ok || (takes && !hasValue)) {
            std::fprintf(stderr, "zt_devsim: bad fleet option %s (see --help)\n", a.c_str());
            return 2;
        }
        if (takes)
            ++i;
    }
    const std::vector<std::string> known = zt_devsim::profile_names();
    for (const std::string& p : o.profiles)
        if (std::find(known.begin(), known.end(), p) == known.end()) {
            std::fprintf(stderr, "zt_devsim: unknown profile %s\n", p.c_str());
            return 2;
        }
    // Identity i gets port + i, so the last port has to fit 16 bits: 64536 with 1000 identities
    // ends at 65535 and passes, 64537 is refused. Port 0 asks for free ports and needs no check.
    if (port && port + long(o.count) - 1 > 65535) {
        std::fprintf(stderr, "zt_devsim: bad --port for %zu identities\n", o.count);
        return 2;
    }
    o.first_port = uint16_t(port);
    std::unique_ptr<zt_devsim::Fleet> fleet;
    try {
        fleet = std::make_unique<zt_devsim::Fleet>(o);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zt_devsim: %s\n", e.what());
        return 1;
    }
    std::ofstream out;
    if (!list.empty()) {
        // Truncating removes the lines of an earlier run, including its "ready".
        out.open(list, std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "zt_devsim: cannot write %s\n", list.c_str());
            return 1;
        }
    }
    for (size_t i = 0; i < fleet->size(); ++i) {
        if (out)
            out << i << '\t' << fleet->profile(i).name << '\t' << fleet->port(i) << '\t' << fleet->user(i) << '\t'
                << fleet->password(i) << '\n';
    }
    if (out) {
        // Written last, so a reader that finds "ready" has every identity line before it.
        out << "ready\n";
        out.close();
    }
    if (port)
        std::printf("zt_devsim: fleet of %zu identities on 127.0.0.1:%u..%u (profiles", fleet->size(),
                    fleet->port(0), fleet->port(fleet->size() - 1));
    else
        std::printf("zt_devsim: fleet of %zu identities on free ports of 127.0.0.1%s (profiles", fleet->size(),
                    list.empty() ? "" : ", listed in the list file");
    for (const std::string& p : o.profiles)
        std::printf(" %s", p.c_str());
    // The joined prefix text is a temporary that lives until the end of this printf call, so its
    // c_str() must not be kept beyond it.
    std::printf("), account %s; %s\n",
                o.shared_account ? o.user.c_str() : (o.user_prefix + "<i> / " + o.password_prefix + "<i>").c_str(),
                commands ? "commands on standard input" : "Ctrl-C stops");
    // Output to a pipe is usually held in a buffer; flushing lets a controlling program see the
    // summary before it sends commands.
    std::fflush(stdout);

    std::string pending;
    while (!*stop) {
        if (!commands) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // The 200 ms limit makes the loop look at *stop regularly even when no input comes. A poll
        // interrupted by a signal also returns to that test.
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0)
            break; // end of input ends the fleet
        pending.append(buffer, size_t(n));
        size_t nl;
        // One read may bring several commands or part of one. Each complete line is run in order,
        // and an unfinished rest stays in pending until later input completes it.
        while ((nl = pending.find('\n')) != std::string::npos) {
            const std::string answer = runCommand(*fleet, pending.substr(0, nl));
            pending.erase(0, nl + 1);
            // A blank line gives an empty answer and prints nothing. Other answers are flushed one
            // by one, so a client can wait for each before sending its next command.
            if (!answer.empty()) {
                std::printf("%s\n", answer.c_str());
                std::fflush(stdout);
            }
        }
    }
    return 0;
}

} // namespace zt_devsim_cli
