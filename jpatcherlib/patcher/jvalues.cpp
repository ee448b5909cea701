// Colours, rectangles and points as atoms and dictionary values; dictionary files as JSON; the
// help, reference and query entry points; atom and method utilities.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_class.h"
#include "yol/ext_filetype.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/jvalues.h"
#include "yol/jrefpage.h"

namespace {

// A float atom's value truncated toward zero into a long (NaN and values out of range: the most
// negative long).
t_atom_long float_to_long(double f) {
  // The range test is negated so that NaN, which fails both comparisons, also ends here. The
  // bounds are open and lie one past the 32-bit range because the cast truncates: 2147483647.9
  // still gives 2147483647.
  if (!(f > -2147483649.0 && f < 2147483648.0)) return INT32_MIN;
  return static_cast<t_atom_long>(f);
}

// Copies at most `most` characters, the terminator not counted, and cuts to fit cap. With cap 8
// and a 20-character source, 7 characters and the terminator are written. A null source gives an
// empty string.
void copy_text(char *dst, t_ptr_size cap, const char *src, t_ptr_size most) {
  if (!dst || cap == 0) return;
  t_ptr_size n = src ? std::strlen(src) : 0;
  if (n > most) n = most;
  if (n > cap - 1) n = cap - 1;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

// A record made of the first n atoms of the key: the dictionary's answer when it has no such key,
// -1 (the record untouched) for fewer atoms or a null record.
template <class T, class Make>
t_yol_err get_record(t_dictionary *d, t_symbol *key, t_atom_long n, T *out, Make make) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  t_yol_err err = dictionary_getatoms(d, key, &ac, &av);
  if (err != YOL_ERR_NONE) return err;
  // Extra atoms beyond n are accepted and ignored; make reads just the first n.
  if (ac < n || !av || !out) return YOL_ERR_GENERIC;
  *out = make(av);
  return YOL_ERR_NONE;
}

// The atoms of the key as read into a record, or the default record when the key is missing.
template <class T, class Read>
t_yol_err get_atoms_def(t_dictionary *d, t_symbol *key, T *c, const T *def, Read read) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  t_yol_err err = dictionary_getatoms(d, key, &ac, &av);
  if (err != YOL_ERR_NONE) {
    // The error is returned even after the default has been stored, so the result tells where the
    // value came from, not whether c was filled.
    if (c && def) *c = *def;
    return err;
  }
  // A key with too few atoms still counts as found: the reader fills the gaps with its own values
  // and def is not used. The reader must also cope with a null c.
  read(ac, av, c);
  return YOL_ERR_NONE;
}

// Appends n values as float atoms (n <= 4).
t_yol_err append_floats(t_dictionary *d, t_symbol *key, const double *v, t_atom_long n) {
  // The fixed array is what limits n to 4; the callers here pass 4 for a rectangle and 2 for a
  // point.
  t_atom av[4];
  for (t_atom_long i = 0; i < n; ++i) atom_setfloat(av + i, v[i]);
  return dictionary_appendatoms(d, key, n, av);
}

}  // namespace

YOL_BEGIN_C

// ---- Colours ------------------------------------------------------------------------------------------------

void rgbtoatoms(const RGBColor *c, t_atom *atoms, t_atom_long flags) {
  // The float form writes four atoms, the last a constant alpha of 1, and the integer form three,
  // so the caller's array must have room for the form it asks for.
  if (!c || !atoms) return;
  if (flags & RGBCOLOR_FLAG_FLOAT) {
    atom_setfloat(atoms, c->red / 65535.);
    atom_setfloat(atoms + 1, c->green / 65535.);
    atom_setfloat(atoms + 2, c->blue / 65535.);
    atom_setfloat(atoms + 3, 1.);
  } else {
    // Keeps the high byte of a 16-bit channel: 65535 becomes 255 and 32896 becomes 128. atomstorgb
    // reverses this by multiplying by 257.
    atom_setlong(atoms, c->red >> 8);
    atom_setlong(atoms + 1, c->green >> 8);
    atom_setlong(atoms + 2, c->blue >> 8);
  }
}

t_yol_err dictionary_appendrgbcolor(t_dictionary *d, t_symbol *key, const RGBColor *c, t_atom_long flags) {
  if (!c) return YOL_ERR_GENERIC;
  t_atom av[4];
  rgbtoatoms(c, av, flags);
  // The count has to match what rgbtoatoms wrote for these flags; in the integer form av[3] is
  // never set and must not be stored.
  return dictionary_appendatoms(d, key, (flags & RGBCOLOR_FLAG_FLOAT) ? 4 : 3, av);
}

