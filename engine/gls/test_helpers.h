// Helpers for the module's GL tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gls/gls.h"
#include "testsupport/gltest.h"

namespace gls {

// A state object of its own for a test, in the process's one GL context;
// New puts GL back into the default state.
inline std::unique_ptr<GLS> NewGLS() {
  testsupport::GLContext();
  auto gs = GLS::New();
  if (!gs.ok()) ADD_FAILURE() << gs.error().message;
  return gs.ok() ? std::move(gs).value() : nullptr;
}

// The lines a logger writes, at every level: by default the module's "GLS".
class LogCapture {
 public:
  // Lowers the logger's level to DEBUG while it lives.
  explicit LogCapture(logger::Logger& log = Log()) : log_(log), level_(log.Level()), events_(EventsOf(log)) {
    log_.SetLevel(logger::DEBUG);
    events_.clear();
  }
  ~LogCapture() { log_.SetLevel(level_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages only.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const logger::Event& e : events_) lines.push_back(e.usermsg);
    return lines;
  }
  const std::vector<logger::Event>& Events() const { return events_; }

 private:
  class Writer : public logger::LoggerWriter {
   public:
    explicit Writer(std::vector<logger::Event>& events) : events_(events) {}
    void Close() override {}
    void Sync() override {}
    void Write(const logger::Event& e) override { events_.push_back(e); }

   private:
    std::vector<logger::Event>& events_;
  };

  // A writer stays with its logger for the process; it is added once.
  static std::vector<logger::Event>& EventsOf(logger::Logger& log) {
    static std::map<const logger::Logger*, std::vector<logger::Event>> events;
    auto [entry, added] = events.try_emplace(&log);
    if (added) log.AddWriter(std::make_unique<Writer>(entry->second));
    return entry->second;
  }

  logger::Logger& log_;
  int level_;
  std::vector<logger::Event>& events_;
};

}  // namespace gls
