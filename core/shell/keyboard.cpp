// The keyboard and the host: the key map and its queries, the tick count, moving the pointer, the
// routing of key presses and releases to the key and keyup objects' shared outlets, the entry
// points of a hosting program, and the switches of "setoption".
#include <atomic>
#include <chrono>
#include <cstring>

#include "sched/sched_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_retired.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"

namespace {

// Answers key, modifier and tick queries through two replaceable callbacks held in atomics, and
// feeds key events into two sets of four shared outlets, index 0 for presses and 1 for releases.
// An event passes through route, which needs keyboard_makekeyoutlets to have run for that
// direction, and then yol_dounicodekey, which sends the numbers. Without a state callback every
// key reads as up; without a tick callback the steady clock supplies the ticks. The rest stores
// the host's options and applies named switches.
std::atomic<t_keyboard_statefn> s_state{nullptr};
std::atomic<t_keyboard_tickfn> s_tick{nullptr};
std::atomic<t_int32> s_lasttick{0};

t_keyoutlets s_outlets[2];
bool s_made[2] = {false, false};

t_atom_long s_options[3] = {0, 0, 0};  // audio, MIDI, extra
signed char s_noloadbangdisable = 0;

bool down(t_keyboard_statefn fn, t_int16 code) { return fn && fn(code) != 0; }

bool key_down(t_int16 code) { return down(s_state.load(std::memory_order_acquire), code); }

// The callback is a parameter so that all five keys are asked of the same one, even if another
// thread replaces it meanwhile.
t_atom_long word_of(t_keyboard_statefn fn) {
  t_atom_long word = 0;
  if (down(fn, KEYCODE_COMMAND)) word += KEYMOD_COMMAND;
  if (down(fn, KEYCODE_SHIFT)) word += KEYMOD_SHIFT;
  if (down(fn, KEYCODE_CAPSLOCK)) word += KEYMOD_CAPSLOCK;
  if (down(fn, KEYCODE_OPTION)) word += KEYMOD_OPTION;
  if (down(fn, KEYCODE_CONTROL)) word += KEYMOD_CONTROL;
  return word;
}

// The classic modifier word of the user-interface bits (1 command, 2 shift, 256 caps lock, 8
// option, 4 control); the others are dropped.
t_atom_long modifier_word(t_atom_long bits) {
  // Bits 3 give KEYMOD_COMMAND + KEYMOD_SHIFT; bits 16 give 0, since no test matches.
  t_atom_long word = 0;
  if (bits & 1) word += KEYMOD_COMMAND;
  if (bits & 2) word += KEYMOD_SHIFT;
  if (bits & 256) word += KEYMOD_CAPSLOCK;
  if (bits & 8) word += KEYMOD_OPTION;
  if (bits & 4) word += KEYMOD_CONTROL;
  return word;
}

void send(void *outlet, t_atom_long n) {
  if (outlet) outlet_int(static_cast<t_outlet *>(outlet), n);
}

t_atom_long route(t_atom_long up, t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                  t_atom_long pikeycode) {
  // The index must be 0 or 1. The answer 1 means that the outlets exist, not that anything is
  // connected to them.
  if (!s_made[up]) return 0;
  const t_keyoutlets &o = s_outlets[up];
  yol_dounicodekey(o.key, o.code, o.mod, o.picode, character, keycode, modifiers, pikeycode);
  return 1;
}

}  // namespace

YOL_BEGIN_C

t_uint8 g_yol_nopclose = 0;

// ---- The key map ----

void keyboard_setstatefn(t_keyboard_statefn fn) {
  s_state.store(fn, std::memory_order_release);
  // The scheduler gets its poll function only after the state callback is stored, and loses it
  // when the callback is cleared, so there is no polling without a key source.
  sched_setcmdperiod(fn ? CmdPeriodDown : nullptr);
}

void keyboard_getkeys(t_uint8 map[KEYMAP_BYTES]) {
  std::memset(map, 0, KEYMAP_BYTES);
  t_keyboard_statefn fn = s_state.load(std::memory_order_acquire);
  if (!fn) return;
  // Eight keys to a byte, lowest bit first: key 55 sets bit 7 of byte 6.
  for (t_int16 k = 0; k < 128; ++k)
    if (fn(k)) map[k >> 3] = static_cast<t_uint8>(map[k >> 3] | (1u << (k & 7)));
}

t_atom_long CmdPeriodDown(void) {
  t_keyboard_statefn fn = s_state.load(std::memory_order_acquire);
  // Asked at every scheduler poll: the two keys first, the rest of their word only when both are
  // down (the answer is the same as reading the whole word).
  if (!down(fn, KEYCODE_COMMAND) || !down(fn, KEYCODE_PERIOD)) return 0;
  // Any further key among codes 32 to 63 spoils the combination; keys outside that range are not
  // looked at.
  for (t_int16 k = 32; k < 64; ++k)
    if (k != KEYCODE_COMMAND && k != KEYCODE_PERIOD && down(fn, k)) return 0;
  return 1;
}

