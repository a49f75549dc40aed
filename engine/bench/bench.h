// What the benchmark programs share: their standard streams held open, the
// median of their samples, words for the command lines they hand to the
// shell, the runs of those command lines, the status their output leaves
// them with, and strict reading of their options, so that a mistyped
// command line is refused rather than half read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace bench {

// Opens the null device, for reading only, on each of the standard
// descriptors 0, 1 and 2 that is closed: no file opened later (the display
// connection among them) takes its number, the programs run from here
// inherit all three open, and a write there fails as on the closed
// descriptor, so that a table with nowhere to go still ends the program
// with status 1 (EndOutput). Call first in main.
void HoldStandardStreams();

// The middle sample in sorted order; of an even count, the mean of the two
// middle ones; NaN of none.
double Median(std::vector<double> samples);

// `word` as one word of a POSIX shell command line, whatever characters it
// holds: in single quotes, each single quote of it written as '\''.
std::string ShellQuoted(std::string_view word);

// A command line run through the shell: what it wrote on standard output,
// and, unless it ended with status 0, an error saying how it ended
// ("exit status 127", "killed by signal 9"). One that writes more than 16
// MiB is no benchmark's run: its output is read no further (it keeps the
// first 16 MiB), and the error says so ("it wrote more than 16 MiB").
struct CommandRun {
  std::string output;
  util::Status ended;
};
CommandRun RunCommand(const std::string& command);

// Flushes standard output: an error saying why when what was written to it
// since the last call could not all be written, now or by an earlier write
// ("cannot write standard output: No space left on device").
util::Status FlushOutput();

// The status a benchmark program ends with: `code` once standard output is
// flushed, or 1 when what it wrote there did not all get written, said on
// standard error after the program's name.
int EndOutput(std::string_view program, int code);

// One option of a command line: its name ("--frames"), how many arguments
// follow it as its values, and what checks and keeps them.
struct Option {
  std::string name;
  size_t values = 1;
  std::function<util::Status(std::span<const std::string> values)> take;
};

// Reads `args` (the program's name not among them) as a sequence of the
// table's options, each followed by its values. An argument that is no
// option of the table, an option short of its values or values its `take`
// refuses end the reading with an error that names the argument.
util::Status ParseOptions(std::span<const std::string> args, std::span<const Option> options);

// A benchmark program's command line read by `options` and a "--help"
// added to them: when the program is to end at once, the status it ends
// with. That is 2 for a command line it cannot read, said on standard error
// after the program's name with the `usage`, or 0 for --help, the usage on
// standard output.
std::optional<int> ReadCommandLine(std::string_view program, std::span<const std::string> args,
                                   std::vector<Option> options, std::string_view usage);

// Options that keep what they read in `out`: a whole number from `min` to
// `max`; any text; no value, `out` set to true.
Option WholeOption(std::string name, int& out, int min, int max);
Option TextOption(std::string name, std::string& out);
Option FlagOption(std::string name, bool& out);

// `text` as whole decimal numbers between `separator`s ("1,5,7" with ',',
// "1920x1080" with 'x'), each from `min` to `max`.
util::Result<std::vector<long long>> WholeNumbers(std::string_view text, char separator, long long min,
                                                  long long max);
// `text` as one whole decimal number from `min` to `max`.
util::Result<long long> WholeNumber(std::string_view text, long long min, long long max);
// `text` as a decimal number above zero, such as "10" or "0.25".
util::Result<double> PositiveNumber(std::string_view text);

}  // namespace bench
