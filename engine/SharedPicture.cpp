/*
 * Connects to the X server, checks that the window's format suits plain 32-bit pixels, and sets up
 * one memory segment that both sides map. A caller attaches, writes through pixels(), then calls
 * put() with the changed rows. The pending flag links the two: put() sets it, and waitForPut()
 * clears it when the server's completion event arrives. A broken connection or an X error met
 * while waiting releases everything, after which pixels() gives null and put() and fill() give
 * false until the next attach().
 */
#include "SharedPicture.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace qw {

namespace {

xcb_connection_t* connection(void* p) {
  return static_cast<xcb_connection_t*>(p);
}

// The visual of `id` on the screens of `setup`, or null.
const xcb_visualtype_t* findVisual(const xcb_setup_t* p_setup, xcb_visualid_t id,
                                   std::uint8_t* p_depth) {
  // Visuals are listed by screen and then by depth, so the depth is known only from the list in
  // which the visual is found. Without a match p_depth is left as it was.
  for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(p_setup); s.rem > 0;
       xcb_screen_next(&s)) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem > 0;
         xcb_depth_next(&d)) {
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
           xcb_visualtype_next(&v)) {
        if (v.data->visual_id == id) {
          *p_depth = d.data->depth;
          return v.data;
        }
      }
    }
  }
  return nullptr;
}

// Whether pixels of `depth` are 32-bit words in the server's ZPixmap images.
bool takesWords(const xcb_setup_t* p_setup, std::uint8_t depth) {
  // Depth counts the meaningful bits, not the storage: depth 24 may be stored in 24 or 32 bits per
  // pixel. With 32 for both size and padding, a row takes exactly width * 4 bytes, as the
  // segment's size assumes.
  const xcb_format_t* p_format = xcb_setup_pixmap_formats(p_setup);
  const int count = xcb_setup_pixmap_formats_length(p_setup);
  for (int i = 0; i < count; i++)
    if (p_format[i].depth == depth)
      return p_format[i].bits_per_pixel == 32 && p_format[i].scanline_pad == 32;
  return false;
}

}  // namespace

SharedPicture::~SharedPicture() {
  release();
}

