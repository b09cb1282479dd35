// zt_devsim: plays one or many recorders on loopback until interrupted.
#include "zt_devsim/devsim.h"
#include "zt_devsim/features.h"
#include "zt_devsim/lan.h"
#include "zt_devsim/param_records.h"
#include "zt_devsim/profiles.h"
#include "zt_devsim/face_api.h"
#include "zt_devsim/face_scene.h"
#include "zt_devsim/face_snapped.h"
#include "zt_devsim/face_visitors.h"
#include "zt_devsim/face_attendance.h"
#include "zt_devsim/face_library.h"
#include "zt_devsim/face_pick.h"
#include "zt_devsim/upgrades.h"
#include "zt_devsim/recordings.h"
#include "fleet_cli.h"
#include "zt_time_scale.h"
#include "zt_devsim/ai_alarm.h"

#include <algorithm>
#include <array>
#include <csignal>
#include <map>
#include <set>
#include <poll.h>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A configuration blob as the device keeps it: {u32 total, u32 data length,
// 32-byte name}, then its settings as text.
void write_configuration(const std::string& path, const std::string& name)
{
    std::string data = "[device]\nname=" + name + "\n[network]\ndhcp=0\nport=9000\n[record]\nmode=schedule\n";
    for (int c = 1; c <= 16; ++c)
        data += "[channel" + std::to_string(c) + "]\nmotion=1\nsensitivity=4\n";
    std::string blob(40, '\0');
    const uint32_t total = uint32_t(40 + data.size()), len = uint32_t(data.size());
    std::memcpy(&blob[0], &total, 4);
    std::memcpy(&blob[4], &len, 4);
    std::memcpy(&blob[8], "configuration.bin", 17);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << blob << data;
}

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// The lines that standard input holds now (it never blocks), each a change
// made on a device itself.
void run_stdin_commands(std::vector<std::unique_ptr<zt_devsim::Device>>& devices, std::string& pending)
{
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        char b[512];
        const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
        if (n <= 0)
            break;
        pending.append(b, size_t(n));
    }
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        char what[16] = {0};
        int dev = 0, ch = -1, value = -1;
        long long at = 0;
        const int fields = std::sscanf(line.c_str(), "%15s %d %d %d %lld", what, &dev, &ch, &value, &at);
        if (fields == 3 && std::strcmp(what, "faceops") == 0 && dev >= 1 && size_t(dev) <= devices.size() &&
            (ch == 0 || ch == 1)) {
            // Reported from the device's next login on.
            devices[size_t(dev - 1)]->set_face_operations(ch == 1);
            std::printf("zt_devsim: ok %s (next login)\n", line.c_str());
            continue;
        }
        if (fields < 4 || (fields == 5 && (std::strcmp(what, "faces") != 0 || at <= 0)) || dev < 1 ||
            size_t(dev) > devices.size() || ch < 0 || value < 0 || value > 255) {
            std::printf("zt_devsim: error bad command: %s\n", line.c_str());
            continue;
        }
        zt_devsim::Device& d = *devices[size_t(dev - 1)];
        int got = -1;
        if (std::strcmp(what, "light") == 0) {
            zt_devsim::Device::LightState s;
            s.channel = ch;
            s.flood_light_mode = uint8_t(value);
            got = d.set_light(s);
        } else if (std::strcmp(what, "record") == 0) {
            got = d.set_record_state(ch, uint8_t(value));
        } else if (std::strcmp(what, "faces") == 0 && value >= 1) {
            // A burst: value records on channel ch, matched, unmatched and objects in turn.
            using R = zt_devsim::FaceAlarmRecord;
            std::vector<R> burst;
            for (int k = 0; k < value; ++k) {
                R r;
                r.channel = ch;
                r.kind = k % 3 == 0 ? R::MatchedFace : k % 3 == 1 ? R::UnmatchedFace : R::Object;
                r.group = k % 2 ? 3 : 2;
                // The first face of the group in a seeded library (--face-library).
                r.face_id = r.group == 2 ? 1001 : 2001;
                r.name = "Person " + std::to_string(k + 1);
                r.similarity = 80 + k % 20;
                r.object_type = k % 6 + 1;
                r.colour = uint32_t(0x202020 + (k * 0x3a5f17) % 0xDFDFDF);
                r.time = int64_t(at);
                burst.push_back(r);
            }
            got = zt_devsim::push_face_alarms(d, burst);
        } else if (std::strcmp(what, "withhold") == 0 && value <= 1) {
            d.withhold_live_frames(ch, value == 1);
            got = 0;
        }
        if (got < 0)
            std::printf("zt_devsim: error bad command: %s\n", line.c_str());
        else
            std::printf("zt_devsim: ok %s (%d %s)\n", line.c_str(), got,
                        std::strcmp(what, "faces") == 0 ? "push(es)" : "connection(s)");
    }
    std::fflush(stdout);
}

const char* kUsageHead = R"(usage: zt_devsim [options]

Simulated recorders for the client, on loopback. Without options it starts
four recorders, one per login mode, on fixed ports:

  127.0.0.1:9101  plain      (no SRP-6, messages in clear)
  127.0.0.1:9102  scrambled  (no SRP-6, scrambled messages)
  127.0.0.1:9103  srp-ofb    (SRP-6 login, AES-128-OFB envelopes)
  127.0.0.1:9104  srp-gcm    (SRP-6 login, AES-256-GCM envelopes)

Each port speaks the private protocol, the stream protocol and the device
HTTP API over HTTP and HTTPS (a self-signed certificate made at start).
Account: admin / 123456 unless --user / --password say otherwise.

)";

const char* kUsageTail = R"(
With --verbose every LAN request is printed too.
Ctrl-C stops every device.
)";

// One command-line option: its name (and short form), the argument it takes
// (empty: none), its help text (lines apart by "\n") and what it sets, given
// the option as typed and its argument; false refuses the argument.
struct Option {
    const char* name;
    const char* alias;
    const char* arg;
    const char* help;
    std::function<bool(const std::string& option, const std::string& value)> set;
};

// The help column: an option's heading, then its help from column 19 (on the
// next line when the heading is longer).
void print_usage(const std::vector<Option>& options)
{
    std::fputs(kUsageHead, stdout);
    std::fputs("options:\n", stdout);
    constexpr size_t kColumn = 19;
    for (const Option& o : options) {
        std::string line = std::string("  ") + o.name + (*o.arg ? std::string(" ") + o.arg : std::string());
        const std::string help = o.help;
        for (size_t from = 0; from < help.size();) {
            const size_t end = std::min(help.find('\n', from), help.size());
            if (line.size() >= kColumn) {
                std::printf("%s\n", line.c_str());
                line.clear();
            }
            line.resize(kColumn, ' ');
            line += help.substr(from, end - from);
            from = end + 1;
        }
        std::printf("%s\n", line.c_str());
    }
    std::fputs(kUsageTail, stdout);
}

bool take(int& i, int argc, char** argv, std::string& out)
{
    if (i + 1 >= argc)
        return false;
    out = argv[++i];
    return true;
}

} // namespace

