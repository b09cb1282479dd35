// Scripted answers of the device HTTP API for paths the device does not
// serve itself: what a test wants any URL to answer.
#pragma once
#include "zt_devsim/devsim.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zt_devsim {

class HttpScripted {
public:
    void set(const std::string& path, const HttpScriptedAnswer& a);
    void clear();
    std::optional<HttpScriptedAnswer> find(const std::string& path) const;
    // True when the Authorization header carries the account in Basic form.
    static bool basic_matches(const std::string& authorization, const std::string& user, const std::string& password);

private:
    mutable std::mutex mu_;
    std::map<std::string, HttpScriptedAnswer> answers_;
};

} // namespace zt_devsim
