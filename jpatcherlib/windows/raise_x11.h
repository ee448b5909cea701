// Raising a top-level window on an X server without a window manager (raise_x11.cpp).
#ifndef YOL_WINDOWS_RAISE_X11_H
#define YOL_WINDOWS_RAISE_X11_H

// Raises the native window above its siblings when no window manager runs; nothing otherwise (the
// window manager does it when the toolkit asks) or without a handle.
void yolwindows_raise(void *nativeHandle);

#endif