// Recordings of the last days on every channel, so the playback pages find
// something on a first run.
void add_recorded_days(zt_devsim::Device& dev, int channels, int days, int seconds,
                       const std::vector<zt_devsim::SnappedFace>& people = {})
{
    const std::time_t now = std::time(nullptr);
    const std::time_t midnight = now - now % 86400;
    // Motion cells (rows of a 22 x 15 grid): the noon file moves in the top
    // left corner, the evening one in the bottom right, the morning one not.
    std::array<uint32_t, 18> top_left{}, bottom_right{};
    for (int r = 0; r < 5; ++r)
        top_left[size_t(r)] = 0x7Fu;
    for (int r = 10; r < 15; ++r)
        bottom_right[size_t(r)] = 0x7Fu << 15;
    const struct { int hour, minute; uint32_t type; std::array<uint32_t, 18> motion; } slots[] = {
        {8, 0, 1, {}}, {12, 30, 4, top_left}, {19, 15, 1, bottom_right}};
    std::vector<zt_devsim::RecordedSegment> segments;
    for (int k = days; k >= 0; --k)
        for (const auto& s : slots) {
            const std::time_t t = midnight - std::time_t(k) * 86400 + s.hour * 3600 + s.minute * 60;
            if (t + seconds + 55 < now)
                segments.push_back(
                    zt_devsim::RecordedSegment{uint64_t(t) * 1000000ull, dev.config().fps * seconds, s.type, s.motion});
        }
    for (int ch = 0; ch < channels; ++ch) {
        // Sixteen seconds around each snapshot of a library person, so the
        // recording of a comparison's result plays.
        std::vector<zt_devsim::RecordedSegment> all = segments;
        for (const zt_devsim::SnappedFace& f : people)
            if (f.channel == ch && f.person >= 0 && f.start + 16 + 55 < zt_devsim::device_wall_now(now))
                all.push_back(zt_devsim::RecordedSegment{uint64_t(f.start - 2) * 1000000ull, dev.config().fps * 16, 1, {}});
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.begin_us < b.begin_us; });
        std::vector<zt_devsim::RecordedSegment> kept;
        for (const auto& g : all) {
            const uint64_t fps = uint64_t(std::max(1, dev.config().fps));
            if (!kept.empty() && kept.back().begin_us + uint64_t(kept.back().frames) * 1000000ull / fps >= g.begin_us)
                continue; // overlapping: the earlier file holds that time
            kept.push_back(g);
        }
        dev.recordings().make_segments(ch, kept);
    }
}

