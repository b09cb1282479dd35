// One SOAP exchange of a mapper: a fresh proxy in its wrapper, with the
// session's credentials, destroyed after the call. Include only from mapper
// sources (it brings in the bindings).
#pragma once

#include "params/CZTParamBase.h"
#include "soap/onvif_wrap.h"

#include <cstring>
#include <string>

static_assert(SOAP_FAULT == 12, "note_param_refusal reads gSOAP's fault code");

template <class P>
class param_client {
public:
    explicit param_client(const CZTParamBase& mapper) : m_wrap(new P)
    {
        m_wrap.set_credentials(mapper.address(), mapper.port(), mapper.user(), mapper.password(), 0);
    }
    ~param_client()
    {
        note_param_refusal(m_wrap.soap()->error);
        m_wrap.soap()->destroy();
    }
    param_client(const param_client&) = delete;
    param_client& operator=(const param_client&) = delete;
    P* operator->() { return m_wrap.prepare(); }
    struct soap* soap() { return m_wrap.soap(); }
    // Receive, send and connect time-outs (seconds) and a new message id.
    void hand_over(int seconds)
    {
        zt_onvif::set_soap_timeouts(m_wrap.soap(), seconds, seconds, seconds);
        zt_onvif::set_message_id(m_wrap.soap(), zt_onvif::random_uuid());
    }

private:
    onvif_wrap<P> m_wrap;
};

// Little-endian stores into a record.
inline void put_u8(uint8_t* rec, std::size_t off, unsigned v) { rec[off] = static_cast<uint8_t>(v); }
inline void put_u16(uint8_t* rec, std::size_t off, unsigned v)
{
    rec[off] = static_cast<uint8_t>(v);
    rec[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(uint8_t* rec, std::size_t off, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        rec[off + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t get_u16(const uint8_t* rec, std::size_t off) { return static_cast<uint16_t>(rec[off] | (rec[off + 1] << 8)); }
inline uint32_t get_u32(const uint8_t* rec, std::size_t off)
{
    return static_cast<uint32_t>(rec[off]) | (static_cast<uint32_t>(rec[off + 1]) << 8) |
           (static_cast<uint32_t>(rec[off + 2]) << 16) | (static_cast<uint32_t>(rec[off + 3]) << 24);
}
// A text cut to its field (zero-filled, not terminated when it fills it).
inline void put_text(uint8_t* rec, std::size_t off, std::size_t size, const std::string& text)
{
    std::memset(rec + off, 0, size);
    std::memcpy(rec + off, text.data(), text.size() < size ? text.size() : size);
}
inline std::string get_text(const uint8_t* rec, std::size_t off, std::size_t size)
{
    const char* p = reinterpret_cast<const char*>(rec + off);
    return std::string(p, strnlen(p, size));
}

// Delivery of a finished record (its first u32 its own length).
inline void deliver_struct(const ZTNetQueryParamParam* q, uint8_t* rec, uint32_t size)
{
    if (q && q->struct_callback)
        q->struct_callback(rec, q->user, size);
}
inline void deliver_list(const ZTNetQueryParamParam* q, uint8_t* rec)
{
    if (q && q->list_callback)
        q->list_callback(rec, q->user);
}
inline void copy_struct(const ZTNetQueryParamParamEx* q, const uint8_t* rec, uint32_t size)
{
    if (q && q->struct_buffer)
        std::memcpy(q->struct_buffer, rec, q->struct_size < size ? q->struct_size : size);
}
inline void copy_list(const ZTNetQueryParamParamEx* q, const uint8_t* rec, uint32_t size)
{
    if (q && q->list_buffer)
        std::memcpy(q->list_buffer, rec, q->list_item_size < size ? q->list_item_size : size);
}
