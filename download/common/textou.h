// UTF-16 texts of the download manager and their conversions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace druv {

// Length of a zero-terminated UTF-16 text (0 for null).
std::size_t longitud_u(const char16_t* s);

// A zero-terminated UTF-16 text as a view ("" for null).
std::u16string_view vista_u(const char16_t* s);

// UTF-8 to UTF-16 (an invalid byte is taken as the Latin-1 character it
// names) and back (an unpaired surrogate becomes U+FFFD).
std::u16string utf16_de_utf8(std::string_view s);
std::string utf8_de_utf16(std::u16string_view s);

// Every '\\' and '/' in a path replaced by the platform's separator.
std::u16string separadores_plataforma(std::u16string_view ruta);

}  // namespace druv
