/*
 * Parses JSON text by recursive descent into a tree of JsonValue. Value picks a reader by the next
 * character, and Object and Array call it again one level deeper for their contents. All of them
 * share one cursor, at_, which only moves forward. A failure records its message and byte offset
 * once, then false travels up through the callers to ParseJson.
 */
#include "tools/common/json_reader.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Keeps a view of the text, which must therefore outlive the reader. One reader serves one parse.
class Reader {
 public:
  Reader(std::string_view text, JsonStrings strings) : text_(text), strings_(strings) {}

  bool Whole(JsonValue* value) {
    if (!Value(value, 0)) return false;
    // Trailing white space is allowed, anything else is not: "1 2" fails at byte 2.
    SkipSpace();
    return at_ == text_.size() || Fail("content after the value");
  }

  std::string error;

 private:
  // Always returns false, so callers can return it directly or put it after ||. The offset is
  // where the cursor stands, which can be just past the offending character.
  bool Fail(const std::string& message) {
    error = "at byte " + std::to_string(at_) + ": " + message;
    return false;
  }
  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' ||
                                  text_[at_] == '\r')) {
      ++at_;
    }
  }
  // White space is skipped even when c is not found, so a following Fail points at the unexpected
  // character itself.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    // substr stops at the end of the text, so a cut-off "tru" merely compares unequal. What
    // follows the word is left to the caller: "truex" passes here and fails at the x.
    if (text_.substr(at_, word.size()) != word) return Fail("unknown word");
    at_ += word.size();
    return true;
  }

  bool Value(JsonValue* v, int depth) {
    // Bounds the recursion, and with it the stack. The outermost value has depth 0.
    if (depth > 100) return Fail("nested too deeply");
    SkipSpace();
    if (at_ >= text_.size()) return Fail("expected a value");
    char c = text_[at_];
    if (c == '{') return Object(v, depth);
    if (c == '[') return Array(v, depth);
    if (c == '"') {
      v->type = JsonValue::Type::String;
      return String(&v->text);
    }
    if (c == 't' || c == 'f') {
      v->type = JsonValue::Type::Bool;
      v->boolean = c == 't';
      return Word(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      v->type = JsonValue::Type::Null;
      return Word("null");
    }
    // Every other character is tried as a number, so a stray letter ends as "expected a value".
    return Number(v);
  }

  bool Object(JsonValue* v, int depth) {
    // Set before any member is read, because Find answers nullptr for other types and repeated
    // names would slip through.
    v->type = JsonValue::Type::Object;
    ++at_;
    if (Take('}')) return true;
    // After a comma the loop insists on another name, which is how {"a":1,} is refused.
    do {
      SkipSpace();
      std::string key;
      if (at_ >= text_.size() || text_[at_] != '"') return Fail("expected a member name");
      if (!String(&key)) return false;
      if (v->Find(key) != nullptr) return Fail("member \"" + key + "\" given twice");
      if (!Take(':')) return Fail("expected ':'");
      // keys and items grow together, so keys[i] names items[i]; Find depends on this.
      v->keys.push_back(std::move(key));
      v->items.emplace_back();
      // The nested call appends to the child's own vectors, so the pointer into items stays valid
      // while it runs.
      if (!Value(&v->items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take('}') || Fail("expected ',' or '}'");
  }

  bool Array(JsonValue* v, int depth) {
    v->type = JsonValue::Type::Array;
    ++at_;
    if (Take(']')) return true;
    do {
      // Appended before it is parsed, so a failed parse leaves a partial last item. In [1,] the
      // closing bracket is read as a value and refused.
      v->items.emplace_back();
      if (!Value(&v->items.back(), depth + 1)) return false;
    } while (Take(','));
    return Take(']') || Fail("expected ',' or ']'");
  }

  // Checks the grammar by hand, because strtod alone would also take forms such as "inf" or "0x10"
  // that JSON lacks.
  bool Number(JsonValue* v) {
    size_t start = at_;
    auto digits = [&] {
      size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ - from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    size_t whole = at_;
    if (digits() == 0) return Fail("expected a value");
    // whole lies after the sign, so "-01" is refused like "01", while "0", "-0" and "0.5" pass.
    if (text_[whole] == '0' && at_ - whole > 1) return Fail("a number with a leading zero");
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (digits() == 0) return Fail("no digits after '.'");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (digits() == 0) return Fail("no digits in the exponent");
    }
    v->type = JsonValue::Type::Number;
    // The view has no terminating zero, which strtod needs, so the checked span is copied first.
    v->number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }

  // Expects the cursor just after the u. The length is checked once so that the loop can index
  // freely; "00e9" builds up 0, 0, 14, 233.
  bool Hex4(uint32_t* code) {
    if (at_ + 4 > text_.size()) return Fail("a short \\u escape");
    *code = 0;
    for (int i = 0; i < 4; ++i) {
      char d = text_[at_++];
      int value = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10
                                                  : d >= 'A' && d <= 'F' ? d - 'A' + 10 : -1;
      if (value < 0) return Fail("a bad \\u escape");
      *code = *code * 16 + static_cast<uint32_t>(value);
    }
    return true;
  }

  // Picks the length from the size of c, with six bits in each byte after the first: 0xE9 becomes
  // C3 A9. String has already refused lone surrogates.
  static void AppendUtf8(uint32_t c, std::string* out) {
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

  bool String(std::string* out) {
    ++at_;  // '"'
    for (;;) {
      if (at_ >= text_.size()) return Fail("a string is not closed");
      // Unsigned, so bytes from 0x80 up don't turn negative and pass for control characters.
      unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return Fail("a raw control character in a string");
      if (c >= 0x80) return Fail("a byte outside ASCII in a string (the report writes \\u escapes)");
      if (c != '\\') {
        *out += static_cast<char>(c);
        continue;
      }
      if (at_ >= text_.size()) return Fail("a string is not closed");
      char e = text_[at_++];
      // Paired by position with meaning: the character found at index k decodes to meaning[k], so
      // both must keep the same order.
      static const std::string_view simple = "\"\\/bfnrt";
      static const char meaning[] = {'"', '\\', '/', '\b', '\f', '\n', '\r', '\t'};
      size_t k = simple.find(e);
      if (k != std::string_view::npos) {
        *out += meaning[k];
        continue;
      }
      if (e != 'u') return Fail("an unknown escape");
      uint32_t code = 0;
      if (!Hex4(&code)) return false;
      // A low half is valid only after a high one, and the branch below consumes those.
      if (code >= 0xDC00 && code <= 0xDFFF) return Fail("a lone low surrogate");
      if (code >= 0xD800 && code <= 0xDBFF) {
        uint32_t low = 0;
        if (text_.substr(at_, 2) != "\\u") return Fail("a lone high surrogate");
        at_ += 2;
        if (!Hex4(&low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return Fail("a lone high surrogate");
        // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      }
      if (strings_ == JsonStrings::Utf8) {
        AppendUtf8(code, out);
      } else if (code <= 0xFF) {
        *out += static_cast<char>(code);
      } else {
        return Fail("a character above U+00FF in a string of bytes");
      }
    }
  }

  std::string_view text_;
  JsonStrings strings_;
  size_t at_ = 0;
};
}  // namespace

// Searches in order and returns a pointer into items, which is invalid once that vector grows.
const JsonValue* JsonValue::Find(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return &items[i];
  }
  return nullptr;
}

bool ParseJson(std::string_view text, JsonValue* value, std::string* error, JsonStrings strings) {
  *value = JsonValue{};
  // The value was reset above, so nothing of its old content remains. After a failure it may hold
  // the part read so far.
  Reader reader(text, strings);
  if (reader.Whole(value)) return true;
  *error = reader.error;
  return false;
}
