// Helpers for the module's GL tests.
#pragma once

#include <gtest/gtest.h>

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

// The messages the module's logger "GLS" writes, at every level.
class LogCapture {
 public:
  // Lowers the logger's level to DEBUG while it lives.
  LogCapture() : level_(Log().Level()) {
    Log().SetLevel(logger::DEBUG);
    Messages().clear();
  }
  ~LogCapture() { Log().SetLevel(level_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& Lines() const { return Messages(); }

 private:
  class Writer : public logger::LoggerWriter {
   public:
    void Close() override {}
    void Sync() override {}
    void Write(const logger::Event& e) override { Messages().push_back(e.usermsg); }
  };

  // The writer stays with the logger for the process; it is added once.
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    static const bool added = (Log().AddWriter(std::make_unique<Writer>()), true);
    (void)added;
    return messages;
  }

  int level_;
};

}  // namespace gls
