// Diagnostics and test messages, the mouse pointer, the audio status query, the jargon
// dictionary, the separator of hierarchical parameter names and the ".amp" wrapper writer.
#include <cstdio>
#include <cstring>

#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/sysmem_internal.h"
#include "sched/qelem_internal.h"
#include "shell/yolapp_internal.h"
#include "timing/systimer_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_keyboard.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_post.h"
#include "yol/ext_retired.h"
#include "yol/ext_sched.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmenu.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_systime.h"
#include "yol/jclue.h"

// The font panel's favourites, the modal text dialog and the Clue window (yol/jclue.h) come with
// the tool windows; until they are linked (and without a display) the favourite is dropped, the
// dialog answers cancel and the Clue window shows nothing.
YOL_BEGIN_C
t_object *fontpanel_getinstance(void) __attribute__((weak));
void fontpanel_addfavorite(t_symbol *name) __attribute__((weak));
t_int32 jdialog_showtext(const char *prompt, const char *text, t_atom_long reserved, char **result)
    __attribute__((weak));
YOL_END_C

namespace {

// Made by the first definition and null again after yol_killjargon, so lookups test it first.
t_dictionary *s_jargon = nullptr;

// The Clue window shows a term's definition with the kind of text it showed before (-1).
void jargon_show(const char *headline, const char *text) {
  if (jclue_writetext) jclue_writetext(-1, headline, text);
}

// The handlers below that reach the user interface or files queue themselves for the main thread
// when they arrive elsewhere; these run them there with the copied atoms.
void testdialog_deferred(Y *x, S *, L, t_atom *argv) {
  yol_testdialog(x, atom_getsym(argv), atom_getsym(argv + 1));
}
void hidecursor_deferred(Y *x, S *, L, t_atom *) { yol_hidecursor(x); }
void showcursor_deferred(Y *x, S *, L, t_atom *) { yol_showcursor(x); }
void movecursor_deferred(Y *x, S *, L, t_atom *argv) {
  yol_movecursor(x, atom_getlong(argv), atom_getlong(argv + 1));
}
void pupdate_deferred(Y *x, S *, L, t_atom *argv) {
  yol_pupdate(x, atom_getlong(argv), atom_getlong(argv + 1));
}
void hidemenubar_deferred(Y *x, S *, L, t_atom *) { yol_hidemenubar(x); }
void showmenubar_deferred(Y *x, S *, L, t_atom *) { yol_showmenubar(x); }
void makeamp_deferred(Y *x, S *s, L argc, t_atom *argv) { yol_makeamp(x, s, argc, argv); }

// An answer of 1 means the call was queued; the handler must then return without doing the work.
t_atom_long defer_none(Y *x, method fn, const char *selector) {
  return yolapp_defer_to_main(x, fn, selector, 0, nullptr);
}
t_atom_long defer_two_longs(Y *x, method fn, const char *selector, L a, L b) {
  t_atom av[2];
  atom_setlong(av, a);
  atom_setlong(av + 1, b);
  return yolapp_defer_to_main(x, fn, selector, 2, av);
}

}  // namespace

YOL_BEGIN_C

t_uint8 g_yol_paranoid = 0;
// 1 while the pointer is shown, 0 while it is hidden. The handlers act when the state changes, so
// two hides in a row reach the hook once and a single show undoes them.
t_int16 g_yol_cursorvisible = 1;
const char *g_pattr_separator = "::";

// ---- Diagnostics ----

void *yol_clean(Y *) {
  // Every open patcher marked as not modified: each patcher answers "clean".
  patcher_eachdo(
      [](t_object *p, void *) -> t_atom_long {
        object_method(p, gensym("clean"));
        return 0;
      },
      nullptr);
  return nullptr;
}

void *yol_debug(Y *, L n) {
  g_yol_debug = static_cast<short>(n);
  post(n ? "turning on debugging" : "turning off debugging");
  return nullptr;
}

void *yol_size(Y *) {
  post("%ld symbols in memory", static_cast<long>(symtab_total()));
  return nullptr;
}
void *yol_counter(Y *) {
  utils_report();
  return nullptr;
}
void *yol_reset(Y *) {
  utils_resetcount();
  return nullptr;
}
void *yol_set(Y *, double ms) {
  systimer_settime(ms);
  return nullptr;
}

// The time fields stay zero, so the result stands for the start of the given day; the seconds are
// posted in hexadecimal.
void *yol_goto(Y *, L month, L day, L year) {
  t_datetime d = {};
  d.year = year;
  d.month = month;
  d.day = day;
  post("%lx", static_cast<unsigned long>(systime_datetoseconds(&d)));
  return nullptr;
}

