// What a web page's terminal types, made into what a PC terminal sends: the page's terminal
// sends DEL for Backspace and, in its application cursor mode, ESC O for the arrows and for
// Home and End; a PC terminal sends BS and ESC [. ENTER is CR on both. Everything else
// passes as it is (the page's UTF-8 is made CP437 after this).
#pragma once

#include <string>
#include <string_view>

namespace server {

std::string PageKeysToPc(std::string_view keys);

}  // namespace server