t_atom_long IsKeyDown(t_atom_long keycode) {
  if (keycode < 0 || keycode > 127) return 0;
  return key_down(static_cast<t_int16>(keycode)) ? 1 : 0;
}

t_atom_long CmdKeyDown(void) { return key_down(KEYCODE_COMMAND) ? KEYMOD_COMMAND : 0; }
t_atom_long ShiftKeyDown(void) { return key_down(KEYCODE_SHIFT) ? KEYMOD_SHIFT : 0; }
t_atom_long OptionKeyDown(void) { return key_down(KEYCODE_OPTION) ? KEYMOD_OPTION : 0; }
t_atom_long CtrlKeyDown(void) { return key_down(KEYCODE_CONTROL) ? KEYMOD_CONTROL : 0; }
t_atom_long AlphaLockDown(void) { return key_down(KEYCODE_CAPSLOCK) ? KEYMOD_CAPSLOCK : 0; }

t_atom_long AnyKeyDown(void) {
  t_keyboard_statefn fn = s_state.load(std::memory_order_acquire);
  for (t_int16 k = 0; k < 128; ++k)
    if (down(fn, k)) return 1;
  return 0;
}

t_atom_long CurrentOptionKeysDown(void) { return word_of(s_state.load(std::memory_order_acquire)); }

// ---- Time ----

t_uint32 TickCount(void) {
  if (t_keyboard_tickfn fn = s_tick.load(std::memory_order_acquire)) return fn();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Sixty ticks a second: 500 ms give 500 * 60 / 1000 = 30. Multiplying before dividing keeps the
  // fraction of a second.
  return static_cast<t_uint32>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() * 60 /
                               1000);
}

void keyboard_settickfn(t_keyboard_tickfn fn) { s_tick.store(fn, std::memory_order_release); }

t_int32 UniqueTickCount(void) {
  const auto ticks = static_cast<t_int32>(TickCount());
  t_int32 last = s_lasttick.load(std::memory_order_relaxed);
  t_int32 next;
  do {
    // Each answer is larger than the one before, even within one tick: with last at 100, two calls
    // at tick 100 give 101 and 102, and a call at tick 105 then gives 105. When another thread
    // gets in first, the failed exchange reloads last and the value is worked out again.
    next = ticks > last ? ticks : last + 1;
  } while (!s_lasttick.compare_exchange_weak(last, next, std::memory_order_relaxed));
  return next;
}

// ---- The pointer ----

void MoveMouseTo(const t_keyboard_point *point) {
  if (!point) return;
  movecursor(movecursor_pack(point->h, point->v));
}

void MoveToCenter(const t_keyboard_rect *rect) {
  if (!rect) return;
  t_keyboard_point p;
  // Half the height is added to the top edge, rounded down: 10 to 21 gives 10 + 5 = 15.
  p.v = static_cast<t_int16>(rect->top + ((rect->bottom - rect->top) >> 1));
  p.h = static_cast<t_int16>(rect->left + ((rect->right - rect->left) >> 1));
  MoveMouseTo(&p);
}

void deUnicode(char *text, t_atom_long length) {
  // The limit leaves room in the 512-byte scratch buffer for 511 characters and the closing zero.
  if (!text || length < 0 || length >= 512) return;
  // A zero second byte is taken as the mark of two-byte characters, low byte first. The length
  // counts characters, so 'A', 0, 'B', 0 with length 2 becomes "AB", and the buffer must hold two
  // bytes for each. High bytes are dropped.
  if (length > 1 && text[1] == 0) {
    char narrow[512];
    for (t_atom_long i = 0; i < length; ++i) narrow[i] = text[2 * i];
    narrow[length] = 0;
    std::memcpy(text, narrow, static_cast<size_t>(length) + 1);
    return;
  }
  // Single-byte text is only terminated, so the buffer needs one byte beyond the length.
  text[length] = 0;
}

// ---- Key routing ----

t_keyoutlets *keyboard_keyoutlets(t_atom_long up) {
  const int i = up ? 1 : 0;
  return s_made[i] ? &s_outlets[i] : nullptr;
}

