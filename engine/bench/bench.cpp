/*
 * Helpers the benchmark programs share: descriptors 0 to 2 kept open, a median, shell quoting, a
 * shell command run with its captured output bounded, failed writes to standard output turned into
 * an exit status, and strict option reading. ReadCommandLine builds on ParseOptions. ParseOptions
 * takes its table entries from the option makers, which write into the caller's variables through
 * captured references. EndOutput builds on FlushOutput.
 */
#include "bench/bench.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace bench {

void HoldStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // F_GETFD fails with EBADF only on a closed descriptor; an open one, or any other failure, is
    // left as it is.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Takes the lowest free number: `fd` itself, as those below it are open by now.
    (void)open("/dev/null", O_RDONLY);
  }
}

// The samples come by value, so sorting leaves the caller's order alone. For {7, 1, 100, 3, 5, 2}:
// sorted 1 2 3 5 7 100, n = 6, and the mean of 3 and 5 gives 4.
double Median(std::vector<double> samples) {
  const size_t n = samples.size();
  if (n == 0) return std::numeric_limits<double>::quiet_NaN();
  std::sort(samples.begin(), samples.end());
  return n % 2 == 1 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

// it's becomes 'it'\''s'; the empty word becomes '', which the shell still passes as one empty
// argument.
std::string ShellQuoted(std::string_view word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') {
      quoted += "'\\''";  // close the quotes, an escaped quote, open them again
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

namespace {

// Far more than any benchmark's run prints, far less than memory holds.
constexpr size_t kMaxCommandOutput = 16 << 20;

}  // namespace

CommandRun RunCommand(const std::string& command) {
  CommandRun run;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    run.ended = util::Errorf("cannot start the shell: %s", std::strerror(errno));
    return run;
  }
  char chunk[4096];
  bool tooMuch = false;
  // Reads 4096-byte chunks until end of file; the chunk that would pass the bound is dropped
  // whole, not cut. A command that never stops fills 4096 chunks, 16,777,216 bytes, and the next
  // chunk ends the loop.
  for (size_t n; !tooMuch && (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) {
    tooMuch = run.output.size() + n > kMaxCommandOutput;
    if (!tooMuch) run.output.append(chunk, n);
  }
  // Unread, the pipe is closed: the command's further writes fail, which ends it.
  const int status = pclose(p);
  // The bound is checked first, so a command stopped by the closed pipe is reported for its size,
  // not for how it then ended.
  if (tooMuch) {
    run.ended = util::Errorf("it wrote more than %zu MiB", kMaxCommandOutput >> 20);
  } else if (status == -1) {
    run.ended = util::Errorf("cannot wait for the shell: %s", std::strerror(errno));
  } else if (WIFSIGNALED(status)) {
    run.ended = util::Errorf("killed by signal %d", WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0) {
    run.ended = util::Errorf("exit status %d", WEXITSTATUS(status));
  }
  return run;
}

util::Status FlushOutput() {
  util::Status flushed;
  if (std::fflush(stdout) != 0) {
    flushed = util::Errorf("cannot write standard output: %s", std::strerror(errno));
  } else if (std::ferror(stdout)) {  // an earlier write failed, its buffer dropped and its reason gone
    flushed = util::Errorf("cannot write standard output");
  }
  std::clearerr(stdout);  // a failure is said once
  return flushed;
}

// A failed flush turns any `code` into 1, printed after the program's name on standard error. A
// failure an earlier FlushOutput already returned was cleared, so `code` then passes through
// unchanged.
int EndOutput(std::string_view program, int code) {
  const util::Status flushed = FlushOutput();
  if (flushed) return code;
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(), flushed.error().message.c_str());
  return 1;
}

// Jumps past each option and its value count. Values are taken verbatim, even when they start with
// a dash. A repeated option runs its `take` again, so the last one wins. Reading stops at the
// first error, with earlier values already stored.
util::Status ParseOptions(std::span<const std::string> args, std::span<const Option> options) {
  for (size_t i = 0; i < args.size();) {
    const std::string& name = args[i];
    const auto option = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
    if (option == options.end()) {
      return name.starts_with("-") ? util::Errorf("unknown option %s", name.c_str())
                                   : util::Errorf("unexpected argument \"%s\"", name.c_str());
    }
    if (args.size() - i - 1 < option->values) {
      return option->values == 1 ? util::Errorf("%s needs a value", name.c_str())
                                 : util::Errorf("%s needs %zu values", name.c_str(), option->values);
    }
    if (auto taken = option->take(args.subspan(i + 1, option->values)); !taken) {
      return util::Errorf("%s: %s", name.c_str(), taken.error().message.c_str());
    }
    i += 1 + option->values;
  }
  return {};
}

// `options` is a copy, so the added --help never reaches the caller's table; --help counts only
// when the whole line parses.
std::optional<int> ReadCommandLine(std::string_view program, std::span<const std::string> args,
                                   std::vector<Option> options, std::string_view usage) {
  bool help = false;
  options.push_back(FlagOption("--help", help));
  if (const util::Status read = ParseOptions(args, options); !read) {
    std::fprintf(stderr, "%.*s: %s\n%.*s", static_cast<int>(program.size()), program.data(),
                 read.error().message.c_str(), static_cast<int>(usage.size()), usage.data());
    return 2;
  }
  if (!help) return std::nullopt;
  std::fwrite(usage.data(), 1, usage.size(), stdout);
  return 0;
}

// The range is checked in long long before the cast, so with int bounds the value fits. `out` must
// outlive the Option.
Option WholeOption(std::string name, int& out, int min, int max) {
  return {std::move(name), 1, [&out, min, max](std::span<const std::string> values) -> util::Status {
            auto number = WholeNumber(values[0], min, max);
            if (!number) return number.error();
            out = static_cast<int>(*number);
            return {};
          }};
}

Option TextOption(std::string name, std::string& out) {
  return {std::move(name), 1, [&out](std::span<const std::string> values) -> util::Status {
            out = values[0];
            return {};
          }};
}

Option FlagOption(std::string name, bool& out) {
  return {std::move(name), 0, [&out](std::span<const std::string>) -> util::Status {
            out = true;
            return {};
          }};
}

// `shown` is a null-terminated copy for %s. from_chars reads base 10 with no leading '+' or space,
// so "0x10" stops at 'x' and is refused; empty text gives invalid_argument.
util::Result<long long> WholeNumber(std::string_view text, long long min, long long max) {
  const std::string shown(text);
  long long value = 0;
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, value);
  if (end != last || error == std::errc::invalid_argument) {
    return util::Errorf("\"%s\" is not a whole number", shown.c_str());
  }
  if (error == std::errc::result_out_of_range) {  // all digits, but beyond any bound
    // `value` is left unset by from_chars here, so it takes the limit on the side of the sign:
    // "99999999999999999999" fails as above `max`.
    value = shown.starts_with("-") ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  }
  if (value < min) return util::Errorf("\"%s\" is below %lld", shown.c_str(), min);
  if (value > max) return util::Errorf("\"%s\" is above %lld", shown.c_str(), max);
  return value;
}

util::Result<std::vector<long long>> WholeNumbers(std::string_view text, char separator, long long min,
                                                  long long max) {
  std::vector<long long> numbers;
  for (size_t begin = 0;;) {
    // npos past the last separator clamps to the end. Empty pieces go to WholeNumber too, so
    // "1,,2" and "1," fail on "".
    const size_t end = std::min(text.find(separator, begin), text.size());
    auto number = WholeNumber(text.substr(begin, end - begin), min, max);
    if (!number) return number.error();
    numbers.push_back(*number);
    if (end == text.size()) return numbers;
    begin = end + 1;
  }
}

util::Result<double> PositiveNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan", which isfinite refuses; "1e3" passes as 1000.
  if (error == std::errc{} && end == text.data() + text.size() && std::isfinite(value) && value > 0) return value;
  return util::Errorf("\"%s\" is not a number above 0", std::string(text).c_str());
}

}  // namespace bench
