/*
 * Parses XML into a rapidxml tree inside the caller's buffer, walks the tree into a rapidjson
 * document and writes that as compact text. convert() picks the shape of one element and
 * add_children() calls it again for each child element, so the recursion follows the nesting.
 * Strings are copied into the document's allocator, so the JSON values do not depend on the parsed
 * buffer.
 */
#include "comm/xmlTojson.h"

#include "comm/xml_reader.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstring>
#include <vector>

namespace zt_onvif {

namespace {

using Node = rapidxml::xml_node<char>;
using Alloc = rapidjson::Document::AllocatorType;

// The part after the first colon of a tag name.
rapidjson::Value local_name(const Node* n, Alloc& a)
{
    // Names that differ only in their prefix give the same key, so such siblings end up in one
    // array.
    const char* name = n->name();
    std::size_t size = n->name_size();
    const char* colon = static_cast<const char*>(std::memchr(name, ':', size));
    if (colon) {
        size -= static_cast<std::size_t>(colon + 1 - name);
        name = colon + 1;
    }
    return rapidjson::Value(name, static_cast<rapidjson::SizeType>(size), a);
}

rapidjson::Value text_of(const Node* n, Alloc& a)
{
    return rapidjson::Value(n->value(), static_cast<rapidjson::SizeType>(n->value_size()), a);
}

bool is_text(const Node* n) { return n->type() == rapidxml::node_data || n->type() == rapidxml::node_cdata; }

rapidjson::Value convert(const Node* e, Alloc& a);

// A repeated key gathers its values into an array, which moves to the end
// of the object (the last member takes the old place).
void add_member(rapidjson::Value& obj, rapidjson::Value key, rapidjson::Value value, Alloc& a)
{
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) {
        obj.AddMember(key, value, a);
        return;
    }
    rapidjson::Value array;
    // convert() and text_of() return null, a string or an object, so an array found here is one
    // gathered earlier. Adding a = 3 to {"a":1,"b":2} gives {"b":2,"a":[1,3]}. The old value is
    // moved out before RemoveMember, which reuses its slot.
    if (it->value.IsArray()) {
        array = std::move(it->value);
    } else {
        array.SetArray();
        array.PushBack(std::move(it->value), a);
    }
    array.PushBack(value, a);
    obj.RemoveMember(it);
    obj.AddMember(key, array, a);
}

void add_children(rapidjson::Value& obj, const Node* e, Alloc& a)
{
    // Text between child elements gathers like any repeated key: <a>x<b/>y</a> gives "b" as null
    // and "#text" as ["x","y"].
    for (const Node* c = e->first_node(); c; c = c->next_sibling()) {
        if (is_text(c))
            add_member(obj, rapidjson::Value("#text", a), text_of(c, a), a);
        else if (c->type() == rapidxml::node_element)
            add_member(obj, local_name(c, a), convert(c, a), a);
    }
}

void add_attributes(rapidjson::Value& obj, const Node* e, Alloc& a)
{
    for (auto* at = e->first_attribute(); at; at = at->next_attribute()) {
        // Unlike tags, attributes keep their prefix: p:x="1" becomes "@p:x".
        std::string key = "@" + std::string(at->name(), at->name_size());
        obj.AddMember(rapidjson::Value(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), a),
                      rapidjson::Value(at->value(), static_cast<rapidjson::SizeType>(at->value_size()), a), a);
    }
}

rapidjson::Value convert(const Node* e, Alloc& a)
{
    const Node* first = e->first_node();
    // Only a single plain text node counts: <a>5</a> becomes "5", while the same text in a CDATA
    // section becomes {"#text":"5"}.
    bool one_plain_text = first && !first->next_sibling() && first->type() == rapidxml::node_data;
    rapidjson::Value out;
    if (e->first_attribute()) {
        out.SetObject();
        // With attributes the text needs a key: <a x="1">5</a> becomes {"#text":"5","@x":"1"}.
        if (one_plain_text) {
            out.AddMember("#text", text_of(first, a), a);
            add_attributes(out, e, a);
        } else {
            add_attributes(out, e, a);
            add_children(out, e, a);
        }
        return out;
    }
    if (!first)
        return out; // null
    if (one_plain_text)
        return text_of(first, a);
    out.SetObject();
    add_children(out, e, a);
    return out;
}

} // namespace

std::string xml_to_json(char* text)
{
    // The conversion recurses per level too: the reader's depth bound holds it.
    if (std::strlen(text) > kMaxXmlBytes)
        throw rapidxml::parse_error("too large", text);
    // The tree points into `text`, so the buffer has to stay alive and unchanged until the
    // conversion loop is done.
    rapidxml::xml_document<char> xml;
    xml.parse<0>(text);
    rapidjson::Document json;
    json.SetObject();
    Alloc& a = json.GetAllocator();
    for (const Node* n = xml.first_node(); n; n = n->next_sibling())
        if (n->type() == rapidxml::node_element)
            json.AddMember(local_name(n, a), convert(n, a), a);
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    json.Accept(w);
    return std::string(buf.GetString(), buf.GetSize());
}

std::string xml_to_json(const std::string& text)
{
    // Checked before the copy, so an oversized text is never duplicated.
    if (text.size() > kMaxXmlBytes)
        throw rapidxml::parse_error("too large", nullptr);
    // The parser writes into its input and stops at a zero byte, hence a writable copy with a
    // terminator.
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back('\0');
    return xml_to_json(copy.data());
}

} // namespace zt_onvif
