// AI alarm information frames, parameter sockets and the HTTP long poll.
#include "ai_alarm_impl.h"
#include "http_api.h"
#include "face_api_impl.h"

#include "device_impl.h"
#include "live.h"
#include "private_handlers.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstring>

namespace zt_devsim {

namespace {

// Plays the alarm side of a device over three routes: a stream of numbered information frames, a
// parameter socket carrying JSON texts and heartbeats, and an HTTP poll held until an answer is
// queued. Connection handlers and the public AiAlarm methods meet in AiAlarm::Impl, whose mu
// guards the shared state and whose cv wakes the waiters. A socket must first be accepted by
// ai_frames_open or param_open, which note its id, before pushes reach it. Impl::mu is released
// before sending and before taking the device's own locks, so a slow client does not block the
// other methods.
constexpr uint16_t kParamOpen = 282;
constexpr uint16_t kParamJson = 283;

// Builds a 40-byte head with the payload behind it: tag at 0, kind at 4, number at 8, payload
// length at 12, report head at 32. A 100-byte payload gives 140 bytes with 100 in the length
// field; head bytes not written here stay zero.
Bytes ai_frame_bytes(const AiFrame& f, int number)
{
    Bytes b(40 + f.payload.size(), 0);
    std::memcpy(b.data(), "ZTFm", 4);
    b[4] = uint8_t(f.kind);
    put_u32(b.data() + 8, uint32_t(number));
    put_u32(b.data() + 12, uint32_t(f.payload.size()));
    std::memcpy(b.data() + 32, f.report_head.data(), 8);
    std::copy(f.payload.begin(), f.payload.end(), b.begin() + 40);
    return b;
}

// Takes the device's mu, so callers ask before they lock AiAlarm::Impl::mu and the two are not
// nested.
bool word_known(Device::Impl& d, uint32_t word)
{
    std::lock_guard<std::mutex> lk(d.mu);
    return d.session_words.count(word) > 0;
}

After param_open(PrivateRequest& r)
{
    AiAlarm::Impl& ai = r.dev.ai->impl();
    // The size test comes first, since both words are read from the first 8 bytes. A short
    // payload, a first word other than 264 or an unknown session word ends as code 50.
    const bool known = r.payload.size() >= 8 && get_u32(r.payload.data()) == 264 &&
                       word_known(r.dev, get_u32(r.payload.data() + 4));
    uint16_t code;
    {
        std::lock_guard<std::mutex> lk(ai.mu);
        // A nonzero result set through set_param_open_result wins over the session check, so it
        // can refuse a known word; 0 leaves the decision to the check.
        code = ai.param_open_result ? ai.param_open_result : known ? 0 : 50;
    }
    if (!r.reply(code, {}))
        return After::close;
    {
        std::lock_guard<std::mutex> lk(ai.mu);
        // Counted only after the reply went out: once param_opens rises, the client's acceptance
        // has been sent. A refused socket stays open but is not entered in param_conns, so
        // param_json leaves its messages unhandled.
        if (code == 0) {
            ++ai.param_opens;
            ai.param_conns.insert(r.conn.id);
        } else {
            ++ai.param_refusals;
        }
    }
    ai.cv.notify_all();
    return After::next;
}

After param_json(PrivateRequest& r)
{
    AiAlarm::Impl& ai = r.dev.ai->impl();
    {
        std::lock_guard<std::mutex> lk(ai.mu);
        if (!ai.param_conns.count(r.conn.id))
            return After::unhandled;
        // The raw bytes are kept, any trailing NUL included, before an answer is attempted, so a
        // text is on record even if the reply then fails.
        ai.param_texts.push_back(r.payload);
    }
    ai.cv.notify_all();
    // A face device answers its face API on the socket that asked.
    if (r.dev.cfg.face_api && r.dev.face) {
        const std::string text(r.payload.begin(), r.payload.end());
        // The text ends at the first NUL; without one, find gives npos and the whole text is kept.
        const std::string body = text.substr(0, text.find('\0'));
        if (body.find("\"AI_") != std::string::npos) {
            Json::Value v;
            Json::CharReaderBuilder b;
            std::unique_ptr<Json::CharReader> reader(b.newCharReader());
            std::string errors, type;
            // Text that does not parse, or has no string msgType, still goes to answer() with an
            // empty type.
            if (reader->parse(body.data(), body.data() + body.size(), &v, &errors) && v.isObject() && v["msgType"].isString())
                type = v["msgType"].asString();
            FaceAnswer a = r.dev.face->impl().answer(r.dev.cfg.name, "session", type, body);
            if (a.answered) {
                // The hold sleeps on the thread running this handler, with no lock held, so the
                // other sockets' alarm state stays reachable.
                if (a.hold_ms > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(a.hold_ms));
                MsgHead h;
                h.type = kParamJson;
                const Bytes payload(a.text.begin(), a.text.end());
                if (a.delivery == FaceAnswer::Delivery::Cut) {
                    // The head and half the message, then the socket closes.
                    std::lock_guard<std::mutex> lk(r.conn.send_mu);
                    // write() sends raw bytes, so send_mu is taken here to keep another sender
                    // from mixing in. A 101-byte message is cut to 50 bytes.
                    const Bytes whole = r.conn.build(h, payload);
                    r.conn.write(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
                    return After::close;
                }
                if (!r.conn.send_msg(h, payload))
                    return After::close;
                if (a.delivery == FaceAnswer::Delivery::Twice && !r.conn.send_msg(h, payload))
                    return After::close;
            }
            // A text with an AI_ name ends here even when the face side gave no answer; the
            // picture lookup below is not tried for it.
            return After::next;
        }
    }
    // Picture playback pages are answered on the socket that asked.
    if (r.dev.features)
        if (auto page = face_picture_page(r.dev.features->impl(), std::string(r.payload.begin(), r.payload.end()))) {
            MsgHead h;
            h.type = kParamJson;
            if (!r.conn.send_msg(h, Bytes(page->begin(), page->end())))
                return After::close;
        }
    return After::next;
}

} // namespace

After ai_frames_open(PrivateRequest& r)
{
    AiAlarm::Impl& ai = r.dev.ai->impl();
    const bool known = word_known(r.dev, get_u32(r.payload.data() + 8));
    uint16_t code;
    std::vector<AiFrame> frames;
    {
        std::lock_guard<std::mutex> lk(ai.mu);
        code = ai.open_result ? ai.open_result : known ? 0 : 50;
        // Copied under the lock, so a later set_frames changes what new sockets get and not a
        // stream already opened.
        frames = ai.frames;
    }
    if (!r.reply(code, {}))
        return After::close;
    {
        std::lock_guard<std::mutex> lk(ai.mu);
        if (code == 0) {
            ++ai.frame_opens;
            // The id is entered after the accepting reply, so push_report cannot queue frames for
            // a socket that has not been accepted.
            ai.frame_conns.insert(r.conn.id);
        } else {
            ++ai.frame_refusals;
        }
    }
    ai.cv.notify_all();
    if (code != 0)
        return After::next;
    // First replays the copied frames, then serves this connection's queue in pushed. The number
    // runs on through both: with three set frames, the first pushed one is number 4.
    r.conn.media = std::thread([c = &r.conn, frames = std::move(frames), &ai] {
        int number = 0;
        for (const AiFrame& f : frames)
            if (c->stop || !c->send(live::packs_of(ai_frame_bytes(f, ++number), Hostile::None), true))
                return;
        // The device keeps the socket for the next alarm: pushes on command.
        for (;;) {
            std::deque<AiFrame> now;
            {
                std::unique_lock<std::mutex> lk(ai.mu);
                // The predicate does not look at c->stop, so the 50 ms limit bounds how long a
                // stopped connection goes unnoticed.
                ai.cv.wait_for(lk, std::chrono::milliseconds(50), [&] { return ai.down || !ai.pushed[c->id].empty(); });
                if (ai.down)
                    return;
                // Swapping empties the queue in one step; the frames are then sent unlocked while
                // push_report may already queue more.
                now.swap(ai.pushed[c->id]);
            }
            if (c->stop)
                return;
            for (const AiFrame& f : now)
                if (c->stop || !c->send(live::packs_of(ai_frame_bytes(f, ++number), Hostile::None), true))
                    return;
        }
    });
    return After::next;
}

// Returns nullopt for a socket not accepted by param_open, leaving the heartbeat to the caller. A
// muted heartbeat is still recorded, it just gets no reply.
std::optional<After> ai_heartbeat(PrivateRequest& r)
{
    AiAlarm::Impl& ai = r.dev.ai->impl();
    bool mute;
    {
        std::lock_guard<std::mutex> lk(ai.mu);
        if (!ai.param_conns.count(r.conn.id))
            return std::nullopt;
        ai.heartbeats.push_back(std::chrono::steady_clock::now());
        mute = ai.mute;
    }
    ai.cv.notify_all();
    if (mute)
        return After::next;
    return r.reply(0, {}) ? After::next : After::close;
}

// Enters only the two parameter commands; ai_frames_open and ai_heartbeat are not put in this
// table.
void add_ai_handlers(PrivateHandlers& t)
{
    t[kParamOpen] = &param_open;
    t[kParamJson] = &param_json;
}

std::optional<HttpFeatureAnswer> http_ai_alarm(AiAlarm& a, const std::string& path, const std::function<bool()>& gone)
{
    if (path != "/API/AI/processAlarm/Get")
        return std::nullopt;
    AiAlarm::Impl& ai = a.impl();
    std::unique_lock<std::mutex> lk(ai.mu);
    ++ai.held;
    ++ai.asked;
    // The deadline is fixed when the poll comes in, so set_http_hold_ms affects later polls only.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ai.hold_ms);
    // Looked at every 50 ms whether the client is still there; an answer is
    // taken only by a poll whose client still waits.
    for (;;) {
        ai.cv.wait_until(lk, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
                         [&] { return ai.down || !ai.answers.empty(); });
        // gone() runs unlocked, so a slow check does not stall other users of the state. Another
        // poll may take the answer meanwhile, which is why the queue is looked at again after
        // relocking.
        lk.unlock();
        const bool left = gone && gone();
        lk.lock();
        if (left) {
            --ai.held;
            return HttpFeatureAnswer{kFeatureClientGone, {}};
        }
        if (ai.down || !ai.answers.empty() || std::chrono::steady_clock::now() >= until)
            break;
    }
    // The lock is held from the last check to pop_front, so two polls cannot take the same answer.
    // An answer still queued at shutdown is handed out; otherwise the poll gets the empty success
    // body.
    --ai.held;
    if (ai.answers.empty())
        return HttpFeatureAnswer{200, "{\"version\":\"1.0\",\"result\":\"success\",\"data\":{}}"};
    AiHttpAnswer ans = ai.answers.front();
    ai.answers.pop_front();
    return HttpFeatureAnswer{ans.status, ans.body};
}

void AiAlarm::Impl::shutdown()
{
    {
        std::lock_guard<std::mutex> lk(mu);
        // Set under mu so that a waiter cannot test the old value and then sleep through the
        // notification.
        down = true;
    }
    cv.notify_all();
}

AiAlarm::AiAlarm() : d_(std::make_unique<Impl>()) {}
AiAlarm::~AiAlarm() = default;

// Replaces the frames replayed to sockets opened from now on; sockets already streaming get new
// frames through push_report.
void AiAlarm::set_frames(std::vector<AiFrame> frames)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->frames = std::move(frames);
}

// Queues one copy per live stream and returns how many sockets it was queued for, not how many
// received it. The media threads do the sending.
int AiAlarm::push_report(uint8_t report_type, const std::string& json)
{
    AiFrame f;
    f.report_head[0] = report_type;
    f.report_head[1] = 4;
    f.payload.assign(json.begin(), json.end());
    // Only sockets still open (a closed one's queue goes with it).
    std::set<int> open;
    {
        // The live ids are gathered first and conns_mu is released before Impl::mu is taken.
        std::lock_guard<std::mutex> lk(d_->dev->conns_mu);
        for (Device::Impl::Conn* c : d_->dev->conns)
            if (!c->stop)
                open.insert(c->id);
    }
    int n = 0;
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        for (auto it = d_->frame_conns.begin(); it != d_->frame_conns.end();) {
            if (!open.count(*it)) {
                d_->pushed.erase(*it);
                // erase returns the next entry, so the loop must not advance the iterator itself
                // on this branch.
                it = d_->frame_conns.erase(it);
                continue;
            }
            d_->pushed[*it].push_back(f);
            ++n;
            ++it;
        }
    }
    d_->cv.notify_all();
    return n;
}

