// The feature state of the simulated device and what every feature handler
// shares: scripts, the parameter folder and the snapshot picture.
#include "features_io.h"

#include "media.h"
#include "zt_devsim/session_dirs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace zt_devsim {

namespace {

// Builds the simulated device's feature state, offers each incoming message to the handlers and
// gives tests the means to steer and inspect them. The constructor creates the session folder and
// the picture; after that, tests change settings and read logs through small methods that lock the
// same mutex as the handlers. A handler prepares its answer, lets the scripted step delay, replace
// or suppress it, and then sends it. That step and the stopping of repeaters must run without the
// mutex held by the caller.
Bytes read_file(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    // A file that can't be opened gives empty Bytes, not an error.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A 320 x 180 JPEG of the test pattern, made by ffmpeg once per cache folder.
Bytes snapshot_jpeg(const std::string& cache_dir)
{
    const std::string dir = media_cache_dir(cache_dir);
    const std::string target = dir + "/snapshot_320x180.jpg";
    struct stat st;
    // An existing file is used as it is, so ffmpeg runs only when the cache has no picture yet.
    if (::stat(target.c_str(), &st) != 0) {
        // The process id keeps two simulators from writing the same temporary file, and the rename
        // below puts the finished picture in place in one step. The name still ends in .jpg
        // because ffmpeg picks the output format from the extension.
        const std::string tmp = target + ".tmp" + std::to_string(::getpid()) + ".jpg";
        const std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                                "testsrc=size=320x180:rate=1 -frames:v 1 -q:v 3 '" +
                                tmp + "' </dev/null";
        if (std::system(cmd.c_str()) != 0 || ::rename(tmp.c_str(), target.c_str()) != 0) {
            ::unlink(tmp.c_str());
            // Without ffmpeg the device still starts, with an empty picture: HTTP snapshots then
            // answer "snapshot_failed".
            return {};
        }
    }
    return read_file(target);
}

} // namespace

// Looks the script up at the moment of the call. script_for locks mu, which is not recursive, so a
// handler must leave its own locked block first.
bool Features::Impl::scripted(const FeatureIo& io, uint16_t type, uint16_t& ack, Bytes& payload) const
{
    return scripted(io, script_for(type), ack, payload);
}

bool Features::Impl::scripted(const FeatureIo& io, const std::optional<Script>& s, uint16_t& ack, Bytes& payload) const
{
    if (!s)
        return true;
    // The wait comes first, so it also delays a close or a silent script. It blocks the calling
    // thread, but other handlers can go on because mu is not held here.
    if (s->delay_ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s->delay_ms));
    // Close wins over silent when a script sets both.
    if (s->close) {
        io.close();
        return false;
    }
    if (s->silent)
        return false;
    // A script's ack of 0 means "leave it": a handler's refusal of 1 stays 1, so a script can turn
    // success into refusal but not the reverse.
    if (s->ack)
        ack = s->ack;
    // Without a scripted payload the handler's own one is sent.
    if (s->payload)
        payload = *s->payload;
    return true;
}

