#include "soap/onvif_wrap.h"
#include "soapDeviceBindingProxy.h"

#include "comm/onvif_util.h"
#include "soap/soap_guard.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {
const char* kPasswordDigest = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest";
const char* kBase64Binary = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary";
std::atomic<uint16_t> g_nonceCounter{0};

int64_t steady_now_default()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool valid_date(const tt__Date& d, const tt__Time& t)
{
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.Year < 1970 || d.Month < 1 || d.Month > 12 || d.Day < 1 || d.Day > days[d.Month - 1])
        return false;
    bool leap = (d.Year % 4 == 0 && d.Year % 100 != 0) || d.Year % 400 == 0;
    if (d.Month == 2 && d.Day == 29 && !leap)
        return false;
    return t.Hour >= 0 && t.Hour < 24 && t.Minute >= 0 && t.Minute < 60 && t.Second >= 0 && t.Second < 61;
}
} // namespace

int64_t (*WSuserToken::s_steadyNow)() = &steady_now_default;

namespace zt_onvif {

void set_soap_timeouts(struct soap* soap, int recv_s, int send_s, int connect_s)
{
    soap_set_namespaces(soap, namespaces);
    // Negative values are microseconds in gSOAP.
    auto us = [](int s) { return -static_cast<int>(s * 1000000.0 / time_scale()); };
    soap->recv_timeout = us(recv_s);
    soap->send_timeout = us(send_s);
    soap->connect_timeout = us(connect_s);
    // The receive time-out is also the bound of the whole exchange: a peer
    // that trickles its reply cannot hold the caller longer.
    soap_guard(soap, static_cast<uint32_t>(recv_s * 1000.0 / time_scale()));
}

std::string random_uuid()
{
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1)
        for (auto& c : b)
            c = static_cast<unsigned char>(std::rand());
    b[6] = (b[6] & 0x0F) | 0x40;
    b[8] = (b[8] & 0x3F) | 0x80;
    char out[48];
    std::snprintf(out, sizeof out,
                  "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return out;
}

void set_message_id(struct soap* soap, const std::string& id)
{
    soap_header(soap);
    soap->header->wsse__Security = nullptr;
    soap->header->wsa5__MessageID = soap_new_std__string(soap);
    *soap->header->wsa5__MessageID = id;
}

} // namespace zt_onvif

std::string WSuserToken::format_time(std::time_t t)
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool WSuserToken::get_created(std::string& out, const std::string& address, int port, int refresh)
{
    if (refresh == 0 && !m_created.empty() && m_deviceUtc) {
        int64_t elapsed = (s_steadyNow() - m_steadyAt) / 1000000000;
        std::tm tm = *m_deviceUtc;
        std::time_t t = timegm(&tm) + elapsed;
        m_created = format_time(t);
        zt_onvif::log_print(zt::kLogDebug, "new time span =%f s \n", static_cast<double>(elapsed));
        zt_onvif::log_print(zt::kLogDebug, "new time =%s \n", m_created.c_str());
        out = m_created;
        return true;
    }
    DeviceBindingProxy proxy;
    zt_onvif::set_soap_timeouts(proxy.soap, 20, 20, 20);
    zt_onvif::set_message_id(proxy.soap, zt_onvif::random_uuid());
    std::string url = "http://" + address + ":" + std::to_string(port) + "/onvif/device_service";
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse resp;
    bool ok = false;
    if (proxy.GetSystemDateAndTime(url.c_str(), nullptr, &req, resp) == SOAP_OK && resp.SystemDateAndTime &&
        resp.SystemDateAndTime->UTCDateTime && resp.SystemDateAndTime->UTCDateTime->Date &&
        resp.SystemDateAndTime->UTCDateTime->Time) {
        const tt__Date& d = *resp.SystemDateAndTime->UTCDateTime->Date;
        const tt__Time& tm = *resp.SystemDateAndTime->UTCDateTime->Time;
        if (valid_date(d, tm)) {
            std::unique_ptr<std::tm> utc(new std::tm{});
            utc->tm_year = d.Year - 1900;
            utc->tm_mon = d.Month - 1;
            utc->tm_mday = d.Day;
            utc->tm_hour = tm.Hour;
            utc->tm_min = tm.Minute;
            utc->tm_sec = tm.Second;
            std::tm copy = *utc;
            m_created = format_time(timegm(&copy));
            m_steadyAt = s_steadyNow();
            m_deviceUtc = std::move(utc);
            zt_onvif::log_print(zt::kLogDebug, "ipc utc %s \n", m_created.c_str());
            out = m_created;
            ok = true;
        }
    }
    proxy.destroy();
    return ok;
}

void WSuserToken::warm_up()
{
    OPENSSL_init_crypto(0, nullptr);
    unsigned char b[4];
    RAND_bytes(b, sizeof b);
    calc_digest("", "", "");
}

std::string WSuserToken::calc_nonce()
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%8.8x%4.4hx%8.8x", static_cast<unsigned>(std::time(nullptr)),
                  static_cast<unsigned short>(g_nonceCounter.fetch_add(1)), static_cast<unsigned>(random()));
    return std::string(buf, 20);
}

std::string WSuserToken::base64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? n : 0);
    return out;
}

std::string WSuserToken::calc_digest(const std::string& nonce, const std::string& created, const std::string& password)
{
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_sha1(), nullptr);
    EVP_DigestUpdate(ctx, nonce.data(), nonce.size());
    EVP_DigestUpdate(ctx, created.data(), created.size());
    EVP_DigestUpdate(ctx, password.data(), password.size());
    EVP_DigestFinal_ex(ctx, md, &len);
    EVP_MD_CTX_free(ctx);
    return base64(std::string(reinterpret_cast<char*>(md), len));
}

bool WSuserToken::soap_wsse_userToken(const std::string& created, const std::string& id, const std::string& user,
                                      const std::string& password)
{
    if (created.empty())
        return false;
    std::string nonce = calc_nonce();
    m_user = user;
    m_digest = calc_digest(nonce, created, password);
    m_nonce64 = base64(nonce);
    m_tokenCreated = created;
    m_id = id;
    m_hasToken = true;
    return true;
}

void WSuserToken::apply(struct soap* soap) const
{
    if (!m_hasToken)
        return;
    soap_header(soap);
    auto* sec = soap->header->wsse__Security;
    if (!sec) {
        sec = soap_new__wsse__Security(soap);
        if (!sec) {
            soap->error = SOAP_EOM;
            return;
        }
        soap->header->wsse__Security = sec;
    }
    auto* tok = soap_new__wsse__UsernameToken(soap);
    if (!tok) {
        soap->error = SOAP_EOM;
        return;
    }
    tok->Username = m_user;
    tok->Password = soap_new__wsse__Password(soap);
    tok->Password->__item = m_digest;
    tok->Password->Type = soap_new_std__string(soap);
    *tok->Password->Type = kPasswordDigest;
    tok->Nonce = soap_new_wsse__EncodedString(soap);
    tok->Nonce->__item = m_nonce64;
    tok->Nonce->EncodingType = soap_new_std__string(soap);
    *tok->Nonce->EncodingType = kBase64Binary;
    tok->wsu__Created = soap_new_std__string(soap);
    *tok->wsu__Created = m_tokenCreated;
    tok->wsu__Id = soap_new_std__string(soap);
    *tok->wsu__Id = m_id;
    sec->UsernameToken = tok;
}