// A nonzero code answers later frame opens with that code; 0 goes back to checking the session
// word.
void AiAlarm::set_open_result(uint16_t ack)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->open_result = ack;
}

int AiAlarm::frame_opens() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->frame_opens;
}

// With ready_only, a socket counts only while fewer than two frames wait in its queue: one waiting
// frame still counts, two do not. A socket without a queue entry is ready.
int AiAlarm::frame_sockets_open(bool ready_only) const
{
    std::set<int> open;
    {
        std::lock_guard<std::mutex> lk(d_->dev->conns_mu);
        for (Device::Impl::Conn* c : d_->dev->conns)
            if (!c->stop)
                open.insert(c->id);
    }
    std::lock_guard<std::mutex> lk(d_->mu);
    int n = 0;
    for (int id : d_->frame_conns) {
        const auto waiting = d_->pushed.find(id);
        n += open.count(id) && (!ready_only || waiting == d_->pushed.end() || waiting->second.size() < 2) ? 1 : 0;
    }
    return n;
}

int AiAlarm::frame_refusals() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->frame_refusals;
}

void AiAlarm::cut_streams()
{
    std::set<int> ids;
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        // Emptying frame_conns first means a push_report made from here on no longer counts these
        // sockets. The lock is released before conns_mu is taken.
        ids.swap(d_->frame_conns);
    }
    std::lock_guard<std::mutex> lk(d_->dev->conns_mu);
    for (Device::Impl::Conn* c : d_->dev->conns)
        if (ids.count(c->id))
            net::shut(c->fd);
}

