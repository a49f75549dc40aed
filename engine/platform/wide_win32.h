// UTF-8 text as the wide-character (UTF-16) strings that Windows' W calls
// take. Windows only, for the Windows files of other modules: platform.h
// stays the same on every system.
#pragma once

#include <string>

namespace platform {

std::wstring Wide(const std::string& utf8);

}  // namespace platform
