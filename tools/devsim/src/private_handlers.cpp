/*
 * Fills one table from message type to handler on first use, each feature file adding its own
 * entries, and hands out that same const map ever after.
 */
#include "private_handlers.h"

namespace zt_devsim {

const PrivateHandlers& private_handlers()
{
    static const PrivateHandlers table = [] {
        PrivateHandlers t;
        add_login_handlers(t);
        add_srp_handlers(t);
        add_session_handlers(t);
        add_live_handlers(t);
        add_feature_handlers(t);
        add_status_handlers(t);
        add_media_handlers(t);
        add_upgrade_handlers(t);
        add_upgrade_start_handlers(t);
        add_ai_handlers(t);
        return t;
    }();
    return table;
}

} // namespace zt_devsim