// Shows the pointer bound to the symbol as a number; a symbol with nothing bound posts "value 0
// (0)".
void *yol_printsymvalue(Y *, S *s) {
  const auto v = reinterpret_cast<t_ptr_int>(s->s_thing);
  post("%s value %lx (%ld)", s->s_name, static_cast<unsigned long>(v), static_cast<long>(v));
  return nullptr;
}

void *yol_takedump(Y *) {
  post("scheduler time %.3f", scheduler_gettime_global());
  sched_printclocks();
  return nullptr;
}

void *yol_printqueue(Y *) {
  post("%ld queued elements", static_cast<long>(qelem_queuelength()));
  return nullptr;
}

L yol_within_freeobject(Y *) { return within_freeobject(); }
void *yol_setcontext(Y *x, L n) {
  utils_setcontext(&x->ob, n);
  return nullptr;
}
void *yol_usecontext(Y *, L n) {
  utils_usecontext(static_cast<short>(n));
  return nullptr;
}

void *yol_test2floats(Y *, double f1, double f2) {
  post("f1=%f, f2=%f", f1, f2);
  return nullptr;
}
void *yol_test3floats(Y *, double f1, double f2, double f3) {
  post("f1=%f, f2=%f, f3=%f", f1, f2, f3);
  return nullptr;
}
void *yol_test4floats(Y *, double f1, double f2, double f3, double f4) {
  post("f1=%f, f2=%f, f3=%f, f4=%f", f1, f2, f3, f4);
  return nullptr;
}
void *yol_test5floats(Y *, double f1, double f2, double f3, double f4, double f5) {
  post("f1=%f, f2=%f, f3=%f, f4=%f, f5=%f", f1, f2, f3, f4, f5);
  return nullptr;
}

void *yol_testdialog(Y *x, S *prompt, S *text) {
  t_atom av[2];
  atom_setsym(av, prompt);
  atom_setsym(av + 1, text);
  if (yolapp_defer_to_main(x, yol_method(testdialog_deferred), "testdialog", 2, av)) return nullptr;
  char *result = nullptr;
  const t_int32 r = jdialog_showtext ? jdialog_showtext(prompt->s_name, text->s_name, 0, &result) : 0;
  post("result is %d", static_cast<int>(r));
  if (result) post("and text is %s", result);  // the dialog keeps the text
  return nullptr;
}

void *yol_portenforce(Y *, L) {
  post("cmd %d shift %d option %d ctrl %d", static_cast<int>(CmdKeyDown()), static_cast<int>(ShiftKeyDown()),
       static_cast<int>(OptionKeyDown()), static_cast<int>(CtrlKeyDown()));
  return nullptr;
}

// ---- Pointer and menu bar ----

void *yol_hidecursor(Y *x) {
  if (defer_none(x, yol_method(hidecursor_deferred), "hidecursor")) return nullptr;
  // Tested after the defer step, so this handler reads and writes the flag on the main thread.
  if (g_yol_cursorvisible != 1) return nullptr;
  g_yol_cursorvisible = 0;
  yolapp_pointer_hide();
  return nullptr;
}

void *yol_showcursor(Y *x) {
  if (defer_none(x, yol_method(showcursor_deferred), "showcursor")) return nullptr;
  if (g_yol_cursorvisible != 0) return nullptr;
  g_yol_cursorvisible = 1;
  yolapp_pointer_show();
  return nullptr;
}

void *yol_movecursor(Y *x, L h, L v) {
  if (defer_two_longs(x, yol_method(movecursor_deferred), "movecursor", h, v)) return nullptr;
  movecursor(movecursor_pack(h, v));
  return nullptr;
}
void *yol_pupdate(Y *x, L h, L v) {
  if (defer_two_longs(x, yol_method(pupdate_deferred), "pupdate", h, v)) return nullptr;
  t_keyboard_point p;
  // The point holds 16-bit coordinates, so h and v must lie between -32768 and 32767.
  p.h = static_cast<t_int16>(h);
  p.v = static_cast<t_int16>(v);
  MoveMouseTo(&p);
  return nullptr;
}

void *yol_hidemenubar(Y *x) {
  if (!defer_none(x, yol_method(hidemenubar_deferred), "hidemenubar")) ToggleMenuBar(0);
  return nullptr;
}
void *yol_showmenubar(Y *x) {
  if (!defer_none(x, yol_method(showmenubar_deferred), "showmenubar")) ToggleMenuBar(1);
  return nullptr;
}

// ---- Fonts ----

// The panel object holds the lists: made here when no font command has made it yet.
void *yol_favoritefont(Y *, S *family) {
  if (fontpanel_getinstance) fontpanel_getinstance();
  if (fontpanel_addfavorite) fontpanel_addfavorite(family);
  return nullptr;
}

