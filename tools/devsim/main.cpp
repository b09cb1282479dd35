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
#include "zt_devsim/answer_form.h"

#include <algorithm>
#include <array>
#include <chrono>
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
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zt_devsim;

// A configuration blob as the device keeps it: {u32 total, u32 data length,
// 32-byte name}, then its settings as text.
void write_configuration(const std::string& path, const std::string& name)
{
    // The settings text is built first because both lengths in the header depend on its size.
    // Sixteen channel sections are written whatever number of channels the device has.
    std::string data = "[device]\nname=" + name + "\n[network]\ndhcp=0\nport=9000\n[record]\nmode=schedule\n";
    for (int c = 1; c <= 16; ++c)
        data += "[channel" + std::to_string(c) + "]\nmotion=1\nsensitivity=4\n";
    // The 40 header bytes start as zeros, so whatever the name copied to offset 8 leaves unused
    // stays zero. "configuration.bin" is 17 characters, which leaves 15 zero bytes in the 32-byte
    // name field.
    std::string blob(40, '\0');
    // The first length counts the header and the second does not: 1000 bytes of settings give 1040
    // and 1000. Both are copied in the byte order of the machine the simulator runs on.
    const uint32_t total = uint32_t(40 + data.size()), len = uint32_t(data.size());
    std::memcpy(&blob[0], &total, 4);
    std::memcpy(&blob[4], &len, 4);
    std::memcpy(&blob[8], "configuration.bin", 17);
    // Binary mode keeps the line ends as they are, so the file's size agrees with the total in its
    // header. An existing file is replaced; keep_param_records calls this only when there is none.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << blob << data;
}

// A signal handler may portably write only this kind of variable. run() tests it on every round,
// and the fleet gets its address so that both ways of running stop on the same flag.
volatile std::sig_atomic_t g_stop = 0;
// The handler does nothing but set the flag; closing connections or printing here could interrupt
// the same work in progress in the main loop. The devices are taken down by normal destruction
// after run() returns.
void on_signal(int) { g_stop = 1; }

// The lines that standard input holds now (it never blocks), each a change
// made on a device itself.
void run_stdin_commands(std::vector<std::unique_ptr<zt_devsim::Device>>& devices, std::string& pending)
{
    // Reads until nothing is waiting. The poll has a timeout of 0, so a round of the main loop is
    // not held up by a quiet input and the timed alarms keep their pace.
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))
            break;
        // The block size does not limit a command's length: blocks are joined in pending, and a
        // line is taken from there only once its newline has arrived.
        char b[512];
        const ssize_t n = ::read(STDIN_FILENO, b, sizeof b);
        // End of input or a read error leaves the loop but not the program. At end of file poll
        // can keep reporting the input as readable, so without this break the loop would spin.
        if (n <= 0)
            break;
        pending.append(b, size_t(n));
    }
    // Handles complete lines only. For "light 1 0 1\nrec" the first command runs and "rec" stays
    // in pending, which the caller owns, until a later call brings the rest of the line.
    for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        // Sixteen bytes match the "%15s" below: fifteen characters and the closing zero. A longer
        // word is cut there, its rest fails to read as a number, and the line is answered as a bad
        // command.
        char what[16] = {0};
        int dev = 0, ch = -1, value = -1;
        long long at = 0;
        // The number of fields read tells the forms apart: 3 for faceops, 4 for the other
        // commands, 5 for faces with a time. An empty line gives a count below 3 and ends as a bad
        // command.
        const int fields = std::sscanf(line.c_str(), "%15s %d %d %d %lld", what, &dev, &ch, &value, &at);
        // This must come before the general check, which refuses anything under four fields.
        // faceops has no channel, so its 1 or 0 lands in ch: "faceops 2 1" reads dev 2, ch 1 and
        // leaves value at -1.
        if (fields == 3 && std::strcmp(what, "faceops") == 0 && dev >= 1 && size_t(dev) <= devices.size() &&
            (ch == 0 || ch == 1)) {
            // Reported from the device's next login on.
            devices[size_t(dev - 1)]->set_face_operations(ch == 1);
            std::printf("zt_devsim: ok %s (next login)\n", line.c_str());
            continue;
        }
        // A fifth field is accepted for faces alone and must be above 0. The device number is
        // checked here because it indexes the vector below, and value is held to 0..255 because
        // light and record narrow it to one byte.
        if (fields < 4 || (fields == 5 && (std::strcmp(what, "faces") != 0 || at <= 0)) || dev < 1 ||
            size_t(dev) > devices.size() || ch < 0 || value < 0 || value > 255) {
            std::printf("zt_devsim: error bad command: %s\n", line.c_str());
            continue;
        }
        zt_devsim::Device& d = *devices[size_t(dev - 1)];
        // Stays -1 when no branch below takes the command, so an unknown word, "faces" with a
        // count of 0 and "withhold" with a value above 1 all end in the same error line.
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
                // Kind goes by k % 3 and group by k % 2, so the matched records change group as
                // well: k = 0 is a match in group 2, k = 3 a match in group 3, k = 6 one in group
                // 2 again.
                r.kind = k % 3 == 0 ? R::MatchedFace : k % 3 == 1 ? R::UnmatchedFace : R::Object;
                r.group = k % 2 ? 3 : 2;
                // The first face of the group in a seeded library (--face-library).
                r.face_id = r.group == 2 ? 1001 : 2001;
                r.name = "Person " + std::to_string(k + 1);
                // Similarity runs from 80 to 99 and starts again, and the object type below from 1
                // to 6, so a burst of any accepted length keeps both in range.
                r.similarity = 80 + k % 20;
                r.object_type = k % 6 + 1;
                // The remainder is at most 0xDFDFDE, so with the base added the colour lies
                // between 0x202020 and 0xFFFFFE and stays within 24 bits. With k at most 254 the
                // product still fits an int.
                r.colour = uint32_t(0x202020 + (k * 0x3a5f17) % 0xDFDFDF);
                // 0 when the command gave no time, which the option's help describes as snapped
                // now.
                r.time = int64_t(at);
                burst.push_back(r);
            }
            // Here got is a number of pushes, while light and record give a number of connections;
            // the answer line below picks its word by the command.
            got = zt_devsim::push_face_alarms(d, burst);
        } else if (std::strcmp(what, "withhold") == 0 && value <= 1) {
            d.withhold_live_frames(ch, value == 1);
            // Withholding returns no count, so 0 is put in to mark the command as done; the answer
            // line then says 0 connection(s).
            got = 0;
        }
        if (got < 0)
            std::printf("zt_devsim: error bad command: %s\n", line.c_str());
        else
            std::printf("zt_devsim: ok %s (%d %s)\n", line.c_str(), got,
                        std::strcmp(what, "faces") == 0 ? "push(es)" : "connection(s)");
    }
    // Standard output is buffered in full when it goes to a pipe. Without the flush, a program
    // that writes a command and waits for its answer line would wait on text still held here.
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
A device's "listening on" line is printed once it is set up (its pictures
seeded, its answer forms and faults applied) and takes connections; before
it, its port refuses them. The line "account ...; Ctrl-C stops" follows the
last device's: from then on every device is ready.
With --verbose every LAN request is printed too.
Ctrl-C stops every device.
)";

// Everything the command line sets, with its defaults. Device numbers in the
// sets and maps count from 1, as the options take them.
struct SimConfig {
    // Device n listens on first_port + n - 1; 0 lets each device take a free port. The range is
    // checked after the whole command line is read, since it depends on first_port and count
    // together.
    int first_port = 9101, count = 4, channels = 4;
    // A value below 0 means that this lookup server is not run. Zero cannot serve for that,
    // because it is a port number that can be asked for.
    int id_port = -1, dir_port = -1, ddns_port = -1;
    std::string mode = "mixed", bind = "127.0.0.1", user = "admin", password = "123456";
    bool verbose = false;
    bool stdin_commands = false;
    DigestAlgorithm digest = DigestAlgorithm::Md5;
    MediaKind media = MediaKind::Synthetic;
    // Channels count from 0 here, so -1 and not 0 stands for no channel; the same holds for
    // ptz_channel.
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
    // Key id to its 64 hex digits. Every device and the spare get this same map; when it is still
    // empty after parsing, one random key is put in.
    std::map<std::string, std::string> keys;
    std::string lan_spare;
    int lan_port = 9333;
    bool spare_first_login = false;
    // Single-device options use 0 for nobody: devices count from 1, so a comparison such as n ==
    // s.face_device never holds for the default. The same goes for hybrid_device, camera_device
    // and the others like them.
    int face_device = 0;
    std::set<int> face_api_devices;
    std::set<int> ai_recorders, ai_lacks_pidlcd;
    std::map<int, int> device_channels;
    std::string ai_store_dir;
    std::vector<zt_devsim::AnswerFormRule> answer_forms;
    int face_storm_records = 0, face_storm_every_ms = 6000;
    long long face_storm_face_id = 0, face_storm_group = 1;
    bool scene_board = false;
    bool scene_past_hours = false;
    bool scene_elapsed_hours = false;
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
    // Seconds between two demo alarms; 0 leaves the demo off.
    int alarm_demo = 0;
    int media_kbps = 0;
    bool help = false;
};

// One command-line option: its name (and short form), the argument it takes
// (empty: none), its help text (lines apart by "\n") and what it sets, given
// the option as typed and its argument; false refuses the argument.
struct Option {
    const char* name;
    const char* alias;
    // Never null: the help text and the parser both look at its first character. An empty string
    // marks an option without an argument, for which the parser takes no further word.
    const char* arg;
    const char* help;
    // A plain function pointer, which the table's lambdas convert to because they capture nothing.
    // Whatever a row sets must therefore go through config. Options without an argument are called
    // too, with an empty value.
    bool (*set)(SimConfig& config, const std::string& option, const std::string& value);
};

