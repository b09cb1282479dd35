// Logins: the plain and newer login forms, and the SRP-6 probe's answer.
#include "private_handlers.h"

#include <cstring>

namespace zt_devsim {
namespace {

// Settles on a result code first and builds the matching body after it. An attempt is recorded on
// each way out, including the silent one and the probe's.
After login(PrivateRequest& r)
{
    LoginAttempt a;
    a.connection = r.conn.id;
    a.type = r.head.type;
    a.sub = r.head.sub;
    a.probe = r.message.trailer;
    a.via_srp = r.conn.srp_done;
    a.wire_mode = r.message.wire_mode;
    // The attempt is noted with 0xFFFF and nothing is sent, so the client is left waiting on an
    // open connection.
    if (r.dev.cfg.login_silent) {
        a.result = 0xFFFF;
        r.dev.record([&] { r.dev.logins.push_back(a); });
        return After::next;
    }
    bool digest_form = r.head.sub == msg::kLoginDigestSub;
    // Two text fields, then two u32: 256 + 256 + 8 = 520, or 36 + 36 + 8 = 80. Counting back from
    // rec puts the session word at 512 or 72 and the flags at 516 or 76.
    size_t rec = digest_form ? 520 : 80;
    uint16_t code = 0;
    if (r.payload.size() < rec) {
        code = 1;
    } else {
        a.user = text_field(r.payload, 0, digest_form ? 256 : 36);
        a.password = text_field(r.payload, digest_form ? 256 : 36, digest_form ? 256 : 36);
        a.session_word = get_u32(r.payload.data() + rec - 8);
        a.flags = get_u32(r.payload.data() + rec - 4);
        std::string want_user = r.dev.cfg.user, want_pass = r.dev.password_now();
        if (digest_form) {
            want_user = hex_lower(sha256(r.dev.cfg.user.data(), r.dev.cfg.user.size()).data(), 32);
            want_pass = hex_lower(sha256(want_pass.data(), want_pass.size()).data(), 32);
        }
        // This check comes before the scripted faults, so a login without the handshake gets 10000
        // or 10001 even when login_result is set.
        if (r.srp_device && !r.conn.srp_done) {
            if (r.message.trailer) {
                // The probe: ask for the handshake and name the mode.
                Bytes body;
                append_u32(body, 8);
                append_u32(body, uint32_t(r.device_mode));
                a.result = 10000;
                r.dev.record([&] { r.dev.logins.push_back(a); });
                r.reply(10000, body);
                return After::next;
            }
            code = 10001; // this device logs in with SRP-6 only
        } else if (r.dev.cfg.login == LoginMode::Legacy && r.message.trailer) {
            code = 12;
        } else if (r.faults.login_result) {
            // A scripted code wins over the credentials, so even a correct login gets it.
            code = r.faults.login_result;
        } else if (a.user != want_user) {
            code = 11;
        } else if (a.password != want_pass) {
            code = 12;
        }
    }
    Bytes body;
    if (code == 0) {
        uint32_t word;
        {
            // The word enters session_words before the reply leaves, because the client may
            // present it on another connection at once.
            std::lock_guard<std::mutex> lk(r.dev.mu);
            word = ++r.dev.next_word;
            r.dev.session_words.insert(word);
        }
        a.granted_session_word = word;
        body = r.dev.info_block(word);
        r.conn.logged_in = true;
        r.conn.main = true;
    } else if (code == 18) {
        // Code 18 comes from login_result alone. The block starts zeroed and each copy stops at 31
        // bytes, so the text at 16 ends by 47 and keeps a terminating zero.
        body.assign(528, 0);
        put_u32(body.data() + 4, r.faults.lock_seconds);
        put_u32(body.data() + 80, r.faults.lock_limit);
        put_u16(body.data() + 8, 2026);
        body[10] = 12; body[11] = 16; body[12] = 10; body[13] = 20; body[14] = 30;
        std::memcpy(body.data() + 16, r.dev.cfg.mac.data(), std::min<size_t>(r.dev.cfg.mac.size(), 31));
        std::memcpy(body.data() + 48, r.dev.cfg.serial.data(), std::min<size_t>(r.dev.cfg.serial.size(), 31));
    }
    a.result = code;
    a.reply_payload = body;
    r.dev.record([&] { r.dev.logins.push_back(a); });
    if (!r.reply(code, body))
        return After::close;
    return After::next;
}

} // namespace

void add_login_handlers(PrivateHandlers& t)
{
    t[msg::kLogin] = &login;
    for (uint16_t type : msg::kLoginForms)
        t[type] = &login;
}

} // namespace zt_devsim
