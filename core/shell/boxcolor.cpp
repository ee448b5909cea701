// The box colours and the palette of the older colour interface, the box colour file, and the
// retired colour calls of older plug-ins.
#include <initializer_list>

#include "shell/yolapp_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_boxcolor.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

// boxcolor_init reads this name and boxcolor_saveprefs writes it, so both must keep using the same
// constant.
constexpr const char *kFile = "yolboxcolors.txt";

// Channels are 16 bits wide and an entry's position is its index. boxcolor_setcolor overwrites
// entries from 1 up; entry 0 keeps the value given here.
RGBColor s_boxcolors[BOXCOLOR_COUNT] = {
    {0xAAAA, 0xAAAA, 0xAAAA}, {0xCCCC, 0x9C28, 0x6147}, {0xFFFF, 0xBD6F, 0x9C28}, {0xCCCC, 0x8CCC, 0x8CCC},
    {0xFFFF, 0x9C28, 0x9C28}, {0xFFFF, 0xE3D6, 0x170A}, {0x28F5, 0xCCCC, 0x8CCC}, {0x4A3D, 0x9C28, 0x6147},
    {0x6147, 0x9C28, 0x9C28}, {0x9C28, 0xB332, 0xFFFF}, {0xC28E, 0xB5C1, 0xCF5B}, {0x9999, 0x9999, 0xFFFF},
    {0x6666, 0x6666, 0xCCCC}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0x5C28, 0xAE13}, {0xFFFF, 0x8A3C, 0xD709},
};

const RGBColor kPalette[PALETTE_COUNT] = {
    {0xFFFF, 0xFFFF, 0xFFFF}, {0x0000, 0x0000, 0x0000}, {0xCE00, 0x9C00, 0x6300}, {0xFFFF, 0x6666, 0x3333},
    {0x2900, 0xCC00, 0x8D00}, {0x0000, 0xBBBB, 0x0000}, {0x3100, 0x9C00, 0x6300}, {0x3333, 0x6666, 0x6666},
    {0x9999, 0xFFFF, 0xFFFF}, {0x0000, 0x9999, 0xFFFF}, {0x0000, 0x0000, 0xDDDD}, {0x3333, 0x0000, 0x9999},
    {0xC300, 0xB600, 0xD100}, {0x9999, 0x9999, 0xFFFF}, {0x6666, 0x6666, 0xCCCC}, {0x3333, 0x3333, 0x6666},
    {0xFFFF, 0x5D00, 0xD700}, {0x9999, 0x0000, 0x6666}, {0x9999, 0x6666, 0x9999}, {0xFFFF, 0xFFFF, 0xCCCC},
    {0xEEEE, 0xEEEE, 0xEEEE}, {0xDDDD, 0xDDDD, 0xDDDD}, {0xCCCC, 0xCCCC, 0xCCCC}, {0xBBBB, 0xBBBB, 0xBBBB},
    {0xAAAA, 0xAAAA, 0xAAAA}, {0x8888, 0x8888, 0x8888}, {0x7777, 0x7777, 0x7777}, {0x5555, 0x5555, 0x5555},
    {0x4444, 0x4444, 0x4444}, {0x2222, 0x2222, 0x2222}, {0x1111, 0x1111, 0x1111}, {0xFFFF, 0xBE00, 0x9D00},
    {0xFFFF, 0xE500, 0x1800}, {0xDDDD, 0x0000, 0x0000}, {0xFFFF, 0x9999, 0x9999}, {0x9C00, 0xB500, 0xFFFF},
    {0xFFFF, 0x8B00, 0xD700}, {0x6300, 0x9C00, 0x9C00}, {0xCE00, 0x8E00, 0x8E00}, {0x7000, 0x1C69, 0x4D6B},
    {0x8000, 0x3F6E, 0x394F}, {0x7657, 0x8DDD, 0x6C79}, {0x534F, 0x5900, 0x2AB8}, {0x5586, 0x8653, 0x9000},
    {0xD000, 0x8F22, 0x26B0}, {0x8E00, 0x6DBF, 0xCDDD}, {0xBDDD, 0xA37C, 0xB0C9}, {0x5EB3, 0xCDDD, 0xCDDD},
};

}  // namespace

YOL_BEGIN_C

void boxcolor_init(void) { textpreferences_read(kFile, 0, 0); }

// Finds the folder before opening the text buffer, so a failed path returns with nothing left
// open. Every entry is written, changed or not, including 0, which yol_boxcolor ignores.
t_yol_err boxcolor_saveprefs(void) {
  short folder = 0;
  if (t_yol_err err = preferences_path("", 1, &folder)) return err;
  t_binbuf *b = textpreferences_open();
  if (!b) return SYSFILE_ERR_MEMORY;
  t_symbol *boxcolor = gensym("boxcolor");
  for (t_atom_long i = 0; i < BOXCOLOR_COUNT; ++i) {
    const RGBColor &c = s_boxcolors[i];
    // The fields follow the arguments of yol_boxcolor, so the closing 0 is its save flag: a line
    // replayed as that message sets the colour without writing the file again. The casts matter
    // because variadic arguments are not converted to the width the format expects. Only the high
    // byte is kept: 0x9C28 is written as 156.
    textpreferences_add(b, "slllll", boxcolor, i, static_cast<t_atom_long>(c.red >> 8),
                        static_cast<t_atom_long>(c.green >> 8), static_cast<t_atom_long>(c.blue >> 8),
                        t_atom_long{0});
  }
  return textpreferences_close(b, kFile, folder);
}