// One row per option, in the order --help lists them.
const Option kOptions[] = {
    {"--port", nullptr, "N", "first port (default 9101); devices take N, N+1, ...\n0 picks free ports",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.first_port = std::atoi(v.c_str());
         return true;
     }},
    {"--count", nullptr, "N", "number of devices (default 4)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.count = std::atoi(v.c_str());
         return true;
     }},
    {"--mode", nullptr, "M",
     "plain | scrambled | srp-ofb | srp-gcm | legacy | mixed\n"
     "(default mixed: the modes in turn, as above)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         // Any text is stored here; parse_command_line checks the name once all options are read.
         cfg.mode = v;
         return true;
     }},
    {"--bind", nullptr, "ADDR", "listening address (default 127.0.0.1)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.bind = v;
         return true;
     }},
    {"--user", nullptr, "U", "account name",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.user = v;
         return true;
     }},
    {"--password", nullptr, "P", "account password",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.password = v;
         return true;
     }},
    {"--channels", nullptr, "N", "channels per device (default 4)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.channels = std::atoi(v.c_str());
         return true;
     }},
    {"--stream-key", nullptr, "ID:HEX",
     "stream-protocol key (64 hex digits) for key id ID;\n"
     "repeatable; without one a random key \"sim-key\" is made",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         size_t c = v.find(':');
         // The id is what stands before the first colon, and exactly 64 characters must follow it.
         // Giving the same id twice keeps the later key; different ids add up.
         const bool ok = c != std::string::npos && v.size() - c - 1 == 64;
         if (ok)
             cfg.keys[v.substr(0, c)] = v.substr(c + 1);
         return ok;
     }},
    {"--id-server", nullptr, "PORT", "also run an id server (HTTP) on PORT",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.id_port = std::atoi(v.c_str());
         return true;
     }},
    {"--directory", nullptr, "PORT", "also run a directory server on PORT",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.dir_port = std::atoi(v.c_str());
         return true;
     }},
    {"--ddns", nullptr, "PORT",
     "also run a DDNS redirect on PORT\n"
     "these answer for the ids SIM0001, SIM0002, ... and the\n"
     "names sim1.ddns.test, sim2.ddns.test, ... (one per device);\n"
     "the client asks id servers and DDNS names on port 80 and\n"
     "directory servers on 7026 (root, or a network namespace)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.ddns_port = std::atoi(v.c_str());
         return true;
     }},
    {"--http-digest", nullptr, "A", "md5 | sha-256: Digest algorithm of the HTTP API login\n(default md5)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const bool ok = v == "md5" || v == "sha-256";
         // The setting is assigned even for a refused word. That is harmless, since false makes
         // parse_command_line end the program before the configuration is used; several setters
         // below store first and judge after for the same reason.
         cfg.digest = v == "sha-256" ? DigestAlgorithm::Sha256 : DigestAlgorithm::Md5;
         return ok;
     }},
    {"--media", nullptr, "M",
     "synthetic | h264 | h265: pictures of the live streams\n"
     "(default synthetic: made-up frames no decoder shows);\n"
     "h264 and h265 are a test pattern made once by ffmpeg",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const bool ok = v == "synthetic" || v == "h264" || v == "h265";
         cfg.media = v == "h264" ? MediaKind::H264 : v == "h265" ? MediaKind::H265 : MediaKind::Synthetic;
         return ok;
     }},
    {"--media-kbps", nullptr, "N",
     "h264 and h265 as a camera's picture at about N kbit/s\n"
     "(a busier picture, every frame of its own size)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.media_kbps = std::atoi(v.c_str());
         return cfg.media_kbps > 0 && cfg.media_kbps <= 100000;
     }},
    {"--audio", nullptr, "", "G.711 A-law sound in the live streams (with h264 or h265)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.audio = true;
         return true;
     }},
    {"--labelled", nullptr, "",
     "h264 and h265 pictures carry their channel and stream\n"
     "(a code strip along the top and a text \"CH 3 SUB\");\n"
     "sub streams are 320 x 180, main streams 640 x 360",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.labelled = true;
         return true;
     }},
    {"--ptz-channel", nullptr, "N",
     "the camera of channel N of every recorder steers over the\n"
     "private protocol (PTZ, presets and tours), each command\n"
     "logged",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.ptz_channel = std::atoi(v.c_str());
         return cfg.ptz_channel >= 0;
     }},
    {"--fisheye-channel", nullptr, "N",
     "channel N streams a fisheye picture (H.264, 480 x 480,\n"
     "the fisheye flag in its frame heads)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.fisheye_channel = std::atoi(v.c_str());
         return cfg.fisheye_channel >= 0;
     }},
    {"--lan-spare", nullptr, "ADDR",
     "also play one spare recorder at ADDR (a loopback address\n"
     "other than 127.0.0.1, such as 127.0.0.20), on the port\n"
     "after the devices' (or a free one with --port 0); it is\n"
     "not among the devices above and is found by a LAN range\n"
     "search over ADDR, which it answers on UDP ADDR:9333, and\n"
     "takes network-settings changes for its account",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.lan_spare = v;
         return true;
     }},
    {"--lan-port", nullptr, "N", "UDP port of the LAN side (default 9333, the devices')",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.lan_port = std::atoi(v.c_str());
         return cfg.lan_port > 0 && cfg.lan_port <= 65535;
     }},
    {"--face-device", nullptr, "N", "device N (from 1) reports face alarms",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_device = std::atoi(v.c_str());
         return cfg.face_device > 0;
     }},
    {"--face-api", nullptr, "N",
     "device N (from 1) is a face device: face operations and\n"
     "face alarms, its face API (groups \"Stranger\", allow list,\n"
     "block list, internal, visitors) over the HTTP API and the\n"
     "face-parameter socket; repeatable",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const int n = std::atoi(v.c_str());
         const bool ok = n > 0;
         cfg.face_api_devices.insert(n);
         return ok;
     }},
    {"--ai-recorder", nullptr, "N",
     "device N (from 1) is an AI recorder: a face device that\n"
     "also reports the AI functions of its HTTP API; repeatable\n"
     "(each one also runs its people counting: someone enters or\n"
     "leaves every 3 s, pushed on its alarm sockets or answered\n"
     "to its alarm poll)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const int n = std::atoi(v.c_str());
         const bool ok = n > 0;
         cfg.ai_recorders.insert(n);
         // An AI recorder joins the face devices too, which is what gives it a face API in
         // device_config. The scene counting and the AI store reach their data through that API.
         cfg.face_api_devices.insert(n);
         return ok;
     }},
    {"--ai-lacks-pidlcd", nullptr, "N", "AI recorder N (from 1) reports no perimeter intrusion and\nline crossing",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const int n = std::atoi(v.c_str());
         const bool ok = n > 0;
         cfg.ai_lacks_pidlcd.insert(n);
         return ok;
     }},
    {"--device-channels", nullptr, "N:COUNT", "device N (from 1) has COUNT channels instead of --channels",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         // atoi stops at the colon, so "2:8" gives device 2 from the start of the text and 8 from
         // behind the colon. Without a colon the count becomes 0, which the check below refuses.
         const size_t colon = v.find(':');
         const int n = std::atoi(v.c_str());
         const int count = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
         const bool ok = n > 0 && count > 0 && count <= 64;
         cfg.device_channels[n] = count;
         return ok;
     }},
    {"--face-library-out", nullptr, "DIR",
     "every face device writes its library faces (id, group,\n"
     "name, picture) to DIR/<name>-library.json after each\n"
     "change",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_library_dir = v;
         return true;
     }},
    {"--ai-store", nullptr, "DIR",
     "every AI recorder writes its stored alarm linkage and\n"
     "face-attendance settings to DIR/<name>-ai.json after\n"
     "each write it keeps",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.ai_store_dir = v;
         return true;
     }},
    {"--answer-form", nullptr, "SPEC",
     "a face device answers one path or message type in the\n"
     "form SPEC names, e.g. path=/API/AI/Faces/Remove,\n"
     "form=result-array[,times=N][,ms=N][,bytes=N][,reason=T]\n"
     "[,device=N] or type=AI_x,...; forms: success, failed,\n"
     "result-scalar, result-array, result-missing, http-500,\n"
     "cut, held, twice, sized (repeatable)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         std::string error;
         // The rule is parsed at once, so a malformed one is explained with the parser's own
         // reason before the general "bad option" line. Rules are kept in the order given and
         // handed to the face devices in that order.
         const std::optional<zt_devsim::AnswerFormRule> rule = zt_devsim::parse_answer_form(v, &error);
         if (!rule) {
             std::fprintf(stderr, "zt_devsim: --answer-form %s: %s\n", v.c_str(), error.c_str());
             return false;
         }
         cfg.answer_forms.push_back(*rule);
         return true;
     }},
    {"--face-storm", nullptr, "N[:MS[:ID[:GROUP]]]",
     "every face device pushes N matched snapshots (up to\n"
     "20000, without pictures) of library face ID in GROUP in\n"
     "one push every MS milliseconds (6000, face 0, group 1)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         int n = 0, ms = 6000;
         long long id = 0, group = 1;
         // Between one and four fields may be present, and those left out keep the defaults set
         // above: "500:2000" gives got = 2, 500 records every 2000 ms, face 0 and group 1.
         const int got = std::sscanf(v.c_str(), "%d:%d:%lld:%lld", &n, &ms, &id, &group);
         if (got < 1 || n < 1 || n > 20000 || ms < 1)
             return false;
         cfg.face_storm_records = n;
         cfg.face_storm_every_ms = ms;
         cfg.face_storm_face_id = id;
         cfg.face_storm_group = group;
         return true;
     }},
    {"--scene-board", nullptr, "",
     "the AI recorder's people counting has its occupancy\n"
     "board on (pictures in their proportions, 4 s each)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.scene_board = true;
         return true;
     }},
    {"--scene-past-hours", nullptr, "",
     "the AI recorder's people counting starts with visitors\n"
     "in today's earlier hours (from 07:00)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.scene_past_hours = true;
         return true;
     }},
    {"--scene-elapsed-hours", nullptr, "",
     "the AI recorder sends a day's people-counting statistics\n"
     "as its elapsed hours (23 or 25 on the days the clocks\n"
     "change) instead of 24 wall-clock hours",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.scene_elapsed_hours = true;
         return true;
     }},
    {"--scene-channels", nullptr, "C:G",
     "the AI recorder counts on C channels in G groups instead\n"
     "of up to 4 channels in 2 groups",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         // Both numbers are needed, and they are read straight into the configuration. With the
         // option absent scene_channels stays 0, which start_scene_counting takes as the sign to
         // choose the numbers itself.
         return std::sscanf(v.c_str(), "%d:%d", &cfg.scene_channels, &cfg.scene_groups) == 2 && cfg.scene_channels > 0 &&
                cfg.scene_channels <= 1024 && cfg.scene_groups > 0 && cfg.scene_groups <= 64;
     }},
    {"--face-log", nullptr, "FILE",
     "one JSON line per face API request (device, transport,\n"
     "path, body) appended to FILE",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_log = v;
         return true;
     }},
    {"--repeat-visitors", nullptr, "N:COUNT:PERSONS",
     "face device N's snapped faces of today are COUNT faces\n"
     "of PERSONS scripted persons who come back over its\n"
     "channels; the first persons are library faces",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         int n = 0, count = 0, persons = 0;
         char tail = 0;
         // The extra %c catches text after the last number: "1:20:5" reads three fields and
         // passes, "1:20:5x" reads four and is refused. The options for snapped faces, snapped
         // objects and attendance use the same trick.
         const bool ok = std::sscanf(v.c_str(), "%d:%d:%d%c", &n, &count, &persons, &tail) == 3 && n > 0 &&
                         count >= 0 && persons > 0;
         cfg.repeat_visitors[n] = {count, persons};
         return ok;
     }},
    {"--snapped-faces", nullptr, "N:COUNT",
     "face device N (from 1) keeps COUNT snapped faces of today\n"
     "over its channels (in the hours of the demo recordings),\n"
     "their pictures made at start",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         int n = 0, count = 0;
         char tail = 0;
         const bool ok = std::sscanf(v.c_str(), "%d:%d%c", &n, &count, &tail) == 2 && n > 0 && count >= 0;
         cfg.snapped_faces[n] = count;
         return ok;
     }},
    {"--snapped-hours", nullptr, "N:HH:MM-HH:MM",
     "face device N's snapped faces of today lie in that span of\n"
     "its day instead, also where it is still to come (a fixed\n"
     "day: who is late or leaves early does not move with the\n"
     "hour the run starts)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         int n = 0, h1 = 0, m1 = 0, h2 = 0, m2 = 0;
         char tail = 0;
         // The span must lie within one day and have a length. "24:00" is accepted as its end,
         // because only the minute count is bounded, at 1440; a span across midnight fails the
         // comparison of start and end.
         const bool ok = std::sscanf(v.c_str(), "%d:%d:%d-%d:%d%c", &n, &h1, &m1, &h2, &m2, &tail) == 5 &&
                         n > 0 && h1 >= 0 && m1 >= 0 && m1 < 60 && h2 >= 0 && m2 >= 0 && m2 < 60 &&
                         h1 * 60 + m1 < h2 * 60 + m2 && h2 * 60 + m2 <= 24 * 60;
         // Kept as seconds of the day: 09:00-18:30 becomes 32400 and 66600. seed_snapped adds
         // today's midnight when the device is set up.
         cfg.snapped_hours[n] = {(h1 * 60 + m1) * 60, (h2 * 60 + m2) * 60};
         return ok;
     }},
    {"--snapped-objects", nullptr, "N:COUNT", "the same for snapped humans and vehicles",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         int n = 0, count = 0;
         char tail = 0;
         const bool ok = std::sscanf(v.c_str(), "%d:%d%c", &n, &count, &tail) == 2 && n > 0 && count >= 0;
         cfg.snapped_objects[n] = count;
         return ok;
     }},
    {"--attendance", nullptr, "N:COUNT",
     "face device N (from 1) has COUNT employees in its allow\n"
     "list and two weeks of their attendance up to now: a first\n"
     "and a last sighting per working day near 08:30 and 17:30,\n"
     "some late, early, absent or on overtime",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         int n = 0, count = 0;
         char tail = 0;
         const bool ok = std::sscanf(v.c_str(), "%d:%d%c", &n, &count, &tail) == 2 && n > 0 && count >= 0;
         cfg.attendance[n] = count;
         return ok;
     }},
    {"--board-day", nullptr, "N",
     "face device N (from 1) holds six persons of the allow\n"
     "list with a designed day for the attendance board (early,\n"
     "exactly on time, late, leaving early, both, seen once),\n"
     "sighted today up to now",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const int n = std::atoi(v.c_str());
         const bool ok = n > 0;
         cfg.board_day.insert(n);
         return ok;
     }},
    {"--face-library", nullptr, "N",
     "every face device's library holds N faces with pictures\n"
     "in each of the allow list, the block list and visitors\n"
     "(default 0: an empty library); every fourth snapped face\n"
     "is then one of the first four of the allow list or the\n"
     "visitors",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_library = std::atoi(v.c_str());
         return cfg.face_library >= 0;
     }},
    {"--face-db", nullptr, "DIR",
     "every face device keeps a face database file of its own\n"
     "in DIR (\"<name>.db\", --face-db-bytes bytes, default\n"
     "1200000), which the maintenance request backs up and\n"
     "an import replaces",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_db_dir = v;
         return true;
     }},
    {"--face-db-bytes", nullptr, "N", "the size of each of those files",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_db_bytes = std::atoll(v.c_str());
         return cfg.face_db_bytes >= 0;
     }},
    {"--face-lacks-group", nullptr, "N:NAME", "face device N (from 1) has no face group NAME",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const size_t colon = v.find(':');
         const bool ok = colon != std::string::npos && std::atoi(v.c_str()) > 0;
         if (ok)
             cfg.face_lacks_group[std::atoi(v.c_str())] = v.substr(colon + 1);
         return ok;
     }},
    {"--face-refuses", nullptr, "N:PATH",
     "face device N (from 1) answers the face request of\n"
     "that path (or msgType) with the scalar \"Result\" 1",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         // N:PATH: device N answers that face request with the scalar "Result" 1.
         const size_t colon = v.find(':');
         // Something must follow the colon, unlike with --face-lacks-group. Each repetition adds
         // one more path to the same device's list.
         const bool ok = colon != std::string::npos && std::atoi(v.c_str()) > 0 && colon + 1 < v.size();
         if (ok)
             cfg.face_refuses[std::atoi(v.c_str())].push_back(v.substr(colon + 1));
         return ok;
     }},
    {"--face-models", nullptr, "N",
     "face device N (from 1) has a recognition model per\n"
     "channel: two model names in turn, automatic model\n"
     "selection offered (off)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const bool ok = std::atoi(v.c_str()) > 0;
         cfg.face_models.insert(std::atoi(v.c_str()));
         return ok;
     }},
    {"--face-group-size", nullptr, "N:COUNT",
     "face device N (from 1) holds COUNT more faces in its\n"
     "allow list (ids from 7001, \"Member 1\"...)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const size_t colon = v.find(':');
         const bool ok =
             colon != std::string::npos && std::atoi(v.c_str()) > 0 && std::atoi(v.c_str() + colon + 1) > 0;
         if (ok)
             cfg.face_group_size[std::atoi(v.c_str())] = std::atoi(v.c_str() + colon + 1);
         return ok;
     }},
    {"--face-extra-groups", nullptr, "N:COUNT",
     "face device N (from 1) holds COUNT face groups of its\n"
     "own after the standard ones (ids from 6, \"Group 6\"...,\n"
     "allow and deny policies in turn); they can be deleted",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         const size_t colon = v.find(':');
         const int count = colon == std::string::npos ? 0 : std::atoi(v.c_str() + colon + 1);
         const bool ok = std::atoi(v.c_str()) > 0 && count > 0 && count <= 64;
         if (ok)
             cfg.face_extra_groups[std::atoi(v.c_str())] = count;
         return ok;
     }},
    {"--face-push", nullptr, "N",
     "device N (from 1) pushes face alarms: every\n"
     "--face-push-every S seconds (default 6) matched faces of\n"
     "the allow and block lists, an unmatched face and an\n"
     "object with pictures, now and then a scene report",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_push = std::atoi(v.c_str());
         return cfg.face_push > 0;
     }},
    {"--face-push-every", nullptr, "S", "seconds between two pushes of --face-push (default 6)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.face_push_every = std::atoi(v.c_str());
         return cfg.face_push_every > 0;
     }},
    {"--params-silent-device", nullptr, "N", "device N (from 1) never answers a parameter query or set",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.params_silent_device = std::atoi(v.c_str());
         return cfg.params_silent_device > 0;
     }},
    {"--hybrid-device", nullptr, "N",
     "device N (from 1) is a hybrid recorder: its first half\n"
     "of channels are analog inputs (\"AnalogChNum\")",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.hybrid_device = std::atoi(v.c_str());
         return cfg.hybrid_device > 0;
     }},
    {"--poe-device", nullptr, "N",
     "device N (from 1) is a recorder with two PoE ports\n"
     "(\"MaxPOENum\"): its first two IP channels are theirs",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.poe_device = std::atoi(v.c_str());
         return cfg.poe_device > 0;
     }},
    {"--online-upgrade-device", nullptr, "N",
     "device N (from 1) knows of a newer firmware of its maker\n"
     "(V2.1.0) and takes online upgrades",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.online_upgrade_device = std::atoi(v.c_str());
         return cfg.online_upgrade_device > 0;
     }},
    {"--ftp-upgrade-device", nullptr, "N",
     "device N (from 1) has a firmware file prepared for it on\n"
     "its FTP upgrade server (and no online upgrade)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.ftp_upgrade_device = std::atoi(v.c_str());
         return cfg.ftp_upgrade_device > 0;
     }},
    {"--camera-device", nullptr, "N",
     "device N (from 1) is an IP camera of one channel on the\n"
     "private protocol (its record schedule is the camera's)\n"
     "with a PIR sensor",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.camera_device = std::atoi(v.c_str());
         return cfg.camera_device > 0;
     }},
    {"--http-camera", nullptr, "N",
     "device N (from 1) is a camera of one channel reached over\n"
     "the HTTP API: PTZ with a motorised lens, a flood light,\n"
     "a siren and a red-blue light, half-duplex talk",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.http_camera = std::atoi(v.c_str());
         return cfg.http_camera > 0;
     }},
    {"--param-records", nullptr, "DIR",
     "keep parameter records per channel (motion detection,\n"
     "stream encodings, alarms, image, colour, on-screen text,\n"
     "masks, focus, fisheye, audio, network, e-mail, filters ...),\n"
     "each device in DIR/<name>, where\n"
     "saved settings stay for the next start",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.param_records = v;
         return true;
     }},
    {"--alarm-demo", nullptr, "S",
     "every S seconds a device raises an alarm on one of its\n"
     "channels in turn (motion mostly, now and then alarm input\n"
     "or PIR), ends it 4 s later, every tenth time reports\n"
     "a hard-disk fault and every sixth time sends a JSON\n"
     "alarm text (report 287: a device log entry with\n"
     "\"logInfo\" ended by a zero, or one without, unended)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.alarm_demo = std::atoi(v.c_str());
         return cfg.alarm_demo > 0;
     }},
    {"--lan-spare-first-login", nullptr, "",
     "the spare waits for its first password (the HTTP API's\n"
     "range says so; \"/API/FirstLogin/Password/Set\" sets it)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.spare_first_login = true;
         return true;
     }},
    {"--operators", nullptr, "",
     "every device keeps two operator accounts besides the\n"
     "login account (\"operator1\" on channels 1 and 2,\n"
     "\"operator2\" on channel 1)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.operators = true;
         return true;
     }},
    {"--device-log-days", nullptr, "N",
     "every device's own log holds N days up to now, entries of\n"
     "every log type each day (system, configuration, alarm,\n"
     "account, record, storage, network, smart analysis)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.device_log_days = std::atoi(v.c_str());
         return cfg.device_log_days > 0 && cfg.device_log_days <= 31;
     }},
    {"--recorded-days", nullptr, "N",
     "every channel holds recordings of the last N days and of\n"
     "today so far: each day a continuous file at 08:00 and\n"
     "19:15 and a motion file at 12:30 (record types 1 and 4,\n"
     "the search's normal and motion bits); the noon file has\n"
     "motion in the picture's top left corner, the evening\n"
     "file in its bottom right; a face device's snapped faces\n"
     "of library people each get sixteen seconds around them",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.recorded_days = std::atoi(v.c_str());
         return cfg.recorded_days >= 0 && cfg.recorded_days <= 31;
     }},
    {"--recorded-seconds", nullptr, "N", "the length of each of those files (1 to 120, default 5)",
     [](SimConfig& cfg, const std::string&, const std::string& v) {
         cfg.recorded_seconds = std::atoi(v.c_str());
         return cfg.recorded_seconds >= 1 && cfg.recorded_seconds <= 120;
     }},
    {"--smart-search", nullptr, "",
     "recorders announce the smart record search (a day\n"
     "search for a region finds the files with motion in it)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.smart_search = true;
         return true;
     }},
    {"--playback-real-time", nullptr, "",
     "remote playback over the private protocol sends its\n"
     "frames at the pace of their recorded times, two seconds\n"
     "ahead at most (by default as fast as the socket takes\n"
     "them); the stream protocol's batches keep the client's pace",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.playback_real_time = true;
         return true;
     }},
    {"--verbose", "-v", "",
     "print logins, stream opens, closes and switches as they happen\n"
     "(with the stream keys), and each change of a camera's\n"
     "flood light or siren, whoever made it, and what each\n"
     "firmware upgrade delivered (kind, size, SHA-256, progress)",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.verbose = true;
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
     [](SimConfig& cfg, const std::string&, const std::string&) {
         cfg.stdin_commands = true;
         return true;
     }},
    {"--fleet", nullptr, "N", "N identities with profiles and accounts of their own\n(see the fleet options below)",
     // Taken before the others: the fleet has options of its own.
     [](SimConfig&, const std::string&, const std::string&) { return true; }},
    {"--help", "-h", "", "this text",
     [](SimConfig& cfg, const std::string&, const std::string&) {
         // Only a mark; the parser prints the text as soon as this option has been handled.
         cfg.help = true;
         return true;
     }},
};

