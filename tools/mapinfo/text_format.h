// Numbers and strings as the reports print them. Numbers are written in
// their shortest form that reads back to the same value ("500", "0.1").
// Strings from a map file are bytes that may hold anything: the text report
// shows them safe for a terminal, the JSON report as valid JSON.
#pragma once

#include <string>
#include <string_view>

std::string FormatNumber(double value);
std::string FormatNumber(float value);

// "x y z" of three numbers.
std::string FormatPoint(const double point[3]);
std::string FormatPoint(const float point[3]);

// Printable ASCII as it is; a backslash as "\\"; every other byte as "\xNN".
std::string PrintableBytes(std::string_view bytes);

// A JSON string literal with its quotes. Each byte is one character
// (U+0000..U+00FF), so any bytes survive exactly; the output is ASCII, with
// every byte outside printable ASCII written as \u00NN.
std::string JsonString(std::string_view bytes);

// Text as XML character data or an attribute value: markup characters
// escaped, and any byte that is not part of valid UTF-8 for a character XML
// allows written as U+FFFD.
std::string XmlText(std::string_view bytes);

// A JSON number, or null for a value that is not finite.
std::string JsonNumber(double value);
std::string JsonNumber(float value);
