// The strict readers the mapinfo tests rely on: a lax reader would let a
// malformed plan or report pass.
#include <gtest/gtest.h>

#include "tests/support/xml_reader.h"
#include "tools/common/json_reader.h"

TEST(XmlReader, ReadsElementsAttributesAndReferences) {
  XmlElement root;
  std::string error;
  // The references are one decimal (65 is A) and one hexadecimal (0x42 is B), so the root's text
  // is x, A, B and then the CDATA section as it stands. The text of the t element stays with that
  // child and is not added to the root's.
  ASSERT_TRUE(ParseXml("<?xml version=\"1.0\"?>\n<!-- c -->\n<svg a=\"1 &amp; &lt;2&gt;\" b='&quot;'>"
                       "x&#65;&#x42;<g/><![CDATA[<raw&>]]><t>\xC3\xA9</t></svg>\n",
                       &root, &error))
      << error;
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(*root.Attribute("a"), "1 & <2>");
  EXPECT_EQ(*root.Attribute("b"), "\"");
  EXPECT_EQ(root.text, "xAB<raw&>");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[1].text, "\xC3\xA9");
  auto named = FindElements(root, [](const XmlElement& e) { return e.name == "t"; });
  EXPECT_EQ(named.size(), 1u);
}

TEST(XmlReader, RefusesWhatIsNotWellFormed) {
  // Each entry breaks a rule of its own. The bytes C0 AF are an overlong form of '/', which a
  // reader that only checks the shape of UTF-8 would take; the version declaration counts only at
  // the very first byte, so a leading space spoils it.
  const char* documents[] = {
      "",
      "<a>",
      "<a></b>",
      "<a x=\"1\" x=\"2\"/>",
      "<a x=1/>",
      "<a x=\"<\"/>",
      "<a>&nbsp;</a>",
      "<a>& b</a>",
      "<a>&#0;</a>",
      "<a>\x01</a>",
      "<a>\xFF</a>",
      "<a>\xC0\xAF</a>",
      "<a/><b/>",
      "<a/>text",
      "<a><!-- -- --></a>",
      "<a><!-- open</a>",
      "<a>]]></a>",
      "<!DOCTYPE a><a/>",
      " <?xml version=\"1.0\"?><a/>",
      "<a x=\"1\"y=\"2\"/>",
  };
  for (const char* document : documents) {
    XmlElement root;
    std::string error;
    EXPECT_FALSE(ParseXml(document, &root, &error)) << document;
    // rfind with position 0 is a prefix test: even for the empty document the error starts with a
    // line.
    EXPECT_EQ(error.rfind("line ", 0), 0u) << document;
  }
}

TEST(JsonReader, ReadsValuesAndDecodesEscapes) {
  JsonValue value;
  std::string error;
  // The pair d83d, de00 is one character, U+1F600, and comes out as the four UTF-8 bytes F0 9F 98
  // 80.
  ASSERT_TRUE(ParseJson(" {\"a\": [1, -2.5e1, 0], \"b\": \"q\\\"\\\\\\u00ff\\ud83d\\ude00\\n\", "
                        "\"c\": {\"d\": null, \"e\": true}} \n",
                        &value, &error))
      << error;
  ASSERT_EQ(value.Find("a")->items.size(), 3u);
  EXPECT_EQ(value.Find("a")->items[1].number, -25);
  EXPECT_EQ(value.Find("b")->text, "q\"\\\xC3\xBF\xF0\x9F\x98\x80\n");
  EXPECT_EQ(value.Find("c")->Find("d")->type, JsonValue::Type::Null);
  EXPECT_TRUE(value.Find("c")->Find("e")->boolean);
  // As the tools write bytes: one character per byte, nothing above U+00FF.
  ASSERT_TRUE(ParseJson("[\"a\\u0000\\u00ff\\u007f\"]", &value, &error, JsonStrings::Bytes)) << error;
  // The length 4 is needed: without it the string would end at the 0 byte after a.
  EXPECT_EQ(value.items[0].text, std::string("a\0\xFF\x7F", 4));
  EXPECT_FALSE(ParseJson("\"\\u0100\"", &value, &error, JsonStrings::Bytes));
}

TEST(JsonReader, RefusesWhatIsNotJson) {
  // The last text is valid UTF-8 and is refused all the same: characters past ASCII must be
  // written as escapes.
  const char* texts[] = {
      "",           "{",          "{\"a\": 1,}",  "[1,]",          "{\"a\": 01}",     "{\"a\": 1} {}",
      "{'a': 1}",   "{\"a\": NaN}", "{\"a\": 1, \"a\": 2}", "\"tab\there\"", "\"\\ud800\"", "\"\\x41\"",
      "{\"a\" 1}",  "[1 2]",      "-",          "1.",            "\"\xC3\xA9\"",
  };
  for (const char* text : texts) {
    JsonValue value;
    std::string error;
    EXPECT_FALSE(ParseJson(text, &value, &error)) << text;
  }
}
