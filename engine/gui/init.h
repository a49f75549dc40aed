// The GUI module's start-up, which the application runs before it copies
// the built-in shader library: name tables and logger, the chart shaders,
// then the default style (which parses two built-in fonts).
#pragma once

#include <string>
#include <unordered_map>

#include "gui/style.h"
#include "window/window.h"

namespace logger {
class Logger;
}

namespace gui {

// Everything below, in that order; later calls do nothing.
void Init();

// Adds "shaderChartVertex", "shaderChartFrag" and the program "shaderChart"
// to the built-in shader library.
void RegisterShaders();

// The module's logger "BRASK/GUI".
logger::Logger& Log();

// The style made by Init; aborts before it.
Style& DefaultStyle();

const std::unordered_map<std::string, Align>& alignHorizontalNames();
const std::unordered_map<std::string, Align>& alignVerticalNames();
const std::unordered_map<std::string, int>& edgeNames();
const std::unordered_map<window::ModifierKey, std::string>& modifierKeyNames();
const std::unordered_map<std::string, TableSortType>& tableSortTypeNames();

}  // namespace gui