bool SharedPicture::attach(unsigned long window, int width, int height) {
  // Lets an attached picture be attached again, and leaves it released if any later check fails.
  release();
  if (width <= 0 || height <= 0)
    return false;
  xcb_connection_t* p_x = xcb_connect(nullptr, nullptr);
  // Stored before the check because xcb_connect() returns an object even on failure, which
  // release() must still disconnect.
  m_p_connection = p_x;
  if (xcb_connection_has_error(p_x) != 0) {
    release();
    return false;
  }
  m_window = static_cast<std::uint32_t>(window);
  // This reply belongs to the connection and must not be freed, unlike the attributes reply below.
  const xcb_query_extension_reply_t* p_shm = xcb_get_extension_data(p_x, &xcb_shm_id);
  xcb_get_window_attributes_reply_t* p_attributes =
      xcb_get_window_attributes_reply(p_x, xcb_get_window_attributes(p_x, m_window), nullptr);
  const xcb_setup_t* p_setup = xcb_get_setup(p_x);
  const xcb_visualtype_t* p_visual =
      p_attributes != nullptr ? findVisual(p_setup, p_attributes->visual, &m_depth) : nullptr;
  std::free(p_attributes);
  const bool fits = p_shm != nullptr && p_shm->present != 0 && p_visual != nullptr &&
                    p_visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                    p_visual->red_mask == 0xff0000u && p_visual->green_mask == 0xff00u &&
                    p_visual->blue_mask == 0xffu && (m_depth == 24 || m_depth == 32) &&
                    takesWords(p_setup, m_depth) &&
                    p_setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
  if (!fits) {
    release();
    return false;
  }
  // The server assigns the extension's event numbers at run time, so the code is worked out for
  // each connection.
  m_completion = static_cast<std::uint8_t>(p_shm->first_event + XCB_SHM_COMPLETION);
  // A 640 x 480 picture takes 640 * 480 * 4 = 1228800 bytes; widening before the product keeps it
  // out of int arithmetic.
  const std::size_t bytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * sizeof(std::uint32_t);
  m_shm_id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (m_shm_id < 0) {
    release();
    return false;
  }
  void* p_memory = shmat(m_shm_id, nullptr, 0);
  // shmat() reports failure as -1, not as null.
  if (p_memory == reinterpret_cast<void*>(-1)) {
    release();
    return false;
  }
  m_p_pixels = static_cast<std::uint32_t*>(p_memory);
  m_segment = xcb_generate_id(p_x);
  // Waits for the server's answer: a server that cannot reach this memory, such as one on another
  // machine, refuses here.
  xcb_generic_error_t* p_error = xcb_request_check(
      p_x, xcb_shm_attach_checked(p_x, m_segment, static_cast<std::uint32_t>(m_shm_id), 0));
  // Gone once both sides let go of it, even if this process dies.
  shmctl(m_shm_id, IPC_RMID, nullptr);
  if (p_error != nullptr) {
    std::free(p_error);
    // The server never took this id, so release() must not ask it to detach it. The same goes for
    // m_gc below.
    m_segment = 0;
    release();
    return false;
  }
  m_gc = xcb_generate_id(p_x);
  const std::uint32_t no_exposures = 0;
  p_error = xcb_request_check(
      p_x, xcb_create_gc_checked(p_x, m_gc, m_window, XCB_GC_GRAPHICS_EXPOSURES, &no_exposures));
  if (p_error != nullptr) {
    std::free(p_error);
    m_gc = 0;
    release();
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

// Works from whatever stage attach() reached and may be called repeatedly, since each resource is
// tested before it is freed and reset afterwards.
void SharedPicture::release() {
  xcb_connection_t* p_x = connection(m_p_connection);
  // On a broken connection no requests are sent; the local mapping and the connection object are
  // still freed.
  if (p_x != nullptr && xcb_connection_has_error(p_x) == 0) {
    if (m_gc != 0)
      xcb_free_gc(p_x, m_gc);
    if (m_segment != 0)
      xcb_shm_detach(p_x, m_segment);
    // The server lets go of the memory before this process does.
    std::free(xcb_get_input_focus_reply(p_x, xcb_get_input_focus(p_x), nullptr));
  }
  if (m_p_pixels != nullptr)
    shmdt(m_p_pixels);
  if (p_x != nullptr)
    xcb_disconnect(p_x);
  m_p_connection = nullptr;
  m_p_pixels = nullptr;
  m_gc = 0;
  m_segment = 0;
  m_shm_id = -1;
  m_width = 0;
  m_height = 0;
  m_put_pending = false;
}

bool SharedPicture::waitForPut() {
  xcb_connection_t* p_x = connection(m_p_connection);
  while (m_put_pending) {
    xcb_generic_event_t* p_event = xcb_wait_for_event(p_x);
    if (p_event == nullptr) {
      release();  // the connection broke
      return false;
    }
    // The top bit only marks events sent by another client, so it is masked off before comparing.
    const std::uint8_t type = p_event->response_type & 0x7f;
    std::free(p_event);
    // Type 0 is an X error. Requests sent unchecked, as in put() and fill(), report their errors
    // through this queue.
    if (type == 0) {
      release();  // an error: the window is gone
      return false;
    }
    // Other events are dropped and the wait goes on.
    if (type == m_completion)
      m_put_pending = false;
  }
  return true;
}

std::uint32_t* SharedPicture::pixels() {
  // The result needs no test: on failure release() has cleared m_p_pixels, so the caller gets
  // null.
  if (m_p_pixels != nullptr)
    waitForPut();
  return m_p_pixels;
}

bool SharedPicture::put(int x, int y, int y0, int y1) {
  if (m_p_pixels == nullptr || !waitForPut())
    return false;
  // An empty range, or one reaching outside the picture, sends nothing and counts as success.
  if (y0 < 0 || y1 > m_height || y0 >= y1)
    return true;
  xcb_connection_t* p_x = connection(m_p_connection);
  // Rows keep their place in the picture: with y = 10, y0 = 4 and y1 = 7, three rows land on
  // window rows 14 to 16. The 1 after the format asks for the completion event, without which
  // waitForPut() would not end.
  xcb_shm_put_image(p_x, m_window, m_gc, static_cast<std::uint16_t>(m_width),
                    static_cast<std::uint16_t>(m_height), 0, static_cast<std::uint16_t>(y0),
                    static_cast<std::uint16_t>(m_width), static_cast<std::uint16_t>(y1 - y0),
                    static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + y0), m_depth,
                    XCB_IMAGE_FORMAT_Z_PIXMAP, 1, m_segment, 0);
  m_put_pending = true;
  return xcb_flush(p_x) > 0;
}

bool SharedPicture::fill(int x, int y, int width, int height, std::uint32_t rgb) {
  if (m_p_pixels == nullptr || !waitForPut())
    return false;
  if (width <= 0 || height <= 0)
    return true;
  xcb_connection_t* p_x = connection(m_p_connection);
  xcb_change_gc(p_x, m_gc, XCB_GC_FOREGROUND, &rgb);
  const xcb_rectangle_t box = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                               static_cast<std::uint16_t>(width),
                               static_cast<std::uint16_t>(height)};
  // Only queued here; the flush in put() sends it, ahead of that put's image.
  xcb_poly_fill_rectangle(p_x, m_window, m_gc, 1, &box);
  return true;
}

}  // namespace qw