void atomstorgb(t_atom_long argc, const t_atom *argv, RGBColor *c, t_atom_long flags) {
  if (!c) return;
  t_uint16 *ch[3] = {&c->red, &c->green, &c->blue};
  for (int i = 0; i < 3; ++i) {
    // Channels without an atom become 0, so a short or null list still fills the whole colour.
    if (i >= argc || !argv) {
      *ch[i] = 0;
      continue;
    }
    if (flags & RGBCOLOR_FLAG_FLOAT) {
      // no clamping: the low 16 bits of the truncated product
      double v = atom_getfloat(argv + i) * 65535.;
      // Infinity and NaN become 0, as they cannot be converted to an integer. For 1.5 the product
      // 98302.5 truncates to 98302, whose low 16 bits are 32766.
      long long t = std::isfinite(v) ? static_cast<long long>(v) : 0;
      *ch[i] = static_cast<t_uint16>(static_cast<unsigned long long>(t) & 0xffffu);
    } else {
      // 257 spreads a byte over the full 16 bits: 255 gives exactly 65535 and 128 gives 32896.
      // Unlike the float form this one clamps, so 256 (65792) becomes 65535 and negatives become
      // 0.
      long long v = static_cast<long long>(atom_getlong(argv + i)) * 257;
      *ch[i] = static_cast<t_uint16>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
    }
  }
}

t_yol_err dictionary_getdefrgbcolor(t_dictionary *d, t_symbol *key, RGBColor *c, const RGBColor *def,
                                    t_atom_long flags) {
  return get_atoms_def(d, key, c, def,
                       [flags](t_atom_long ac, const t_atom *av, RGBColor *rc) { atomstorgb(ac, av, rc, flags); });
}

void jrgbatoatoms(const t_jrgba *c, t_atom *atoms) {
  if (!c || !atoms) return;
  atom_setfloat(atoms, c->red);
  atom_setfloat(atoms + 1, c->green);
  atom_setfloat(atoms + 2, c->blue);
  atom_setfloat(atoms + 3, c->alpha);
}

void jrgba_to_atoms(const t_jrgba *c, t_atom *atoms) { jrgbatoatoms(c, atoms); }

t_yol_err dictionary_appendjrgba(t_dictionary *d, t_symbol *key, const t_jrgba *c) {
  if (!c) return YOL_ERR_GENERIC;
  t_atom av[4];
  jrgbatoatoms(c, av);
  return dictionary_appendatoms(d, key, 4, av);
}

// The lenient reader: missing colour channels become 0 and a missing alpha becomes 1, so three
// atoms make an opaque colour and no atoms make opaque black.
void atomstojrgba(t_atom_long argc, const t_atom *argv, t_jrgba *c) {
  if (!c) return;
  // Treating a null list as empty lets the count tests below guard the reads too.
  if (!argv) argc = 0;
  c->red = argc > 0 ? atom_getfloat(argv) : 0.;
  c->green = argc > 1 ? atom_getfloat(argv + 1) : 0.;
  c->blue = argc > 2 ? atom_getfloat(argv + 2) : 0.;
  c->alpha = argc > 3 ? atom_getfloat(argv + 3) : 1.;
}

t_yol_err dictionary_getdefjrgba(t_dictionary *d, t_symbol *key, t_jrgba *c, const t_jrgba *def) {
  return get_atoms_def(d, key, c, def, atomstojrgba);
}

// The strict counterpart of atomstojrgba: fewer than three atoms is an error that leaves c
// untouched, and only alpha may be missing.
t_yol_err atoms_to_jrgba(t_atom_long argc, const t_atom *argv, t_jrgba *c) {
  if (!c || !argv || argc < 3) return YOL_ERR_GENERIC;
  c->red = atom_getfloat(argv);
  c->green = atom_getfloat(argv + 1);
  c->blue = atom_getfloat(argv + 2);
  c->alpha = argc > 3 ? atom_getfloat(argv + 3) : 1.;
  return YOL_ERR_NONE;
}

// ---- Geometry --------------------------------------------------------------------------------------------------

t_yol_err dictionary_appendtrect(t_dictionary *d, t_symbol *key, const t_rect *r) {
  if (!r) return YOL_ERR_GENERIC;
  // This order is the stored format; dictionary_gettrect reads the four atoms back by position.
  const double v[4] = {r->x, r->y, r->width, r->height};
  return append_floats(d, key, v, 4);
}