// ---- Audio status ----

void *yol_dspstatus(Y *, S *, L, t_atom *) {
  t_object *dsp = gensym("dsp")->s_thing;
  t_object *temp = nullptr;
  if (!dsp) {
    // With nothing bound to "dsp", creates an audio object and looks again, since making one can
    // bring the audio system in. The object is kept until the status has been asked and is then
    // freed; if the symbol is still unbound, nothing is asked.
    temp = static_cast<t_object *>(newinstance(gensym("cycle~"), 0, nullptr));
    dsp = gensym("dsp")->s_thing;
  }
  if (dsp) object_method_typed(dsp, gensym("status"), 0, nullptr, nullptr);
  if (temp) freeobject(temp);
  return nullptr;
}

// ---- Jargon ----

void *yol_definejargon(Y *, S *, L argc, t_atom *argv) {
  // "clear" cannot be defined as a term, because yol_jargon takes it as the order to blank the
  // window.
  if (argc < 2 || atom_gettype(argv) != A_SYM || atom_getsym(argv) == gensym("clear")) return nullptr;
  char *text = nullptr;
  t_ptr_size size = 0;
  // Joins the atoms after the term into one text: for "definejargon term a short text" argc is 4,
  // and the three atoms from argv + 1 give "a short text". Size 0 with a null pointer asks for a
  // newly allocated block, which has to be freed below.
  if (atom_gettext(argc - 1, argv + 1, &size, &text, ATOM_GETTEXT_SYM_NO_QUOTE) != 0 || !text) return nullptr;
  if (text[0]) {
    if (!s_jargon) s_jargon = dictionary_new();
    if (!s_jargon)
      error("could not initialize jargon dictionary");
    else
      dictionary_appendstring(s_jargon, atom_getsym(argv), text);
  }
  sysmem_freeptr(text);
  return nullptr;
}

void *yol_jargon(Y *, S *, L argc, t_atom *argv) {
  if (argc < 1) return nullptr;
  // A number or "clear" blanks the window; a message with no arguments or a term without a
  // definition leaves it as it is.
  if (atom_gettype(argv) != A_SYM || atom_getsym(argv) == gensym("clear")) {
    jargon_show("", "");
    return nullptr;
  }
  const char *definition = nullptr;
  if (s_jargon && dictionary_getstring(s_jargon, atom_getsym(argv), &definition) == 0 && definition)
    jargon_show(atom_getsym(argv)->s_name, definition);
  return nullptr;
}

void *yol_killjargon(Y *) {
  if (s_jargon) object_free(s_jargon);
  s_jargon = nullptr;
  return nullptr;
}

// Writes the definition on both outcomes, so the caller need not preset it; passing null for it
// asks just whether the term exists.
t_atom_long yolapp_jargon_defined(t_symbol *term, const char **definition) {
  const char *d = nullptr;
  const bool found = s_jargon && dictionary_getstring(s_jargon, term, &d) == 0 && d;
  if (definition) *definition = found ? d : nullptr;
  return found ? 1 : 0;
}

// ---- Parameter names ----

const char *yol_getpattr_separator(Y *) { return g_pattr_separator; }

// "osc" selects the slash; any other symbol goes back to the double colon.
void yol_pattr_separator(Y *, S *s) { g_pattr_separator = s == gensym("osc") ? "/" : "::"; }

void yol_setparanoid(Y *, L v) { g_yol_paranoid = static_cast<t_uint8>(v & 0xff); }
// Reads the stored byte as signed, so -1 is kept as 255 and answered as -1; values from -128 to
// 127 come back as they were set.
void yol_getparanoid(Y *, S *r) { yolapp_reply_long(r, static_cast<t_int8>(g_yol_paranoid)); }

// ---- ".amp" files ----

static void put_le32(unsigned char *p, t_uint32 v) {
  // Lowest byte first, whatever the machine's own byte order: 300 is 0x12C and becomes 2C 01 00
  // 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
}

