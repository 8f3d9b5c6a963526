// Texts of the .hie file shown in other formats: symbol and file names
// are bytes of the sources' own code page, so text that is not UTF-8 is
// taken as Latin-1, and each output format escapes what it must.
#pragma once

#include <string>
#include <string_view>

namespace arbro {

// `t` when it is valid UTF-8, else each byte as a Latin-1 character.
std::string as_utf8(std::string_view t);

// A double-quoted DOT string.
std::string dot_quoted(std::string_view t);

// A JSON string literal that is also safe inside an HTML <script>.
std::string json_quoted(std::string_view t);

// Text escaped for HTML element content and attributes.
std::string html_escaped(std::string_view t);

}  // namespace arbro
