// The SDK's in-place XML reader: rapidxml as kept in third_party/, whose
// parse throws rapidxml::parse_error ("nested too deep") at an element
// deeper than kMaxXmlDepth, so its descent (and any walk of the tree it
// built) stays within that many levels of the stack. Include this, never the
// system's rapidxml: that one recurses once per level without a limit.
#pragma once

#include <rapidxml/rapidxml.hpp>

#include "comm/xml_bounds.h"

#ifndef RAPIDXML_MAX_DEPTH
#error "rapidxml came from the system, not from ZTOnvifs/third_party: its depth is unbounded"
#endif
static_assert(RAPIDXML_MAX_DEPTH == zt_onvif::kMaxXmlDepth, "the reader's depth bound is the SDK's");
