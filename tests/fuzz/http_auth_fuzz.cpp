// Digest and Basic challenges as a device's WWW-Authenticate carries them:
// the answer built from them, the parameter list reader and the stale flag.
#include "HttpAPI/zt_http_client/http_auth.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string user = in.ConsumeRandomLengthString(64);
    const std::string password = in.ConsumeRandomLengthString(64);
    const std::string challenge = in.ConsumeRemainingBytesAsString();

    std::string out;
    zt::make_authorization(user, password, challenge, "POST", "/API/Web/Login", out);
    zt::http_auth::challenge_is_stale(challenge);
    zt::http_auth::param_table table;
    zt::http_auth::parse_auth_params(challenge, table);

    // The Digest branch with a fixed client nonce, as the tests compare it.
    zt::http_auth::param_table t;
    t["username"] = user;
    t["pwd"] = password;
    t["uri"] = "/API/Login/Range";
    t["method"] = "POST";
    std::string digest;
    zt::http_auth::digest_authorization(t, challenge, digest, "0a4f113b");
    return 0;
}