// The help column: an option's heading, then its help from column 19 (on the
// next line when the heading is longer).
void print_usage()
{
    std::fputs(kUsageHead, stdout);
    std::fputs("options:\n", stdout);
    // The help text starts at this column, on the heading's own line when the heading is shorter.
    // "  --port N" has 10 characters and is padded; "  --stream-key ID:HEX" has 21 and gets a line
    // to itself.
    constexpr size_t kColumn = 19;
    for (const Option& o : kOptions) {
        std::string line = std::string("  ") + o.name + (*o.arg ? std::string(" ") + o.arg : std::string());
        const std::string help = o.help;
        // One pass per help line. The newline found ends the piece, or the end of the text does
        // when there is none, and the next pass starts one past it.
        for (size_t from = 0; from < help.size();) {
            const size_t end = std::min(help.find('\n', from), help.size());
            // This test does two jobs. On the first pass it prints a heading too long for the
            // column; on later passes it prints the help line finished before, which is always at
            // least this long because it was padded.
            if (line.size() >= kColumn) {
                std::printf("%s\n", line.c_str());
                line.clear();
            }
            line.resize(kColumn, ' ');
            line += help.substr(from, end - from);
            from = end + 1;
        }
        // The loop prints a line only when the next one begins, so the last one is still waiting
        // here.
        std::printf("%s\n", line.c_str());
    }
    std::fputs(kUsageTail, stdout);
}

