// Named, levelled loggers writing to standard output. The root logger
// "BRASK" writes through one console writer; every module logger is a child
// of the root and shows the prefix "BRASK/<NAME>".
#pragma once

#include <chrono>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

namespace logger {

// Levels.
constexpr int DEBUG = 0;
constexpr int INFO = 1;
constexpr int WARN = 2;
constexpr int ERROR = 3;
constexpr int FATAL = 4;

// Format bits of the time stamp.
constexpr int FDATE = 1;    // "%04d/%02d/%02d"
constexpr int FTIME = 2;    // "%02d:%02d:%02d"
constexpr int FMILIS = 4;   // ".%03d", only with FTIME
constexpr int FMICROS = 8;  // ".%06d", only with FTIME and without FMILIS
constexpr int FNANOS = 16;  // ".%09d", only with FTIME and without FMILIS and FMICROS

// One line to be written.
struct Event {
  std::chrono::system_clock::time_point time;
  int level;
  std::string usermsg;  // the caller's message after formatting
  std::string fmsg;     // the complete line, newline included
};

class LoggerWriter {
 public:
  virtual ~LoggerWriter() = default;
  virtual void Close() = 0;
  virtual void Sync() = 0;
  virtual void Write(const Event& event) = 0;
};

// Writes lines to standard output, optionally in terminal colours.
class Console final : public LoggerWriter {
 public:
  explicit Console(bool color) : color_(color) {}
  void Close() override {}
  void Sync() override;
  void Write(const Event& event) override;

 private:
  bool color_;
};

std::unique_ptr<Console> NewConsole(bool color);

class Logger {
 public:
  // A new logger. With a parent, the parent owns it, its prefix is the
  // parent's prefix + "/" + name, and it copies the parent's enabled flag,
  // level and format as they are now. Without one it lives for the process.
  static Logger* New(const std::string& name, Logger* parent);

  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void SetFormat(int format) { format_ = format; }
  void SetLevel(int level) { level_ = level; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  void AddWriter(std::unique_ptr<LoggerWriter> writer);

  const std::string& Prefix() const { return prefix_; }
  int Level() const { return level_; }
  int Format() const { return format_; }

  // Formats and writes one line at `level` to this logger's writers and its
  // ancestors'. FATAL then closes this logger's writers and aborts.
  void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
  [[noreturn]] void Fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));

 private:
  Logger(const std::string& name, Logger* parent);
  void LogV(int level, const char* format, va_list args);
  void writeAll(const Event& event);

  std::string name_;
  std::string prefix_;
  bool enabled_ = true;
  int level_ = ERROR;
  int format_ = FDATE | FTIME | FMICROS;
  std::vector<std::unique_ptr<LoggerWriter>> outputs_;
  Logger* parent_ = nullptr;
  std::vector<std::unique_ptr<Logger>> children_;
};

// The root logger "BRASK" (format FTIME | FMICROS, one console writer without
// colour), made on first use so that module loggers never see it unmade.
Logger& Root();

// The time stamp of `time` (UTC) for the format bits.
std::string TimeStamp(std::chrono::system_clock::time_point time, int format);

}  // namespace logger
