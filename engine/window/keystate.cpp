/*
 * Keeps a table from key code to whether that key is down, written by one handler that the
 * constructor subscribes to a dispatcher's up and down events and the destructor unsubscribes;
 * Pressed only reads the table.
 */
#include "window/keystate.h"

#include "util/panic.h"

namespace window {
namespace {

// The key codes entered up front, as inclusive ranges: 121 codes.
constexpr struct {
  Key first, last;
} kKnownKeys[] = {{-1, -1}, {32, 32},   {39, 39},   {44, 57},   {59, 59},   {61, 61},   {65, 93},
                  {96, 96}, {161, 162}, {256, 269}, {280, 284}, {290, 314}, {320, 336}, {340, 348}};

constexpr size_t knownKeyCount() {
  size_t n = 0;
  for (const auto& range : kKnownKeys) n += static_cast<size_t>(range.last - range.first + 1);
  return n;
}
static_assert(knownKeyCount() == 121);

}  // namespace

KeyState::KeyState(core::IDispatcher& win) : win_(win) {
  states_.reserve(knownKeyCount());
  for (const auto& range : kKnownKeys) {
    // Every known code starts up. A code outside these ranges, such as 170, gets its entry only
    // from its first event in onKey.
    for (Key k = range.first; k <= range.last; k++) states_[k] = false;
  }
  const auto handler = [this](const std::string& name, const std::any& ev) { onKey(name, ev); };
  win_.SubscribeID(OnKeyUp, this, handler);
  win_.SubscribeID(OnKeyDown, this, handler);
}

KeyState::~KeyState() { win_.UnsubscribeAllID(this); }

std::unique_ptr<KeyState> NewKeyState(core::IDispatcher& win) { return std::make_unique<KeyState>(win); }

bool KeyState::Pressed(Key k) const {
  const auto it = states_.find(k);
  return it != states_.end() && it->second;
}

void KeyState::onKey(const std::string& name, const std::any& ev) {
  KeyEvent* const* kev = std::any_cast<KeyEvent*>(&ev);
  // Only a non-null KeyEvent pointer passes; a CharEvent pointer or an empty any ends the process.
  if (kev == nullptr || *kev == nullptr) util::Panic("KeyState: the value of %s is not a KeyEvent", name.c_str());
  if (name == OnKeyUp) {
    states_[(*kev)->Key] = false;
  } else if (name == OnKeyDown) {
    states_[(*kev)->Key] = true;
  }
}

}  // namespace window
