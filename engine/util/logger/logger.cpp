/*
 * Implements the logger tree: each Logger formats one line per call and hands it to its own
 * writers and to every ancestor's, under one process-wide mutex. Loggers are made only through
 * New, which gives ownership to the parent or to a static list, so the returned pointers stay
 * valid for the process. A line is the time stamp, the first letter of the level name, the prefix
 * and the caller's message, joined by colons. A FATAL line then closes the calling logger's
 * writers, flushes and aborts while the mutex is still held.
 */
#include "util/logger/logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "util/result.h"

namespace logger {
namespace {

// Both tables are indexed by level, from 0 for DEBUG to 4 for FATAL; the colours are ANSI terminal
// codes written after ESC '['.
constexpr const char* kLevelNames[] = {"DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
constexpr const char* kLevelColors[] = {"37m", "32m", "33;1m", "31;1m", "35;1m"};

// A function-local static, so the mutex exists before any logger made during static initialisation
// writes.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

bool ValidLevel(int level) { return level >= DEBUG && level <= FATAL; }

}  // namespace

void Console::Write(const Event& event) {
  // When colour is on, the level's code goes before the line and a fixed code after it.
  if (color_) std::fprintf(stdout, "\x1b[%s", kLevelColors[event.level]);
  std::fwrite(event.fmsg.data(), 1, event.fmsg.size(), stdout);
  if (color_) std::fputs("\x1b[37m", stdout);
}

// Flushing here keeps a line that precedes an abort from dying in the buffer.
void Console::Sync() { std::fflush(stdout); }

std::unique_ptr<Console> NewConsole(bool color) { return std::make_unique<Console>(color); }

// Settings are copied once here, so changing the parent later does not reach children that already
// exist.
Logger::Logger(const std::string& name, Logger* parent) : name_(name), prefix_(name), parent_(parent) {
  if (parent != nullptr) {
    prefix_ = parent->prefix_ + "/" + name;
    enabled_ = parent->enabled_;
    level_ = parent->level_;
    format_ = parent->format_;
  }
}

Logger* Logger::New(const std::string& name, Logger* parent) {
  // The constructor is private, so make_unique cannot call it.
  std::unique_ptr<Logger> logger(new Logger(name, parent));
  Logger* raw = logger.get();
  if (parent != nullptr) {
    parent->children_.push_back(std::move(logger));
  } else {
    // Top-level loggers are kept here and never freed.
    static std::vector<std::unique_ptr<Logger>> topLevel;
    topLevel.push_back(std::move(logger));
  }
  return raw;
}

void Logger::AddWriter(std::unique_ptr<LoggerWriter> writer) { outputs_.push_back(std::move(writer)); }

std::string TimeStamp(std::chrono::system_clock::time_point time, int format) {
  const auto sinceEpoch = time.time_since_epoch();
  // floor keeps the remainder non-negative for times before the epoch, so nanos is always 0 to
  // 999999999.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
  const long nanos = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count());
  const std::time_t t = static_cast<std::time_t>(seconds.count());
  std::tm tm{};
  // gmtime_r makes the stamp UTC regardless of the local time zone.
  gmtime_r(&t, &tm);

  std::string stamp;
  if (format & FDATE) stamp += util::Sprintf("%04d/%02d/%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  if (format & FTIME) {
    if (format & FDATE) stamp += "-";
    stamp += util::Sprintf("%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    // The coarsest sub-second bit wins: 123456789 ns gives .123456 with FMICROS and .123 when all
    // three bits are set.
    if (format & FMILIS) {
      stamp += util::Sprintf(".%03ld", nanos / 1000000);
    } else if (format & FMICROS) {
      stamp += util::Sprintf(".%06ld", nanos / 1000);
    } else if (format & FNANOS) {
      stamp += util::Sprintf(".%09ld", nanos);
    }
  }
  return stamp;
}

void Logger::LogV(int level, const char* format, va_list args) {
  // Levels outside the table are refused rather than read past it.
  if (!enabled_ || level < level_ || !ValidLevel(level)) return;

  Event event;
  event.time = std::chrono::system_clock::now();
  event.level = level;
  event.usermsg = util::VSprintf(format, args);
  // The user text goes in through %s, so a '%' in it is not read again as a directive. Example:
  // stamp format 0, ERROR and prefix TOP/GLS give ":E:TOP/GLS:shown 100%\n".
  event.fmsg = util::Sprintf("%s:%c:%s:%s\n", TimeStamp(event.time, format_).c_str(), kLevelNames[level][0],
                             prefix_.c_str(), event.usermsg.c_str());

  // Formatting is done before taking the lock, so only the writing is serialised; for FATAL the
  // lock is still held through the abort.
  std::lock_guard<std::mutex> lock(WriteMutex());
  writeAll(event);
  if (level == FATAL) {
    // Only this logger's writers are closed; its ancestors' writers have already received the line
    // and are left open.
    for (auto& w : outputs_) w->Close();
    std::fflush(stdout);
    std::fputs("LOG FATAL\n", stderr);
    std::abort();
  }
}

void Logger::writeAll(const Event& event) {
  // Walks from this logger up through its parents, syncing each writer right after it writes.
  for (Logger* l = this; l != nullptr; l = l->parent_) {
    for (auto& w : l->outputs_) {
      w->Write(event);
      w->Sync();
    }
  }
}

// Each variadic method expands this to start a va_list from its own last named parameter, format,
// and pass it to LogV.
#define ORVALIS_LOG_AT(level)      \
  va_list args;                    \
  va_start(args, format);          \
  LogV(level, format, args);       \
  va_end(args)

void Logger::Log(int level, const char* format, ...) { ORVALIS_LOG_AT(level); }
void Logger::Debug(const char* format, ...) { ORVALIS_LOG_AT(DEBUG); }
void Logger::Info(const char* format, ...) { ORVALIS_LOG_AT(INFO); }
void Logger::Warn(const char* format, ...) { ORVALIS_LOG_AT(WARN); }
void Logger::Error(const char* format, ...) { ORVALIS_LOG_AT(ERROR); }
void Logger::Fatal(const char* format, ...) {
  ORVALIS_LOG_AT(FATAL);
  // A disabled logger, or one set above FATAL, writes nothing but still ends the program.
  std::fputs("LOG FATAL\n", stderr);
  std::abort();
}

#undef ORVALIS_LOG_AT

Logger& Root() {
  // Runs once, on the first call; C++ runs a local static's initialiser only once, even with
  // concurrent callers.
  static Logger* root = [] {
    Logger* l = Logger::New("BRASK", nullptr);
    l->SetFormat(FTIME | FMICROS);
    l->AddWriter(NewConsole(false));
    return l;
  }();
  return *root;
}

}  // namespace logger
