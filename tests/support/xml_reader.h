// A small strict reader of XML documents, for tests that check files the
// tools write (the plan picture). It accepts only well-formed documents:
// one root element, matching tags, quoted and unique attributes, the five
// named entities and character references, comments, processing
// instructions and CDATA sections, and text that is valid UTF-8 of the
// characters XML allows. Document type declarations are refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // values decoded
  std::vector<XmlElement> children;
  std::string text;  // the character data directly inside, decoded and joined

  // The value of an attribute, or nullptr.
  const std::string* Attribute(std::string_view name) const;
};

// False with *error ("line N: ...") unless the whole document is well formed.
bool ParseXml(std::string_view document, XmlElement* root, std::string* error);

// root and every element below it, in document order, for which keep holds.
std::vector<const XmlElement*> FindElements(const XmlElement& root,
                                            const std::function<bool(const XmlElement&)>& keep);
