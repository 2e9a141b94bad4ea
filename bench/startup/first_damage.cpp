// mirukaru-first-damage: starts a program and prints the milliseconds from its start to the
// first drawing into its window of a given size, as the X server's damage extension reports
// it. bench/startup.sh runs it on the calculator, the bare Qt window and an older build.
//
//   mirukaru-first-damage WIDTH HEIGHT PROGRAM [ARGUMENT...]
//
// Every new top-level window is watched from its creation (before the window manager frames
// it); the first damage of one that is WIDTH x HEIGHT ends the wait, then the program is
// ended (SIGTERM). Status 1 when the program ends or 30 s pass first. The damage requests are
// written by hand on plain xcb, so the tool needs no library beyond libxcb.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kDamageQueryVersion = 0;
constexpr uint8_t kDamageCreate = 1;
constexpr uint8_t kReportNonEmpty = 3;

// Sends one request of the damage extension, already in its wire form (opcode included).
unsigned SendRaw(xcb_connection_t* connection, void* request, size_t bytes, bool hasReply) {
  iovec parts[2] = {{request, bytes}, {nullptr, 0}};
  xcb_protocol_request_t info{};
  info.count = 1;
  info.isvoid = hasReply ? 0 : 1;
  return xcb_send_request(connection, XCB_REQUEST_RAW, parts + 0, &info);
}

struct DamageNotify {  // the wire form of the extension's one event
  uint8_t type, level;
  uint16_t sequence;
  uint32_t drawable, damage, timestamp;
  int16_t areaX, areaY;
  uint16_t areaWidth, areaHeight;
  int16_t x, y;
  uint16_t width, height;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fprintf(stderr, "first-damage: cannot open the display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const char kName[] = "DAMAGE";
  xcb_query_extension_reply_t* extension = xcb_query_extension_reply(
      connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr);
  if (extension == nullptr || extension->present == 0) {
    std::fprintf(stderr, "first-damage: the X server has no damage extension\n");
    return 1;
  }
  const uint8_t major = extension->major_opcode;
  const uint8_t firstEvent = extension->first_event;
  std::free(extension);

  uint32_t version[3] = {static_cast<uint32_t>(major | kDamageQueryVersion << 8 | 3u << 16), 1, 1};
  std::free(
      xcb_wait_for_reply(connection, SendRaw(connection, version, sizeof version, true), nullptr));
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  // The selection is in force before the program starts.
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, argv[3], nullptr, nullptr, argv + 3, environ) != 0) {
    std::perror("first-damage: posix_spawn");
    return 1;
  }
  double milliseconds = -1;
  pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (milliseconds < 0) {
    if (Clock::now() - start > std::chrono::seconds(30)) break;
    if (int status = 0; waitpid(child, &status, WNOHANG) == child) {
      child = 0;
      break;
    }
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (event == nullptr) {
      if (xcb_connection_has_error(connection) != 0) break;
      poll(&watched, 1, 10);
      continue;
    }
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
      if (created->parent == root) {
        uint32_t create[4] = {static_cast<uint32_t>(major | kDamageCreate << 8 | 4u << 16),
                              xcb_generate_id(connection), created->window, kReportNonEmpty};
        SendRaw(connection, create, sizeof create, false);
        xcb_flush(connection);
      }
    } else if (type == firstEvent) {
      DamageNotify damage;
      std::memcpy(&damage, event, sizeof damage);
      if (damage.width == width && damage.height == height) {
        milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      }
    }
    std::free(event);
  }
  if (child != 0) {
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
  }
  xcb_disconnect(connection);
  if (milliseconds < 0) {
    std::fprintf(stderr, "first-damage: no damage of a %d x %d window\n", width, height);
    return 1;
  }
  std::printf("%.2f\n", milliseconds);
  return 0;
}
