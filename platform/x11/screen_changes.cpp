/*
 * Turns X events arriving on Qt's connection into one callback per burst. The constructor selects
 * the events, then installs a Filter that Qt shows each native event; the filter picks out those
 * about the screen and queues the callback on a zero-delay timer. The destructor takes the filter
 * out of the application before the member frees it.
 */
#include "platform/x11/screen_changes.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <cstdlib>

#include "platform/x11/display.h"

namespace qrx::x11 {

namespace {

// Qt's own choice of RandR events on the root: selecting again replaces it, so it is kept whole.
constexpr std::uint16_t kRandrEvents =
    XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE |
    XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE | XCB_RANDR_NOTIFY_MASK_OUTPUT_PROPERTY;

// The root's ConfigureNotify as well, beside whatever this connection already hears there.
void HearRootStructure(xcb_connection_t* c, xcb_window_t root) {
  // Setting an event mask replaces this client's earlier one, so the mask in force is read and
  // added to. If it cannot be read nothing is changed, since a guess could cut off events Qt
  // relies on.
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, root), nullptr);
  if (attributes == nullptr) return;
  const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  std::free(attributes);
  xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
}

}  // namespace

class ScreenChangeWatch::Filter final : public QAbstractNativeEventFilter {
 public:
  Filter(std::function<void()> changed, std::uint8_t randrBase, xcb_window_t root)
      : m_changed(std::move(changed)), m_randrBase(randrBase), m_root(root) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off.
    const std::uint8_t type = event->response_type & 0x7F;
    bool screen = false;
    if (type == XCB_CONFIGURE_NOTIFY) {
      // Configure events of other windows pass through here too.
      const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
      screen = e->window == m_root;
    } else if (m_randrBase != 0) {
      // RandR's event codes are offsets from a base the server assigns; a base of 0 stands for no
      // RandR.
      screen = type == m_randrBase + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
               type == m_randrBase + XCB_RANDR_NOTIFY;
    }
    if (screen && !m_bPending) {
      // One call for a burst: X sends several events for one change.
      m_bPending = true;
      QTimer::singleShot(0, &m_context, [this] {
        // Cleared before the call, so a change heard while the callback runs queues another one.
        m_bPending = false;
        m_changed();
      });
    }
    // Qt must still handle the event itself.
    return false;
  }

 private:
  std::function<void()> m_changed;
  std::uint8_t m_randrBase;
  xcb_window_t m_root;
  bool m_bPending = false;
  QObject m_context;  // a call still queued goes with it
};

ScreenChangeWatch::ScreenChangeWatch(std::function<void()> changed) {
  xcb_connection_t* c = Connection();
  if (c == nullptr) return;
  const xcb_window_t root = Root();
  std::uint8_t randrBase = 0;
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (randr != nullptr && randr->present) {
    randrBase = randr->first_event;
    xcb_randr_select_input(c, root, kRandrEvents);
  }
  HearRootStructure(c, root);
  xcb_flush(c);
  m_pFilter = std::make_unique<Filter>(std::move(changed), randrBase, root);
  qGuiApp->installNativeEventFilter(m_pFilter.get());
}

ScreenChangeWatch::~ScreenChangeWatch() {
  // The application object may already be gone when the watch is destroyed.
  if (m_pFilter != nullptr && qGuiApp != nullptr) qGuiApp->removeNativeEventFilter(m_pFilter.get());
}

}  // namespace qrx::x11