// Moves i on to the argument so that the parser's loop does not read it again as an option. When
// the command line is at its end, i and out stay as they were.
bool take(int& i, int argc, char** argv, std::string& out)
{
    if (i + 1 >= argc)
        return false;
    out = argv[++i];
    return true;
}

// Reads the command line into config; the exit status when it ends the
// program there (--help, a bad option), else -1.
int parse_command_line(int argc, char** argv, SimConfig& config)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (a == o.name || (o.alias && a == o.alias))
                option = &o;
        std::string v;
        // The value goes through three stages: the option is known, its argument is there, its
        // setter accepts it. Each is tried only when the one before held, and a failure at any of
        // them ends in the same message.
        bool ok = option != nullptr;
        if (ok && *option->arg)
            ok = take(i, argc, argv, v);
        if (ok)
            ok = option->set(config, a, v);
        // Tested after every option, so --help wins over mistakes behind it on the command line. A
        // bad option in front of it has already ended the program with status 2.
        if (config.help) {
            print_usage();
            std::fputs(zt_devsim_cli::kFleetUsage, stdout);
            return 0;
        }
        if (!ok) {
            std::fprintf(stderr, "zt_devsim: bad option %s (see --help)\n", a.c_str());
            return 2;
        }
    }
    if (config.mode != "mixed" && !login_mode_from_name(config.mode)) {
        std::fprintf(stderr, "zt_devsim: unknown mode %s\n", config.mode.c_str());
        return 2;
    }
    // The last device's port has to exist as well: --port 65533 with four devices would reach
    // 65536 and is refused.
    if (config.count < 1 || config.count > 1000 || config.first_port < 0 ||
        config.first_port + config.count - 1 > 65535) {
        std::fprintf(stderr, "zt_devsim: bad --count or --port\n");
        return 2;
    }
    // Done after the loop, so that a single --stream-key is enough to keep the random key out. The
    // key is made anew at every start and printed only with --verbose.
    if (config.keys.empty()) {
        std::random_device rd;
        std::string hex;
        // Each pass takes the low four bits of one random number as one hex digit, so 64 digits
        // make a 32-byte key.
        for (int i = 0; i < 64; ++i)
            hex += "0123456789abcdef"[rd() & 15];
        config.keys["sim-key"] = hex;
    }
    // Means go on; main ends the program on any status from 0 upward.
    return -1;
}

// Recordings of the last days on every channel, so the playback pages find
// something on a first run.
void add_recorded_days(Device& dev, int channels, int days, int seconds,
                       const std::vector<zt_devsim::SnappedFace>& people = {})
{
    const std::time_t now = std::time(nullptr);
    const std::time_t midnight = now - now % 86400;
    // Motion cells (rows of a 22 x 15 grid): the noon file moves in the top
    // left corner, the evening one in the bottom right, the morning one not.
    std::array<uint32_t, 18> top_left{}, bottom_right{};
    // 0x7F sets bits 0 to 6, the seven leftmost columns, in the top five rows.
    for (int r = 0; r < 5; ++r)
        top_left[size_t(r)] = 0x7Fu;
    // Shifted by 15 the same seven bits cover columns 15 to 21, the last being the right edge of a
    // grid 22 wide. Rows 10 to 14 are its lowest five, so the two regions share no cell.
    for (int r = 10; r < 15; ++r)
        bottom_right[size_t(r)] = 0x7Fu << 15;
    const struct { int hour, minute; uint32_t type; std::array<uint32_t, 18> motion; } slots[] = {
        {8, 0, 1, {}}, {12, 30, 4, top_left}, {19, 15, 1, bottom_right}};
    std::vector<zt_devsim::RecordedSegment> segments;
    // Runs from the oldest day to today (k = 0), with the slots of a day in time order, so the
    // segments come out ascending. With days = 2 that is three days and at most nine files.
    for (int k = days; k >= 0; --k)
        for (const auto& s : slots) {
            const std::time_t t = midnight - std::time_t(k) * 86400 + s.hour * 3600 + s.minute * 60;
            // Leaves out files that would still be recording or have only just ended: the end must
            // lie more than 55 seconds back. With files of 5 seconds, a slot begun within the last
            // minute is skipped.
            if (t + seconds + 55 < now)
                segments.push_back(
                    zt_devsim::RecordedSegment{uint64_t(t) * 1000000ull, dev.config().fps * seconds, s.type, s.motion});
        }
    for (int ch = 0; ch < channels; ++ch) {
        // Sixteen seconds around each snapshot of a library person, so the
        // recording of a comparison's result plays.
        std::vector<zt_devsim::RecordedSegment> all = segments;
        // Only snapshots of this channel with a person behind them count. The segment begins 2
        // seconds before the snapshot and lasts 16, so it runs 14 seconds past it. Snapshot times
        // follow the device's wall clock, hence the comparison with that clock.
        for (const zt_devsim::SnappedFace& f : people)
            if (f.channel == ch && f.person >= 0 && f.start + 16 + 55 < zt_devsim::device_wall_now(now))
                all.push_back(zt_devsim::RecordedSegment{uint64_t(f.start - 2) * 1000000ull, dev.config().fps * 16, 1, {}});
        // Appending the snapshots broke the time order, which both the overlap check below and
        // make_segments depend on.
        std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.begin_us < b.begin_us; });
        std::vector<zt_devsim::RecordedSegment> kept;
        for (const auto& g : all) {
            // Guards the division below against a frame rate of 0.
            const uint64_t fps = uint64_t(std::max(1, dev.config().fps));
            // A file's end is worked out from its frames: 125 frames at 25 per second end
            // 5,000,000 microseconds after its begin. A segment that starts before or exactly at
            // that end is dropped whole rather than shortened.
            if (!kept.empty() && kept.back().begin_us + uint64_t(kept.back().frames) * 1000000ull / fps >= g.begin_us)
                continue; // overlapping: the earlier file holds that time
            kept.push_back(g);
        }
        dev.recordings().make_segments(ch, kept);
    }
}

// The PoE ports of a --poe-device; each recorder's IP channel records give
// their channels.
constexpr uint8_t kPoePorts = 2;

