#include "param_dispatch.h"

#include "cparambase.h"

#include <exception>

namespace parampage {

namespace {

std::string query(CParamBase& page, int t, const std::string& data)
{
    if (t >= 0 && t <= 254)
        return page.QueryOne(t);
    if (t >= 300 && t <= 554)
        return page.QueryByType(t);
    switch (t) {
    case 900: return page.QueryAll(std::string(data));
    case 1000: return page.QueryAll(false);
    case 1100: return page.QueryAll2();
    case 1200: return page.QueryAll(true);
    case 1300: return page.GetAll();
    default: return "err";
    }
}

int save(CParamBase& page, int t, const std::string& text)
{
    if (t == 800)
        return page.ModifyPassword(text);
    if (t == 801)
        return page.SaveAll2(text);
    if (t == 2000)
        return page.SaveAll(text);
    return page.SaveOne(t, text);
}

} // namespace

int dispatchQuery(CParamBase& page, int type, const std::string& data, std::string& answer)
{
    try {
        answer = query(page, type, data);
        return 0;
    } catch (const std::exception&) {
        return kNotJson;
    }
}

int dispatchSave(CParamBase& page, int type, const std::string& text, int& result)
{
    try {
        result = save(page, type, text);
        return 0;
    } catch (const std::exception&) {
        return kNotJson;
    }
}

} // namespace parampage
