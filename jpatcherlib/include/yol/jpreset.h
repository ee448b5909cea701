// The preset box (class "preset"): stores the state of other boxes of its patcher in numbered slots
// and recalls it. Objects that can be stored answer the message "preset" by writing records with
// preset_int, preset_set or preset_store while a store collects them:
//
//   void mynumber_preset(t_mynumber *x) { preset_int((t_object *)x, x->value); }
//   ...
//   "store" 3   // slot 3 takes one record per object: (length, object, class name, "int", value)
//   "int" 3     // each recorded object is sent "int" value again
//
// A store takes the objects connected to the include outlet (the leftmost) when it is connected;
// otherwise every box of the patcher whose object answers "preset", except object boxes,
// subpatchers and objects connected to the exclude outlet. The slots are saved with the patcher
// ("preset_data", objects named by their box ids) and in preset files (JSON holding
// "preset_data"). Linked to a storage box (attribute "pattrstorage", its scripting name), the box
// hands "store", "int", "delete", "read" and "write" to it instead.
//
// A recorded object is recalled only while it lives: the box listens to the box of every object it
// recorded and forgets the object when that box goes. A record of an object in an object box
// reaches the object the box holds at the time, when it is still of the recorded class (as after
// reopening the patcher). Everything runs on the main thread.
#ifndef YOL_JPRESET_H
#define YOL_JPRESET_H

#include "yol/ext_atomarray.h"
#include "yol/ext_linklist.h"
#include "yol/jbox.h"

YOL_BEGIN_C

// A slot (class "preobj", made directly, never registered in a namespace).
typedef struct _preobj {
  t_object p_ob;
  t_uint8 p_stored;      // 1 when the slot holds a preset
  t_uint8 p_oldflag;     // the flag of an old-format "append" line; kept, not used
  t_atomarray *p_atoms;  // the records; a new slot holds one atom, the long 0
} t_preobj;

// The preset box. The records of a slot are a flat atom list: length L (counting itself), the
// object, its class name, a selector, then L - 4 arguments.
typedef struct _jpreset {
  t_jbox p_box;
  char p_embed;           // "embed"
  char p_recalling;       // 1 while a recall runs: store, clear and recall are refused meanwhile
  char p_storepending;    // between a shift-click and the mouse-up that stores
  char p_showtrack;       // "showtrack"
  char p_needsconvert;    // the slots came from an old-format patcher
  char p_needsreformat;   // the slots came from a saved form and name their objects by box id
  t_atom_long p_current;  // the slot last recalled (0: none)
  t_atom_long p_clicked;  // the bubble pressed with the mouse (0: none)
  t_atom_long p_hover;    // the bubble under the mouse (0: none)
  t_linklist *p_slots;    // slot n at index n - 1
  t_symbol *p_name;       // set by "name"; the empty symbol by default
  void *p_recalloutlet;   // "Preset Number When Recalled"
  void *p_storeoutlet;    // "Preset Number When Stored"
  void *p_excludeoutlet;  // "Connect to Objects to Exclude From a Preset"
  t_atom_long p_spacing, p_bubblesize, p_margin;
  t_jrgba p_bgcolor, p_bordercolor, p_textcolor, p_circlecolor, p_emptycolor, p_stored1, p_stored2, p_active1,
      p_active2, p_clicked1, p_clicked2;
  t_symbol *p_pattrstorage;  // "pattrstorage": the storage box's scripting name, empty when unlinked
  t_object *p_storage;       // the linked storage object, or null
  t_atom_long p_writeslot;   // the slot a "write" saves (0: all) while it runs
  void *p_watch;             // the boxes of the recorded objects (the box's own bookkeeping)
} t_jpreset;

// Registers "preset" (box namespace), "preobj" and "vpreset" (the object maker's old-format
// maker). Once; safe to call again. After jbox_classinit and jpatcher_classinit.
void jpreset_initclass(void);

// ---- The bubbles in a view ------------------------------------------------------------------------

// The grid of bubbles in a box of width w and height h: step = bubblesize + spacing; columns and
// rows the whole steps that fit after the margin (0 when not one does).
typedef struct _jpreset_grid {
  t_atom_long columns, rows, step;
} t_jpreset_grid;
t_jpreset_grid jpreset_grid(t_jpreset *x, double w, double h);
// Bubble i's rectangle (1 first, left to right, then down), relative to the box.
t_rect jpreset_bubblerect(t_jpreset *x, const t_jpreset_grid *grid, t_atom_long i);
// The bubble at a point of the box: the nearest edge bubble for points in the margins.
t_atom_long jpreset_pt2index(t_jpreset *x, const t_jpreset_grid *grid, t_pt pt);
// How bubble i shows: 0 clicked, 1 active (the current slot), 2 stored, 3 empty.
t_atom_long jpreset_bubblestate(t_jpreset *x, t_atom_long i);
// What draws the box in a view's drawing context (the box's rectangle, w by h, at its origin);
// the user-interface library installs it at start-up (without one nothing is drawn).
typedef void (*t_jpreset_painter)(t_object *view, t_jpreset *x, double w, double h);
void jpreset_setpainter(t_jpreset_painter painter);
// The class's methods of the view: "paint", "getdrawparams" and the mouse (jpreset_initclass).
void jpreset_addviewmethods(t_class *c);

// ---- Slots ---------------------------------------------------------------------------------------

// Store into slot n (0: the current slot, or slot 1 when there is none, which becomes current);
// refused while recalling or for n outside 0 ... 2048.
void jpreset_store(t_jpreset *x, t_atom_long n);
// Recall slot n: nothing for n < 1, while recalling, or for a slot that does not exist. Slot n
// becomes the current slot. Nothing leaves the recall outlet.
void jpreset_execute(t_jpreset *x, t_atom_long n);
// Clear slot n (0: the current slot, or slot 1 made current; -1: every slot).
void jpreset_clear(t_jpreset *x, t_atom_long n);
// The slot count (slots made so far) and one slot's state: 0, its stored mark and its records (the
// slot's own atoms, valid until the slot changes); -1 for a slot that does not exist.
t_atom_long jpreset_getslotcount(t_jpreset *x);
t_yol_err jpreset_getslot(t_jpreset *x, t_atom_long n, t_atom_long *stored, t_atom_long *argc, t_atom **argv);

// ---- Functions for storable objects (exported) ---------------------------------------------------

// While a store collects: appends the record (object, its class name, "int" / "set", value).
void preset_int(void *x, t_atom_long n);
void preset_set(void *x, t_atom_long n);
// While a store collects: appends one record built from the format ("o" object, "s" symbol, "l"
// long, "f" float): the caller gives the object, its class name, the selector and the arguments.
void preset_store(const char *fmt, ...);

YOL_END_C

#endif