t_keyoutlets *keyboard_makekeyoutlets(t_atom_long up) {
  const int i = up ? 1 : 0;
  if (s_made[i]) return &s_outlets[i];
  // The set is built in a local and published only when all four outlets exist; on a partial
  // failure those already made are freed, and a later call can try again.
  t_keyoutlets o;
  o.key = intout(nullptr);
  o.code = intout(nullptr);
  o.mod = intout(nullptr);
  o.picode = intout(nullptr);
  if (!o.key || !o.code || !o.mod || !o.picode) {
    for (void *p : {o.key, o.code, o.mod, o.picode})
      if (p) freeobject(static_cast<t_object *>(p));
    return nullptr;
  }
  s_outlets[i] = o;
  s_made[i] = true;
  return &s_outlets[i];
}

t_atom_long yol_unicodekeydown(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                               t_atom_long pikeycode) {
  return route(0, character, keycode, modifiers, pikeycode);
}

t_atom_long yol_unicodekeyup(t_atom_long character, t_atom_long keycode, t_atom_long modifiers,
                             t_atom_long pikeycode) {
  return route(1, character, keycode, modifiers, pikeycode);
}

void yol_dounicodekey(void *keyout, void *codeout, void *modout, void *picodeout, t_atom_long character,
                      t_atom_long keycode, t_atom_long modifiers, t_atom_long pikeycode) {
  // The key goes last, so that whatever reacts to it already has the matching key code and
  // modifiers.
  send(picodeout, pikeycode);
  send(modout, modifier_word(modifiers));
  // A key code of -1 stands for none, and nothing is sent for it.
  if (keycode != -1) send(codeout, keycode);
  // With no character but bit 4 (control) set in the untranslated modifiers, the key number is
  // derived from the key code: 97 gives 1. Without control, the key outlet stays silent.
  if (character)
    send(keyout, character);
  else if (keycode != -1 && (modifiers & 4))
    send(keyout, keycode - 96);
}

void yol_dokey(void *keyout, void *codeout, void *modout, t_atom_long packedkey, t_atom_long modifiers) {
  // The modifiers pass through as given, unlike in yol_dounicodekey. The packed key holds the code
  // in bits 8 to 15 and the character in the low eight: 0x3141 sends code 49, then character 65.
  send(modout, modifiers);
  send(codeout, (packedkey >> 8) & 255);
  send(keyout, packedkey & 255);
}

t_atom_long plug_dokey(t_atom_long key, t_atom_long, t_atom_long modifiers) {
  if (!s_made[0]) return 0;
  // The code outlet receives 255 whatever the key, the character is cut to eight bits, and the
  // picode outlet gets nothing.
  yol_dokey(s_outlets[0].key, s_outlets[0].code, s_outlets[0].mod, (255 << 8) | (key & 255), modifiers);
  return 1;
}

// ---- A hosting program ----

void plug_setoptions(t_atom_long audio, t_atom_long midi, t_atom_long extra) {
  s_options[0] = audio;
  s_options[1] = midi;
  s_options[2] = extra;
}

void plug_getoptions(t_atom_long *audio, t_atom_long *midi, t_atom_long *extra) {
  if (audio) *audio = s_options[0];
  if (midi) *midi = s_options[1];
  if (extra) *extra = s_options[2];
}

void plug_init(void) {}
void plug_free(void) {}
void milf_init(void) {}
void milf_idle(void) { yol_tick(); }

// ---- Global switches ----

void noloadbangdisable_set(t_atom_long flag) { s_noloadbangdisable = static_cast<signed char>(flag); }
signed char noloadbangdisable_get(void) { return s_noloadbangdisable; }

t_atom_long menu_setoption(void *receiver, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Needs a name and a value. The answer is 0 in every case, so a caller cannot tell an unknown
  // option from one applied.
  if (argc < 2 || !argv) return 0;
  t_symbol *name = atom_getsym(argv);
  const t_atom_long value = atom_getlong(argv + 1);
  const char byte = static_cast<char>(value);
  auto *yol = static_cast<t_object *>(receiver);
  if (name == gensym("cantclosetoplevelpatchers")) {
    g_yol_nopclose = static_cast<t_uint8>(value);
  } else if (name == gensym("usesearchpath")) {
    // A zero value does not take the folder out again.
    if (value) path_addpath(path_getapppath(), 1, 0);
  } else if (name == gensym("noloadbangdisable")) {
    noloadbangdisable_set(value);
  } else if (name == gensym("searchformissingfiles")) {
    // The sense is inverted: searching for missing files means that the collective is not
    // exclusive.
    g_collective_exclusive = value ? 0 : 1;
  } else if (name == gensym("overdrive")) {
    if (yol) object_attr_setchar(yol, gensym("overdrive"), byte);
  } else if (name == gensym("yolwindowvisible")) {
    if (yol) object_attr_setchar(yol, gensym("yolatstartup"), byte);
    post_mayshow();
  } else if (name == gensym("allwindowsactive")) {
    if (yol) object_attr_setchar(yol, gensym("allwindowsactive"), byte);
  }
  return 0;
}

YOL_END_C
