// A strict JSON reader for the mapinfo tests: the report must be exactly one
// JSON value (an object) with nothing after it. Strings are decoded to UTF-8;
// duplicate member names, trailing commas, leading zeros, raw control
// characters and lone surrogates are refused.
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

bool ParseJson(std::string_view text, JsonValue* value, std::string* error);
