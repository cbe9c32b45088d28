/*
 * Parses an XML document held in memory into a tree of XmlElement values, and searches such a
 * tree. ParseXml clears the result and hands the text to a Reader, which first checks the bytes
 * and then descends recursively: Document reads the root through Element, Element reads a tag and
 * passes on to Content, and Content calls Element again for a child. The methods share one
 * position and one error message, and the first failure ends the whole parse. FindElements works
 * on the tree alone and needs no Reader.
 */
#include "tests/support/xml_reader.h"

#include <cstdint>

namespace {
bool IsXmlChar(uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Expects a code point IsXmlChar has accepted, so four bytes are enough. For example 0xE9 becomes
// 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
void AppendUtf8(uint32_t c, std::string* out) {
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A Reader serves one document, since at_ is not rewound. A method that returns true leaves at_
// just past what it read.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Document(XmlElement* root) {
    // Must come first: the later steps compare single bytes and rely on the text being whole,
    // valid characters.
    if (!CheckCharacters()) return false;
    if (Starts("<?xml") && !Instruction()) return false;
    if (!Misc()) return false;
    if (Starts("<!DOCTYPE")) return Fail("document type declarations are not supported");
    if (!Starts("<")) return Fail("expected the root element");
    if (!Element(root, 0)) return false;
    if (!Misc()) return false;
    if (at_ < text_.size()) return Fail("content after the root element");
    return true;
  }

  std::string error;

 private:
  // The line number comes from the newlines before at_, so at_ must stand at the trouble when this
  // is called. The result is false so that callers can return it directly.
  bool Fail(const std::string& message) {
    int line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n';
    error = "line " + std::to_string(line) + ": " + message;
    return false;
  }

  // Near the end substr gives a shorter piece, which compares unequal. It would throw if at_ went
  // past text_.size(), so no method may move it further than that.
  bool Starts(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
  bool AtSpace() const {
    return at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                  text_[at_] == '\r');
  }
  void SkipSpace() {
    while (AtSpace()) ++at_;
  }

  // Every byte belongs to valid UTF-8 for a character XML allows.
  bool CheckCharacters() {
    for (size_t i = 0; i < text_.size();) {
      unsigned char b = static_cast<unsigned char>(text_[i]);
      size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
      // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3 and
      // 4. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC.
      uint32_t c = length == 1 ? b : b & (0x7F >> length);
      // A stray continuation byte gets length 2 above but is refused here. The size test also
      // keeps the loop below from reading past the end.
      bool ok = (b < 0x80 || (b >= 0xC2 && b <= 0xF4)) && i + length <= text_.size();
      for (size_t k = 1; ok && k < length; ++k) {
        unsigned char next = static_cast<unsigned char>(text_[i + k]);
        ok = (next & 0xC0) == 0x80;
        c = (c << 6) | (next & 0x3F);
      }
      // Smallest code point that needs each length. It refuses overlong forms: E0 80 80 decodes to
      // 0, below 0x800.
      static const uint32_t lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
      if (!ok || c < lowest[length] || !IsXmlChar(c)) {
        at_ = i;
        return Fail("a byte that is not a character XML allows (or not valid UTF-8)");
      }
      i += length;
    }
    return true;
  }

  // Bytes from 0x80 up all count as name characters, so a name never ends in the middle of a
  // multi-byte character.
  static bool NameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
  }
  static bool NameChar(unsigned char c) {
    return NameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  bool Name(std::string* name) {
    size_t start = at_;
    if (at_ >= text_.size() || !NameStart(static_cast<unsigned char>(text_[at_]))) {
      return Fail("expected a name");
    }
    while (at_ < text_.size() && NameChar(static_cast<unsigned char>(text_[at_]))) ++at_;
    name->assign(text_.substr(start, at_ - start));
    return true;
  }

  // Comments, processing instructions and blanks between elements.
  bool Misc() {
    for (;;) {
      SkipSpace();
      if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<?")) {
        if (!Instruction()) return false;
      } else {
        return true;
      }
    }
  }

  bool Comment() {
    // The search starts after the opening "<!--", so its own dashes cannot close the comment. The
    // first "--" found must be the closing one.
    size_t end = text_.find("--", at_ + 4);
    if (end == std::string_view::npos) return Fail("a comment is not closed");
    if (end + 2 >= text_.size() || text_[end + 2] != '>') return Fail("\"--\" inside a comment");
    at_ = end + 3;
    return true;
  }

  bool Instruction() {
    // The character after "<?xml" decides: "<?xml-stylesheet" goes on with a name character, so it
    // is an ordinary instruction and may stand later.
    bool declaration = Starts("<?xml") && (at_ + 5 < text_.size()) &&
                       !NameChar(static_cast<unsigned char>(text_[at_ + 5]));
    if (declaration && at_ != 0) return Fail("an XML declaration that is not at the start");
    at_ += 2;
    std::string target;
    if (!Name(&target)) return false;
    size_t end = text_.find("?>", at_);
    if (end == std::string_view::npos) return Fail("a processing instruction is not closed");
    at_ = end + 2;
    return true;
  }

