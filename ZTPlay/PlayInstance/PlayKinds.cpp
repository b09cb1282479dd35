#include "PlayKinds.h"

#include "ZTPlay.h"

namespace {

// clang-format off
constexpr PlayKindPolicy kKinds[] = {
    // A local file plays from a queue of frames read ahead: its pictures are
    // decoded a few at a time ahead of their show time, which costs less
    // CPU per picture than one just in time (the decoder's state stays in
    // the caches; a core idle between frames wakes once per burst). Live
    // streams decode each frame as it comes: no added latency.
    //  kind                     name          stream  frames real   no-out drain  stats  catch  speed  home   ahead
    {ZTPLAY_KIND_NET_STREAM,  "net stream",   true,  {250,   true,  false, false, true,  true,  false, true,  2}},
    {ZTPLAY_KIND_NET_FILE,    "net file",     true,  {10000, false, false, true,  false, false, true,  true,  2}},
    {ZTPLAY_KIND_DECODE,      "decode",       true,  {10000, false, true,  false, false, false, true,  true,  2}},
    {ZTPLAY_KIND_LOCAL_FILE,  "local file",   true,  {800,   false, false, false, false, false, true,  false, 16}},
    // A thumbnail worker reads through the local-file machinery.
    {ZTPLAY_KIND_THUMBNAIL,   "thumbnail",    true,  {800,   false, false, false, false, false, true,  false, 2}},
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
