// The simulated device's account list, parameter type 505: a head record and
// one 272-byte record per account. The first account is the login account;
// a set that gives it another password changes the login password.
#include "features_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace zt_devsim {

namespace {

constexpr uint16_t kQuery = 211, kDefault = 217, kSet = 216;
constexpr uint16_t kUsers = 505;
constexpr size_t kHead = 48, kUser = 272;
// Offsets of the account record the device reads back.
constexpr size_t kPassword = 8, kUserName = 24, kLongPassword = 80, kLongUserName = 112;

std::string text_at(const Bytes& r, size_t at, size_t width)
{
    const auto* p = reinterpret_cast<const char*>(r.data() + at);
    return std::string(p, strnlen(p, width));
}

void put_text(Bytes& r, size_t at, size_t width, const std::string& t)
{
    std::memset(r.data() + at, 0, width);
    std::memcpy(r.data() + at, t.data(), std::min(t.size(), width));
}

Bytes account(const std::string& user, const std::string& password, bool admin, uint32_t mask = 1)
{
    Bytes r(kUser, 0);
    put_u32(r.data(), uint32_t(kUser));
    put_text(r, kPassword, 8, password);
    put_text(r, kPassword + 8, 8, password);
    put_text(r, kUserName, 10, user);
    r[34] = 1; // password switched on
    r[35] = 1; // active
    r[37] = 7; // capture, PTZ and database rights offered
    put_u32(r.data() + 40, admin ? 0x1FFFu : 0x0211u);
    for (size_t k = 0; k < 4; ++k)
        put_u32(r.data() + 44 + 4 * k, admin ? 0xFFFFFFFFu : mask);
    for (size_t k = 0; k < 4; ++k)
        r[60 + k] = 1;
    r[64] = 0x10;
    r[65] = admin ? 0 : 2;
    put_text(r, kLongPassword, 32, password);
    put_text(r, kLongUserName, 32, user);
    for (size_t k = 0; k < 32; ++k)
        put_u32(r.data() + 144 + 4 * k, admin ? 0xFFFFFFFFu : 0u);
    return r;
}

void seed(Features::Impl& f, const std::string& password)
{
    if (!f.users.empty())
        return;
    f.users_dumped = false;
    f.users_head.assign(kHead, 0);
    put_u32(f.users_head.data(), uint32_t(kHead));
    for (size_t i = 4; i < kHead; ++i)
        f.users_head[i] = uint8_t(0x50 + i);
    f.users.push_back(account(f.cfg.user, password, true));
    for (const DeviceAccount& a : f.accounts)
        f.users.push_back(account(a.user, a.password, false, a.channel_mask));
}

// The login reply's "c32PasswordFlag" (bit 3 of the word at 228): the
// device keeps the long form of its passwords.
bool long_passwords(const Features::Impl& f)
{
    const Bytes info = f.info_now ? f.info_now() : Bytes();
    return info.size() >= 232 && (get_u32(info.data() + 228) & (1u << 3)) != 0;
}

// u32 (S + list + 4), the head record, u32 list bytes, then per account
// u32 I and the record.
bool unpack(const Bytes& p, Bytes& head, std::vector<Bytes>& users)
{
    if (p.size() < 8 || get_u32(p.data()) + 4 != p.size())
        return false;
    const uint32_t s = get_u32(p.data() + 4);
    if (s != kHead || 4 + s + 4 > p.size())
        return false;
    head.assign(p.begin() + 4, p.begin() + 4 + s);
    size_t at = 4 + s;
    const uint32_t list = get_u32(p.data() + at);
    at += 4;
    if (at + list != p.size())
        return false;
    users.clear();
    while (at < p.size()) {
        if (at + 4 > p.size())
            return false;
        const uint32_t i = get_u32(p.data() + at);
        at += 4;
        if (i != kUser || at + i > p.size() || get_u32(p.data() + at) != kUser)
            return false;
        users.emplace_back(p.begin() + long(at), p.begin() + long(at + i));
        at += i;
    }
    return !users.empty();
}

// With its records kept, the device writes its list where they go: the head
// record, then each account's record ("<dir>/505/0.bin").
void dump_accounts(const Features::Impl& f)
{
    if (!f.records || !f.records->enabled())
        return;
    const std::string file = f.records->dump_file(kUsers, 0);
    const std::string dir = file.substr(0, file.rfind('/'));
    ::mkdir(dir.substr(0, dir.rfind('/')).c_str(), 0700);
    ::mkdir(dir.c_str(), 0700);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.users_head.data()), std::streamsize(f.users_head.size()));
    for (const Bytes& u : f.users)
        out.write(reinterpret_cast<const char*>(u.data()), std::streamsize(u.size()));
}

} // namespace

std::vector<DeviceAccount> two_operators() { return {{"operator1", "Op1-Rk47", 0x3}, {"operator2", "Op2-Tn82", 0x1}}; }

bool handle_users(Features::Impl& f, FeatureIo& io, const Message& m)
{
    if (m.sub != kUsers || (m.type != kQuery && m.type != kDefault && m.type != kSet))
        return false;
    uint16_t ack = 0;
    Bytes body;
    std::string new_password;
    // Read before the features' lock: they take the device's.
    const bool longForm = long_passwords(f);
    const std::string password = f.password_now ? f.password_now() : f.cfg.password;
    {
        std::lock_guard<std::mutex> lk(f.mu);
        seed(f, password);
        if (m.type == kSet) {
            f.user_sets.push_back(m.payload);
            Bytes head;
            std::vector<Bytes> users;
            if (!io.main || !unpack(m.payload, head, users) || users.size() != f.users.size()) {
                ack = 1;
            } else {
                f.users_head = head;
                f.users = users;
                f.users_dumped = false;
                std::fprintf(stderr, "param set %u %zu bytes\n", unsigned(kUsers), m.payload.size());
                new_password = longForm ? text_at(users[0], kLongPassword, 32) : text_at(users[0], kPassword, 8);
            }
        } else {
            append_u32(body, 0);
            append(body, f.users_head.data(), f.users_head.size());
            append_u32(body, uint32_t(f.users.size() * (kUser + 4)));
            for (const Bytes& u : f.users) {
                append_u32(body, uint32_t(kUser));
                append(body, u.data(), u.size());
            }
            put_u32(body.data(), uint32_t(body.size() - 4));
        }
        if (!f.users_dumped) {
            dump_accounts(f);
            f.users_dumped = true;
        }
    }
    if (!new_password.empty() && f.set_password)
        f.set_password(new_password);
    if (f.scripted(io, m.type, ack, body))
        io.reply(ack, m.type == kSet ? Bytes() : body);
    return true;
}

} // namespace zt_devsim
