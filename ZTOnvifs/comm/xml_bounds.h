// Limits on XML from outside (cameras, any host answering a search, a
// Notify). Every XML reader of the SDK holds them itself: the in-place
// reader (comm/xml_reader.h) refuses a deeper element while it parses, the
// SOAP runtime through its level limit (soap_guard.cpp). No scan before the
// parse decides it: a scan that read tags differently from its reader would
// let a document through that the reader nests deeper.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt_onvif {

constexpr unsigned kMaxXmlDepth = 256;
constexpr std::size_t kMaxXmlBytes = 16u * 1024u * 1024u;

} // namespace zt_onvif
