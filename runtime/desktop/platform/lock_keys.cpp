/*
 * Opens a separate X connection and looks up each lock indicator's index by name at construction.
 * If the connection fails, every read gives 0. A lookup that fails leaves that indicator at -1, so
 * its bit is never set.
 */
#include "lock_keys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include "display_loss.hpp"
#include "runtime/core/state/host.hpp"

namespace rt::platform {

namespace {

struct lock_indicator {
  const char* name;  // the indicator's name in the X keyboard description
  std::uint8_t bit;
};
constexpr std::array<lock_indicator, 3> lock_indicators{{
    {"Caps Lock", caps_lock_on},
    {"Num Lock", num_lock_on},
    {"Scroll Lock", scroll_lock_on},
}};

}  // namespace

x_lock_keys::x_lock_keys() : display_(XOpenDisplay(nullptr)) {
  if (display_ == nullptr) return;
  end_run_on_loss_of(display_);
  for (std::size_t i = 0; i < lock_indicators.size(); ++i) {
    int index = -1;
    const Atom name = XInternAtom(display_, lock_indicators[i].name, False);
    if (XkbGetNamedIndicator(display_, name, &index, nullptr, nullptr, nullptr)) indicator_[i] = index;
  }
}

x_lock_keys::~x_lock_keys() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::uint8_t x_lock_keys::read() {
  unsigned int lit = 0;
  if (display_ == nullptr || XkbGetIndicatorState(display_, XkbUseCoreKbd, &lit) != Success) return 0;
  std::uint8_t state = 0;
  for (std::size_t i = 0; i < lock_indicators.size(); ++i) {
    // Each lit indicator sets its bit in lit at its index. For example, with Num Lock at index 1
    // and lit equal to 0b10, the result is num_lock_on.
    if (indicator_[i] >= 0 && (lit >> indicator_[i]) & 1u) state |= lock_indicators[i].bit;
  }
  return state;
}

}  // namespace rt::platform