// Runs mine on the device information block after what was there before.
void add_info_overlay(DeviceConfig& c, std::function<void(Bytes&)> mine)
{
    // The earlier function is copied out before the member is replaced, and the new function holds
    // that copy. Calls can therefore be chained, and the overlays run in the order they were
    // added, so a later one sees and may overwrite the bytes of an earlier one.
    const auto other = c.info_overlay;
    c.info_overlay = [other, mine](Bytes& block) {
        // The first overlay has nothing before it, and calling an empty std::function throws.
        if (other)
            other(block);
        mine(block);
    };
}

// What device n (from 1) announces in its information block beyond the
// common recorder: face alarms, analog inputs, PoE ports, firmware offers,
// a PIR sensor.
void add_info_overlays(const SimConfig& s, int n, DeviceConfig& c)
{
    if (n == s.face_device) {
        // Face alarms: bit 6 of the first word of ControlBitArray.
        add_info_overlay(c, [](Bytes& block) {
            // The overlays test the block's size before writing, so a shorter block is left alone
            // instead of being written past its end.
            if (block.size() > 552)
                block[552] |= 0x40;
        });
    }
    if (n == s.hybrid_device) {
        // Half of --channels rounded down, but at least one: 4 gives 2, 5 gives 2, and 1 gives 1
        // where plain halving would leave no analog input.
        const uint8_t analog = uint8_t(s.channels / 2 > 0 ? s.channels / 2 : 1);
        add_info_overlay(c, [analog](Bytes& block) {
            if (block.size() > 245)
                block[245] = analog;
        });
    }
    if (n == s.poe_device)
        add_info_overlay(c, [](Bytes& block) {
            if (block.size() > 233)
                block[233] = kPoePorts; // "MaxPOENum"
        });
    // Firmware offers: bit 25 of "ControlBit" (byte 467) is the online
    // upgrade, bit 30 of the word at 228 (byte 231) the FTP upgrade.
    if (n == s.online_upgrade_device || n == s.ftp_upgrade_device) {
        // Where both options name the same device, the FTP upgrade wins: ftp is true and its
        // branch switches the online upgrade off.
        const bool ftp = n == s.ftp_upgrade_device;
        c.firmware_offered = "V2.1.0";
        add_info_overlay(c, [ftp](Bytes& block) {
            // 467 is the highest byte touched here, so this one test covers 231 and 173 as well.
            if (block.size() <= 467)
                return;
            if (ftp) {
                // Bit 25 of a 32-bit word is bit 1 of its fourth byte (25 = 3 * 8 + 1), hence the
                // mask 0x02 at 467. In the same way bit 30 is bit 6, 0x40, at 231.
                block[467] &= uint8_t(~0x02);
                block[231] |= 0x40;
                block[173] = 1; // "ISAdmin": the FTP upgrade is the administrator's
            } else {
                block[467] |= 0x02;
            }
        });
    }
    if (n == s.camera_device) {
        // Replaces the channel count device_config has already set, so a camera keeps one channel
        // whatever --channels or --device-channels say.
        c.channels = 1;
        c.device_kind = 4; // an IP camera on the private protocol
        // With a PIR sensor (its PIR record says so once records are kept).
        add_info_overlay(c, [](Bytes& block) { zt_devsim::announce_pir(block); });
    }
}

// The configuration of device n (from 1) of the command line.
DeviceConfig device_config(const SimConfig& s, int n)
{
    // The modes taken in turn when --mode is mixed: device 1 is plain, device 4 srp-gcm, and
    // device 5 plain again.
    const LoginMode cycle[] = {LoginMode::Plain, LoginMode::Scrambled, LoginMode::SrpOfb, LoginMode::SrpGcm};
    const std::optional<LoginMode> fixed = login_mode_from_name(s.mode);
    DeviceConfig c;
    c.name = "sim" + std::to_string(n);
    c.bind_address = s.bind;
    // With --port 9101 the third device gets 9103. A first port of 0 is passed on as 0 for every
    // device, so no arithmetic on it may happen here.
    c.port = s.first_port ? uint16_t(s.first_port + n - 1) : 0;
    c.login = s.mode != "mixed" && fixed ? *fixed : cycle[(n - 1) % 4];
    c.user = s.user;
    c.password = s.password;
    c.channels = s.device_channels.count(n) ? s.device_channels.at(n) : s.channels;
    // The serial differs per device (device 1 has ZTSIM100000001). keep_param_records hands it on
    // as the device's P2P id, so it has to remain unique.
    c.serial = "ZTSIM" + std::to_string(100000000 + n);
    c.stream_keys = s.keys;
    c.http_digest = s.digest;
    c.media = s.media;
    c.media_kbps = s.media_kbps;
    c.audio = s.audio;
    c.fisheye_channel = s.fisheye_channel;
    if (s.ptz_channel >= 0)
        c.ptz_channels = {s.ptz_channel};
    c.labelled_streams = s.labelled;
    c.playback_real_time = s.playback_real_time;
    c.print_live_log = s.verbose;
    if (s.face_api_devices.count(n))
        c.face_api = true;
    c.face_storm_records = s.face_storm_records;
    c.face_storm_every_ms = s.face_storm_every_ms;
    c.face_storm_face_id = s.face_storm_face_id;
    c.face_storm_group = s.face_storm_group;
    if (s.ai_recorders.count(n)) {
        c.ai_recorder = true;
        c.ai_pidlcd = !s.ai_lacks_pidlcd.count(n);
        c.scene_elapsed_hours = s.scene_elapsed_hours;
    }
    // Has to follow the channel count and the device kind's default, because a camera overrides
    // both, and has to precede smart_search below, which reads the kind.
    add_info_overlays(s, n, c);
    if (n == s.http_camera) {
        c.channels = 1;
        c.device_kind = 4; // a camera
        c.http_abilities = {{"Mainstream", "Substream", "Ptz", "Floodlight", "AudioAlarm", "RedBlueLight", "TalkHalf"}};
    }
    // Cameras are left out of the smart search. The line stands last because either camera option
    // may have changed the kind just before.
    c.smart_search = s.smart_search && c.device_kind != 4;
    return c;
}

// The configurations of the command line's devices, in port order.
std::vector<DeviceConfig> make_devices(const SimConfig& s)
{
    // The result is indexed from 0 while device numbers count from 1: configs[i] belongs to device
    // i + 1, which start_devices relies on.
    std::vector<DeviceConfig> configs;
    for (int n = 1; n <= s.count; ++n)
        configs.push_back(device_config(s, n));
    return configs;
}

// Today's snapped faces and objects of face device n; returns the faces of
// library people among them, around which recordings are made.
std::vector<SnappedFace> seed_snapped(const SimConfig& s, int n, const DeviceConfig& c, Device& d)
{
    // Any one of the three options is enough to go on; the counts of the others are then taken as
    // 0. A device without a face API gets nothing, even when an option names it.
    if (!c.face_api || !(s.snapped_faces.count(n) || s.snapped_objects.count(n) || s.repeat_visitors.count(n)))
        return {};
    zt_devsim::WallSpans hours = zt_devsim::todays_recording_hours(std::time(nullptr));
    if (s.snapped_hours.count(n)) {
        const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
        // Rounds the wall clock down to the start of its day. Adding 86400 before the second
        // remainder keeps the result right for a negative time as well; 90000 gives 90000 - 3600 =
        // 86400.
        const int64_t midnight = wall - ((wall % 86400) + 86400) % 86400;
        hours = {{midnight + s.snapped_hours.at(n).first, midnight + s.snapped_hours.at(n).second}};
    }
    const auto count_of = [n](const std::map<int, int>& m) { return m.count(n) ? m.at(n) : 0; };
    std::vector<SnappedFace> faces = zt_devsim::make_snapped_faces(c.channels, count_of(s.snapped_faces), hours);
    // Some snapped faces are people of the library, so a comparison finds them.
    std::vector<std::pair<int64_t, int64_t>> people;
    // Takes up to four faces of each of two groups, as pairs of face id and group. With a library
    // of 2 the list is 1001, 5001, 1002, 5002, and with none it stays empty. The ids have to match
    // those of the seeded library.
    for (int k = 0; k < std::min(s.face_library, 4); ++k) {
        people.push_back({1001 + k, 2});
        people.push_back({5001 + k, 5});
    }
    zt_devsim::assign_people(faces, people, 4);
    // The scripted visitors take the place of the faces made above rather than joining them, so
    // for such a device the count of --snapped-faces has no effect.
    if (s.repeat_visitors.count(n))
        faces = zt_devsim::make_visitor_faces(c.channels, s.repeat_visitors.at(n).first, s.repeat_visitors.at(n).second,
                                              people, hours);
    // Copied before faces is moved into the device. The copy goes back to set_up_device, where the
    // attendance builds on it and the recordings are cut around it.
    std::vector<SnappedFace> snapped_people = faces;
    zt_devsim::set_snapped_faces(d, std::move(faces));
    zt_devsim::set_snapped_objects(d, zt_devsim::make_snapped_objects(c.channels, count_of(s.snapped_objects), hours));
    zt_devsim::warm_snapped_pictures(d);
    return snapped_people;
}

// Employees' attendance and the board's designed day of face device n, added
// to its snapped faces; the last four days' sightings join snapped_people.
void seed_attendance(const SimConfig& s, int n, const DeviceConfig& c, Device& d,
                     std::vector<SnappedFace>& snapped_people)
{
    if (!c.face_api || !(s.attendance.count(n) || s.board_day.count(n)))
        return;
    // Begins with the faces the device already holds, so that the list set below contains the
    // earlier snapshots together with the new sightings.
    std::vector<SnappedFace> faces = snapped_people;
    const int64_t wall = zt_devsim::device_wall_now(std::time(nullptr));
    // The days go on with the clock: the rest of today's and the next
    // week's sightings are seen when their time comes.
    constexpr int kDaysAhead = 7;
    // The last second of the seventh day from today: this day's midnight plus eight days, less one
    // second.
    const int64_t until = wall - ((wall % 86400) + 86400) % 86400 + (kDaysAhead + 1) * 86400 - 1;
    std::vector<SnappedFace> seen;
    // The span asked for is 14 + 7 = 21 days ending at until, which makes two weeks of past and
    // the week still to come.
    if (s.attendance.count(n))
        seen = zt_devsim::attendance_sightings(
            zt_devsim::seed_employees(d.face_api(), s.attendance.at(n), c.media_cache_dir), c.channels, until,
            14 + kDaysAhead);
    if (s.board_day.count(n)) {
        const std::vector<SnappedFace> day =
            zt_devsim::board_day_sightings(d.face_api(), c.channels, wall, c.media_cache_dir, until);
        seen.insert(seen.end(), day.begin(), day.end());
    }
    std::vector<SnappedFace> later;
    // Splits the sightings at the present moment: those up to now are stored at once, the others
    // are scheduled. A sighting goes to exactly one of the lists.
    for (SnappedFace& f : seen)
        (f.start <= wall ? faces : later).push_back(f);
    // Recordings only around the last four days' sightings: each of their
    // frames is made at start.
    for (const SnappedFace& f : seen)
        if (f.start >= wall - 4 * 86400 && f.start <= wall)
            snapped_people.push_back(f);
    zt_devsim::set_snapped_faces(d, std::move(faces));
    zt_devsim::schedule_snapped_faces(d, std::move(later));
}

