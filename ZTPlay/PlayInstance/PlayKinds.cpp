#include "PlayKinds.h"

#include "ZTPlay.h"

namespace {

// clang-format off
constexpr PlayKindPolicy kKinds[] = {
    //  kind                     name          stream  frames real   no-out drain  stats  catch  speed
    {ZTPLAY_KIND_NET_STREAM,  "net stream",   true,  {250,   true,  false, false, true,  true,  false}},
    {ZTPLAY_KIND_NET_FILE,    "net file",     true,  {10000, false, false, true,  false, false, true}},
    {ZTPLAY_KIND_DECODE,      "decode",       true,  {10000, false, true,  false, false, false, true}},
    {ZTPLAY_KIND_LOCAL_FILE,  "local file",   true,  {800,   false, false, false, false, false, true}},
    // A thumbnail worker reads through the local-file machinery.
    {ZTPLAY_KIND_THUMBNAIL,   "thumbnail",    true,  {800,   false, false, false, false, false, true}},
    {ZTPLAY_KIND_DUAL_TALK,   "dual talk",    false, {}},
    {ZTPLAY_KIND_SYNC_PLAY,   "sync play",    false, {}},
};
// clang-format on

} // namespace

const PlayKindPolicy& play_kind_policy(int kind)
{
    for (const PlayKindPolicy& p : kKinds)
        if (p.kind == kind)
            return p;
    return kKinds[0];
}
