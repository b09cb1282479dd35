/*
 * Keeps a map from path to prepared answer behind a mutex, and checks Basic credentials.
 */
#include "http_scripted.h"

#include <openssl/evp.h>

namespace zt_devsim {

void HttpScripted::set(const std::string& path, const HttpScriptedAnswer& a)
{
    std::lock_guard<std::mutex> lk(mu_);
    answers_[path] = a;
}

void HttpScripted::clear()
{
    std::lock_guard<std::mutex> lk(mu_);
    answers_.clear();
}

std::optional<HttpScriptedAnswer> HttpScripted::find(const std::string& path) const
{
    std::lock_guard<std::mutex> lk(mu_);
    auto it = answers_.find(path);
    if (it == answers_.end())
        return std::nullopt;
    // This is a copy, so the answer stays valid if set() or clear() runs afterwards.
    return it->second;
}

bool HttpScripted::basic_matches(const std::string& authorization, const std::string& user, const std::string& password)
{
    const std::string plain = user + ":" + password;
    // Base64 turns every 3 bytes, or part of 3, into 4 characters, and EVP_EncodeBlock adds a
    // closing NUL: "a:b" needs 5 bytes here and is cut to 4 below.
    std::string out(4 * ((plain.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), reinterpret_cast<const unsigned char*>(plain.data()),
                            int(plain.size()));
    out.resize(size_t(n));
    return authorization == "Basic " + out;
}

} // namespace zt_devsim