// The library of face device n: seeded faces, repeat visitors' extra
// pictures, a bigger allow list.
void seed_face_library(const SimConfig& s, int n, const DeviceConfig& c, Device& d)
{
    zt_devsim::FaceApi& api = d.face_api();
    if (s.face_library > 0)
        zt_devsim::seed_face_library(api, s.face_library, c.media_cache_dir);
    if (!s.face_library_dir.empty())
        zt_devsim::set_library_file(api, s.face_library_dir + "/" + c.name + "-library.json");
    // Repeat visitors of the library carry extra pictures: two more for the
    // second staff member, one for the second visitor.
    if (s.face_library > 1 && s.repeat_visitors.count(n)) {
        // One extra picture per colour, so face 1002 gains two. The colours differ so that the
        // pictures do too.
        for (uint32_t colour : {0x3a8a5aU, 0x5aaa7aU})
            zt_devsim::add_extra_face(api, 1002, zt_devsim::colour_jpeg_base64(colour, 96, 112, c.media_cache_dir));
        zt_devsim::add_extra_face(api, 5002, zt_devsim::colour_jpeg_base64(0x6a7ad2U, 96, 112, c.media_cache_dir));
    }
}

// Face device n's recognition models, groups, refusals and database file.
void set_up_face_device(const SimConfig& s, int n, const DeviceConfig& c, Device& d)
{
    zt_devsim::FaceApi& api = d.face_api();
    // Rules count devices from 0 and the command line from 1, hence n - 1; a negative device in a
    // rule means every face device.
    for (const zt_devsim::AnswerFormRule& rule : s.answer_forms)
        if (rule.device < 0 || rule.device == n - 1)
            api.set_answer_form(rule.path_or_type, rule.spec);
    if (s.face_models.count(n)) {
        std::vector<zt_devsim::RecognitionModel> rows;
        // One row per channel and at least one row. The two model names alternate, beginning with
        // FR-Large v2 on the first channel.
        for (int ch = 0; ch < std::max(c.channels, 1); ++ch)
            rows.push_back({"CH" + std::to_string(ch + 1), ch % 2 ? "FR-Lite v1" : "FR-Large v2", "FD-Standard",
                            ch == 0, false});
        api.set_recognition_models(rows, true, false);
    }
    if (s.face_group_size.count(n)) {
        const uint32_t colours[] = {0x4a8ad2, 0x6ad24a, 0xd2b44a, 0x9a4ad2, 0x4ad2c4, 0xd24a8a};
        // The ids start at 7001, clear of the 1001, 2001 and 5001 ranges of the seeded library.
        // Values repeat with the count: member 7 has the colour of member 1, and ages run from 22
        // to 61.
        for (int k = 0; k < s.face_group_size.at(n); ++k) {
            zt_devsim::LibraryFace f;
            f.id = 7001 + k;
            f.group = 2;
            f.name = "Member " + std::to_string(k + 1);
            f.sex = k % 2;
            f.age = 22 + k % 40;
            f.image = zt_devsim::colour_jpeg_base64(colours[k % 6], 96, 112, c.media_cache_dir);
            zt_devsim::add_library_face(api, f);
        }
    }
    if (s.face_extra_groups.count(n)) {
        // The list starts from the standard groups because set_groups is given the complete set,
        // not additions.
        std::vector<zt_devsim::FaceGroup> groups = zt_devsim::standard_face_groups();
        for (int k = 0; k < s.face_extra_groups.at(n); ++k) {
            zt_devsim::FaceGroup g;
            g.id = 6 + k;
            g.name = "Group " + std::to_string(g.id);
            g.policy = k % 2;
            // Gives 70, 80 and 90 in turn. The ids go on from 6 and must not meet those of the
            // standard groups.
            g.similarity = 70 + k % 3 * 10;
            groups.push_back(g);
        }
        api.set_groups(groups);
    }
    if (s.face_refuses.count(n))
        for (const std::string& path : s.face_refuses.at(n))
            api.set_fault(path, zt_devsim::FaceFault::ResultError);
    if (s.face_lacks_group.count(n)) {
        // Rebuilds the standard list without the named group. A name that fits none of them leaves
        // the list complete.
        std::vector<zt_devsim::FaceGroup> groups;
        for (const zt_devsim::FaceGroup& g : zt_devsim::standard_face_groups())
            if (g.name != s.face_lacks_group.at(n))
                groups.push_back(g);
        api.set_groups(groups);
    }
    if (!s.face_db_dir.empty()) {
        std::string name = c.name;
        // A slash in the name would point to another directory, so it becomes an underscore, and a
        // space does as well.
        for (char& ch : name)
            if (ch == '/' || ch == ' ')
                ch = '_';
        const std::string path = s.face_db_dir + "/" + name + ".db";
        // A file that cannot be made is reported and the device starts all the same; the other
        // features do not depend on it. The device number is passed along as the last argument.
        if (!api.database().make_file(path, uint64_t(s.face_db_bytes), uint32_t(n)))
            std::fprintf(stderr, "zt_devsim: cannot write %s\n", path.c_str());
    }
}

// Parameter records of device n kept in --param-records, with the
// configuration file it hands out to an export.
void keep_param_records(const SimConfig& s, int n, const DeviceConfig& c, Device& d)
{
    zt_devsim::ParamRecords& r = d.features().records();
    // Every other recorder has neither IPv6 nor the newer e-mail layout.
    zt_devsim::add_network_records(r, n % 2 == 1, false);
    // Recorders bind IP cameras; the cameras have no IP channels.
    if (c.device_kind != 4)
        zt_devsim::add_recorder_records(r, kPoePorts);
    // Cameras analyse their picture (the engine on their one channel); recorders hear and see tampering.
    if (c.device_kind == 4)
        zt_devsim::add_smart_records(r, 0);
    // Only the private-protocol camera has the PIR sensor, on its single channel 0, matching what
    // its login block announces. The other branch also serves an HTTP camera, not just recorders.
    if (n == s.camera_device)
        zt_devsim::set_pir_channels(r, {0});
    else
        zt_devsim::add_sound_occlusion_records(r);
    // Each device reports its own P2P id: one shared by several is a conflict to the client.
    zt_devsim::add_system_records(r, n % 2 == 1, c.name, c.serial);
    // Must come after all pages have been added: it replaces seeded records by those saved in an
    // earlier run and writes out the rest.
    r.keep_in(s.param_records + "/" + c.name);
    // Switched on last, once every record is in place; until then the records do not answer.
    r.enable(true);
    const std::string cfg = s.param_records + "/" + c.name + "/configuration.bin";
    // Written only when it is missing, so a file left by an earlier run is kept for the next
    // export.
    if (::access(cfg.c_str(), F_OK) != 0)
        write_configuration(cfg, c.name);
    d.features().set_export_file(cfg);
}

// Everything device n (from 1) holds beyond its configuration: face data,
// faults, recordings, accounts, its log and parameter records.
void set_up_device(const SimConfig& s, int n, const DeviceConfig& c, Device& d)
{
    if (c.face_api && !s.face_log.empty())
        d.face_api().set_log_file(s.face_log);
    if (c.ai_recorder && !s.ai_store_dir.empty())
        d.face_api().alarm_linkage().set_store_file(s.ai_store_dir + "/" + c.name + "-ai.json");
    // This list is passed along the whole setup: seed_snapped fills it, seed_attendance appends
    // recent sightings, and add_recorded_days cuts recordings around its faces. These steps
    // therefore have to stay in this order.
    std::vector<SnappedFace> snapped_people = seed_snapped(s, n, c, d);
    if (c.face_api)
        seed_face_library(s, n, c, d);
    seed_attendance(s, n, c, d, snapped_people);
    if (c.face_api)
        set_up_face_device(s, n, c, d);
    if (n == s.params_silent_device) {
        // The device's present faults are read, changed in one field and put back, so any fault
        // set before is kept.
        Faults f = d.faults();
        f.params_silent = true;
        d.set_faults(f);
    }
    if (n == s.ftp_upgrade_device) {
        // The FTP upgrade query's answer: a file is ready (status 1 at byte 4).
        Bytes files(264, 0);
        files[4] = 1;
        d.features().set_test_answer(626, files);
    }
    // Comes after both seeding steps, when the list of people is complete. With --recorded-days
    // absent or 0 there are no recordings, not even around the snapshots.
    if (s.recorded_days > 0)
        add_recorded_days(d, c.channels, s.recorded_days, s.recorded_seconds, snapped_people);
    if (s.operators)
        d.features().set_accounts(zt_devsim::two_operators());
    if (s.device_log_days > 0)
        d.features().set_device_log(zt_devsim::device_log_of_days(s.device_log_days, std::time(nullptr)));
    if (!s.param_records.empty())
        keep_param_records(s, n, c, d);
}

// What runs: the devices, the spare found by a LAN search, the lookup servers.
struct Sim {
    // Members are destroyed in reverse order: first the LAN side, then the spare it answers for,
    // then the lookup servers, and the devices whose ports those servers give out last.
    std::vector<std::unique_ptr<Device>> devices;
    std::vector<std::unique_ptr<LookupServer>> lookups;
    std::unique_ptr<Device> spare;
    std::unique_ptr<LanSide> lan;
};