// Refuses index 0, which the getters accept. The result of the save is dropped, so the colour
// stays changed in memory even when writing fails.
void boxcolor_setcolor(short index, const RGBColor *color, short save) {
  if (index < 1 || index >= BOXCOLOR_COUNT || !color) return;
  s_boxcolors[index] = *color;
  if (save) boxcolor_saveprefs();
}

// Posts its notice on every call and still answers. With an index out of range *color is left
// untouched, so callers need a value in it beforehand.
void box_getcolor(t_object *, short index, RGBColor *color) {
  bug("box_getcolor: we need a simple way to do this.");
  if (index >= 0 && index < BOXCOLOR_COUNT && color) *color = s_boxcolors[index];
}

// Compares all 16 bits of each channel with the current table, and the lowest index wins among
// duplicates. {0xCC00, 0x9C00, 0x6100} does not match the initial entry 1, whose low bytes differ.
// Null or no match gives -1.
short boxcolor_rgb2index(const RGBColor *color) {
  if (!color) return -1;
  for (short i = 0; i < BOXCOLOR_COUNT; ++i) {
    const RGBColor &c = s_boxcolors[i];
    if (c.red == color->red && c.green == color->green && c.blue == color->blue) return i;
  }
  return -1;
}

void palette_getcolor(t_object *, short index, RGBColor *color) {
  if (index >= 0 && index < PALETTE_COUNT && color) *color = kPalette[index];
}

void patcher_getcolor(t_object *, short index, RGBColor *color) { palette_getcolor(nullptr, index, color); }

// Adds "#B color <index>"; the selector argument is null because "#B" already travels as the first
// atom. The index is stored without a range check.
void box_savecolor(t_binbuf *b, short color) {
  if (!b) return;
  t_atom av[3];
  atom_setsym(av, gensym("#B"));
  atom_setsym(av + 1, gensym("color"));
  atom_setlong(av + 2, color);
  binbuf_insert(b, nullptr, 3, av);
}

void color_getscreen(short, short, t_atom_long *red, t_atom_long *green, t_atom_long *blue) {
  // Looping over a braced list needs <initializer_list>. Each pointer may be null on its own.
  for (t_atom_long *channel : {red, green, blue})
    if (channel) *channel = 0;
}

void box_color(t_object *) { bug("box_color: not supported"); }
void forecolor(short, short) { bug("forecolor: not supported"); }
void backcolor(short, short) { bug("backcolor: not supported"); }
void colorinfo(void *) { bug("colorinfo: not supported"); }
t_atom_long patchline_color(t_object *, short) {
  bug("patchline_color: not supported");
  return 0;
}
t_atom_long usecolor(t_object *) { return 1; }
t_atom_long c_usecolor(t_object *) { return 1; }

// ---- Messages of the application receiver object ----

void *yol_boxcolor(t_yolobject *, t_atom_long index, t_atom_long red, t_atom_long green, t_atom_long blue,
                   t_atom_long save) {
  // Tested at full width, before the cast to short: 65537 would narrow to 1 and pass the check in
  // boxcolor_setcolor.
  if (index < 1 || index >= BOXCOLOR_COUNT) return nullptr;
  // Moves an 8-bit channel into the high byte, so 204 becomes 0xCC00 and 255 becomes 0xFF00, not
  // 0xFFFF. Bits above the low eight are lost: 256 gives 0.
  const RGBColor c = {static_cast<t_uint16>(red << 8), static_cast<t_uint16>(green << 8),
                      static_cast<t_uint16>(blue << 8)};
  boxcolor_setcolor(static_cast<short>(index), &c, save != 0);
  return nullptr;
}

void *yol_getboxcolor(t_yolobject *, t_atom_long index, t_symbol *receiver) {
  if (index < 0 || index >= BOXCOLOR_COUNT) return nullptr;
  RGBColor c = {0, 0, 0};
  box_getcolor(nullptr, static_cast<short>(index), &c);
  // The reply goes to whatever object is bound to the symbol; with none bound, the request ends
  // silently.
  if (!receiver || !receiver->s_thing) return nullptr;
  t_atom av[3];
  // Scales back to 0-255, the inverse of yol_boxcolor: 156 is stored as 0x9C00 and reported as
  // 156.
  atom_setlong(av, c.red >> 8);
  atom_setlong(av + 1, c.green >> 8);
  atom_setlong(av + 2, c.blue >> 8);
  typedmess(receiver->s_thing, gensym("list"), 3, av);
  return nullptr;
}

YOL_END_C