  bool Reference(std::string* out) {
    size_t end = text_.find(';', at_);
    // at_ is still on the '&'. The limit stops a bare '&' from pairing with a distant ';', and
    // "&#x10FFFF;" with a distance of 9 fits.
    if (end == std::string_view::npos || end - at_ > 12) return Fail("'&' that starts no reference");
    std::string_view name = text_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    static const std::pair<std::string_view, char> named[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, c] : named) {
      if (name == entity) {
        *out += c;
        return true;
      }
    }
    if (name.size() < 2 || name[0] != '#') return Fail("unknown entity &" + std::string(name) + ";");
    bool hex = name[1] == 'x';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return Fail("a character reference without digits");
    uint32_t code = 0;
    for (char d : digits) {
      int value = d >= '0' && d <= '9'            ? d - '0'
                  : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                  : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                : -1;
      if (value < 0) return Fail("a bad digit in a character reference");
      code = code * (hex ? 16 : 10) + static_cast<uint32_t>(value);
      // Checked after each digit, so code is at most 0x10FFFF before the next multiplication and
      // cannot overflow 32 bits. "&#x41;" goes 4, then 4 * 16 + 1 = 65, which is 'A'.
      if (code > 0x10FFFF) return Fail("a character reference beyond U+10FFFF");
    }
    if (!IsXmlChar(code)) return Fail("a character reference to a character XML does not allow");
    AppendUtf8(code, out);
    return true;
  }

  bool AttributeValue(std::string* value) {
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) {
      return Fail("an attribute value must be quoted");
    }
    char quote = text_[at_++];
    for (;;) {
      if (at_ >= text_.size()) return Fail("an attribute value is not closed");
      char c = text_[at_];
      if (c == quote) {
        ++at_;
        return true;
      }
      if (c == '<') return Fail("'<' inside an attribute value");
      if (c == '&') {
        // The decoded character goes straight into the value and is not scanned again, so "&lt;"
        // or "&quot;" neither fails nor ends the value.
        if (!Reference(value)) return false;
        continue;
      }
      *value += c;
      ++at_;
    }
  }

  bool Element(XmlElement* element, int depth) {
    // The root has depth 0, so 201 levels are accepted. The limit bounds the recursion here and in
    // Collect.
    if (depth > 200) return Fail("elements nested too deeply");
    ++at_;  // '<'
    if (!Name(&element->name)) return false;
    for (;;) {
      // Noted before the blanks are skipped, because a further attribute needs one in front:
      // a="1"b="2" is refused, while "<a >" and "<a/>" are fine.
      bool spaced = AtSpace();
      SkipSpace();
      if (Starts("/>")) {
        at_ += 2;
        return true;
      }
      if (Starts(">")) {
        ++at_;
        break;
      }
      if (!spaced) return Fail("expected a space, '>' or '/>' in <" + element->name + ">");
      std::pair<std::string, std::string> attribute;
      if (!Name(&attribute.first)) return false;
      SkipSpace();
      if (!Starts("=")) return Fail("attribute " + attribute.first + " has no value");
      ++at_;
      SkipSpace();
      if (!AttributeValue(&attribute.second)) return false;
      if (element->Attribute(attribute.first) != nullptr) {
        return Fail("attribute " + attribute.first + " given twice");
      }
      element->attributes.push_back(std::move(attribute));
    }
    return Content(element, depth);
  }

  // Starts after the '>' of the opening tag and consumes the matching closing tag. Text around
  // children is joined, so "x<b/>y" leaves "xy" without the place of the child.
  bool Content(XmlElement* element, int depth) {
    for (;;) {
      if (at_ >= text_.size()) return Fail("<" + element->name + "> is not closed");
      if (Starts("</")) {
        at_ += 2;
        std::string name;
        if (!Name(&name)) return false;
        if (name != element->name) return Fail("</" + name + "> closes <" + element->name + ">");
        SkipSpace();
        if (!Starts(">")) return Fail("expected '>' after </" + name);
        ++at_;
        return true;
      }
      if (Starts("<!--")) {
        if (!Comment()) return false;
      } else if (Starts("<![CDATA[")) {
        size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) return Fail("a CDATA section is not closed");
        // The 9 is the length of "<![CDATA[". The section is copied as it stands, so "&amp;" in it
        // stays five characters.
        element->text += text_.substr(at_ + 9, end - at_ - 9);
        at_ = end + 3;
      } else if (Starts("<?")) {
        if (!Instruction()) return false;
      } else if (Starts("<")) {
        // Must follow the tests for the longer markers that also begin with '<'. The pointer to
        // the new child stays valid because this vector does not grow again until Element returns.
        element->children.emplace_back();
        if (!Element(&element->children.back(), depth + 1)) return false;
      } else if (Starts("&")) {
        if (!Reference(&element->text)) return false;
      } else if (Starts("]]>")) {
        return Fail("\"]]>\" in text");
      } else {
        element->text += text_[at_++];
      }
    }
  }

  std::string_view text_;
  size_t at_ = 0;
};

void Collect(const XmlElement& element, const std::function<bool(const XmlElement&)>& keep,
             std::vector<const XmlElement*>* found) {
  if (keep(element)) found->push_back(&element);
  for (const XmlElement& child : element.children) Collect(child, keep, found);
}
}  // namespace

// An attribute with an empty value gives a pointer to an empty string, not nullptr. The pointer
// lasts only while attributes is unchanged.
const std::string* XmlElement::Attribute(std::string_view key) const {
  for (const auto& attribute : attributes) {
    if (attribute.first == key) return &attribute.second;
  }
  return nullptr;
}

// On failure root may hold the part read so far; on success error is left untouched. The tree owns
// copies of its strings, so document need not outlive the call.
bool ParseXml(std::string_view document, XmlElement* root, std::string* error) {
  *root = XmlElement{};
  Reader reader(document);
  if (reader.Document(root)) return true;
  *error = reader.error;
  return false;
}

// The pointers refer into root's own tree, so root must outlive the result and its children must
// not be changed meanwhile.
std::vector<const XmlElement*> FindElements(const XmlElement& root,
                                            const std::function<bool(const XmlElement&)>& keep) {
  std::vector<const XmlElement*> found;
  Collect(root, keep, &found);
  return found;
}