// Devices are started one after the other, each fully set up before the next is built. If one
// throws, main reports it and the devices already running are taken down with sim.
void start_devices(const SimConfig& s, Sim& sim)
{
    const std::vector<DeviceConfig> configs = make_devices(s);
    for (size_t i = 0; i < configs.size(); ++i) {
        const DeviceConfig& c = configs[i];
        const int n = int(i + 1);
        // Built with its port taken but refusing, set up, then listening: a
        // request never meets a device still seeding or without its forms.
        DeviceConfig taken = c;
        // Only this copy carries the flag; set_up_device still gets the plain configuration c.
        taken.listen_later = true;
        sim.devices.push_back(std::make_unique<Device>(taken));
        set_up_device(s, n, c, *sim.devices.back());
        sim.devices.back()->resume_accepting();
        // The port is asked of the device and not taken from the configuration, which holds 0 when
        // free ports were requested.
        std::printf("zt_devsim: %s %s listening on %s:%u%s\n", c.name.c_str(), login_mode_name(c.login), s.bind.c_str(),
                    sim.devices.back()->port(), n == s.http_camera ? " (PTZ camera, HTTP API)" : "");
    }
}

// The spare recorder of --lan-spare and the LAN side that answers for it.
void start_spare(const SimConfig& s, Sim& sim)
{
    DeviceConfig c;
    c.name = "spare";
    c.bind_address = s.lan_spare;
    // One past the last device's port: with the defaults the devices take 9101 to 9104 and the
    // spare 9105.
    c.port = s.first_port ? uint16_t(s.first_port + s.count) : 0;
    c.login = LoginMode::Plain;
    c.user = s.user;
    c.password = s.password;
    c.channels = s.channels;
    c.serial = "ZTSIMSPARE01";
    c.mac = "00:11:22:5A:54:01";
    c.stream_keys = s.keys;
    c.http_digest = s.digest;
    c.media = s.media;
    c.audio = s.audio;
    c.listen_later = true;
    // The spare is kept outside sim.devices, so the alarm demo, the stdin commands and the lookup
    // servers, which all work on that list, do not reach it.
    sim.spare = std::make_unique<Device>(c);
    // Set while the spare is still refusing connections, so even its first request finds it
    // waiting for a password.
    if (s.spare_first_login) {
        HttpFaults f;
        f.first_login = true;
        sim.spare->set_http_faults(f);
    }
    sim.spare->resume_accepting();
    sim.lan = std::make_unique<LanSide>(s.lan_spare, uint16_t(s.lan_port));
    // The identity is taken from the device after it has started, so it can reflect the port
    // really in use; the name is then set to the one printed here.
    LanIdentity id = lan_identity_of(*sim.spare);
    id.name = "spare";
    sim.lan->add(id);
    std::printf("zt_devsim: spare %s listening on %s:%u, LAN search on udp %s:%d%s\n", login_mode_name(c.login),
                s.lan_spare.c_str(), sim.spare->port(), s.lan_spare.c_str(), s.lan_port,
                s.spare_first_login ? " (waits for its first password)" : "");
}

// An id server, directory or DDNS redirect on port (none below 0) that
// answers for every device.
void start_lookup(const SimConfig& s, Sim& sim, LookupServer::Kind k, int port, const char* what)
{
    if (port < 0)
        return;
    auto server = std::make_unique<LookupServer>(k, s.bind, uint16_t(port));
    // Every entry needs the device's real port, so the devices have to be running before a lookup
    // server is filled.
    for (size_t i = 0; i < sim.devices.size(); ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "SIM%04zu", i + 1);
        // The first device is SIM0001 for the id server and the directory, and sim1.ddns.test for
        // the DDNS redirect.
        std::string key = k == LookupServer::Kind::Ddns ? "sim" + std::to_string(i + 1) + ".ddns.test" : id;
        server->set_entry(key, {s.bind, sim.devices[i]->port(), ""});
    }
    std::printf("zt_devsim: %s on %s:%u\n", what, s.bind.c_str(), server->port());
    // Moving the server into sim keeps it running after this function returns. It comes after the
    // printout, because the local pointer is empty from here on.
    sim.lookups.push_back(std::move(server));
}

// The lookup servers come last because they publish ports that exist only once the devices are up.
// The spare does not depend on them, nor they on it.
void start(const SimConfig& s, Sim& sim)
{
    start_devices(s, sim);
    if (!s.lan_spare.empty())
        start_spare(s, sim);
    start_lookup(s, sim, LookupServer::Kind::IdServer, s.id_port, "id server");
    start_lookup(s, sim, LookupServer::Kind::Directory, s.dir_port, "directory server");
    start_lookup(s, sim, LookupServer::Kind::Ddns, s.ddns_port, "ddns redirect");
}

using Clock = std::chrono::steady_clock;

// The demo's timers and rounds: alarms raised and ended, face alarms pushed,
// people counted.
struct Demo {
    // An alarm (device, kind, channel) to end, and when.
    struct PendingEnd {
        // An index into sim.devices from 0, not a device number from 1.
        size_t device;
        uint16_t kind;
        int channel;
        Clock::time_point at;
    };
    std::vector<PendingEnd> ends;
    Clock::time_point next_alarm, next_faces, next_scene;
    // Each round counter selects what its demo does next through remainders, so a run always plays
    // the same sequence. They are unsigned, so wrapping round on a very long run is well defined.
    unsigned demo_round = 0, face_round = 0, scene_round = 0;
    // Someone enters or leaves every few seconds (scaled by ZT_TIME_SCALE).
    Clock::duration scene_every = std::chrono::milliseconds(zt::scaled_ms(3000));
};

// The AI recorders' people counting, pushed at once to private-protocol
// alarm sockets, or as the answer of the HTTP API's alarm poll, which each
// AI recorder holds longer than a step. Every AI recorder counts people of
// its own, from the same start: twelve steps at once.
void start_scene_counting(const SimConfig& s, Sim& sim, Demo& demo)
{
    // Remembered so that each recorder can begin at the same round; the shared counter is put back
    // to it before each one's steps.
    const unsigned first = demo.scene_round;
    for (int n : s.ai_recorders) {
        // A recorder number beyond --count is passed over silently. The step function below makes
        // the same test, without which the index would leave the vector.
        if (size_t(n) > sim.devices.size())
            continue;
        Device& d = *sim.devices[size_t(n - 1)];
        // A poll held for 5 s spans a step, which comes every 3 s, so it can be answered by a
        // report before it runs out. Both times are scaled alike, which keeps that relation at any
        // time scale.
        d.ai_alarm().set_http_hold_ms(int(zt::scaled_ms(5000)));
        demo.scene_round = first;
        if (s.scene_channels > 0)
            zt_devsim::scene_configure(d.face_api(), s.scene_channels, s.scene_groups);
        else
            zt_devsim::scene_configure(d.face_api(), std::min(std::max(d.config().channels, 1), 4), 2);
        if (s.scene_board)
            zt_devsim::scene_board(d.face_api(), true, false, 4);
        if (s.scene_past_hours)
            zt_devsim::scene_fill_past_hours(d.face_api(), demo.scene_round);
        // from is fixed at the loop's start. From round 0 the steps 0 to 11 run and the counter
        // ends at 12, the same for every recorder, so the timed steps carry on from a common
        // round.
        for (unsigned from = demo.scene_round; demo.scene_round < from + 12; ++demo.scene_round)
            zt_devsim::scene_step(d.face_api(), demo.scene_round);
    }
}

// Does nothing until the next step is due, so the main loop can call it on every round. The same
// holds for the face push and the alarm demo.
void step_scene_counting(const SimConfig& s, Sim& sim, Demo& demo, Clock::time_point now)
{
    if (s.ai_recorders.empty() || now < demo.next_scene)
        return;
    // Counted from now rather than from the time that was due, so a delayed loop does not make up
    // for missed steps with a burst.
    demo.next_scene = now + demo.scene_every;
    for (int n : s.ai_recorders)
        if (size_t(n) <= sim.devices.size()) {
            Device& d = *sim.devices[size_t(n - 1)];
            zt_devsim::scene_step(d.face_api(), demo.scene_round);
            zt_devsim::push_cc_report(d);
        }
    // Raised once after the loop, so that all recorders are given the same round number.
    ++demo.scene_round;
}

// The demo alarms that are due end.
void end_due_alarms(Sim& sim, Demo& demo, Clock::time_point now)
{
    // The index moves on only when nothing was erased. After an erase the next entry has slid into
    // position k, and advancing would skip it until the following call.
    for (size_t k = 0; k < demo.ends.size();) {
        if (demo.ends[k].at <= now) {
            sim.devices[demo.ends[k].device]->raise_alarm(demo.ends[k].kind, demo.ends[k].channel, false);
            demo.ends.erase(demo.ends.begin() + long(k));
        } else {
            ++k;
        }
    }
}

// --face-push: a round of face alarms (allow list, block list, unmatched,
// object) on the next channel, now and then a scene report.
void step_face_push(const SimConfig& s, Sim& sim, Demo& demo, Clock::time_point now)
{
    if (s.face_push <= 0 || size_t(s.face_push) > sim.devices.size() || now < demo.next_faces)
        return;
    demo.next_faces = now + std::chrono::seconds(s.face_push_every);
    Device& d = *sim.devices[size_t(s.face_push - 1)];
    const unsigned round = demo.face_round;
    // The channels take turns by round; the lower bound of 1 keeps the remainder from dividing by
    // zero on a device without channels.
    const int ch = int(round % unsigned(std::max(d.config().channels, 1)));
    using R = zt_devsim::FaceAlarmRecord;
    R allowed;
    allowed.kind = R::MatchedFace;
    allowed.channel = ch;
    allowed.group = 2;
    // Goes through ids 1001 to 1003, and the name follows the id: in round 4 it is 1001 + 1 =
    // 1002, "Staff 2".
    allowed.face_id = 1001 + round % 3;
    allowed.name = "Staff " + std::to_string(allowed.face_id - 1000);
    allowed.similarity = 91.25;
    allowed.colour = 0x33c46a;
    // Copying keeps the kind and the channel of the first record; only what makes it a block-list
    // match is set anew.
    R blocked = allowed;
    blocked.group = 3;
    blocked.face_id = 2001;
    blocked.name = "Barred visitor";
    blocked.similarity = 84.5;
    blocked.colour = 0xd24a4a;
    // The kind is not set here, so this record goes out with the default kind of its type.
    R unknown;
    unknown.channel = ch;
    unknown.colour = 0x9a8c7a;
    R object;
    object.kind = R::Object;
    object.channel = ch;
    object.object_type = int(round % 6) + 1;
    object.colour = 0x4a7ad2;
    const int pushes = zt_devsim::push_face_alarms(d, {allowed, blocked, unknown, object});
    // Every fifth round, first in round 4. The two numbers given, the round and half of it, grow
    // over the run, so successive reports differ.
    if (round % 5 == 4)
        zt_devsim::push_scene_report(d, ch, int(round), int(round / 2));
    std::printf("zt_devsim: %s face alarms on channel %d (%d push(es))\n", d.config().name.c_str(), ch, pushes);
    std::fflush(stdout);
    ++demo.face_round;
}

