// The predefined symbols: records built into the program, entered into the static table at
// start-up. Their order is the order in which they are entered; the count is fixed.
#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "obj/symtab_internal.h"

namespace {

// The product name first, then the older vocabulary of objects and messages; the last seven are
// "a" to "f" and the empty symbol.
constexpr const char *kPredefinedNames[] = {
    "yol", "new", "#N", "#P", "#T", "#K", "#L", "#X", "#B", "#C", "#I", "#BP", "patcher", "bang",
    "int", "float", "list", "anything", "symbol", "set", "in1", "in2", "ft1", "ft2", "assist", "click",
    "dblclick", "update", "enable", "monitor", "in3", "in4", "in5", "in6", "in7", "in8", "in9", "ft3",
    "ft4", "ft5", "ft6", "ft7", "ft8", "ft9", "#0", "#1", "#2", "#3", "#4", "#5", "#6", "#7", "#8",
    "#9", "#A", "#D", "#E", "#F", "#M", "#O", "#Q", "#R", "#S", "#U", "#V", "#W", "vpatcher", "vtable",
    "vpreset", "pop", "connect", "disconnect", "fasten", "hidden", "obj", "newobj", "newex", "message",
    "comment", "inlet", "outlet", "button", "toggle", "number", "flonum", "slider", "hslider",
    "uslider", "dial", "kslider", "ubutton", "user", "window", "setfont", "flags", "linecount", "size",
    "font", "textcolor", "bgcolor", "background", "color", "brgb", "frgb", "rgb", "rgb2", "rgb3",
    "loadbang", "closebang", "free", "save", "psave", "info", "read", "write", "open", "close",
    "clear", "dump", "print", "stop", "start", "reset", "next", "prev", "goto", "vis", "invis",
    "wclose", "front", "dsp", "signal", "name", "type", "value", "args", "file", "path", "folder",
    "text", "title", "width", "height", "rect", "offset", "min", "max", "range", "mode", "step",
    "from", "to", "append", "prepend", "insert", "delete", "remove", "replace", "store", "recall",
    "get", "getinfo", "query", "send", "receive", "s", "r", "forward", "route", "select", "sel",
    "gate", "switch", "ggate", "gswitch", "split", "swap", "pack", "unpack", "pak", "trigger", "t",
    "bangbang", "metro", "delay", "pipe", "timer", "clocker", "tempo", "counter", "line", "uzi",
    "iter", "thresh", "accum", "change", "togedge", "onebang", "speedlim", "past", "peak", "trough",
    "minimum", "maximum", "mean", "random", "drunk", "urn", "decide", "expr", "if", "scale", "clip",
    "abs", "round", "+", "-", "*", "/", "%", "!-", "!/", "==", "!=", ">", "<", ">=", "<=", "&&", "||",
    "&", "|", "<<", ">>", "coll", "table", "funbuf", "buffer", "seq", "mtr", "capture", "offer", "bag",
    "histo", "zl", "sprintf", "fromsymbol", "tosymbol", "atoi", "itoa", "spell", "key", "keyup",
    "numkey", "mousestate", "mousefilter", "menubar", "umenu", "pictctrl", "textedit", "lcd", "led",
    "meter", "multislider", "panel", "fpic", "bpatcher", "pcontrol", "thispatcher", "active",
    "loadmess", "v", "pv", "pvar", "grab", "bucket", "cycle", "notein", "noteout", "ctlin", "ctlout",
    "bendin", "bendout", "pgmin", "pgmout", "touchin", "touchout", "polyin", "polyout", "midiin",
    "midiout", "rtin", "sysexin", "xbendin", "xnotein", "makenote", "stripnote", "flush", "borax",
    "sustain", "midiparse", "midiformat", "midiflush", "midiinfo", "cycle~", "dac~", "adc~", "line~",
    "sig~", "snapshot~", "phasor~", "noise~", "*~", "+~", "-~", "/~", "lores~", "biquad~", "tapin~",
    "tapout~", "groove~", "play~", "record~", "buffer~", "index~", "peek~", "meter~", "scope~",
    "number~", "gain~", "selector~", "send~", "receive~", "thresh~", "edge~", "click~", "rect~",
    "tri~", "saw~", "train~", "rand~", "pink~", "reson~", "onepole~", "comb~", "allpass~", "fft~",
    "ifft~", "cartopol~", "poltocar~", "clip~", "abs~", "sqrt~", "pow~", "log~", "exp~", "cos~",
    "begin~", "mute~", "pass~", "thispoly~", "poly~", "in", "out", "in~", "out~", "inlet~", "outlet~",
    "dollar", "$1", "$2", "$3", "$4", "$5", "$6", "$7", "$8", "$9", ";", ",", "$", "\\", "sym", "long",
    "char", "short", "double", "string", "atom", "object", "class", "method", "attr", "attribute",
    "notify", "attach", "detach", "register", "unregister", "find", "findall", "lookup", "wind",
    "patchline", "box", "jbox", "textfield", "fontsize", "fontname", "fontface", "patching_rect",
    "presentation_rect", "presentation", "varname", "id", "parent", "owner", "selected", "locked",
    "lock", "unlock", "dirty", "clean", "undo", "redo", "cut", "copy", "paste", "duplicate",
    "selectall", "quit", "help", "helpfile", "inspector", "preferences", "menu", "item", "checkitem",
    "enableitem", "settext", "setitem", "bound", "boxes", "lines", "count", "length", "index", "nth",
    "first", "last", "rest", "sort", "reverse", "rotate", "group", "slice", "join", "stream", "reg",
    "sub", "mth", "len", "union", "sect", "filter", "queue", "stack", "mousedown", "mouseup",
    "mousedrag", "mousemove", "mouseenter", "mouseleave", "wheel", "keydown", "focus", "blur",
    "drawfirst", "paint", "redraw", "invalidate", "bounds", "position", "patch", "show", "hide",
    "float32", "float64", "int8", "int16", "int32", "int64", "sr", "vs", "ms", "ticks", "hz", "bpm",
    "bars", "beats", "units", "tick", "preset", "pattr", "pattrstorage", "matrixctrl", "radiogroup",
    "rslider", "nslider", "pictslider", "defer", "deferlow", "qmetro", "poly", "vexpr", "zmap",
    "setclock", "transport", "translate", "timepoint", "when", "pitch", "velocity", "channel", "port",
    "note", "a", "b", "c", "d", "e", "f", "",
};

// Counts the initializers themselves, the closing empty string included, so the valid indexes run
// from 0 to kCount - 1, which is 532.
constexpr t_ptr_size kCount = std::size(kPredefinedNames);
// The record array in symtab_internal.h is sized by the enum, not by this list, so adding or
// removing a name means changing both. With fewer names than records, the last records would keep
// a null s_name, which hashstatics passes to hash_text to be read. The count also has to stay well
// below SYMTAB_STATIC_SLOTS: 533 records in 1973 slots leave 1440 null ones, and a null slot is
// what ends the probe for a name that is not predefined.
static_assert(kCount == SYMTAB_PREDEFINED_COUNT, "the predefined symbols must number exactly 533");

// Evaluated by the compiler alone, through the assertion below. A name listed twice would give two
// records with one text: lookup stops at the one entered first, so the second could never be
// reached by its name, and a pointer to it would differ from what gensym returns.
constexpr bool names_distinct() {
  std::array<std::string_view, kCount> sorted{};
  for (t_ptr_size i = 0; i < kCount; i++) sorted[i] = kPredefinedNames[i];
  // Sorting brings equal names next to each other, so one pass over neighbours finds a repeat. The
  // views compare the characters, where sorting the plain pointers would compare addresses. Only
  // this local copy is reordered; the list keeps its order of entry.
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}
static_assert(names_distinct(), "a predefined symbol is listed twice");

// Pins the two ends of the list and nothing between them: a swap of two names in the middle passes
// unnoticed.
constexpr bool ends_with_letters_and_empty() {
  constexpr std::string_view tail[] = {"a", "b", "c", "d", "e", "f", ""};
  for (t_ptr_size i = 0; i < std::size(tail); i++) {
    // With 533 names and a tail of 7, i = 0 compares entry 526 with "a" and i = 6 compares entry
    // 532 with the empty text.
    if (tail[i] != kPredefinedNames[kCount - std::size(tail) + i]) return false;
  }
  return std::string_view(kPredefinedNames[0]) == "yol";
}
static_assert(ends_with_letters_and_empty(), "the list starts with \"yol\" and ends with \"a\" to \"f\" and \"\"");

// Turns a name into its position at compile time, so the pointers below follow their names when
// the list is reordered. For example "bang" gives 13 and the empty text gives 532.
consteval t_ptr_size predefined_index(std::string_view name) {
  for (t_ptr_size i = 0; i < kCount; i++) {
    if (name == kPredefinedNames[i]) return i;
  }
  // Never thrown while the program runs: reaching a throw makes the consteval call ill-formed, so
  // a misspelled or unlisted name stops the build.
  throw "not a predefined symbol";
}

// Builds the whole array as a constant, record i taking name i, so that an index from
// predefined_index also selects the matching record. The names are not copied; each record points
// at its literal, which lives as long as the program.
constexpr t_symtab_predefined make_predefined() {
  t_symtab_predefined p{};
  for (t_ptr_size i = 0; i < kCount; i++) {
    // The texts are never written through: symbols are immutable.
    p.sym[i] = t_symbol{const_cast<char *>(kPredefinedNames[i]), nullptr};
  }
  return p;
}

}  // namespace