// Takes the connection's repeaters out of the map under the lock and joins them after releasing
// it. Joining with mu held would deadlock with a thread that needs mu to finish. A second call for
// the same connection finds nothing and does no harm.
void Features::Impl::stop_repeaters(int connection)
{
    std::vector<Repeater> gone;
    {
        std::lock_guard<std::mutex> lk(mu);
        for (auto it = repeaters.begin(); it != repeaters.end();) {
            if (it->first.first == connection) {
                gone.push_back(std::move(it->second));
                // erase returns the next entry, so the iterator is advanced only in the other
                // branch.
                it = repeaters.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Repeater& r : gone) {
        *r.stop = true;
        // join on a thread that is not joinable would throw.
        if (r.thread.joinable())
            r.thread.join();
    }
}

const std::vector<uint16_t>& feature_message_types()
{
    // Built once, on the first call; the language makes this initialisation safe with several
    // threads calling at once.
    static const std::vector<uint16_t> types = [] {
        std::vector<uint16_t> t = {
            211, 216, 217, 429, // parameters
            310,                // camera search
            328,                // device log
            306,                // snapshot
            111, 112,           // record and picture search
            101,                // PTZ
            414, 415,           // configuration import, export
            721};               // timing
        const std::vector<uint16_t>& tests = remote_test_types();
        t.insert(t.end(), tests.begin(), tests.end());
        return t;
    }();
    return types;
}

bool handle_features(Features::Impl& f, FeatureIo& io, const Message& m)
{
    // The first handler to return true ends the chain, so order matters. handle_users takes 211,
    // 216 and 217 only with sub type 505 and passes the rest on, so it has to stand before the
    // general parameter handler.
    return handle_device_log(f, io, m) || handle_users(f, io, m) || handle_ipc_params(f, io, m) || handle_preview_menus(f, io, m) || handle_params(f, io, m) || handle_commands(f, io, m) || handle_snapshot(f, io, m) ||
           handle_record_search(f, io, m) || handle_picture_search(f, io, m) || handle_ptz(f, io, m) ||
           handle_backup(f, io, m) || handle_timing(f, io, m);
}

Features::Features(const DeviceConfig& config) : d_(std::make_unique<Impl>())
{
    d_->cfg = config;
    // The folder must exist before the next line, which builds the records' path from it.
    d_->param_dir = make_session_dir("params");
    d_->records = std::make_unique<ParamRecords>(config.channels, d_->param_dir + "/records");
    // May run ffmpeg and wait for it when the cache is empty, so a first start can take longer.
    d_->picture = snapshot_jpeg(config.media_cache_dir);
    d_->device_log = seed_device_log();
}

// Repeater threads must be joined before Impl goes, as destroying a joinable std::thread ends the
// program. The folder is removed after that.
Features::~Features()
{
    std::vector<int> conns;
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        // Only the numbers are gathered here, because stop_repeaters takes mu itself. A connection
        // with two running tests appears twice; its second stop finds nothing.
        for (auto& kv : d_->repeaters)
            conns.push_back(kv.first.first);
    }
    for (int c : conns)
        d_->stop_repeaters(c);
    remove_session_dir(d_->param_dir);
}

std::string Features::param_dir() const { return d_->param_dir; }

// The reference is to an object owned by this Features and must not outlive it.
ParamRecords& Features::records() { return *d_->records; }

// Type 505 gives "505.bin" in the parameter folder.
std::string Features::param_file(uint32_t type) const
{
    return d_->param_dir + "/" + std::to_string(type) + ".bin";
}

// Replaces the whole file; the lock keeps two callers from writing it at the same time.
void Features::set_param(uint32_t type, const Bytes& body)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    std::ofstream out(param_file(type), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(body.data()), std::streamsize(body.size()));
}

// Replaces an earlier script for the type and stays in force for every later request until
// replaced or cleared. A handler that has already copied its script keeps the old one.
void Features::script(uint16_t main_type, const Script& s)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->scripts[main_type] = s;
}

void Features::script_search_channel(int channel, const Script& s)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->search_scripts[channel] = s;
}

// Clears scripts by type and by channel; other settings, such as the picture fault, stay.
void Features::clear_scripts()
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->scripts.clear();
    d_->search_scripts.clear();
}

// The copy is made while the lock is held, so a test can walk through it while handlers add lines.
// The other log getters work the same way.
std::vector<std::string> Features::search_log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->search_log;
}

void Features::set_json_replies(const std::vector<std::string>& texts)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->json_replies = texts;
}

void Features::set_723_items(const std::vector<Bytes>& items)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->items723 = items;
}

void Features::set_367_code(uint32_t code)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->code367 = code;
}

void Features::set_test_answer(uint16_t type, const Bytes& payload)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->test_answers[type] = payload;
}

void Features::set_thumbnail_delete(ThumbnailDeleteReply reply, std::vector<uint32_t> results)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->delete_reply = reply;
    d_->delete_results = std::move(results);
}

std::vector<Bytes> Features::thumbnail_deletes() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->deletes;
}

void Features::set_repeat_ms(int ms)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->repeat_ms = ms;
}

std::vector<std::string> Features::test_log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->test_log;
}

std::vector<std::string> Features::certificate_log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->certificate_log;
}

std::vector<RemoteTestStop> Features::test_stops() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->stops;
}

// An empty value counts as set too, because log_records is an optional that holds a value from
// here on.
void Features::set_log_records(const Bytes& records)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->log_records = records;
}

