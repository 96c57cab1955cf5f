#pragma once
// Measures how long a window leaves the X server's ping unanswered: a second connection
// to the display sends the window manager's ping to the window, one at a time, and times
// each reply, which the window's event loop sends only when it gets to the event.

#include <poll.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zolva::bench {

class XPingProbe {
 public:
  using Clock = std::chrono::steady_clock;

  // `window`: the X id of the window to ping (QWidget::winId of a shown top-level window).
  explicit XPingProbe(std::uint32_t window) : window_(window) {
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    protocols_ = Atom("WM_PROTOCOLS");
    ping_ = Atom("_NET_WM_PING");
    // The reply goes to the root window for its structure-notify and substructure-redirect
    // listeners; the first of the two leaves the mapping of windows alone.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
    ok_ = true;
  }
  ~XPingProbe() {
    Stop();
    if (connection_) xcb_disconnect(connection_);
  }
  XPingProbe(const XPingProbe&) = delete;
  XPingProbe& operator=(const XPingProbe&) = delete;

  bool Ok() const { return ok_; }

  void Start() {
    running_ = true;
    thread_ = std::thread([this] { Run(); });
  }

  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }

  // Times in milliseconds from sending a ping to its reply, and the longest wait of the
  // ping still unanswered when the probe stopped (counted too).
  std::vector<double> Latencies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return latencies_;
  }

  // When each ping of Latencies() was sent.
  std::vector<Clock::time_point> SentAt() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sent_;
  }

 private:
  xcb_atom_t Atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
  }

  void Send(std::uint32_t serial) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = serial;  // stands for the time stamp; the reply carries it back
    event.data.data32[2] = window_;
    xcb_send_event(connection_, 0, window_, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
  }

  // True when the reply to `serial` arrived.
  bool ReadReplies(std::uint32_t serial) {
    bool answered = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        if (message->type == protocols_ && message->data.data32[0] == ping_ &&
            message->data.data32[1] == serial)
          answered = true;
      }
      std::free(event);
    }
    return answered;
  }

  void Record(Clock::time_point sent) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    std::lock_guard<std::mutex> lock(mutex_);
    latencies_.push_back(ms);
    sent_.push_back(sent);
  }

  void Run() {
    pollfd readable{xcb_get_file_descriptor(connection_), POLLIN, 0};
    std::uint32_t serial = 1;
    while (running_) {
      const Clock::time_point sent = Clock::now();
      Send(serial);
      bool answered = false;
      while (running_ && !answered) {
        ::poll(&readable, 1, 5);
        answered = ReadReplies(serial);
        if (xcb_connection_has_error(connection_)) return;
      }
      Record(sent);
      ++serial;
      // A ping a millisecond: frequent enough to see every gap, rare enough to cost nothing.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::uint32_t window_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t protocols_ = XCB_ATOM_NONE, ping_ = XCB_ATOM_NONE;
  bool ok_ = false;
  std::atomic<bool> running_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<double> latencies_;
  std::vector<Clock::time_point> sent_;
};

}  // namespace zolva::bench