// With constinit, the records and the pointers to them have their values before any dynamic
// initializer runs, so ps_ symbols can be used ahead of mess_init. Finding the same records by
// text needs the static table, which hashstatics fills later with the addresses of these very
// elements.
YOL_BEGIN_C

constinit t_symtab_predefined g_symtab_predefined = make_predefined();

// The argument must be a constant text, as predefined_index runs in the compiler. The result is
// the address of an array element, itself a constant, which constinit requires.
#define YOL_PREDEFINED(name) (&g_symtab_predefined.sym[predefined_index(name)])
// Once the table is built, gensym("bang") returns this same address, because lookup searches the
// static table before the chains. Symbols can therefore be compared by pointer.
constinit t_symbol *ps_bang = YOL_PREDEFINED("bang");
constinit t_symbol *ps_int = YOL_PREDEFINED("int");
constinit t_symbol *ps_float = YOL_PREDEFINED("float");
constinit t_symbol *ps_list = YOL_PREDEFINED("list");
constinit t_symbol *ps_anything = YOL_PREDEFINED("anything");
constinit t_symbol *ps_symbol = YOL_PREDEFINED("symbol");
constinit t_symbol *ps_set = YOL_PREDEFINED("set");
constinit t_symbol *ps_in1 = YOL_PREDEFINED("in1");
constinit t_symbol *ps_in2 = YOL_PREDEFINED("in2");
constinit t_symbol *ps_ft1 = YOL_PREDEFINED("ft1");
constinit t_symbol *ps_ft2 = YOL_PREDEFINED("ft2");
constinit t_symbol *ps_assist = YOL_PREDEFINED("assist");
constinit t_symbol *ps_click = YOL_PREDEFINED("click");
constinit t_symbol *ps_dblclick = YOL_PREDEFINED("dblclick");
constinit t_symbol *ps_update = YOL_PREDEFINED("update");
constinit t_symbol *ps_enable = YOL_PREDEFINED("enable");
constinit t_symbol *ps_monitor = YOL_PREDEFINED("monitor");
// The record of the empty text, the last in the list. It is also what gensym returns, after
// posting an error, when it is given a null pointer.
constinit t_symbol *ps_ = YOL_PREDEFINED("");
#undef YOL_PREDEFINED

YOL_END_C
