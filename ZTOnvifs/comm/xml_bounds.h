// Limits on XML from outside (cameras, any host answering a search, a
// Notify): the in-place reader recurses once per level, so a deep document
// would end the process; both limits are checked before any parse.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zt_onvif {

constexpr unsigned kMaxXmlDepth = 256;
constexpr std::size_t kMaxXmlBytes = 16u * 1024u * 1024u;

// True when `text` is at most `max_bytes` long and no element in it nests
// deeper than `max_depth`. Markup the reader would reject anyway (an
// unterminated tag or comment) ends the scan with true: the parse fails.
bool xml_within_bounds(const char* text, std::size_t size, unsigned max_depth = kMaxXmlDepth,
                       std::size_t max_bytes = kMaxXmlBytes);

} // namespace zt_onvif
