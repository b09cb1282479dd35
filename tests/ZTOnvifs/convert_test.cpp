// The XML to JSON converter: the rules as one table, and malformed XML.
#include "comm/xmlTojson.h"
#include "comm/xml_reader.h"

#include <gtest/gtest.h>

using zt_onvif::xml_to_json;

// The result is compared as exact text, so the order of members counts too. Plain text alone
// collapses to a string, while CDATA keeps its object with #text. A repeated name becomes one
// array, which in the b, b, c, b row stands after c. Element names lose their prefix, attribute
// names keep theirs.
TEST(XmlToJson, Rules)
{
    struct Case {
        const char* xml;
        const char* json;
    } cases[] = {
        {"<a/>", R"({"a":null})"},
        {"<a x=\"1\"/>", R"({"a":{"@x":"1"}})"},
        {"<a>t</a>", R"({"a":"t"})"},
        {"<a><![CDATA[t]]></a>", R"({"a":{"#text":"t"}})"},
        {"<a x=\"1\"><![CDATA[t]]></a>", R"({"a":{"@x":"1","#text":"t"}})"},
        {"<a>x<b/>y</a>", R"({"a":{"b":null,"#text":["x","y"]}})"},
        {"<a><b>1</b><b>2</b><c>3</c><b>4</b></a>", R"({"a":{"c":"3","b":["1","2","4"]}})"},
        {"<x k=\"v\">t</x>", R"({"x":{"#text":"t","@k":"v"}})"},
        {"<s:Body><n:Notify/></s:Body>", R"({"Body":{"Notify":null}})"},
        {"<a xmlns:tt=\"u\" tt:k=\"v\"/>", R"({"a":{"@xmlns:tt":"u","@tt:k":"v"}})"},
        {"<a k=\"x &amp; y\">&lt;q&gt; &#65;&#x42; \"</a>", R"({"a":{"#text":"<q> AB \"","@k":"x & y"}})"},
        {"<a> t</a>", R"({"a":" t"})"},
        {"<a>\n  <b>t </b>\n</a>", R"({"a":{"b":"t "}})"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?><!-- c --><!DOCTYPE a><a><?pi x?><b/></a>", R"({"a":{"b":null}})"},
        {"<a>true</a>", R"({"a":"true"})"},
        {"<r><m t=\"1\"><d/></m><m t=\"2\"/></r>", R"({"r":{"m":[{"@t":"1","d":null},{"@t":"2"}]}})"},
        {"<tt:Message UtcTime=\"2024-03-01T10:20:30Z\"><tt:Data><tt:SimpleItem Name=\"IsMotion\" Value=\"true\"/>"
         "</tt:Data></tt:Message>",
         R"({"Message":{"@UtcTime":"2024-03-01T10:20:30Z","Data":{"SimpleItem":{"@Name":"IsMotion","@Value":"true"}}}})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xml_to_json(std::string(c.xml)), c.json) << c.xml;
}

// Input that is cut off has to raise as well as input that is wrong: the list ends with an element
// that is never closed. The row with a lone < after a complete root shows that parsing goes on
// past the root's end tag.
TEST(XmlToJson, MalformedRaises)
{
    for (const char* xml : {"<a", "<a><b></a", "<>", "<a x=1/>", "<a x/>", "<a x=\"1/>", "<a><!-- open", "<a><![CDATA[x",
                            "text", "<a></a><", "<a>"}) {
        EXPECT_THROW(xml_to_json(std::string(xml)), rapidxml::parse_error) << xml;
    }
}

// Outside XML nested past the limit, or longer than it, is refused by the
// reader itself, whatever comes before the nesting; markup that only looks
// deep is not.
TEST(XmlToJson, NestingAndSizeBounds)
{
    // Writes n openings, then n closings: nested(2) gives <a><a></a></a>. With an empty close and
    // a self-closing open the same helper gives n siblings at one depth.
    auto nested = [](int n, const std::string& open = "<a>", const std::string& close = "</a>") {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += open;
        for (int i = 0; i < n; ++i)
            s += close;
        return s;
    };
    struct Case {
        const char* name;
        std::string xml;
        // True expects parse_error. False only asks that nothing is thrown; the JSON text is not
        // looked at.
        bool refused;
    } cases[] = {
        {"200 levels", nested(200), false},
        {"256 levels", nested(256), false},
        {"257 levels", nested(257), true},
        {"5 000 levels of a discovery answer", nested(5000, "<d:X>", "</d:X>"), true},
        {"140 000 levels of a Notify", "<?xml version=\"1.0\"?>" + nested(140000, "<n:M x=\"1\">", "</n:M>"), true},
        {"5 000 levels after an unknown <! node", "<r><!x[>" + nested(5000), true},
        {"5 000 levels after a quote in a name", "<r><x'>" + nested(5000) + "</x'></r>", true},
        {"empty elements do not nest", "<r>" + nested(3000, "<e/>", "") + "</r>", false},
        {"tags inside comments, CDATA and quoted values", "<r a=\"<b><b><b>\"><!-- <c><c> --><![CDATA[<d><d>]]></r>",
         false},
        {"a document type with an internal subset", "<!DOCTYPE r [<!ENTITY e \"x\">]><r/>", false},
        {"over 16 MiB", "<r>" + std::string(16 * 1024 * 1024, 'x') + "</r>", true},
    };
    for (const Case& c : cases) {
        // The row is named by its title because the XML itself can run to megabytes. The size row
        // holds 16 * 1024 * 1024 = 16777216 characters of text plus 7 of tags, so it is just over
        // the bound.
        SCOPED_TRACE(c.name);
        if (c.refused)
            EXPECT_THROW(xml_to_json(c.xml), rapidxml::parse_error);
        else
            EXPECT_NO_THROW(xml_to_json(c.xml));
    }
}
