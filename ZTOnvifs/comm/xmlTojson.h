// Free-form XML (event messages, notification requests, service
// capabilities) as JSON text: elements by local name, attributes as "@name",
// element text as "#text".
#pragma once

#include <string>

namespace zt_onvif {

// Reads `text` in place (it may be overwritten). Throws rapidxml::parse_error
// for text the XML reader rejects, and for text nested deeper or longer than
// the limits of comm/xml_bounds.h (held by the reader itself); no partial
// JSON is returned.
std::string xml_to_json(char* text);
// The same on a copy of `text`.
std::string xml_to_json(const std::string& text);

} // namespace zt_onvif
