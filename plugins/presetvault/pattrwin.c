// The storage's client and storage windows. Until they are built, no window is ever open: the
// entry points that the rest of the object calls do nothing.
#include "pattrstorage.h"

// Registers the window classes.
void pattrwin_init(void) {}

// Asks the open windows to show the client tree again.
void pattrstorage_pattrwin_q(t_pattrstorage *x) { (void)x; }

// Shows an item's new value in the client window.
void pattrwin_cwin_setcellvalue(t_pattrstorage *x, t_pattritem *item) {
  (void)x;
  (void)item;
}

// Closes both windows.
void pattrstorage_closewindows(t_pattrstorage *x) {
  x->clientwindow = NULL;
  x->storagewindow = NULL;
}
