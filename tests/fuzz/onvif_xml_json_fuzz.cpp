// The XML-to-JSON converter that reads every free-form ONVIF element
// (events, notifications, service capabilities): whatever the device sends,
// it either refuses the text or gives JSON that parses.
#include "comm/xmlTojson.h"
#include "comm/xml_reader.h"
#include "fuzz_support.h"

#include <rapidjson/document.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::string json;
    try {
        json = zt_onvif::xml_to_json(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const rapidxml::parse_error&) {
        return 0;
    }
    rapidjson::Document doc;
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        std::fprintf(stderr, "xml_to_json gave text that is no JSON object: %s\n", json.c_str());
        std::abort();
    }
    return 0;
}
