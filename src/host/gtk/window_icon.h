// The window's default icon: a 32 x 32 RGBA image (4,096 bytes) packed into the program.
#pragma once

namespace tessaline::host::gtk {

/// Sets the default icon of every window of the process. Main thread only.
void set_default_window_icon();

}  // namespace tessaline::host::gtk
