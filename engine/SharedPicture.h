#pragma once

#include <cstdint>

namespace qw {

// A picture of a window's pixels in memory shared with the X server, put into
// the window by the server (MIT-SHM) without OpenGL: no draw, no swap, and
// only the rows that changed. Its own X connection; errors come back to it as
// values, never to the process's Xlib error handler.
// Invariants:
// - pixels are 0xAARRGGBB words (blue, green, red, alpha in memory), the
//   window's own format: a window of another visual, byte order or depth, a
//   server without the extension or out of reach of this process's memory
//   is refused at attach() and nothing is ever put;
// - the pixels are not written while the server may still read them:
//   pixels() waits for the last put to be read first.
class SharedPicture {
 public:
  SharedPicture() = default;
  ~SharedPicture();
  SharedPicture(const SharedPicture&) = delete;
  SharedPicture& operator=(const SharedPicture&) = delete;

  // A picture of `width` x `height` pixels for X window `window`; false when
  // it cannot be put there (then isReady() stays false).
  bool attach(unsigned long window, int width, int height);
  void release();
  bool isReady() const { return m_p_pixels != nullptr; }
  int getWidth() const { return m_width; }
  int getHeight() const { return m_height; }

  // The pixels, rows of getWidth(), once the server has read the last put.
  std::uint32_t* pixels();
  // Puts picture rows [y0, y1) into the window with the picture's top left
  // corner at window pixel (x, y). False when the window refuses it (gone):
  // then the picture is released.
  bool put(int x, int y, int y0, int y1);
  // Fills the window's rectangle (x, y, width, height) with `rgb`
  // (0xRRGGBB), sent with the next put. False as put().
  bool fill(int x, int y, int width, int height, std::uint32_t rgb);

 private:
  bool waitForPut();

  void* m_p_connection = nullptr;  // xcb_connection_t*
  std::uint32_t m_window = 0;
  std::uint32_t m_gc = 0;
  std::uint32_t m_segment = 0;  // the server's id of the shared memory
  int m_shm_id = -1;
  std::uint8_t m_completion = 0;  // the extension's completion event code
  std::uint8_t m_depth = 0;
  std::uint32_t* m_p_pixels = nullptr;
  int m_width = 0, m_height = 0;
  bool m_put_pending = false;
};

}  // namespace qw
