// Word of the screen changing under the program: its size, an output or CRTC switched on, off or
// moved (RandR's screen-change and notify events), or a monitor set or deleted (which X reports
// as a ConfigureNotify of the root). Heard from the events on Qt's connection: no polling and no
// request per frame. Depends on display.h and Qt Core.
#pragma once

#include <functional>
#include <memory>

namespace qrx::x11 {

class ScreenChangeWatch {
 public:
  // Asks X for the events once; changed then runs from the event loop, once for each burst of
  // them. Nothing happens without X.
  explicit ScreenChangeWatch(std::function<void()> changed);
  ~ScreenChangeWatch();
  ScreenChangeWatch(const ScreenChangeWatch&) = delete;
  ScreenChangeWatch& operator=(const ScreenChangeWatch&) = delete;

 private:
  class Filter;
  std::unique_ptr<Filter> m_pFilter;
};

}  // namespace qrx::x11
