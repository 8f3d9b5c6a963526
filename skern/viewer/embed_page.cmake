# Turns page.html into a C++ header holding it as one raw string literal.
file(READ "${IN}" content)
file(WRITE "${OUT}" "// Generated from page.html.\n#pragma once\nnamespace arbro {\ninline constexpr const char* kPageTemplate = R\"ARBRO_PAGE(${content})ARBRO_PAGE\";\n}\n")
