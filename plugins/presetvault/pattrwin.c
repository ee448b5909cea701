// The storage's client and storage windows. Until they are built, no window is ever open: the
// entry points that the rest of the object calls do nothing.
#include "pattrstorage.h"
#include "yol/ext_qelem.h"

// Registers the window classes.
void pattrwin_init(void) {}

// Asks the open windows to show the client tree again.
void pattrstorage_pattrwin_q(t_pattrstorage *x) {}

static void pattrwin_q_deferred(t_pattrstorage *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  pattrstorage_pattrwin_q(x);
}

void pattrstorage_pattrwin_defer(t_pattrstorage *x) {
  if (x->clientwindow || x->storagewindow) defer_low(x, (method)pattrwin_q_deferred, NULL, 0, NULL);
}

void pattrwin_cwin_setcellvalue(t_pattrstorage *x, t_pattritem *item, t_symbol *column) {}

void pattrwin_cwin_update(t_pattrstorage *x, t_pattritem *item) {}

// Closes both windows.
void pattrstorage_closewindows(t_pattrstorage *x) {
  x->clientwindow = NULL;
  x->storagewindow = NULL;
}

void pattrwin_swin_addslot(t_pattrstorage *x, t_atom_long slot) {}

void pattrwin_swin_removeslot(t_pattrstorage *x, t_atom_long slot) {}

void pattrwin_swin_rebuild(t_pattrstorage *x) {}

void pattrwin_swin_slotname(t_pattrstorage *x, t_atom_long slot, t_symbol *name, t_atom_long locked) {}

void pattrwin_swin_setslot(t_pattrstorage *x, t_atom_long slot, t_atom_long slot2, double fraction) {}

void pattrwin_swin_update(t_pattrstorage *x, t_pattritem *item) {}
