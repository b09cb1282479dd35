/*
 * Walks raw XML once, without building a tree, and tells whether its size and element nesting stay
 * within the given limits. It jumps from one '<' to the next, counts up at a start tag and down at
 * an end tag, and steps over other markup so that nothing inside it counts. Text that breaks off
 * inside markup ends the walk with true: the answer concerns the limits, not whether the XML is
 * well formed.
 */
#include "comm/xml_bounds.h"

#include <cstring>

namespace zt_onvif {

namespace {
// The position just after `token` at or behind p, or end.
const char* skip_past(const char* p, const char* end, const char* token)
{
    std::size_t n = std::strlen(token);
    for (; p + n <= end; ++p)
        if (std::memcmp(p, token, n) == 0)
            return p + n;
    // Without the token the rest is used up, which ends the caller's loop.
    return end;
}

bool starts(const char* p, const char* end, const char* token)
{
    std::size_t n = std::strlen(token);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, token, n) == 0;
}
} // namespace

bool xml_within_bounds(const char* text, std::size_t size, unsigned max_depth, std::size_t max_bytes)
{
    if (size > max_bytes)
        return false;
    const char* p = text;
    const char* end = text + size;
    unsigned depth = 0;
    while (p < end) {
        const char* lt = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!lt)
            break;
        p = lt + 1;
        if (p >= end)
            break;
        if (*p == '?') {
            p = skip_past(p, end, "?>");
        } else if (starts(p, end, "!--")) {
            // Searching behind the opening keeps its dashes from serving as the end: "<!-->" is
            // still an open comment.
            p = skip_past(p + 3, end, "-->");
        } else if (starts(p, end, "![CDATA[")) {
            p = skip_past(p + 8, end, "]]>");
        } else if (*p == '!') {
            // A document type declaration, with its internal subset in [].
            int bracket = 0;
            // In <!DOCTYPE a [<!ENTITY b "c">]> the first '>' lies at bracket 1 and is passed; the
            // last one ends the declaration.
            for (; p < end; ++p) {
                if (*p == '[')
                    ++bracket;
                else if (*p == ']')
                    --bracket;
                else if (*p == '>' && bracket <= 0)
                    break;
            }
            if (p < end)
                ++p;
        } else if (*p == '/') {
            // A stray end tag must not wrap the unsigned depth.
            if (depth > 0)
                --depth;
            p = skip_past(p, end, ">");
        } else {
            // A start tag: its end is the first '>' outside quoted values.
            char quote = 0;
            const char* close = nullptr;
            for (const char* q = p; q < end; ++q) {
                if (quote) {
                    if (*q == quote)
                        quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                } else if (*q == '>') {
                    close = q;
                    break;
                }
            }
            if (!close)
                break;
            // With max_depth 2, "<a><b><c>" is refused and "<a><b><c/>" passes. close[-1] is
            // readable even for "<>", where it is the '<'.
            if (close[-1] != '/' && ++depth > max_depth)
                return false;
            p = close + 1;
        }
    }
    return true;
}

} // namespace zt_onvif
