// The process's own environment, which the libraries it links read (OpenAL
// Soft reads ALSOFT_DRIVERS and ALSOFT_CONF when it first starts) and its
// child processes inherit.
#pragma once

#include <string>

namespace testsupport {

// Sets a variable; with `overwrite` false a value already there stays.
void SetEnv(const std::string& name, const std::string& value, bool overwrite = true);
void UnsetEnv(const std::string& name);

}  // namespace testsupport
