// Configuration export and import over a side socket.
#include "ZTNet.h"

#include "conn/net_call.h"
#include "conn/side_socket.h"
#include "crypto/zt_crypto.h"
#include "private_proto/msg_types.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace ztnet;

namespace {

constexpr uint16_t kNoRight = 50;
constexpr uint32_t kImportHead = 40;

// The first message of both exchanges: the session word and a zero word.
void session_payload(DevConnection& c, uint8_t out[8])
{
    memset(out, 0, 8);
    wr32(out, c.SessionWord());
}

} // namespace

extern "C" {

int32_t ZTNetExportBackupNew(void* connection, const void* param)
{
    DevConnection* c = connection_of(connection);
    const auto* p = static_cast<const ZTNetExportParam*>(param);
    if (!c || !c->logged_in())
        return 0;
    uint8_t payload[8];
    session_payload(*c, payload);
    MsgHeadWrap h = make_head(msg::kConfigExport, 0, sizeof payload, c->message_mode());
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    {
        SideSocket side(*c, "export");
        if (!side.Open(5000, 15000, 1 << 20, 5000) || !side.Exchange(h, payload, *reply))
            return 0;
    }
    if (reply->head.AckFlag == kNoRight)
        return 2;
    if (reply->head.AckFlag != 0 || !p || !p->callback)
        return 0;
    p->callback(reply->payload_len() ? reply->payload() : nullptr, reply->payload_len(), p->user);
    return 1;
}

int32_t ZTNetRemoteParamImportNew(void* connection, const void* blob)
{
    DevConnection* c = connection_of(connection);
    if (!c || !blob || !c->logged_in())
        return 0;
    // The length word comes from the caller's file: a message it would make
    // larger than the protocol allows is refused before anything is sent.
    const uint64_t total = uint64_t(kImportHead) + rd32(static_cast<const uint8_t*>(blob) + 4);
    if (total > kMsgMax)
        return 0;
    uint8_t payload[8];
    session_payload(*c, payload);
    MsgHeadWrap h = make_head(msg::kConfigImport, 0, sizeof payload, c->message_mode());
    std::unique_ptr<MsgBuf> reply(new MsgBuf);
    SideSocket side(*c, "import");
    if (!side.Open(5000, 15000, 0, 5000) || !side.Exchange(h, payload, *reply))
        return 0;
    if (reply->head.AckFlag != 0)
        return reply->head.AckFlag == kNoRight ? 2 : 0;
    std::vector<uint8_t> copy(static_cast<const uint8_t*>(blob), static_cast<const uint8_t*>(blob) + total);
    wr32(copy.data(), uint32_t(total));
    MsgHeadWrap h2 = make_head(msg::kConfigImport, 0, uint32_t(total), c->message_mode(), false);
    h2.Seq = h.Seq;
    std::unique_ptr<MsgBuf> reply2(new MsgBuf);
    const bool ok = c->logged_in() && side.Exchange(h2, copy.data(), *reply2, false) && reply2->head.AckFlag == 0;
    secure_wipe(copy.data(), copy.size());
    return ok ? 1 : 0;
}

int32_t ZTNetExportBackup(void) { return 0; }
int32_t ZTNetRemoteParamImport(void) { return 0; }

} // extern "C"