// Wraps a patcher file in a 20-byte header and writes it under the source's path id with the
// ending ".amp". It picks the kind, finds the file by name or dialog, reads it whole, then creates
// or overwrites the output. The block and both file handles belong to this function, so an early
// return has to release what is held by then.
void *yol_makeamp(Y *x, S *s, L argc, t_atom *argv) {
  if (yolapp_defer_to_main(x, yol_method(makeamp_deferred), s ? s->s_name : "makeamp", argc, argv))
    return nullptr;
  const char *kind = "aaaa";
  bool kindword = false;
  // With no arguments, or a number in front, first is null; it then matches no kind word and the
  // kind stays "aaaa".
  const bool firstsym = argc > 0 && atom_gettype(argv) == A_SYM;
  t_symbol *first = firstsym ? atom_getsym(argv) : nullptr;
  if (first == gensym("audio") || first == gensym("a")) {
    kindword = true;
  } else if (first == gensym("midi") || first == gensym("m")) {
    kind = "mmmm";
    kindword = true;
  } else if (first == gensym("instrument") || first == gensym("i")) {
    kind = "iiii";
    kindword = true;
  }
  // Where the file name sits: "makeamp midi foo" gives 1, "makeamp foo" gives 0 with the audio
  // kind. An empty symbol or a number in front also takes up a place, giving 1. With no arguments
  // the index is 1 too, which is past argc, so the dialog opens.
  const t_atom_long fileindex = (kindword || !firstsym || first == gensym("")) ? 1 : 0;
  const t_fourcc types[] = {YOL_FOURCC('J', 'S', 'O', 'N'), YOL_FOURCC('y', 'o', 'l', 'b'),
                            YOL_FOURCC('T', 'E', 'X', 'T')};
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (fileindex < argc && atom_gettype(argv + fileindex) == A_SYM &&
      atom_getsym(argv + fileindex) != gensym("")) {
    strncpy_zero(name, atom_getsym(argv + fileindex)->s_name, sizeof name);
    // A named file that is not found ends the message without a report; the dialog is for a
    // missing name, not for a failed search.
    if (locatefile_extended(name, &path, &type, types, 3) != 0) return nullptr;
  } else if (open_dialog(name, &path, &type, types, 3) != 0) {
    return nullptr;
  }

  t_filehandle in = nullptr;
  if (path_opensysfile(name, path, &in, SYSFILE_READ_PERM) != 0 || !in) return nullptr;
  t_atom_long n = 0;
  sysfile_geteof(in, &n);
  if (n <= 0) {
    sysfile_close(in);
    return nullptr;
  }
  // The 20 bytes are five 4-byte fields: "ampf", the length 4, the kind, "ptch" and the length n,
  // with the file contents from byte 20 on. A 300-byte file needs 320 bytes and has 2C 01 00 00 at
  // bytes 16 to 19.
  auto *block = static_cast<unsigned char *>(sysmem_newptrclear(n + 20));
  if (!block) {
    sysfile_close(in);
    return nullptr;
  }
  std::memcpy(block, "ampf", 4);
  put_le32(block + 4, 4);
  std::memcpy(block + 8, kind, 4);
  std::memcpy(block + 12, "ptch", 4);
  put_le32(block + 16, static_cast<t_uint32>(n));
  // Goes in as the bytes wanted and comes back as the bytes read, which is why it is compared with
  // n afterwards.
  t_atom_long count = n;
  const t_yol_err rerr = sysfile_read(in, &count, block + 20);
  sysfile_close(in);
  if (rerr != 0 || count != n) {  // a short read would wrap garbage
    sysmem_freeptr(block);
    return nullptr;
  }

  char outname[YOL_PATH_CHARS];
  strncpy_zero(outname, name, sizeof outname);
  // Cuts at the last dot: "a.b.json" becomes "a.b" and then "a.b.amp"; a name without a dot just
  // gets the ending.
  if (char *dot = std::strrchr(outname, '.')) *dot = 0;
  // Room for the four characters of ".amp" and the closing zero; without this test strcat could
  // write past the end of outname.
  if (std::strlen(outname) + 5 > sizeof outname) {
    sysmem_freeptr(block);
    return nullptr;
  }
  std::strcat(outname, ".amp");
  t_filehandle out = nullptr;
  // Creating can fail because the file exists, so the second try opens it for writing. The handle
  // is cleared first, so that nothing left by the failed create is used.
  if (path_createsysfile(outname, path, static_cast<t_int32>(YOL_FOURCC('a', 'm', 'p', 'f')), &out) != 0 ||
      !out) {
    out = nullptr;
    if (path_opensysfile(outname, path, &out, SYSFILE_WRITE_PERM) != 0) out = nullptr;
  }
  if (!out) {
    object_error(&x->ob, "Could not open %s for writing", outname);
  } else {
    sysfile_setpos(out, SYSFILE_FROMSTART, 0);
    // Empties an existing file before writing; otherwise a 320-byte result over a 500-byte file
    // would keep 180 old bytes at the end.
    sysfile_seteof(out, 0);
    t_atom_long total = n + 20;
    sysfile_write(out, &total, block);
    sysfile_close(out);
  }
  sysmem_freeptr(block);
  return nullptr;
}

YOL_END_C