void AiAlarm::set_param_open_result(uint16_t ack)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->param_open_result = ack;
}

// Stops the replies only; the arrival times keep being recorded for param_heartbeats.
void AiAlarm::mute_param_heartbeats(bool mute)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->mute = mute;
}

int AiAlarm::param_opens() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->param_opens;
}

int AiAlarm::param_refusals() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->param_refusals;
}

std::vector<Bytes> AiAlarm::param_texts() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->param_texts;
}

std::vector<std::chrono::steady_clock::time_point> AiAlarm::param_heartbeats() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->heartbeats;
}

// Sends at once on the calling thread, unlike push_report, and returns the number of successful
// sends. conns_mu is held throughout so the connection list cannot change under the loop.
int AiAlarm::push_param_text(const Bytes& text)
{
    std::set<int> ids;
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        ids = d_->param_conns;
    }
    int n = 0;
    std::lock_guard<std::mutex> lk(d_->dev->conns_mu);
    for (Device::Impl::Conn* c : d_->dev->conns) {
        if (!ids.count(c->id) || c->stop)
            continue;
        MsgHead h;
        h.type = kParamJson;
        n += c->send_msg(h, text) ? 1 : 0;
    }
    return n;
}

void AiAlarm::queue_http_answer(const AiHttpAnswer& a)
{
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        d_->answers.push_back(a);
    }
    d_->cv.notify_all();
}

