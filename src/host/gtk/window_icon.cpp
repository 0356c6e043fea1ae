/*
 * Paints a small icon in memory on first use and makes it GTK's default. The pixels sit in a
 * function-local static because the pixbuf only points at them.
 */
#include "window_icon.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gtk_compat.h"

namespace tessaline::host::gtk {

namespace {

constexpr int kSide = 32;

// The mark: the accent colour on a rounded square with a light page folded at its corner.
std::array<guint8, kSide * kSide * 4> draw_icon() {
  std::array<guint8, kSide * kSide * 4> rgba{};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      guint8* px = &rgba[(y * kSide + x) * 4];
      // Distance past the inner square 4..27, which rounds the corners: pixel (0, 0) gives 16 + 16
      // = 32, above 16, and stays transparent.
      double dx = std::max({4.0 - x, x - 27.0, 0.0}), dy = std::max({4.0 - y, y - 27.0, 0.0});
      bool inside = dx * dx + dy * dy <= 16.0;
      // The last term cuts the fold: (19, 7) is dropped, (19, 8) kept.
      bool page = x >= 9 && x <= 22 && y >= 7 && y <= 24 && !(x > 18 && y < 11 && x - 18 > y - 7);
      bool line = page && (y == 12 || y == 15 || y == 18 || y == 21) && x >= 11 && x <= 20;
      if (!inside) continue;
      guint8 r = 0xd4, g = 0x2a, b = 0x02;
      if (page) r = 0xf3, g = 0xf4, b = 0xf6;
      if (line) r = 0x6b, g = 0x72, b = 0x80;
      px[0] = r, px[1] = g, px[2] = b, px[3] = 0xff;
    }
  return rgba;
}

}  // namespace

void set_default_window_icon() {
  static const auto pixels = draw_icon();
  GdkPixbuf* icon = gdk_pixbuf_new_from_data(pixels.data(), GDK_COLORSPACE_RGB, TRUE, 8, kSide, kSide, kSide * 4,
                                             nullptr, nullptr);
  gtk_window_set_default_icon(icon);
  // GTK holds its own reference.
  g_object_unref(icon);
}

}  // namespace tessaline::host::gtk