int main(int argc, char** argv)
{
    using namespace zt_devsim;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--fleet") == 0) {
            std::signal(SIGINT, on_signal);
            std::signal(SIGTERM, on_signal);
            return zt_devsim_cli::run_fleet(argc, argv, &g_stop);
        }
    int first_port = 9101, count = 4, channels = 4;
    int id_port = -1, dir_port = -1, ddns_port = -1;
    std::string mode = "mixed", bind = "127.0.0.1", user = "admin", password = "123456";
    bool verbose = false;
    bool stdin_commands = false;
    DigestAlgorithm digest = DigestAlgorithm::Md5;
    MediaKind media = MediaKind::Synthetic;
    int fisheye_channel = -1;
    int ptz_channel = -1;
    bool audio = false;
    bool labelled = false;
    bool playback_real_time = false;
    bool smart_search = false;
    int recorded_days = 0;
    int recorded_seconds = 5;
    bool operators = false;
    int device_log_days = 0;
    std::map<std::string, std::string> keys;
    std::string lan_spare;
    int lan_port = 9333;
    bool spare_first_login = false;
    int face_device = 0;
    std::set<int> face_api_devices;
    std::set<int> ai_recorders, ai_lacks_pidlcd;
    std::map<int, int> device_channels;
    std::string ai_store_dir;
    bool scene_board = false;
    bool scene_past_hours = false;
    int scene_channels = 0, scene_groups = 2;
    std::string face_log;
    std::string face_library_dir;
    int face_library = 0;
    std::string face_db_dir;
    std::map<int, std::string> face_lacks_group;
    std::map<int, std::vector<std::string>> face_refuses;
    std::set<int> face_models;
    std::map<int, int> face_group_size;
    std::map<int, int> face_extra_groups;
    long long face_db_bytes = 1200000;
    int face_push = 0, face_push_every = 6;
    std::map<int, int> snapped_faces, snapped_objects, attendance;
    std::map<int, std::pair<int, int>> snapped_hours; // device -> [from, to) in seconds of its day
    std::set<int> board_day;
    std::map<int, std::pair<int, int>> repeat_visitors; // device -> (faces, persons)
    int params_silent_device = 0;
    int hybrid_device = 0;
    int poe_device = 0;
    int online_upgrade_device = 0;
    int ftp_upgrade_device = 0;
    int http_camera = 0;
    int camera_device = 0;
    std::string param_records;
    int alarm_demo = 0;
    int media_kbps = 0;
    bool help = false;
    // One row per option, in the order --help lists them.
    const std::vector<Option> options = {
        {"--port", nullptr, "N", "first port (default 9101); devices take N, N+1, ...\n0 picks free ports",
         [&](const std::string&, const std::string& v) {
             first_port = std::atoi(v.c_str());
             return true;
         }},
        {"--count", nullptr, "N", "number of devices (default 4)",
         [&](const std::string&, const std::string& v) {
             count = std::atoi(v.c_str());
             return true;
         }},
        {"--mode", nullptr, "M",
         "plain | scrambled | srp-ofb | srp-gcm | legacy | mixed\n"
         "(default mixed: the modes in turn, as above)",
         [&](const std::string&, const std::string& v) {
             mode = v;
             return true;
         }},
        {"--bind", nullptr, "ADDR", "listening address (default 127.0.0.1)",
         [&](const std::string&, const std::string& v) {
             bind = v;
             return true;
         }},
        {"--user", nullptr, "U", "account name",
         [&](const std::string&, const std::string& v) {
             user = v;
             return true;
         }},
        {"--password", nullptr, "P", "account password",
         [&](const std::string&, const std::string& v) {
             password = v;
             return true;
         }},
        {"--channels", nullptr, "N", "channels per device (default 4)",
         [&](const std::string&, const std::string& v) {
             channels = std::atoi(v.c_str());
             return true;
         }},
        {"--stream-key", nullptr, "ID:HEX",
         "stream-protocol key (64 hex digits) for key id ID;\n"
         "repeatable; without one a random key \"sim-key\" is made",
         [&](const std::string&, const std::string& v) {
             size_t c = v.find(':');
             const bool ok = c != std::string::npos && v.size() - c - 1 == 64;
             if (ok)
                 keys[v.substr(0, c)] = v.substr(c + 1);
             return ok;
         }},
        {"--id-server", nullptr, "PORT", "also run an id server (HTTP) on PORT",
         [&](const std::string&, const std::string& v) {
             id_port = std::atoi(v.c_str());
             return true;
         }},
        {"--directory", nullptr, "PORT", "also run a directory server on PORT",
         [&](const std::string&, const std::string& v) {
             dir_port = std::atoi(v.c_str());
             return true;
         }},
        {"--ddns", nullptr, "PORT",
         "also run a DDNS redirect on PORT\n"
         "these answer for the ids SIM0001, SIM0002, ... and the\n"
         "names sim1.ddns.test, sim2.ddns.test, ... (one per device);\n"
         "the client asks id servers and DDNS names on port 80 and\n"
         "directory servers on 7026 (root, or a network namespace)",
         [&](const std::string&, const std::string& v) {
             ddns_port = std::atoi(v.c_str());
             return true;
         }},
        {"--http-digest", nullptr, "A", "md5 | sha-256: Digest algorithm of the HTTP API login\n(default md5)",
         [&](const std::string&, const std::string& v) {
             const bool ok = v == "md5" || v == "sha-256";
             digest = v == "sha-256" ? DigestAlgorithm::Sha256 : DigestAlgorithm::Md5;
             return ok;
         }},
        {"--media", nullptr, "M",
         "synthetic | h264 | h265: pictures of the live streams\n"
         "(default synthetic: made-up frames no decoder shows);\n"
         "h264 and h265 are a test pattern made once by ffmpeg",
         [&](const std::string&, const std::string& v) {
             const bool ok = v == "synthetic" || v == "h264" || v == "h265";
             media = v == "h264" ? MediaKind::H264 : v == "h265" ? MediaKind::H265 : MediaKind::Synthetic;
             return ok;
         }},
        {"--media-kbps", nullptr, "N",
         "h264 and h265 as a camera's picture at about N kbit/s\n"
         "(a busier picture, every frame of its own size)",
         [&](const std::string&, const std::string& v) {
             media_kbps = std::atoi(v.c_str());
             return media_kbps > 0 && media_kbps <= 100000;
         }},
        {"--audio", nullptr, "", "G.711 A-law sound in the live streams (with h264 or h265)",
         [&](const std::string&, const std::string&) {
             audio = true;
             return true;
         }},
        {"--labelled", nullptr, "",
         "h264 and h265 pictures carry their channel and stream\n"
         "(a code strip along the top and a text \"CH 3 SUB\");\n"
         "sub streams are 320 x 180, main streams 640 x 360",
         [&](const std::string&, const std::string&) {
             labelled = true;
             return true;
         }},
        {"--ptz-channel", nullptr, "N",
         "the camera of channel N of every recorder steers over the\n"
         "private protocol (PTZ, presets and tours), each command\n"
         "logged",
         [&](const std::string&, const std::string& v) {
             ptz_channel = std::atoi(v.c_str());
             return ptz_channel >= 0;
         }},
        {"--fisheye-channel", nullptr, "N",
         "channel N streams a fisheye picture (H.264, 480 x 480,\n"
         "the fisheye flag in its frame heads)",
         [&](const std::string&, const std::string& v) {
             fisheye_channel = std::atoi(v.c_str());
             return fisheye_channel >= 0;
         }},
        {"--lan-spare", nullptr, "ADDR",
         "also play one spare recorder at ADDR (a loopback address\n"
         "other than 127.0.0.1, such as 127.0.0.20), on the port\n"
         "after the devices' (or a free one with --port 0); it is\n"
         "not among the devices above and is found by a LAN range\n"
         "search over ADDR, which it answers on UDP ADDR:9333, and\n"
         "takes network-settings changes for its account",
         [&](const std::string&, const std::string& v) {
             lan_spare = v;
             return true;
         }},
        {"--lan-port", nullptr, "N", "UDP port of the LAN side (default 9333, the devices')",
         [&](const std::string&, const std::string& v) {
             lan_port = std::atoi(v.c_str());
             return lan_port > 0 && lan_port <= 65535;
         }},
        {"--face-device", nullptr, "N", "device N (from 1) reports face alarms",
         [&](const std::string&, const std::string& v) {
             face_device = std::atoi(v.c_str());
             return face_device > 0;
         }},
        {"--face-api", nullptr, "N",
         "device N (from 1) is a face device: face operations and\n"
         "face alarms, its face API (groups \"Stranger\", allow list,\n"
         "block list, internal, visitors) over the HTTP API and the\n"
         "face-parameter socket; repeatable",
         [&](const std::string&, const std::string& v) {
             const int n = std::atoi(v.c_str());
             const bool ok = n > 0;
             face_api_devices.insert(n);
             return ok;
         }},
        {"--ai-recorder", nullptr, "N",
         "device N (from 1) is an AI recorder: a face device that\n"
         "also reports the AI functions of its HTTP API; repeatable\n"
         "(each one also runs its people counting: someone enters or\n"
         "leaves every 3 s, pushed on its alarm sockets or answered\n"
         "to its alarm poll)",
         [&](const std::string&, const std::string& v) {
             const int n = std::atoi(v.c_str());
             const bool ok = n > 0;
             ai_recorders.insert(n);
             face_api_devices.insert(n);
             return ok;
         }},
        {"--ai-lacks-pidlcd", nullptr, "N", "AI recorder N (from 1) reports no perimeter intrusion and\nline crossing",
         [&](const std::string&, const std::string& v) {
             const int n = std::atoi(v.c_str());
             const bool ok = n > 0;
             ai_lacks_pidlcd.insert(n);
             return ok;
         }},
        {"--device-channels", nullptr, "N:COUNT", "device N (from 1) has COUNT channels instead of --channels",
         [&](const std::string&, const std::string& v) {
             const size_t colon = v.find(':');
             const int n = std::atoi(v.c_str());
             const int count = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
             const bool ok = n > 0 && count > 0 && count <= 64;
             device_channels[n] = count;
             return ok;
         }},
        {"--face-library-out", nullptr, "DIR",
         "every face device writes its library faces (id, group,\n"
         "name, picture) to DIR/<name>-library.json after each\n"
         "change",
         [&](const std::string&, const std::string& v) {
             face_library_dir = v;
             return true;
         }},
        {"--ai-store", nullptr, "DIR",
         "every AI recorder writes its stored alarm linkage and\n"
         "face-attendance settings to DIR/<name>-ai.json after\n"
         "each write it keeps",
         [&](const std::string&, const std::string& v) {
             ai_store_dir = v;
             return true;
         }},
        {"--scene-board", nullptr, "",
         "the AI recorder's people counting has its occupancy\n"
         "board on (pictures in their proportions, 4 s each)",
         [&](const std::string&, const std::string&) {
             scene_board = true;
             return true;
         }},
        {"--scene-past-hours", nullptr, "",
         "the AI recorder's people counting starts with visitors\n"
         "in today's earlier hours (from 07:00)",
         [&](const std::string&, const std::string&) {
             scene_past_hours = true;
             return true;
         }},
        {"--scene-channels", nullptr, "C:G",
         "the AI recorder counts on C channels in G groups instead\n"
         "of up to 4 channels in 2 groups",
         [&](const std::string&, const std::string& v) {
             return std::sscanf(v.c_str(), "%d:%d", &scene_channels, &scene_groups) == 2 && scene_channels > 0 &&
                    scene_channels <= 1024 && scene_groups > 0 && scene_groups <= 64;
         }},
        {"--face-log", nullptr, "FILE",
         "one JSON line per face API request (device, transport,\n"
         "path, body) appended to FILE",
         [&](const std::string&, const std::string& v) {
             face_log = v;
             return true;
         }},
        {"--repeat-visitors", nullptr, "N:COUNT:PERSONS",
         "face device N's snapped faces of today are COUNT faces\n"
         "of PERSONS scripted persons who come back over its\n"
         "channels; the first persons are library faces",
         [&](const std::string&, const std::string& v) {
             int n = 0, count = 0, persons = 0;
             char tail = 0;
             const bool ok = std::sscanf(v.c_str(), "%d:%d:%d%c", &n, &count, &persons, &tail) == 3 && n > 0 &&
                             count >= 0 && persons > 0;
             repeat_visitors[n] = {count, persons};
             return ok;
         }},
        {"--snapped-faces", nullptr, "N:COUNT",
         "face device N (from 1) keeps COUNT snapped faces of today\n"
         "over its channels (in the hours of the demo recordings),\n"
         "their pictures made at start",
         [&](const std::string& a, const std::string& v) {
             int n = 0, count = 0;
             char tail = 0;
             const bool ok = std::sscanf(v.c_str(), "%d:%d%c", &n, &count, &tail) == 2 && n > 0 && count >= 0;
             (a == "--snapped-faces" ? snapped_faces : snapped_objects)[n] = count;
             return ok;
         }},
        {"--snapped-hours", nullptr, "N:HH:MM-HH:MM",
         "face device N's snapped faces of today lie in that span of\n"
         "its day instead, also where it is still to come (a fixed\n"
         "day: who is late or leaves early does not move with the\n"
         "hour the run starts)",
         [&](const std::string&, const std::string& v) {
             int n = 0, h1 = 0, m1 = 0, h2 = 0, m2 = 0;
             char tail = 0;
             const bool ok = std::sscanf(v.c_str(), "%d:%d:%d-%d:%d%c", &n, &h1, &m1, &h2, &m2, &tail) == 5 &&
                             n > 0 && h1 >= 0 && m1 >= 0 && m1 < 60 && h2 >= 0 && m2 >= 0 && m2 < 60 &&
                             h1 * 60 + m1 < h2 * 60 + m2 && h2 * 60 + m2 <= 24 * 60;
             snapped_hours[n] = {(h1 * 60 + m1) * 60, (h2 * 60 + m2) * 60};
             return ok;
         }},
        {"--snapped-objects", nullptr, "N:COUNT", "the same for snapped humans and vehicles",
         [&](const std::string& a, const std::string& v) {
             int n = 0, count = 0;
             char tail = 0;
             const bool ok = std::sscanf(v.c_str(), "%d:%d%c", &n, &count, &tail) == 2 && n > 0 && count >= 0;
             (a == "--snapped-faces" ? snapped_faces : snapped_objects)[n] = count;
             return ok;
         }},
        {"--attendance", nullptr, "N:COUNT",
         "face device N (from 1) has COUNT employees in its allow\n"
         "list and two weeks of their attendance up to now: a first\n"
         "and a last sighting per working day near 08:30 and 17:30,\n"
         "some late, early, absent or on overtime",
         [&](const std::string&, const std::string& v) {
             int n = 0, count = 0;
             char tail = 0;
             const bool ok = std::sscanf(v.c_str(), "%d:%d%c", &n, &count, &tail) == 2 && n > 0 && count >= 0;
             attendance[n] = count;
             return ok;
         }},
        {"--board-day", nullptr, "N",
         "face device N (from 1) holds six persons of the allow\n"
         "list with a designed day for the attendance board (early,\n"
         "exactly on time, late, leaving early, both, seen once),\n"
         "sighted today up to now",
         [&](const std::string&, const std::string& v) {
             const int n = std::atoi(v.c_str());
             const bool ok = n > 0;
             board_day.insert(n);
             return ok;
         }},
        {"--face-library", nullptr, "N",
         "every face device's library holds N faces with pictures\n"
         "in each of the allow list, the block list and visitors\n"
         "(default 0: an empty library); every fourth snapped face\n"
         "is then one of the first four of the allow list or the\n"
         "visitors",
         [&](const std::string&, const std::string& v) {
             face_library = std::atoi(v.c_str());
             return face_library >= 0;
         }},
        {"--face-db", nullptr, "DIR",
         "every face device keeps a face database file of its own\n"
         "in DIR (\"<name>.db\", --face-db-bytes bytes, default\n"
         "1200000), which the maintenance request backs up and\n"
         "an import replaces",
         [&](const std::string&, const std::string& v) {
             face_db_dir = v;
             return true;
         }},
        {"--face-db-bytes", nullptr, "N", "the size of each of those files",
         [&](const std::string&, const std::string& v) {
             face_db_bytes = std::atoll(v.c_str());
             return face_db_bytes >= 0;
         }},
        {"--face-lacks-group", nullptr, "N:NAME", "face device N (from 1) has no face group NAME",
         [&](const std::string&, const std::string& v) {
             const size_t colon = v.find(':');
             const bool ok = colon != std::string::npos && std::atoi(v.c_str()) > 0;
             if (ok)
                 face_lacks_group[std::atoi(v.c_str())] = v.substr(colon + 1);
             return ok;
         }},
        {"--face-refuses", nullptr, "N:PATH",
         "face device N (from 1) answers the face request of\n"
         "that path (or msgType) with the scalar \"Result\" 1",
         [&](const std::string&, const std::string& v) {
             // N:PATH: device N answers that face request with the scalar "Result" 1.
             const size_t colon = v.find(':');
             const bool ok = colon != std::string::npos && std::atoi(v.c_str()) > 0 && colon + 1 < v.size();
             if (ok)
                 face_refuses[std::atoi(v.c_str())].push_back(v.substr(colon + 1));
             return ok;
         }},
        {"--face-models", nullptr, "N",
         "face device N (from 1) has a recognition model per\n"
         "channel: two model names in turn, automatic model\n"
         "selection offered (off)",
         [&](const std::string&, const std::string& v) {
             const bool ok = std::atoi(v.c_str()) > 0;
             face_models.insert(std::atoi(v.c_str()));
             return ok;
         }},
        {"--face-group-size", nullptr, "N:COUNT",
         "face device N (from 1) holds COUNT more faces in its\n"
         "allow list (ids from 7001, \"Member 1\"...)",
         [&](const std::string&, const std::string& v) {
             const size_t colon = v.find(':');
             const bool ok =
                 colon != std::string::npos && std::atoi(v.c_str()) > 0 && std::atoi(v.c_str() + colon + 1) > 0;
             if (ok)
                 face_group_size[std::atoi(v.c_str())] = std::atoi(v.c_str() + colon + 1);
             return ok;
         }},
        {"--face-extra-groups", nullptr, "N:COUNT",
         "face device N (from 1) holds COUNT face groups of its\n"
         "own after the standard ones (ids from 6, \"Group 6\"...,\n"
         "allow and deny policies in turn); they can be deleted",
         [&](const std::string&, const std::string& v) {
             const size_t colon = v.find(':');
             const int count = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
             const bool ok = std::atoi(v.c_str()) > 0 && count > 0 && count <= 64;
             if (ok)
                 face_extra_groups[std::atoi(v.c_str())] = count;
             return ok;
         }},
        {"--face-push", nullptr, "N",
         "device N (from 1) pushes face alarms: every\n"
         "--face-push-every S seconds (default 6) matched faces of\n"
         "the allow and block lists, an unmatched face and an\n"
         "object with pictures, now and then a scene report",
         [&](const std::string&, const std::string& v) {
             face_push = std::atoi(v.c_str());
             return face_push > 0;
         }},
        {"--face-push-every", nullptr, "S", "seconds between two pushes of --face-push (default 6)",
         [&](const std::string&, const std::string& v) {
             face_push_every = std::atoi(v.c_str());
             return face_push_every > 0;
         }},
        {"--params-silent-device", nullptr, "N", "device N (from 1) never answers a parameter query or set",
         [&](const std::string&, const std::string& v) {
             params_silent_device = std::atoi(v.c_str());
             return params_silent_device > 0;
         }},
        {"--hybrid-device", nullptr, "N",
         "device N (from 1) is a hybrid recorder: its first half\n"
         "of channels are analog inputs (\"AnalogChNum\")",
         [&](const std::string&, const std::string& v) {
             hybrid_device = std::atoi(v.c_str());
             return hybrid_device > 0;
         }},
        {"--poe-device", nullptr, "N",
         "device N (from 1) is a recorder with two PoE ports\n"
         "(\"MaxPOENum\"): its first two IP channels are theirs",
         [&](const std::string&, const std::string& v) {
             poe_device = std::atoi(v.c_str());
             return poe_device > 0;
         }},
        {"--online-upgrade-device", nullptr, "N",
         "device N (from 1) knows of a newer firmware of its maker\n"
         "(V2.1.0) and takes online upgrades",
         [&](const std::string&, const std::string& v) {
             online_upgrade_device = std::atoi(v.c_str());
             return online_upgrade_device > 0;
         }},
        {"--ftp-upgrade-device", nullptr, "N",
         "device N (from 1) has a firmware file prepared for it on\n"
         "its FTP upgrade server (and no online upgrade)",
         [&](const std::string&, const std::string& v) {
             ftp_upgrade_device = std::atoi(v.c_str());
             return ftp_upgrade_device > 0;
         }},
        {"--camera-device", nullptr, "N",
         "device N (from 1) is an IP camera of one channel on the\n"
         "private protocol (its record schedule is the camera's)\n"
         "with a PIR sensor",
         [&](const std::string&, const std::string& v) {
             camera_device = std::atoi(v.c_str());
             return camera_device > 0;
         }},
        {"--http-camera", nullptr, "N",
         "device N (from 1) is a camera of one channel reached over\n"
         "the HTTP API: PTZ with a motorised lens, a flood light,\n"
         "a siren and a red-blue light, half-duplex talk",
         [&](const std::string&, const std::string& v) {
             http_camera = std::atoi(v.c_str());
             return http_camera > 0;
         }},
        {"--param-records", nullptr, "DIR",
         "keep parameter records per channel (motion detection,\n"
         "stream encodings, alarms, image, colour, on-screen text,\n"
         "masks, focus, fisheye, audio, network, e-mail, filters ...),\n"
         "each device in DIR/<name>, where\n"
         "saved settings stay for the next start",
         [&](const std::string&, const std::string& v) {
             param_records = v;
             return true;
         }},
        {"--alarm-demo", nullptr, "S",
         "every S seconds a device raises an alarm on one of its\n"
         "channels in turn (motion mostly, now and then alarm input\n"
         "or PIR), ends it 4 s later, every tenth time reports\n"
         "a hard-disk fault and every sixth time sends a JSON\n"
         "alarm text (report 287: a device log entry with\n"
         "\"logInfo\" ended by a zero, or one without, unended)",
         [&](const std::string&, const std::string& v) {
             alarm_demo = std::atoi(v.c_str());
             return alarm_demo > 0;
         }},
        {"--lan-spare-first-login", nullptr, "",
         "the spare waits for its first password (the HTTP API's\n"
         "range says so; \"/API/FirstLogin/Password/Set\" sets it)",
         [&](const std::string&, const std::string&) {
             spare_first_login = true;
             return true;
         }},
        {"--operators", nullptr, "",
         "every device keeps two operator accounts besides the\n"
         "login account (\"operator1\" on channels 1 and 2,\n"
         "\"operator2\" on channel 1)",
         [&](const std::string&, const std::string&) {
             operators = true;
             return true;
         }},
        {"--device-log-days", nullptr, "N",
         "every device's own log holds N days up to now, entries of\n"
         "every log type each day (system, configuration, alarm,\n"
         "account, record, storage, network, smart analysis)",
         [&](const std::string&, const std::string& v) {
             device_log_days = std::atoi(v.c_str());
             return device_log_days > 0 && device_log_days <= 31;
         }},
        {"--recorded-days", nullptr, "N",
         "every channel holds recordings of the last N days and of\n"
         "today so far: each day a continuous file at 08:00 and\n"
         "19:15 and a motion file at 12:30 (record types 1 and 4,\n"
         "the search's normal and motion bits); the noon file has\n"
         "motion in the picture's top left corner, the evening\n"
         "file in its bottom right; a face device's snapped faces\n"
         "of library people each get sixteen seconds around them",
         [&](const std::string&, const std::string& v) {
             recorded_days = std::atoi(v.c_str());
             return recorded_days >= 0 && recorded_days <= 31;
         }},
        {"--recorded-seconds", nullptr, "N", "the length of each of those files (1 to 120, default 5)",
         [&](const std::string&, const std::string& v) {
             recorded_seconds = std::atoi(v.c_str());
             return recorded_seconds >= 1 && recorded_seconds <= 120;
         }},
        {"--smart-search", nullptr, "",
         "recorders announce the smart record search (a day\n"
         "search for a region finds the files with motion in it)",
         [&](const std::string&, const std::string&) {
             smart_search = true;
             return true;
         }},
        {"--playback-real-time", nullptr, "",
         "remote playback over the private protocol sends its\n"
         "frames at the pace of their recorded times, two seconds\n"
         "ahead at most (by default as fast as the socket takes\n"
         "them); the stream protocol's batches keep the client's pace",
         [&](const std::string&, const std::string&) {
             playback_real_time = true;
             return true;
         }},
        {"--verbose", "-v", "",
         "print logins, stream opens, closes and switches as they happen\n"
         "(with the stream keys), and each change of a camera's\n"
         "flood light or siren, whoever made it, and what each\n"
         "firmware upgrade delivered (kind, size, SHA-256, progress)",
         [&](const std::string&, const std::string&) {
             verbose = true;
             return true;
         }},
        {"--stdin-commands", nullptr, "",
         "read changes made on the devices themselves from standard\n"
         "input, one a line (device N from 1):\n"
         "  light N CH MODE   flood light of channel CH: 0 off, 1 on\n"
         "  record N CH TYPE  channel CH records (type 1 and up) or\n"
         "                    stops (0)\n"
         "  withhold N CH 1|0 channel CH's pictures held back (1)\n"
         "                    or sent again (0); streams stay open\n"
         "  faces N CH COUNT [TIME]\n"
         "                    a burst of COUNT face alarm records on\n"
         "                    channel CH: allow or block list\n"
         "                    matches, unmatched faces and\n"
         "                    objects in turn, snapped now or at\n"
         "                    TIME (the device's wall clock in\n"
         "                    seconds, written as if UTC)\n"
         "  faceops N 1|0     the device reports face operations\n"
         "                    (1) or not (0) from its next login on\n"
         "each answered by one line \"zt_devsim: ok ...\" or\n"
         "\"zt_devsim: error ...\"",
         [&](const std::string&, const std::string&) {
             stdin_commands = true;
             return true;
         }},
        {"--fleet", nullptr, "N", "N identities with profiles and accounts of their own\n(see the fleet options below)",
         // Taken before this loop: the fleet has options of its own.
         [](const std::string&, const std::string&) { return true; }},
        {"--help", "-h", "", "this text",
         [&](const std::string&, const std::string&) {
             help = true;
             return true;
         }},
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const Option* option = nullptr;
        for (const Option& o : options)
            if (a == o.name || (o.alias && a == o.alias))
                option = &o;
        std::string v;
        bool ok = option != nullptr;
        if (ok && *option->arg)
            ok = take(i, argc, argv, v);
        if (ok)
            ok = option->set(a, v);
        if (help) {
            print_usage(options);
            std::fputs(zt_devsim_cli::kFleetUsage, stdout);
            return 0;
        }
        if (!ok) {
            std::fprintf(stderr, "zt_devsim: bad option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    const LoginMode cycle[] = {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm};
    std::optional<LoginMode> fixed;
    if (mode != "mixed" && !(fixed = login_mode_from_name(mode))) {
        std::fprintf(stderr, "zt_devsim: unknown mode %s\n", mode.c_str());
        return 2;
    }
    if (count < 1 || count > 1000 || first_port < 0 || first_port + count - 1 > 65535) {
        std::fprintf(stderr, "zt_devsim: bad --count or --port\n");
        return 2;
    }
    if (keys.empty()) {
        std::random_device rd;
        std::string hex;
        for (int i = 0; i < 64; ++i)
            hex += "0123456789abcdef"[rd() & 15];
        keys["sim-key"] = hex;
    }

    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<LookupServer>> lookups;
    std::unique_ptr<Device> spare;
    std::unique_ptr<LanSide> lan;
    size_t seen_lan = 0;
    try {
        for (int i = 0; i < count; ++i) {
            DeviceConfig c;
            c.name = "sim" + std::to_string(i + 1);
            c.bind_address = bind;
            c.port = first_port ? uint16_t(first_port + i) : 0;
            c.login = fixed ? *fixed : cycle[i % 4];
            c.user = user;
            c.password = password;
            c.channels = device_channels.count(i + 1) ? device_channels[i + 1] : channels;
            c.serial = "ZTSIM" + std::to_string(100000000 + i + 1);
            c.stream_keys = keys;
            c.http_digest = digest;
            c.media = media;
            c.media_kbps = media_kbps;
            c.audio = audio;
            c.fisheye_channel = fisheye_channel;
            if (ptz_channel >= 0)
                c.ptz_channels = {ptz_channel};
            c.labelled_streams = labelled;
            c.playback_real_time = playback_real_time;
            c.print_live_log = verbose;
            if (i + 1 == face_device) {
                // Face alarms: bit 6 of the first word of ControlBitArray.
                c.info_overlay = [](Bytes& block) {
                    if (block.size() > 552)
                        block[552] |= 0x40;
                };
            }
            if (face_api_devices.count(i + 1))
                c.face_api = true;
            if (ai_recorders.count(i + 1)) {
                c.ai_recorder = true;
                c.ai_pidlcd = !ai_lacks_pidlcd.count(i + 1);
            }
            if (i + 1 == hybrid_device) {
                const uint8_t analog = uint8_t(channels / 2 > 0 ? channels / 2 : 1);
                const auto other = c.info_overlay;
                c.info_overlay = [analog, other](Bytes& block) {
                    if (other)
                        other(block);
                    if (block.size() > 245)
                        block[245] = analog;
                };
            }
            // The channels each recorder's IP channel records give its PoE ports.
            constexpr uint8_t kPoePorts = 2;
            if (i + 1 == poe_device) {
                const auto other = c.info_overlay;
                c.info_overlay = [other](Bytes& block) {
                    if (other)
                        other(block);
                    if (block.size() > 233)
                        block[233] = kPoePorts; // "MaxPOENum"
                };
            }
            // Firmware offers: bit 25 of "ControlBit" (byte 467) is the online
            // upgrade, bit 30 of the word at 228 (byte 231) the FTP upgrade.
            if (i + 1 == online_upgrade_device || i + 1 == ftp_upgrade_device) {
                const bool ftp = i + 1 == ftp_upgrade_device;
                c.firmware_offered = "V2.1.0";
                const auto other = c.info_overlay;
                c.info_overlay = [other, ftp](Bytes& block) {
                    if (other)
                        other(block);
                    if (block.size() <= 467)
                        return;
                    if (ftp) {
                        block[467] &= uint8_t(~0x02);
                        block[231] |= 0x40;
                        block[173] = 1; // "ISAdmin": the FTP upgrade is the administrator's
                    } else {
                        block[467] |= 0x02;
                    }
                };
            }
            if (i + 1 == camera_device) {
                c.channels = 1;
                c.device_kind = 4; // an IP camera on the private protocol
                // With a PIR sensor (its PIR record says so once records are kept).
                const auto other = c.info_overlay;
                c.info_overlay = [other](Bytes& block) {
                    if (other)
                        other(block);
                    zt_devsim::announce_pir(block);
                };
            }
            if (i + 1 == http_camera) {
                c.channels = 1;
                c.device_kind = 4; // a camera
                c.http_abilities = {{"Mainstream", "Substream", "Ptz", "Floodlight", "AudioAlarm", "RedBlueLight", "TalkHalf"}};
            }
            c.smart_search = smart_search && c.device_kind != 4;
            devices.push_back(std::make_unique<Device>(c));
            if (c.face_api && !face_log.empty())
                devices.back()->face_api().set_log_file(face_log);
            if (c.ai_recorder && !ai_store_dir.empty())
                devices.back()->face_api().alarm_linkage().set_store_file(ai_store_dir + "/" + c.name + "-ai.json");
            std::vector<zt_devsim::SnappedFace> snapped_people;
            if (c.face_api && (snapped_faces.count(i + 1) || snapped_objects.count(i + 1) || repeat_visitors.count(i + 1))) {
                zt_devsim::WallSpans hours = zt_devsim::todays_recording_hours(std::time(nullptr));
                if (snapped_hours.count(i + 1)) {
                    const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
                    const int64_t midnight = wall - ((wall % 86400) + 86400) % 86400;
                    hours = {{midnight + snapped_hours[i + 1].first, midnight + snapped_hours[i + 1].second}};
                }
                std::vector<zt_devsim::SnappedFace> faces = zt_devsim::make_snapped_faces(c.channels, snapped_faces[i + 1], hours);
                // Some snapped faces are people of the library, so a comparison finds them.
                std::vector<std::pair<int64_t, int64_t>> people;
                for (int k = 0; k < std::min(face_library, 4); ++k) {
                    people.push_back({1001 + k, 2});
                    people.push_back({5001 + k, 5});
                }
                zt_devsim::assign_people(faces, people, 4);
                if (repeat_visitors.count(i + 1))
                    faces = zt_devsim::make_visitor_faces(c.channels, repeat_visitors[i + 1].first,
                                                          repeat_visitors[i + 1].second, people, hours);
                snapped_people = faces;
                zt_devsim::set_snapped_faces(*devices.back(), std::move(faces));
                zt_devsim::set_snapped_objects(*devices.back(),
                                               zt_devsim::make_snapped_objects(c.channels, snapped_objects[i + 1], hours));
                zt_devsim::warm_snapped_pictures(*devices.back());
            }
            if (c.face_api && face_library > 0)
                zt_devsim::seed_face_library(devices.back()->face_api(), face_library, c.media_cache_dir);
            if (c.face_api && !face_library_dir.empty())
                zt_devsim::set_library_file(devices.back()->face_api(), face_library_dir + "/" + c.name + "-library.json");
            // Repeat visitors of the library carry extra pictures: two more
            // for the second staff member, one for the second visitor.
            if (c.face_api && face_library > 1 && repeat_visitors.count(i + 1)) {
                zt_devsim::FaceApi& api = devices.back()->face_api();
                for (uint32_t colour : {0x3a8a5aU, 0x5aaa7aU})
                    zt_devsim::add_extra_face(api, 1002, zt_devsim::colour_jpeg_base64(colour, 96, 112, c.media_cache_dir));
                zt_devsim::add_extra_face(api, 5002, zt_devsim::colour_jpeg_base64(0x6a7ad2U, 96, 112, c.media_cache_dir));
            }
            if (c.face_api && (attendance.count(i + 1) || board_day.count(i + 1))) {
                std::vector<zt_devsim::SnappedFace> faces = snapped_people;
                const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
                std::vector<zt_devsim::SnappedFace> seen;
                if (attendance.count(i + 1))
                    seen = zt_devsim::attendance_sightings(
                        zt_devsim::seed_employees(devices.back()->face_api(), attendance[i + 1], c.media_cache_dir),
                        c.channels, wall, 14);
                if (board_day.count(i + 1)) {
                    const std::vector<zt_devsim::SnappedFace> day =
                        zt_devsim::board_day_sightings(devices.back()->face_api(), c.channels, wall, c.media_cache_dir);
                    seen.insert(seen.end(), day.begin(), day.end());
                }
                faces.insert(faces.end(), seen.begin(), seen.end());
                // Recordings only around the last four days' sightings: each
                // of their frames is made at start.
                for (const zt_devsim::SnappedFace& f : seen)
                    if (f.start >= wall - 4 * 86400)
                        snapped_people.push_back(f);
                zt_devsim::set_snapped_faces(*devices.back(), std::move(faces));
            }
            if (c.face_api && face_models.count(i + 1)) {
                std::vector<zt_devsim::RecognitionModel> rows;
                for (int ch = 0; ch < std::max(c.channels, 1); ++ch)
                    rows.push_back({"CH" + std::to_string(ch + 1), ch % 2 ? "FR-Lite v1" : "FR-Large v2",
                                    "FD-Standard", ch == 0, false});
                devices.back()->face_api().set_recognition_models(rows, true, false);
            }
            if (c.face_api && face_group_size.count(i + 1)) {
                const uint32_t colours[] = {0x4a8ad2, 0x6ad24a, 0xd2b44a, 0x9a4ad2, 0x4ad2c4, 0xd24a8a};
                for (int k = 0; k < face_group_size[i + 1]; ++k) {
                    zt_devsim::LibraryFace f;
                    f.id = 7001 + k;
                    f.group = 2;
                    f.name = "Member " + std::to_string(k + 1);
                    f.sex = k % 2;
                    f.age = 22 + k % 40;
                    f.image = zt_devsim::colour_jpeg_base64(colours[k % 6], 96, 112, c.media_cache_dir);
                    zt_devsim::add_library_face(devices.back()->face_api(), f);
                }
            }
            if (c.face_api && face_extra_groups.count(i + 1)) {
                std::vector<zt_devsim::FaceGroup> groups = zt_devsim::standard_face_groups();
                for (int k = 0; k < face_extra_groups[i + 1]; ++k) {
                    zt_devsim::FaceGroup g;
                    g.id = 6 + k;
                    g.name = "Group " + std::to_string(g.id);
                    g.policy = k % 2;
                    g.similarity = 70 + k % 3 * 10;
                    groups.push_back(g);
                }
                devices.back()->face_api().set_groups(groups);
            }
            if (c.face_api && face_refuses.count(i + 1))
                for (const std::string& path : face_refuses[i + 1])
                    devices.back()->face_api().set_fault(path, zt_devsim::FaceFault::ResultError);
            if (c.face_api && face_lacks_group.count(i + 1)) {
                std::vector<zt_devsim::FaceGroup> groups;
                for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
                    if (g.name != face_lacks_group[i + 1])
                        groups.push_back(g);
                devices.back()->face_api().set_groups(groups);
            }
            if (c.face_api && !face_db_dir.empty()) {
                std::string name = c.name;
                for (char& ch : name)
                    if (ch == '/' || ch == ' ')
                        ch = '_';
                const std::string path = face_db_dir + "/" + name + ".db";
                if (!devices.back()->face_api().database().make_file(path, uint64_t(face_db_bytes), uint32_t(i + 1)))
                    std::fprintf(stderr, "zt_devsim: cannot write %s\n", path.c_str());
            }
            if (i + 1 == params_silent_device) {
                Faults f = devices.back()->faults();
                f.params_silent = true;
                devices.back()->set_faults(f);
            }
            if (i + 1 == ftp_upgrade_device) {
                // The FTP upgrade query's answer: a file is ready (status 1 at byte 4).
                Bytes files(264, 0);
                files[4] = 1;
                devices.back()->features().set_test_answer(626, files);
            }
            if (recorded_days > 0)
                add_recorded_days(*devices.back(), c.channels, recorded_days, recorded_seconds, snapped_people);
            if (operators)
                devices.back()->features().set_accounts(zt_devsim::two_operators());
            if (device_log_days > 0)
                devices.back()->features().set_device_log(zt_devsim::device_log_of_days(device_log_days, std::time(nullptr)));
            if (!param_records.empty()) {
                zt_devsim::ParamRecords& r = devices.back()->features().records();
                // Every other recorder has neither IPv6 nor the newer e-mail layout.
                zt_devsim::add_network_records(r, devices.size() % 2 == 1, false);
                // Recorders bind IP cameras; the cameras have no IP channels.
                if (c.device_kind != 4)
                    zt_devsim::add_recorder_records(r, kPoePorts);
                // Cameras analyse their picture (the engine on their one channel); recorders hear and see tampering.
                if (c.device_kind == 4)
                    zt_devsim::add_smart_records(r, 0);
                if (i + 1 == camera_device)
                    zt_devsim::set_pir_channels(r, {0});
                else
                    zt_devsim::add_sound_occlusion_records(r);
                // Each device reports its own P2P id: one shared by several is a conflict to the client.
                zt_devsim::add_system_records(r, devices.size() % 2 == 1, c.name, c.serial);
                r.keep_in(param_records + "/" + c.name);
                r.enable(true);
                // The configuration the device hands out to an export.
                const std::string cfg = param_records + "/" + c.name + "/configuration.bin";
                if (::access(cfg.c_str(), F_OK) != 0)
                    write_configuration(cfg, c.name);
                devices.back()->features().set_export_file(cfg);
            }
            std::printf("zt_devsim: %s %s listening on %s:%u%s\n", c.name.c_str(), login_mode_name(c.login),
                        bind.c_str(), devices.back()->port(), i + 1 == http_camera ? " (PTZ camera, HTTP API)" : "");
        }
        if (!lan_spare.empty()) {
            DeviceConfig c;
            c.name = "spare";
            c.bind_address = lan_spare;
            c.port = first_port ? uint16_t(first_port + count) : 0;
            c.login = LoginMode::Plain;
            c.user = user;
            c.password = password;
            c.channels = channels;
            c.serial = "ZTSIMSPARE01";
            c.mac = "00:11:22:5A:54:01";
            c.stream_keys = keys;
            c.http_digest = digest;
            c.media = media;
            c.audio = audio;
            spare = std::make_unique<Device>(c);
            if (spare_first_login) {
                HttpFaults f;
                f.first_login = true;
                spare->set_http_faults(f);
            }
            lan = std::make_unique<LanSide>(lan_spare, uint16_t(lan_port));
            LanIdentity id = lan_identity_of(*spare);
            id.name = "spare";
            lan->add(id);
            std::printf("zt_devsim: spare %s listening on %s:%u, LAN search on udp %s:%d%s\n", login_mode_name(c.login),
                        lan_spare.c_str(), spare->port(), lan_spare.c_str(), lan_port,
                        spare_first_login ? " (waits for its first password)" : "");
        }
        auto lookup = [&](LookupServer::Kind k, int port, const char* what) {
            if (port < 0)
                return;
            auto s = std::make_unique<LookupServer>(k, bind, uint16_t(port));
            for (size_t i = 0; i < devices.size(); ++i) {
                char id[32];
                std::snprintf(id, sizeof id, "SIM%04zu", i + 1);
                std::string key = k == LookupServer::Kind::Ddns ? "sim" + std::to_string(i + 1) + ".ddns.test" : id;
                s->set_entry(key, {bind, devices[i]->port(), ""});
            }
            std::printf("zt_devsim: %s on %s:%u\n", what, bind.c_str(), s->port());
            lookups.push_back(std::move(s));
        };
        lookup(LookupServer::Kind::IdServer, id_port, "id server");
        lookup(LookupServer::Kind::Directory, dir_port, "directory server");
        lookup(LookupServer::Kind::Ddns, ddns_port, "ddns redirect");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zt_devsim: %s\n", e.what());
        return 1;
    }
    std::printf("zt_devsim: account %s, %d channels each; Ctrl-C stops\n", user.c_str(), channels);
    if (verbose)
        for (auto& [id, key] : keys)
            std::printf("zt_devsim: stream key id %s key %s\n", id.c_str(), key.c_str());
    std::fflush(stdout);

    std::vector<size_t> seen_logins(devices.size()), seen_streams(devices.size()), seen_status(devices.size());
    std::vector<size_t> seen_log_searches(devices.size());
    // The demo alarms: (device, kind, channel) to end, and when.
    struct PendingEnd {
        size_t device;
        uint16_t kind;
        int channel;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<PendingEnd> ends;
    auto next_alarm = std::chrono::steady_clock::now() + std::chrono::seconds(alarm_demo);
    unsigned demo_round = 0;
    auto next_faces = std::chrono::steady_clock::now() + std::chrono::seconds(face_push_every);
    unsigned face_round = 0;
    // The AI recorders' people counting: someone enters or leaves every few
    // seconds (scaled by ZT_TIME_SCALE), pushed at once to private-protocol
    // alarm sockets, or as the answer of the HTTP API's alarm poll, which
    // each AI recorder holds longer than a step.
    const auto scene_every = std::chrono::milliseconds(zt::scaled_ms(3000));
    auto next_scene = std::chrono::steady_clock::now() + scene_every;
    unsigned scene_round = 0;
    // Every AI recorder counts people of its own, from the same start.
    const unsigned scene_first = scene_round;
    for (int n : ai_recorders) {
        if (size_t(n) > devices.size())
            continue;
        Device& d = *devices[size_t(n - 1)];
        d.ai_alarm().set_http_hold_ms(int(zt::scaled_ms(5000)));
        scene_round = scene_first;
        if (scene_channels > 0)
            zt_devsim::scene_configure(d.face_api(), scene_channels, scene_groups);
        else
            zt_devsim::scene_configure(d.face_api(), std::min(std::max(d.config().channels, 1), 4), 2);
        if (scene_board)
            zt_devsim::scene_board(d.face_api(), true, false, 4);
        if (scene_past_hours)
            zt_devsim::scene_fill_past_hours(d.face_api(), scene_round);
        for (unsigned first = scene_round; scene_round < first + 12; ++scene_round)
            zt_devsim::scene_step(d.face_api(), scene_round);
    }
    std::string pending_input;
    std::vector<std::map<std::string, std::string>> seen_lights(devices.size());
    std::vector<size_t> seen_upgrades(devices.size());
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto now = std::chrono::steady_clock::now();
        if (stdin_commands)
            run_stdin_commands(devices, pending_input);
        for (size_t k = 0; k < ends.size();) {
            if (ends[k].at <= now) {
                devices[ends[k].device]->raise_alarm(ends[k].kind, ends[k].channel, false);
                ends.erase(ends.begin() + long(k));
            } else {
                ++k;
            }
        }
        if (!ai_recorders.empty() && now >= next_scene) {
            next_scene = now + scene_every;
            for (int n : ai_recorders)
                if (size_t(n) <= devices.size()) {
                    Device& d = *devices[size_t(n - 1)];
                    zt_devsim::scene_step(d.face_api(), scene_round);
                    zt_devsim::push_cc_report(d);
                }
            ++scene_round;
        }
        if (face_push > 0 && size_t(face_push) <= devices.size() && now >= next_faces) {
            next_faces = now + std::chrono::seconds(face_push_every);
            Device& d = *devices[size_t(face_push - 1)];
            const int chs = std::max(d.config().channels, 1);
            const int ch = int(face_round % unsigned(chs));
            using R = zt_devsim::FaceAlarmRecord;
            std::vector<R> round;
            R allowed;
            allowed.kind = R::MatchedFace;
            allowed.channel = ch;
            allowed.group = 2;
            allowed.face_id = 1001 + face_round % 3;
            allowed.name = "Staff " + std::to_string(allowed.face_id - 1000);
            allowed.similarity = 91.25;
            allowed.colour = 0x33c46a;
            R blocked = allowed;
            blocked.group = 3;
            blocked.face_id = 2001;
            blocked.name = "Barred visitor";
            blocked.similarity = 84.5;
            blocked.colour = 0xd24a4a;
            R unknown;
            unknown.channel = ch;
            unknown.colour = 0x9a8c7a;
            R object;
            object.kind = R::Object;
            object.channel = ch;
            object.object_type = int(face_round % 6) + 1;
            object.colour = 0x4a7ad2;
            round = {allowed, blocked, unknown, object};
            const int pushes = zt_devsim::push_face_alarms(d, round);
            if (face_round % 5 == 4)
                zt_devsim::push_scene_report(d, ch, int(face_round), int(face_round / 2));
            std::printf("zt_devsim: %s face alarms on channel %d (%d push(es))\n", d.config().name.c_str(), ch, pushes);
            std::fflush(stdout);
            ++face_round;
        }
        if (alarm_demo > 0 && !devices.empty() && now >= next_alarm) {
            next_alarm = now + std::chrono::seconds(alarm_demo);
            const size_t dev = demo_round % devices.size();
            const int ch = int((demo_round / devices.size()) % unsigned(std::max(channels, 1)));
            const uint16_t kind = demo_round % 5 == 3 ? 192 : demo_round % 7 == 5 ? 187 : 191;
            const int got = devices[dev]->raise_alarm(kind, ch, true);
            std::printf("zt_devsim: %s alarm %u on channel %d (%d private connection(s) and the HTTP events)\n",
                        devices[dev]->config().name.c_str(), unsigned(kind), ch, got);
            ends.push_back({dev, kind, ch, now + std::chrono::seconds(4)});
            // A disk error (state 2; a recorder's 1 is a sound disk).
            if (demo_round % 10 == 9)
                std::printf("zt_devsim: %s disk fault to %d connection(s)\n", devices[dev]->config().name.c_str(),
                            devices[dev]->report_disk(2));
            if (demo_round % 6 == 5) {
                // A device log entry (a login, as devices log it) ended by its
                // zero, or a text without "logInfo" and without the zero.
                const bool log = demo_round % 12 == 5;
                const std::string text = log ? R"({"logInfo":{"MainType":0,"SubType":8,"Operation":19}})"
                                             : R"({"alarmInfo":{"channel":)" + std::to_string(ch) + "}}";
                std::printf("zt_devsim: %s JSON alarm text to %d connection(s)\n", devices[dev]->config().name.c_str(),
                            devices[dev]->report_json_alarm(text, log));
            }
            std::fflush(stdout);
            ++demo_round;
        }
        if (!verbose)
            continue;
        if (lan) {
            auto reqs = lan->requests();
            for (; seen_lan < reqs.size(); ++seen_lan) {
                const LanRequest& r = reqs[seen_lan];
                std::printf("zt_devsim: lan %s from %s type %u%s%s\n", r.to.c_str(), r.from.c_str(), r.type,
                            r.is_change ? (r.accepted ? " change accepted" : " change refused") : "",
                            r.answered_by.empty() ? "" : " answered");
            }
        }
        for (size_t i = 0; i < devices.size(); ++i) {
            // Flood light and siren as the HTTP API holds them, by channel.
            for (const auto& [key, state] : devices[i]->http_channel_settings()) {
                const size_t at = state.find("\"floodlight\"");
                const std::string light = at == std::string::npos ? std::string() : state.substr(at);
                std::string& seen = seen_lights[i][key];
                if (light != seen && !seen.empty())
                    std::printf("zt_devsim: %s light %s %s\n", devices[i]->config().name.c_str(), key.c_str(),
                                light.c_str());
                seen = light;
            }
            auto l = devices[i]->logins();
            for (; seen_logins[i] < l.size(); ++seen_logins[i]) {
                const LoginAttempt& a = l[seen_logins[i]];
                std::printf("zt_devsim: %s login user \"%s\"%s%s -> %u\n", devices[i]->config().name.c_str(),
                            a.user.c_str(), a.probe ? " (probe)" : "", a.via_srp ? " (srp)" : "", a.result);
            }
            // The client's status requests after a login (611 channel information, 610 all status).
            const std::vector<uint16_t> asked = status_requests(*devices[i]);
            for (; seen_status[i] < asked.size(); ++seen_status[i])
                std::printf("zt_devsim: %s status request %u\n", devices[i]->config().name.c_str(),
                            unsigned(asked[seen_status[i]]));
            // The device log searches it answered: the range and type it read, the entries it sent.
            const std::vector<DeviceLogSearch> searched = devices[i]->features().device_log_searches();
            for (; seen_log_searches[i] < searched.size(); ++seen_log_searches[i]) {
                const DeviceLogSearch& s = searched[seen_log_searches[i]];
                std::printf("zt_devsim: %s device log search %s to %s type %d, %d sent\n", devices[i]->config().name.c_str(),
                            s.start.c_str(), s.end.c_str(), s.main_type, s.sent);
            }
            // What the upgrade receiver took: kind, size, SHA-256, progress.
            const std::vector<std::string> upgrades = upgrades_of(*devices[i]).log();
            for (; seen_upgrades[i] < upgrades.size(); ++seen_upgrades[i])
                std::printf("zt_devsim: %s %s\n", devices[i]->config().name.c_str(), upgrades[seen_upgrades[i]].c_str());
            auto s = devices[i]->streams();
            for (; seen_streams[i] < s.size(); ++seen_streams[i])
                std::printf("zt_devsim: %s stream connection (%s)\n", devices[i]->config().name.c_str(),
                            s[seen_streams[i]].hello_used_key_id ? "key_id" : "session_id");
        }
        std::fflush(stdout);
    }
    return 0;
}
