// The keyboard as the kernel sees it: the key map of held keys and the queries built on it, the
// tick count, the routing of key presses and releases to the key and keyup objects, and the entry
// points of a program that hosts the kernel.
//
//   if (CmdKeyDown()) ...                               // 256 while the command key is held
//   yol_unicodekeydown('a', 0, 1, 'a');                 // a key press from a window: 1 when taken
//   keyboard_setstatefn(my_state);                      // where held keys are read from
//
// The key map is 128 bits of classic key codes; code k is bit (k mod 8) of byte (k div 8). Codes
// the queries name: 0 A, 47 period, 55 command, 56 shift, 57 caps lock, 58 option, 59 control.
// The queries answer in the classic modifier word (256 command, 512 shift, 1024 caps lock, 2048
// option, 4096 control); key events carry the modifier bits of the user-interface layer (1
// command, 2 shift, 4 control, 8 option, 256 caps lock). Main thread, except the queries, which
// any thread may ask.
#ifndef YOL_EXT_KEYBOARD_H
#define YOL_EXT_KEYBOARD_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

enum {
  KEYMAP_BYTES = 16,
  KEYCODE_A = 0,
  KEYCODE_PERIOD = 47,
  KEYCODE_COMMAND = 55,
  KEYCODE_SHIFT = 56,
  KEYCODE_CAPSLOCK = 57,
  KEYCODE_OPTION = 58,
  KEYCODE_CONTROL = 59,
  KEYMOD_COMMAND = 256,  // the classic modifier word
  KEYMOD_SHIFT = 512,
  KEYMOD_CAPSLOCK = 1024,
  KEYMOD_OPTION = 2048,
  KEYMOD_CONTROL = 4096
};

// ---- Where held keys come from ---------------------------------------------------------------------

// Answers whether the key of a classic key code (0 to 127) is down. With none installed (always so
// without a display) every key reads as up. Installing one also lets the scheduler's poll stop on
// command-period; null takes both away. The program installs the toolkit's; tests their own.
typedef t_atom_long (*t_keyboard_statefn)(t_int16 keycode);
void keyboard_setstatefn(t_keyboard_statefn fn);
// The key map read afresh.
void keyboard_getkeys(t_uint8 map[KEYMAP_BYTES]);

// ---- Queries (each reads the key map afresh) --------------------------------------------------------

// 1 when the keys with codes 32 to 63 that are down are exactly command and period, else 0.
t_atom_long CmdPeriodDown(void);
t_atom_long IsKeyDown(t_atom_long keycode);  // 1 or 0; a code outside 0 to 127 is up
t_atom_long CmdKeyDown(void);                // 256 or 0
t_atom_long ShiftKeyDown(void);              // 512 or 0
t_atom_long OptionKeyDown(void);             // 2048 or 0
t_atom_long CtrlKeyDown(void);               // 4096 or 0
t_atom_long AnyKeyDown(void);                // 1 when any key is down
t_atom_long CurrentOptionKeysDown(void);     // the modifier word of the modifier keys that are down
t_atom_long AlphaLockDown(void);             // 1024 or 0

// ---- Time --------------------------------------------------------------------------------------------

// Sixtieths of a second of the host's monotonic clock.
t_uint32 TickCount(void);
// The tick count when it is above the last answer, else the last answer plus one: strictly
// increasing.
t_int32 UniqueTickCount(void);
// Where TickCount reads from (tests); null: the host clock.
typedef t_uint32 (*t_keyboard_tickfn)(void);
void keyboard_settickfn(t_keyboard_tickfn fn);

// ---- The mouse pointer -------------------------------------------------------------------------------

typedef struct _keyboard_point {
  t_int16 v;  // vertical, global screen coordinates
  t_int16 h;
} t_keyboard_point;

typedef struct _keyboard_rect {
  t_int16 top, left, bottom, right;
} t_keyboard_rect;

// Moves the pointer there (through movecursor, packed vertical in the high 16 bits); null: nothing.
void MoveMouseTo(const t_keyboard_point *point);
// Moves the pointer to the rectangle's middle.
void MoveToCenter(const t_keyboard_rect *rect);
// A text of two-byte characters whose high bytes are 0 (its second byte is 0 and length above 1)
// becomes the narrow text of its low bytes, in place; any text is terminated at length. length
// stays below 512.
void deUnicode(char *text, t_atom_long length);

// ---- Key routing ---------------------------------------------------------------------------------------

// The four shared outlets of the key objects (or of the keyup objects): made with the first object
// of the class and never removed. Every object of the class has its own outlets connected to
// these, so that one send reaches all of them.
typedef struct _keyoutlets {
  void *key;     // character code
  void *code;    // platform key code
  void *mod;     // classic modifier word
  void *picode;  // platform-independent key code
} t_keyoutlets;

// The shared outlets of key presses (up 0) or key releases (up 1); null until the first object
// of that class made them.
t_keyoutlets *keyboard_keyoutlets(t_atom_long up);
// Makes them when they do not exist yet; answers them (null without memory).
t_keyoutlets *keyboard_makekeyoutlets(t_atom_long up);

// A key went down (up): 0 when no key (keyup) object was ever made, else the key is sent and 1.
// modifiers: the user-interface bits; character 0 with control held sends the key code less 96.
t_atom_long yol_unicodekeydown(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                               t_atom_long pikeycode);
t_atom_long yol_unicodekeyup(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                             t_atom_long pikeycode);
// Sends one key, each value only to an outlet given, in this order: the platform-independent code,
// the modifier word, the key code unless it is -1, then the character (or, for character 0, the key
// code less 96 when control is held and the code is valid).
void yol_dounicodekey(void *keyout, void *codeout, void *modout, void *picodeout, t_atom_long character,
                      t_atom_long keycode, t_atom_long modifiers, t_atom_long pikeycode);
// Sends modifiers unchanged, (packedkey >> 8) & 255 and packedkey & 255, each to an outlet given.
void yol_dokey(void *keyout, void *codeout, void *modout, t_atom_long packedkey, t_atom_long modifiers);
// A key from a hosting program: 0 when none of the key objects' character, code and modifier
// outlets exists; else the modifiers, the code 255 and the character key & 255 are sent and 1.
t_atom_long plug_dokey(t_atom_long key, t_atom_long reserved, t_atom_long modifiers);

// ---- A hosting program ---------------------------------------------------------------------------------

// The host option flags: audio, MIDI and extra (1, 1 and 0 at start-up).
void plug_setoptions(t_atom_long audio, t_atom_long midi, t_atom_long extra);
void plug_getoptions(t_atom_long *audio, t_atom_long *midi, t_atom_long *extra);
void plug_init(void);  // nothing
void plug_free(void);  // nothing
void milf_init(void);  // nothing
void milf_idle(void);  // one main tick

// ---- Global switches ------------------------------------------------------------------------------------

extern t_uint8 g_yol_nopclose;  // a standalone's patchers cannot be closed

// "setoption" name value: one named global switch (see keyboard.cpp's table); an unknown name, or
// fewer than two atoms, changes nothing. 0.
t_atom_long menu_setoption(void *receiver, t_symbol *selector, t_atom_long argc, t_atom *argv);
// Keeps loadbang objects firing while command and shift are held during a load.
void noloadbangdisable_set(t_atom_long flag);
signed char noloadbangdisable_get(void);

YOL_END_C

#endif