// --alarm-demo: the next alarm on the devices' channels in turn, with now
// and then a disk fault or a JSON alarm text.
void step_alarm_demo(const SimConfig& s, Sim& sim, Demo& demo, Clock::time_point now)
{
    if (s.alarm_demo <= 0 || sim.devices.empty() || now < demo.next_alarm)
        return;
    demo.next_alarm = now + std::chrono::seconds(s.alarm_demo);
    const unsigned round = demo.demo_round;
    // The device changes with every round and the channel only after all devices have had a turn.
    // With two devices of four channels, round 5 is device index 1 on channel 2.
    const size_t dev = round % sim.devices.size();
    Device& d = *sim.devices[dev];
    const int ch = int((round / sim.devices.size()) % unsigned(std::max(s.channels, 1)));
    // Rounds 3, 8, 13 and so on give 192, rounds 5, 12, 19 give 187, and the rest 191. Round 33
    // fits both tests and gives 192, because that one is asked first.
    const uint16_t kind = round % 5 == 3 ? 192 : round % 7 == 5 ? 187 : 191;
    const int got = d.raise_alarm(kind, ch, true);
    std::printf("zt_devsim: %s alarm %u on channel %d (%d private connection(s) and the HTTP events)\n",
                d.config().name.c_str(), unsigned(kind), ch, got);
    // The end is only noted here and carried out by end_due_alarms. With an interval shorter than
    // 4 s several alarms are open at once, which is why ends is a list.
    demo.ends.push_back({dev, kind, ch, now + std::chrono::seconds(4)});
    // A disk error (state 2; a recorder's 1 is a sound disk).
    if (round % 10 == 9)
        std::printf("zt_devsim: %s disk fault to %d connection(s)\n", d.config().name.c_str(), d.report_disk(2));
    if (round % 6 == 5) {
        // A device log entry (a login, as devices log it) ended by its zero,
        // or a text without "logInfo" and without the zero.
        const bool log = round % 12 == 5;
        const std::string text = log ? R"({"logInfo":{"MainType":0,"SubType":8,"Operation":19}})"
                                     : R"({"alarmInfo":{"channel":)" + std::to_string(ch) + "}}";
        std::printf("zt_devsim: %s JSON alarm text to %d connection(s)\n", d.config().name.c_str(),
                    d.report_json_alarm(text, log));
    }
    std::fflush(stdout);
    ++demo.demo_round;
}

// What --verbose has printed so far, per device.
struct Seen {
    // Every per-device vector is sized once, since print_device_news indexes them without a check.
    // The number of devices does not change while the program runs.
    explicit Seen(size_t devices)
        : logins(devices), streams(devices), status(devices), log_searches(devices), upgrades(devices), unanswered(devices),
          lights(devices)
    {
    }
    size_t lan = 0;
    // Each number says how many entries of that device's list have been printed, and is at the
    // same time the index of the next one to print.
    std::vector<size_t> logins, streams, status, log_searches, upgrades, unanswered;
    // The last known light state per channel, by the key the device uses for it. A state and not a
    // count, because a setting changes in place instead of adding an entry.
    std::vector<std::map<std::string, std::string>> lights;
};

// --verbose: what device i saw since the last call.
void print_device_news(Device& d, size_t i, Seen& seen)
{
    const char* name = d.config().name.c_str();
    // Flood light and siren as the HTTP API holds them, by channel.
    for (const auto& [key, state] : d.http_channel_settings()) {
        // Compares the text from the "floodlight" key to the end, so changes to anything in front
        // of it are not reported. A channel without the key yields an empty text.
        const size_t at = state.find("\"floodlight\"");
        const std::string light = at == std::string::npos ? std::string() : state.substr(at);
        std::string& was = seen.lights[i][key];
        // An empty previous text means the channel is seen for the first time, so its starting
        // state is stored without a line. From then on only differences are printed.
        if (light != was && !was.empty())
            std::printf("zt_devsim: %s light %s %s\n", name, key.c_str(), light.c_str());
        was = light;
    }
    auto l = d.logins();
    for (; seen.logins[i] < l.size(); ++seen.logins[i]) {
        const LoginAttempt& a = l[seen.logins[i]];
        std::printf("zt_devsim: %s login user \"%s\"%s%s -> %u\n", name, a.user.c_str(), a.probe ? " (probe)" : "",
                    a.via_srp ? " (srp)" : "", a.result);
    }
    // The client's status requests after a login (611 channel information, 610 all status).
    const std::vector<uint16_t> asked = status_requests(d);
    for (; seen.status[i] < asked.size(); ++seen.status[i])
        std::printf("zt_devsim: %s status request %u\n", name, unsigned(asked[seen.status[i]]));
    // A device whose parameter service hangs: each query it keeps unanswered.
    if (d.faults().params_silent) {
        // Messages of other types lie in between, so the matching ones are counted afresh from the
        // start on each call, and only those beyond the number already printed produce a line.
        size_t n = 0;
        for (const Message& m : d.messages())
            if (m.type == 211 || m.type == 216 || m.type == 217 || m.type == 429)
                if (++n > seen.unanswered[i])
                    std::printf("zt_devsim: %s parameter request %u unanswered\n", name, unsigned(m.type));
        // Taking the larger number keeps the mark from falling back, so a request that was printed
        // is not printed again.
        seen.unanswered[i] = std::max(seen.unanswered[i], n);
    }
    // The device log searches it answered: the range and type it read, the entries it sent.
    const std::vector<DeviceLogSearch> searched = d.features().device_log_searches();
    for (; seen.log_searches[i] < searched.size(); ++seen.log_searches[i]) {
        const DeviceLogSearch& s = searched[seen.log_searches[i]];
        std::printf("zt_devsim: %s device log search %s to %s type %d, %d sent\n", name, s.start.c_str(),
                    s.end.c_str(), s.main_type, s.sent);
    }
    // What the upgrade receiver took: kind, size, SHA-256, progress.
    const std::vector<std::string> upgrades = upgrades_of(d).log();
    for (; seen.upgrades[i] < upgrades.size(); ++seen.upgrades[i])
        std::printf("zt_devsim: %s %s\n", name, upgrades[seen.upgrades[i]].c_str());
    auto st = d.streams();
    for (; seen.streams[i] < st.size(); ++seen.streams[i])
        std::printf("zt_devsim: %s stream connection (%s)\n", name,
                    st[seen.streams[i]].hello_used_key_id ? "key_id" : "session_id");
}

// --verbose: the LAN requests and what each device saw since the last call.
void print_news(Sim& sim, Seen& seen)
{
    if (sim.lan) {
        // Works on the list as it stands at this moment; a request that comes in during the loop
        // is printed on the next round.
        auto reqs = sim.lan->requests();
        for (; seen.lan < reqs.size(); ++seen.lan) {
            const LanRequest& r = reqs[seen.lan];
            std::printf("zt_devsim: lan %s from %s type %u%s%s\n", r.to.c_str(), r.from.c_str(), r.type,
                        r.is_change ? (r.accepted ? " change accepted" : " change refused") : "",
                        r.answered_by.empty() ? "" : " answered");
        }
    }
    for (size_t i = 0; i < sim.devices.size(); ++i)
        print_device_news(*sim.devices[i], i, seen);
    std::fflush(stdout);
}

// Plays the devices until SIGINT or SIGTERM.
void run(const SimConfig& s, Sim& sim)
{
    Demo demo;
    const auto start_time = Clock::now();
    // The first demo alarm and the first face push come one full interval after the start, not at
    // once. When a demo is off its time is set all the same, but its step function returns before
    // looking at it.
    demo.next_alarm = start_time + std::chrono::seconds(s.alarm_demo);
    demo.next_faces = start_time + std::chrono::seconds(s.face_push_every);
    demo.next_scene = start_time + demo.scene_every;
    // Runs before the loop, so an AI recorder already has counted people when the first round
    // comes, one step's length before the first timed step.
    start_scene_counting(s, sim, demo);
    // Lives across rounds because a command may arrive in pieces; run_stdin_commands leaves an
    // unfinished line in it.
    std::string pending_input;
    Seen seen(sim.devices.size());
    while (!g_stop) {
        // The timers are only looked at about every 200 ms, so an alarm or a step can come that
        // much late, and a stop signal takes about as long to be noticed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto now = Clock::now();
        if (s.stdin_commands)
            run_stdin_commands(sim.devices, pending_input);
        // Due alarms end before new ones are raised. With one device of one channel and
        // --alarm-demo 4, the end of the old alarm and the start of the next fall in the same
        // round; the other way round the end would clear the new alarm.
        end_due_alarms(sim, demo, now);
        step_scene_counting(s, sim, demo, now);
        step_face_push(s, sim, demo, now);
        step_alarm_demo(s, sim, demo, now);
        if (s.verbose)
            print_news(sim, seen);
    }
}

} // namespace

// Returns 2 for a bad command line, 1 when something could not be started, and 0 after --help or a
// normal stop; a fleet run returns its own status.
int main(int argc, char** argv)
{
    // The whole command line is searched before it is parsed, because the fleet's own options are
    // unknown to kOptions and would be refused there. --fleet therefore works in any position.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--fleet") == 0) {
            std::signal(SIGINT, on_signal);
            std::signal(SIGTERM, on_signal);
            return zt_devsim_cli::run_fleet(argc, argv, &g_stop);
        }
    SimConfig config;
    if (const int status = parse_command_line(argc, argv, config); status >= 0)
        return status;
    // Installed before the devices start, since seeding can take a while. A Ctrl-C during it only
    // sets the flag, and run() then ends without a round, after which everything is destroyed in
    // order.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // Declared outside the try block, so it outlives the start and is destroyed when main returns,
    // on the failure path as well.
    Sim sim;
    try {
        start(config, sim);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zt_devsim: %s\n", e.what());
        return 1;
    }
    std::printf("zt_devsim: account %s, %d channels each; Ctrl-C stops\n", config.user.c_str(), config.channels);
    if (config.verbose)
        for (auto& [id, key] : config.keys)
            std::printf("zt_devsim: stream key id %s key %s\n", id.c_str(), key.c_str());
    // The line that tells a waiting script that all devices are ready must not stay in the buffer
    // when the output goes to a pipe or file.
    std::fflush(stdout);
    run(config, sim);
    return 0;
}
