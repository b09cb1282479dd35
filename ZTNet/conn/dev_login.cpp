// The login request on the main socket and what its reply means.
#include "conn/dev_connection.h"
#include "private_proto/msg_types.h"

#include "conn/status_names.h"
#include "crypto/zt_crypto.h"
#include "util/net_config.h"
#include "util/net_log.h"
#include "zt_wire_constants.h"

#include <cstring>

using namespace ztnet;

namespace {
uint16_t login_type(uint8_t customer)
{
    switch (customer) {
    case 1: return msg::kLoginVariant1;
    case 3: return msg::kLoginVariant3;
    case 4: return msg::kLoginVariant4;
    case 6: return msg::kLoginVariant6;
    case 7: return msg::kLoginVariant7;
    case 8: return msg::kLoginVariant8;
    default: return msg::kLogin;
    }
}
} // namespace

bool DevConnection::LoginDevice()
{
    if (oneshot_mode_ == 1 || oneshot_mode_ == 2) {
        MsgHeadWrap h = make_head(oneshot_mode_ == 1 ? msg::kOneShotPush : msg::kOneShotPassword, 0, uint32_t(oneshot_blob_.size()));
        MsgBuf* reply = new MsgBuf;
        bool ok = main_socket_.SendMsg(h, oneshot_blob_.data()) && main_socket_.RecvMsg(*reply, nullptr) &&
                  reply->head.AckFlag == 0;
        delete reply;
        uint32_t id = oneshot_mode_ == 1 ? (ok ? ZTNetMsgSendPushParamOK : ZTNetMsgSendPushParamFail)
                                         : (ok ? ZTNetMsgSavePasswordOK : ZTNetMsgSavePasswordFail);
        ReportStatus(id, nullptr, "MsgInfo");
        main_socket_.Close(410);
        return false;
    }

    msg_mode_ = g_encryption ? 2 : 0;
    const uint8_t sent_subscribe = subscribe_.load();
    uint32_t session_word;
    {
        std::lock_guard<std::mutex> lk(devinfo_mutex_);
        session_word = rd32(devinfo_ + 160);
    }
    std::vector<uint8_t> rec;
    MsgHeadWrap head;
    bool fits = true;
    {
        std::lock_guard<std::mutex> lk(account_mutex_);
        if (customer_type_ == 5) {
            rec.assign(520, 0);
            memcpy(rec.data(), user_sha_.data(), user_sha_.size());
            memcpy(rec.data() + 256, password_sha_.data(), password_sha_.size());
            wr32(rec.data() + 512, session_word);
            wr32(rec.data() + 516, (sent_subscribe ? 1u : 0u) | uint32_t(login_flag_) << 24);
            head = make_head(msg::kLogin, msg::kLoginDigestSub, 520, msg_mode_.load());
        } else {
            rec.assign(80, 0);
            // A name cut to fit would log in as somebody else: refuse instead.
            fits = user_.size() <= 35 && password_.size() <= 35;
            if (fits) {
                memcpy(rec.data(), user_.data(), user_.size());
                memcpy(rec.data() + 36, password_.data(), password_.size());
            }
            wr32(rec.data() + 72, session_word);
            wr32(rec.data() + 76, (sent_subscribe ? 1u : 0u) | (customer_type_ == 2 ? 2u : 0u) |
                                      uint32_t(login_flag_) << 24);
            head = make_head(login_type(customer_type_), 0, 80, msg_mode_.load());
        }
    }
    ReportStatus(ZTNetMsgLoginRequest);
    if (!fits) {
        secure_wipe(rec.data(), rec.size());
        ReportStatus(ZTNetMsgLoginFail);
        main_socket_.Close(411);
        return false;
    }

    MsgBuf* reply = new MsgBuf;
    const bool relay = p2p_type_ == 24;
    bool ok = main_socket_.SendAndRecvMsg(head, rec.data(), *reply, srp_login_ != 0, relay, "[normal]/API/Web/Login", nullptr);
    secure_wipe(rec.data(), rec.size());

    uint32_t code;
    if (ok) {
        code = reply->head.AckFlag;
    } else if (reply->head.AckFlag == 10002 && reply->head.MsgType == msg::kSrp) {
        // Our own check of the device's proof failed: the device does not hold
        // this account's verifier, which reads as a wrong password.
        code = 10002;
    } else {
        ReportStatus(ZTNetMsgLoginFail);
        delete reply;
        main_socket_.Close(412);
        return false;
    }

    if (code == 0) {
        const uint32_t n = reply->payload_len();
        const uint8_t* p = reply->payload();
        bool accepted = true;
        if (n > kDevInfoMax) {
            if (gEnableLoginStatus)
                net_log_printf("LoginRsp too long, net.dll should be rebuild\n");
            accepted = false;
        } else if (n < 8 || p[6] != ZT_DEV_MARKER_0 || p[7] != ZT_DEV_MARKER_1) {
            if (gEnableLoginStatus)
                net_log_printf("LoginRsp not ZT dev\n");
            accepted = false;
        }
        if (accepted) {
            msg_mode_ = reply->head.mode_bits();
            negotiated_mode_ = main_socket_.mode;
            {
                std::lock_guard<std::mutex> lk(devinfo_mutex_);
                memset(devinfo_, 0, sizeof devinfo_);
                memcpy(devinfo_, p, n);
                devinfo_len_ = n;
            }
            delete reply;
            if (subscribe_.load() != sent_subscribe) {
                // Changed while the login was on its way: tell the device now.
                std::lock_guard<std::mutex> lk(send_mutex_);
                MsgHeadWrap h = make_head(msg::kAlarmSubscribe, subscribe_.load() ? msg::kAlarmOn : msg::kAlarmOff, 0, msg_mode_.load());
                main_socket_.SendMsg(h, nullptr);
            }
            return true;
        }
        code = 0xFFFFFFFFu;
    }

    switch (code) {
    case 3: ReportStatus(ZTNetMsgAdminIsLogin); break;
    case 10: ReportStatus(ZTNetMsgLoginUserLogined); break;
    case 11:
    case 12:
        if (srp_login_) {
            // An older device: retry at once with the classic login.
            srp_login_ = 0;
            wait_before_retry_ = false;
        } else {
            ReportStatus(code == 11 ? ZTNetMsgLoginNoUserName : ZTNetMsgLoginPasswordError);
        }
        break;
    case 13: ReportStatus(ZTNetMsgIpFilter); break;
    case 14: ReportStatus(ZTNetMsgLoginUserDisable); break;
    case 15: ReportStatus(ZTNetMsgLoginForceChangePWD); break;
    case 16: ReportStatus(ZTNetMsgLoginForceCloseBrowser); break;
    case 18:
        if (gEnableLoginStatus)
            net_log_printf("%s autoreconnect=%d %s\n", log_tag_, int(auto_reconnect.load()), status_name(113));
        if (!stop_event_.is_set())
            ReportAlarm(ZTNetMsgLoginForbidIP, reply->payload(), reply->payload_len());
        break;
    case 50: ReportStatus(ZTNetMsgLoginNoRight); break;
    case 66: ReportStatus(ZTNetMsgOverMaxUser); break;
    case 10001:
    case 10002:
        srp_login_ = 1;
        ReportStatus(ZTNetMsgLoginPasswordError);
        break;
    case 10004: ReportStatus(ZTNetMsgLoginNoUserName); break;
    case 10005: ReportStatus(ZTNetMsgLoginPasswordError); break;
    default: ReportStatus(ZTNetMsgLoginFail); break;
    }
    delete reply;
    main_socket_.Close(413);
    return false;
}