std::vector<LogQuery> Features::log_queries() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->log_queries;
}

void Features::set_device_log(const std::vector<DeviceLogEntry>& entries)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->device_log = entries;
}

std::vector<DeviceLogEntry> Features::device_log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->device_log;
}

void Features::set_device_log_chunks(const DeviceLogChunks& c)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->log_chunks = c;
}

std::vector<DeviceLogSearch> Features::device_log_searches() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->log_searches;
}

// Emptying users makes the next 505 request build the list again, with the login account first and
// these accounts after it. Changes made by earlier sets are lost from the list.
void Features::set_accounts(const std::vector<DeviceAccount>& accounts)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->accounts = accounts;
    d_->users.clear();
}

std::vector<Bytes> Features::user_list_sets() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->user_sets;
}

// Hands out a reference without a lock or a copy, valid as long as this object lives.
const Bytes& Features::picture() const { return d_->picture; }

void Features::set_picture_fault(PictureFault f)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->picture_fault = f;
}

std::vector<std::string> Features::push_sets() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->push_sets;
}

std::string Features::push_subscription() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->cfg.push_subscribe;
}

// 0 lets snapshots succeed again. Message 306 returns the code as its ack, while HTTP gives the
// same error text for any other value and shows the number only in the log.
void Features::refuse_snapshots(uint16_t code)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->snapshot_refusal = code;
}

std::vector<std::string> Features::snapshot_log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->snapshot_log;
}

std::vector<SnapshotRequest> Features::snapshots() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->snapshots;
}

// One lock covers all three sizes, so a reader holding mu never sees a mix of old and new ones.
void Features::set_search_entry_sizes(uint32_t detail, uint32_t new_detail, uint32_t outline)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->detail_size = detail;
    d_->new_detail_size = new_detail;
    d_->outline_size = outline;
}

void Features::set_http_month_flags(const std::string& json)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->http_month_flags = json;
}

void Features::set_http_search_error(const std::string& error_code)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->http_search_error = error_code;
}

void Features::set_ptz_query_answer(const Bytes& answer)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->ptz_answer = answer;
}

std::vector<Features::PtzCommand> Features::ptz_commands() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->ptz_commands;
}

std::vector<Features::HttpPtzCommand> Features::http_ptz_commands() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->http_ptz_commands;
}

std::vector<std::string> Features::http_tags() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->http_tags;
}

void Features::refuse_http_tags(bool refuse)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->refuse_http_tags = refuse;
}

std::vector<std::string> Features::picture_log() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->picture_log;
}

void Features::set_picture_time_text(const std::string& text)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->picture_time_text = text;
}

void Features::set_http_date_format(const std::string& format)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->http_date_format = format;
}

void Features::set_lens_move_ms(int ms)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->lens_move_ms = ms;
}

void Features::set_http_ptz_start_delay_ms(int ms)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->http_ptz_start_delay_ms = ms;
}

// Changes the copy of the configuration held here, not the one the caller passed to the
// constructor.
void Features::set_http_ptz_channels(const std::vector<int>& channels)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->cfg.http_ptz_channels = channels;
}

Features::LensState Features::lens(const std::string& channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    LensState s;
    auto it = d_->lenses.find(channel);
    if (it != d_->lenses.end()) {
        s.zoom = it->second.zoom;
        s.focus = it->second.focus;
        // Busy is worked out at each call and needs no timer: with idle_at 300 ms ahead it is true
        // now and false once those 300 ms are over. An unknown channel keeps the default state.
        s.busy = std::chrono::steady_clock::now() < it->second.idle_at;
    }
    return s;
}

std::vector<bool> Features::lens_progress_polls() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->lens_polls;
}

Features::LensModes Features::lens_modes(int channel) const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    auto it = d_->lens_modes.find(channel);
    // find is used because operator[] would add an entry and can't be called on the map in a const
    // method; a channel never set reads as the defaults.
    return it == d_->lens_modes.end() ? LensModes() : it->second;
}

std::vector<std::string> Features::lens_mode_sets() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->lens_mode_sets;
}

// Starts a new hold: replies still held from an earlier one are dropped here, not sent.
void Features::hold_ptz(int n)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->ptz_hold = n;
    d_->held_ptz.clear();
}

} // namespace zt_devsim
