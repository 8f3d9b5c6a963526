// Text helpers of the stand-in host: UTF-16 <-> UTF-8, the line reader's
// decoding, and the log's quoting.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace druvhost {

// UTF-16 (NUL-terminated, may be null) to UTF-8; a lone surrogate becomes
// U+FFFD.
std::string a_utf8(const char16_t* texto);
std::string a_utf8(std::u16string_view texto);

// UTF-8 to UTF-16; a byte that does not start a valid UTF-8 sequence is
// taken as a Latin-1 character, so any bytes decode to something.
std::u16string desde_utf8(std::string_view bytes);

// The lines of a text file: decoded as desde_utf8 (a leading UTF-8 byte
// order mark dropped), split at LF, a CR before each LF removed, no empty
// last line for a final LF.
std::vector<std::u16string> lineas_de_texto(std::string_view bytes);
// The same lines handed one by one to `linea`, each decoded once.
void por_lineas(std::string_view bytes, const std::function<void(std::u16string_view)>& linea);

// `texto` in double quotes with \" \\ \n \r \t and \xHH for other control
// characters, so that one log line stays one line.
std::string entre_comillas(std::string_view texto);

// The text with a leading "<digits>" message number removed (the whole
// text when it has none).
std::u16string_view sin_numero_de_mensaje(std::u16string_view texto);

}  // namespace druvhost
