// A strict JSON reader for the reports the tools write (vantry-mapinfo
// --json, the gallery's manifest) and their tests: the text must be exactly
// one JSON value with nothing after it. Duplicate member names, trailing
// commas, leading zeros, raw control characters, bytes outside ASCII and
// lone surrogates are refused. Strings are decoded to UTF-8, or, as the
// tools write them, one byte per character (U+0000..U+00FF).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct JsonValue {
  enum class Type { Null, Bool, Number, String, Array, Object };
  Type type = Type::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;  // an array's items, or an object's member values
  std::vector<std::string> keys;  // an object's member names, one per item

  // The member of an object, or nullptr.
  const JsonValue* Find(std::string_view key) const;
};

enum class JsonStrings {
  Utf8,   // each character as UTF-8
  Bytes,  // each character is one byte; a character above U+00FF is refused
};

bool ParseJson(std::string_view text, JsonValue* value, std::string* error,
               JsonStrings strings = JsonStrings::Utf8);