t_yol_err dictionary_gettrect(t_dictionary *d, t_symbol *key, t_rect *r) {
  return get_record(d, key, 4, r, [](const t_atom *av) {
    return t_rect{atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
  });
}

t_yol_err dictionary_appendtpt(t_dictionary *d, t_symbol *key, const t_pt *p) {
  if (!p) return YOL_ERR_GENERIC;
  const double v[2] = {p->x, p->y};
  return append_floats(d, key, v, 2);
}

t_yol_err dictionary_gettpt(t_dictionary *d, t_symbol *key, t_pt *p) {
  return get_record(d, key, 2, p, [](const t_atom *av) { return t_pt{atom_getfloat(av), atom_getfloat(av + 1)}; });
}

t_yol_err dictionary_appendqdrect(t_dictionary *d, t_symbol *key, const Rect *r) {
  if (!r) return YOL_ERR_GENERIC;
  t_atom av[4];
  // Stored as edges, left, top, right, bottom, and not as the position and size that
  // dictionary_appendtrect uses, so the two formats cannot be read for each other.
  atom_setlong(av, r->left);
  atom_setlong(av + 1, r->top);
  atom_setlong(av + 2, r->right);
  atom_setlong(av + 3, r->bottom);
  return dictionary_appendatoms(d, key, 4, av);
}

t_yol_err dictionary_getqdrect(t_dictionary *d, t_symbol *key, Rect *r) {
  return get_record(d, key, 4, r, [](const t_atom *av) {
    // Float atoms are truncated first, then the value is narrowed to its low 16 bits: 12.9 gives
    // 12, 70000 gives 4464, and the INT32_MIN that stands for NaN gives 0.
    t_int16 v[4];
    for (int i = 0; i < 4; ++i)
      v[i] = static_cast<t_int16>(atom_gettype(av + i) == A_FLOAT ? float_to_long(atom_getfloat(av + i))
                                                                   : atom_getlong(av + i));
    Rect q;
    q.left = v[0];
    q.top = v[1];
    q.right = v[2];
    q.bottom = v[3];
    return q;
  });
}

// ---- Dictionary files ------------------------------------------------------------------------------------------

t_yol_err dictionary_read(const char *filename, t_int16 path, t_dictionary **d) {
  // Once d is known to be usable, *d is cleared before anything can fail, so the error returns
  // below leave it null.
  if (!d) return YOL_ERR_GENERIC;
  *d = nullptr;
  if (!filename) return YOL_ERR_GENERIC;
  t_filehandle fh = nullptr;
  t_yol_err err = path_opensysfile(filename, path, &fh, SYSFILE_READ_PERM);
  if (err != YOL_ERR_NONE) return err;
  t_handle text = sysmem_newhandle(0);
  if (!text) {
    sysfile_close(fh);
    return YOL_ERR_GENERIC;
  }
  // The parser receives a bare character pointer without a length, so the text has to be
  // null-terminated.
  err = sysfile_readtextfile(fh, text, 0, TEXT_NULL_TERMINATE);
  // Closed before err is examined, so success and failure share the one close.
  sysfile_close(fh);
  if (err != YOL_ERR_NONE) {
    sysmem_freehandle(text);
    return err;
  }
  auto *reader = reinterpret_cast<t_object *>(jsonreader_new());
  if (!reader) {
    sysmem_freehandle(text);
    return YOL_ERR_GENERIC;
  }
  t_atom result;
  // Starts as a null object so that the checks after parsing hold even when the parser stores no
  // result.
  atom_setobj(&result, nullptr);
  const char *chars = *text ? *text : "";
  // object_method returns a pointer-sized value; the error code is taken out of it by way of an
  // integer of the same size.
  err = static_cast<t_yol_err>(
      reinterpret_cast<t_ptr_int>(object_method(reader, gensym("parse"), chars, &result)));
  if (err != YOL_ERR_NONE) {
    char msg[JSONREADER_ERRORSTRING_SIZE];
    msg[0] = 0;
    // The message is built from the reader and the text, which is why both are freed only at the
    // end.
    jsonreader_errorstring(reinterpret_cast<t_jsonreader *>(reader), chars, msg);
    cpost("dictionary_read error in %s:\n", filename);
    cpost("%s", msg);
    cpost("\n");
    // A failed parse may still have left an object in result, and it is released here because the
    // caller gets none.
    if (atom_gettype(&result) == A_OBJ && atom_getobj(&result)) object_free(atom_getobj(&result));
  } else if (atom_gettype(&result) == A_OBJ && atom_getobj(&result)) {
    void *o = atom_getobj(&result);
    // On a match, ownership passes to the caller. Any other top-level object is freed while err
    // stays YOL_ERR_NONE, so callers must check *d as well as the return value.
    if (object_classname(o) == gensym("dictionary"))
      *d = static_cast<t_dictionary *>(o);
    else
      object_free(o);
  }
  sysmem_freehandle(text);
  object_free(reader);
  return err;
}

t_yol_err dictionary_write(t_dictionary *d, const char *filename, t_int16 path) {
  if (!d || !filename) return YOL_ERR_GENERIC;
  auto *writer = reinterpret_cast<t_object *>(jsonwriter_new());
  if (!writer) return YOL_ERR_GENERIC;
  object_method(writer, gensym("writedictionary"), d);
  t_handle h = nullptr;
  object_method(writer, gensym("getoutput"), &h);
  t_filehandle fh = nullptr;
  t_yol_err err = path_createsysfile(filename, path, YOL_FOURCC('J', 'S', 'O', 'N'), &fh);
  if (err == YOL_ERR_NONE) {
    // The file exists by this point, so a missing output handle is reported as an error but leaves
    // the created file behind.
    err = h ? sysfile_writetextfile(fh, h, TEXT_LB_NATIVE) : YOL_ERR_GENERIC;
    sysfile_close(fh);
  } else {
    // Only a failure to create the file is posted; a failed write is reported through the return
    // value alone.
    object_error(nullptr, "error %d writing %s", static_cast<int>(err), filename);
  }
  object_free(writer);
  return err;
}

// ---- Help, reference and query entry points ------------------------------------------------------------------------

// The help name registered for an object name by the object-name table: none are registered yet.
static t_atom_long helpname_of(char *buffer, const char *) {
  if (buffer) buffer[0] = 0;
  return 0;
}

void classname_helpname(const char *name, char *dst, t_ptr_size cap) {
  if (!dst || cap == 0) return;
  // Emptied first so that a null name yields an empty string.
  dst[0] = 0;
  if (!name) return;
  char registered[1024];
  if (helpname_of(registered, name)) {
    copy_text(dst, cap, registered, 1023);
    return;
  }
  // Looks for a box class under this name and uses the name the class itself carries, which may
  // differ from the one given. Without such a class the given name is used as it stands.
  if (t_mclass *c = class_getifloaded(CLASS_BOX, gensym(name))) {
    copy_text(dst, cap, class_nameget(c)->s_name, 1023);
    return;
  }
  copy_text(dst, cap, name, 1023);
}

void classname_refpagename(const char *name, char *dst, t_ptr_size cap) {
  if (!dst || cap == 0) return;
  dst[0] = 0;
  if (!name) return;
  t_symbol *page = object_refpage_objname2objname(gensym(name));
  // Without a reference page entry the object's own name serves as the page name, cut to 511
  // characters or to cap.
  copy_text(dst, cap, page ? page->s_name : name, 511);
}

void classname_openhelp(const char *name) {
  char buf[1024];
  classname_helpname(name, buf, sizeof buf);
}

void classname_openrefpage(const char *name) {
  char buf[512];
  classname_refpagename(name, buf, sizeof buf);
}

void classname_openquery(const char *name) {
  if (!name) return;
  // The query text is quoted: a double quote inside the name is escaped so that it stays text.
  std::string escaped;
  for (const char *p = name; *p; ++p) {
    // Backslashes are escaped as well, since one at the end of the name would otherwise escape the
    // closing quote. A name a"b is written as a\"b.
    if (*p == '"' || *p == '\\') escaped += '\\';
    escaped += *p;
  }
  // The quote opened before ezquery closes after the name, so the whole query, spaces included, is
  // parsed as one value following @default_query.
  std::string text = "@default_query \"ezquery text contains " + escaped + "\"";
  // A zero count and a null pointer make atom_setparse allocate the array, which is why it is
  // freed below.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text.c_str()) != YOL_ERR_NONE) return;
  // With no object bound to the symbol the request is dropped, but the atoms are still freed.
  if (t_object *app = gensym("yol")->s_thing) object_method_typed(app, gensym("newfilebrowser"), ac, av, nullptr);
  if (av) sysmem_freeptr(av);
}

void object_openhelp(t_object *) {}
void object_openrefpage(t_object *) {}
void object_openquery(t_object *) {}

// ---- Atoms and methods ------------------------------------------------------------------------------------------------

void atom_copy(t_atom_long argc, const t_atom *src, t_atom *dst) {
  if (argc <= 0 || !src || !dst) return;
  // memmove allows the two ranges to overlap, as when atoms are shifted within one array. dst must
  // have room for argc atoms.
  std::memmove(dst, src, sizeof(t_atom) * static_cast<size_t>(argc));
}

method my_object_getmethod(void *x, t_symbol *s) {
  if (!x || !s) return nullptr;
  method m = object_getmethod(x, s);
  // method_false counts as having no method, so callers need only test for null.
  if (!m || m == yol_method(method_false)) return nullptr;
  return m;
}

YOL_END_C
