// Raising a top-level window on an X server without a window manager (raise_x11.cpp).
#ifndef YOL_WINDOWS_RAISE_X11_H
#define YOL_WINDOWS_RAISE_X11_H

// Raises the native window above its siblings when no window manager runs and another shown window
// covers part of it; nothing otherwise (the window manager does it when the toolkit asks; a window
// nothing covers is not restacked) or without a handle.
void yolwindows_raise(void *nativeHandle);

// Without a window manager, whether the server's focus is on no shown window (on nothing, on the
// root, on a window taken off the screen, or on one of the given windows that are going), as it is
// after the focused window went. False with a window manager, which gives the focus on itself.
bool yolwindows_focuslost(void *const *goingHandles, int count);

// The top-most shown window of the native handles in the server's stacking order; null when none is.
void *yolwindows_topmost(void *const *nativeHandles, int count);

// Gives the native window the server's focus now (the toolkit's own request carries the time of the
// window's last use, which the server refuses when another window took the focus later).
void yolwindows_focus(void *nativeHandle);

// Where no window manager gives the focus on when the focused window went (closed, hidden, a dialog
// ended), gives it to the top-most shown window of the program, on the next pass of the event loop,
// once the window that goes has gone; the keys went nowhere until a click. Nothing otherwise.
void yolwindows_givefocusback();

#endif
