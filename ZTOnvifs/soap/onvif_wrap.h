// The wrapper every caller puts around a generated ONVIF proxy: time-outs,
// a WS-Addressing message id and the UsernameToken, set before each call.
// Include only from sources that use the bindings.
#pragma once

#include "soap/WSuserToken.h"
#include "soapH.h"

#include <string>

namespace zt_onvif {
// Time-outs in seconds, divided by ZT_TIME_SCALE.
void set_soap_timeouts(struct soap* soap, int recv_s, int send_s, int connect_s);
std::string random_uuid();
void set_message_id(struct soap* soap, const std::string& id);
} // namespace zt_onvif

template <class P>
class onvif_wrap {
public:
    explicit onvif_wrap(P* proxy) : m_proxy(proxy)
    {
        zt_onvif::set_soap_timeouts(m_proxy->soap, 30, 20, 30);
        m_messageId = zt_onvif::random_uuid();
        prepare();
    }
    ~onvif_wrap() { delete m_proxy; }
    onvif_wrap(const onvif_wrap&) = delete;
    onvif_wrap& operator=(const onvif_wrap&) = delete;

    bool set_credentials(const std::string& address, int port, const std::string& user, const std::string& password,
                         int refresh)
    {
        m_address = address;
        m_port = port;
        m_user = user;
        m_password = password;
        std::string id = zt_onvif::random_uuid();
        std::string created;
        m_token.clear();
        if (!m_token.get_created(created, m_address, m_port, refresh))
            return false;
        return m_token.soap_wsse_userToken(created, id, m_user, m_password);
    }

    // The header of the next call: message id and, when built, the token.
    P* prepare()
    {
        zt_onvif::set_message_id(m_proxy->soap, m_messageId);
        m_token.apply(m_proxy->soap);
        return m_proxy;
    }
    P* operator->() { return prepare(); }
    struct soap* soap() { return m_proxy->soap; }
    int error() const { return m_proxy->soap->error; }
    WSuserToken& token() { return m_token; }

private:
    P* m_proxy;
    std::string m_address, m_user, m_password;
    int m_port = 0;
    std::string m_messageId;
    WSuserToken m_token;
};
