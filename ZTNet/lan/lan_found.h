// Pieces of the LAN search shared with its tests.
#pragma once
#include "ZTNet.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ztnet {

// Search main type of an OEM variant (11 for every variant without its own).
uint16_t lan_search_type(int8_t variant);
// Ends every text of a found record within its field.
void lan_bound_texts(SearchDevRsp& r);
// The records in order, later ones with a MAC text seen before left out.
std::vector<const SearchDevRsp*> lan_unique_by_mac(const std::vector<std::unique_ptr<SearchDevRsp>>& found);

} // namespace ztnet

namespace ztnet {
// Change: the local addresses it sends from, the short record built from the
// long one, and whether the short one goes out too.
std::vector<std::string> lan_local_addresses();
// Tests set it to pin the local addresses (a namespace of their own may not
// hold what the host name resolves to); empty: lan_local_addresses.
extern std::function<std::vector<std::string>()> lan_local_addresses_override;
void lan_short_record(const ZTNetNewDevInfoEx& r, ZTNetNewDevInfo& s);
bool lan_sends_short(const ZTNetNewDevInfoEx& r);
} // namespace ztnet
