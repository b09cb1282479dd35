// One request of the parameter bridge on a page already pointed at its
// device: the request's "type" picks the page operation. A page reads texts
// with the JSON library, whose accessors throw on a value of another kind (a
// member of a number, a negative time read as unsigned); nothing thrown
// leaves here: such a request is "not JSON".
#pragma once

#include <string>

class CParamBase;

namespace parampage {

constexpr int kNotJson = -3;

// Queries: 0 with the page's answer ("err" for a type no operation has), or
// kNotJson.
int dispatchQuery(CParamBase& page, int type, const std::string& data, std::string& answer);
// Saves of the types 0 to 254, 800, 801 and 2000: 0 with the page's result,
// or kNotJson.
int dispatchSave(CParamBase& page, int type, const std::string& text, int& result);

} // namespace parampage
