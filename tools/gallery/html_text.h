// Text from a map (entity strings, file names: any bytes) made safe for the
// gallery's pages and addresses.
#pragma once

#include <string>
#include <string_view>

// HTML text or a quoted attribute value: markup characters as entities, a
// line break or tab as a space, and every byte that is not part of valid
// UTF-8 for a character HTML allows (control bytes included) as U+FFFD.
std::string HtmlText(std::string_view bytes);

// A part of an address: every byte but letters, digits and "-._~" written
// as %XX.
std::string UrlPart(std::string_view bytes);

// What the loader printed, on one line: the error banner and empty lines
// dropped, the other lines joined by spaces.
std::string OneLineReport(std::string_view printed);
