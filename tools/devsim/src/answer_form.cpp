// The answer forms a face device gives on request (zt_devsim/answer_form.h).
#include "zt_devsim/answer_form.h"

#include <cstdlib>

namespace zt_devsim {

namespace {

// Turns answer form names into AnswerForm values and back, and parses a comma-separated rule text
// into an AnswerFormRule. One name table serves both directions and the full list, so a form added
// there is known to the parser as well. The parser splits the text into key=value parts, checks
// each value's range and stops at the first error; a rule needs a path or type and a form.
struct FormName {
    AnswerForm form;
    const char* name;
};

const FormName kNames[] = {
    {AnswerForm::Success, "success"},      {AnswerForm::Failed, "failed"},
    {AnswerForm::ScalarResult, "result-scalar"}, {AnswerForm::ArrayResult, "result-array"},
    {AnswerForm::NoResult, "result-missing"}, {AnswerForm::Http500, "http-500"},
    {AnswerForm::Cut, "cut"},              {AnswerForm::Held, "held"},
    {AnswerForm::Twice, "twice"},          {AnswerForm::Sized, "sized"},
};

// Accepts -1 up to max and leaves out untouched on failure. The 12-character limit keeps strtoll
// from overflowing, and the end test refuses text such as 12x. Callers that do not want -1 must
// refuse it themselves.
bool whole_number(const std::string& text, long long max, long long& out)
{
    if (text.empty() || text.size() > 12)
        return false;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0' || v < -1 || v > max)
        return false;
    out = v;
    return true;
}

} // namespace

const char* answer_form_name(AnswerForm form)
{
    for (const FormName& n : kNames)
        if (n.form == form)
            return n.name;
    // Reached only for a value that has no row in kNames.
    return "success";
}

std::optional<AnswerForm> answer_form_of(const std::string& name)
{
    for (const FormName& n : kNames)
        if (name == n.name)
            return n.form;
    return std::nullopt;
}

std::vector<AnswerForm> all_answer_forms()
{
    std::vector<AnswerForm> out;
    for (const FormName& n : kNames)
        out.push_back(n.form);
    return out;
}

// A form added to the enum counts as not refusing until it is listed here.
bool answer_form_refuses(AnswerForm form)
{
    switch (form) {
    case AnswerForm::Failed:
    case AnswerForm::ScalarResult:
    case AnswerForm::ArrayResult:
    case AnswerForm::NoResult:
    case AnswerForm::Http500:
        return true;
    default:
        return false;
    }
}

// For example, path=/a,form=held,ms=500 gives that path, the Held form and a 500 ms hold. A
// repeated key overwrites the earlier value, and error may be null.
std::optional<AnswerFormRule> parse_answer_form(const std::string& text, std::string* error)
{
    auto fail = [&](const std::string& why) -> std::optional<AnswerFormRule> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    AnswerFormRule rule;
    bool have_form = false;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Moving past size() ends the loop after the last part. An empty text or a trailing comma
        // still yields one empty part, which fails for want of an equals sign.
        at = comma == std::string::npos ? text.size() + 1 : comma + 1;
        const size_t eq = part.find('=');
        if (eq == std::string::npos)
            return fail("expected key=value: " + part);
        // Split at the first equals sign, so a value may contain more of them, but not a comma.
        const std::string key = part.substr(0, eq), value = part.substr(eq + 1);
        long long n = 0;
        if (key == "path" || key == "type") {
            // Both keys fill the same field, so the later one wins; only a path has to begin with
            // a slash.
            if (value.empty() || (key == "path" && value[0] != '/'))
                return fail("bad " + key + ": " + value);
            rule.path_or_type = value;
        } else if (key == "form") {
            auto f = answer_form_of(value);
            if (!f)
                return fail("unknown form: " + value);
            rule.spec.form = *f;
            have_form = true;
        } else if (key == "ms") {
            if (!whole_number(value, 3600 * 1000, n) || n < 0)
                return fail("bad ms: " + value);
            rule.spec.hold_ms = int(n);
        } else if (key == "bytes") {
            if (!whole_number(value, (long long)kMaxAnswerFormBytes, n) || n < 0)
                return fail("bad bytes (at most 104857600): " + value);
            // The message spells the limit out, so it has to change together with
            // kMaxAnswerFormBytes.
            rule.spec.bytes = size_t(n);
        } else if (key == "times") {
            // -1 passes here, unlike for the other numeric keys; only 0 is refused.
            if (!whole_number(value, 1000000, n) || n == 0)
                return fail("bad times: " + value);
            rule.spec.times = int(n);
        } else if (key == "device") {
            if (!whole_number(value, 100000, n) || n < 0)
                return fail("bad device: " + value);
            rule.device = int(n);
        } else if (key == "reason") {
            rule.spec.reason = value;
        } else {
            return fail("unknown key: " + key);
        }
    }
    if (rule.path_or_type.empty() || !have_form)
        return fail("path= (or type=) and form= are needed");
    return rule;
}

} // namespace zt_devsim