// Keeps only the newest state of a kind: waiting answers whose body contains the kind are dropped
// and the new one goes last. With x1, y1 waiting, queuing x2 leaves y1, x2.
void AiAlarm::queue_http_state(const std::string& kind, const AiHttpAnswer& a)
{
    {
        std::lock_guard<std::mutex> lk(d_->mu);
        auto& q = d_->answers;
        q.erase(std::remove_if(q.begin(), q.end(),
                               [&](const AiHttpAnswer& w) { return w.body.find(kind) != std::string::npos; }),
                q.end());
        q.push_back(a);
    }
    d_->cv.notify_all();
}

void AiAlarm::set_http_hold_ms(int ms)
{
    std::lock_guard<std::mutex> lk(d_->mu);
    d_->hold_ms = ms;
}

int AiAlarm::http_polls_held() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->held;
}

int AiAlarm::http_polls_asked() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return d_->asked;
}

int AiAlarm::http_answers_waiting() const
{
    std::lock_guard<std::mutex> lk(d_->mu);
    return int(d_->answers.size());
}

// Tests ready before the deadline, so even a zero timeout gets one check; a wait may overrun by up
// to about 50 ms.
bool AiAlarm::wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) const
{
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Called without mu, because a condition built on the getters above locks mu itself and
        // would deadlock. A change notified between this test and the wait is picked up on the
        // next 50 ms round.
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::unique_lock<std::mutex> lk(d_->mu);
        d_->cv.wait_for(lk, std::chrono::milliseconds(50));
    }
}

} // namespace zt_devsim
