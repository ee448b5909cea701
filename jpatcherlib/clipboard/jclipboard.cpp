// The clipboard class: what kind of content the clipboard text is, reading and writing it as text,
// dictionaries and old patcher text, counting the boxes it holds, and new documents made from it.
// All of it works on the installed store (the kernel's in-memory store unless the user interface
// installed another).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>

#include "obj/class_internal.h"
#include "obj/lexer_internal.h"
#include "obj/mess_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/jclipboard.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_lifecycle.h"

namespace {

// Filled in as the last step of clipboard_initclass, which tests it so as to register once; cb_new
// allocates from it.
t_class *s_class = nullptr;

// Holds no content of its own. Two clipboard objects read and write the same text, because the
// handlers go to s_store and use the object at most for posting errors.
typedef struct _jclipboard {
  t_object ob;
  void *obex;
} t_jclipboard;

// ---- The in-memory store ----

struct MemoryStore {
  // The text and the flag are kept apart because an empty text is still a text: after settext with
  // length 0, hastext answers 1, and after clear it answers 0.
  std::string text;
  bool has = false;
};
MemoryStore &memory() {
  static MemoryStore m;
  return m;
}
t_atom_long mem_hastext() { return memory().has ? 1 : 0; }
// The handle ends up exactly as long as the text, with no terminator. read_text takes the length
// from the handle's size, so an installed store has to keep to the same rule.
t_yol_err mem_gettext(t_handle h) {
  if (!memory().has) return -1;
  if (sysmem_resizehandle(h, memory().text.size()) != 0) return YOL_ERR_OUT_OF_MEM;
  if (!memory().text.empty()) std::memcpy(*h, memory().text.data(), memory().text.size());
  return 0;
}
t_yol_err mem_settext(const char *text, t_ptr_size length) {
  memory().text.assign(text ? text : "", text ? length : 0);
  memory().has = true;
  return 0;
}
void mem_clear() {
  memory().text.clear();
  memory().has = false;
}
const t_jclipboard_store kMemoryStore = {mem_hastext, mem_gettext, mem_settext, mem_clear};
// Never null, since jclipboard_setstore turns null into the memory store. The struct it points to
// is not copied, so an installed store must outlive its use here.
const t_jclipboard_store *s_store = &kMemoryStore;

// ---- Reading and classifying ----

bool text_type(t_atom_long type) {
  return type == JCLIPBOARD_TEXT || type == JCLIPBOARD_OLDPATCHER || type == JCLIPBOARD_PATCHER ||
         type == JCLIPBOARD_ATTRIBUTES;
}

// The clipboard text as UTF-8; false when it holds none.
bool read_text(std::string &out) {
  if (!s_store->hastext()) return false;
  t_handle h = sysmem_newhandle(0);
  if (!h) return false;
  const bool ok = s_store->gettext(h) == 0;
  if (ok) out.assign(*h ? *h : "", sysmem_handlesize(h));
  sysmem_freehandle(h);
  return ok;
}

// Skips white space, stopping at a byte above 127.
size_t skip_space(const std::string &t) {
  size_t i = 0;
  // strchr also finds the terminator of its search string, so without the last test a NUL byte in
  // the text would count as white space. The cast keeps bytes above 127 from turning negative
  // where char is signed.
  while (i < t.size() && static_cast<unsigned char>(t[i]) <= 127 && std::strchr(" \t\r\n\f\v", t[i]) && t[i])
    ++i;
  return i;
}

bool compressed(const std::string &t) {
  return compression_istextcompressedjson(t.data(), static_cast<t_atom_long>(t.size())) != 0;
}

// 1 patcher dictionary, 2 attribute dictionary, 0 neither.
int json_kind(const std::string &t) {
  // The key names are searched for anywhere in the text; nothing is parsed. A text starting with
  // "{" that contains both "boxes" and "attributes" is kind 1. One with neither still goes on to
  // the marker test, which needs no leading "{".
  const size_t i = skip_space(t);
  if (i < t.size() && t[i] == '{') {
    if (t.find("\"boxes\"") != std::string::npos) return 1;
    if (t.find("\"attributes\"") != std::string::npos) return 2;
  }
  return compressed(t) ? 1 : 0;
}

bool old_patcher_text(const std::string &t) {
  const size_t i = skip_space(t);
  return t.compare(i, 7, "yol v2;") == 0 || t.compare(i, 2, "#P") == 0 || t.compare(i, 2, "#N") == 0;
}

// The one type a text counts as.
t_atom_long classify(const std::string &t) {
  // JSON and compressed text are tested first, so a text that begins with "#P" yet contains a
  // compressed block counts as JCLIPBOARD_PATCHER.
  switch (json_kind(t)) {
    case 1:
      return JCLIPBOARD_PATCHER;
    case 2:
      return JCLIPBOARD_ATTRIBUTES;
    default:
      return old_patcher_text(t) ? JCLIPBOARD_OLDPATCHER : JCLIPBOARD_TEXT;
  }
}

// UTF-16 bytes of UTF-8 text (a malformed byte counts as one unit, as its replacement would).
t_atom_long utf16_size(const std::string &t) {
  t_atom_long units = 0;
  for (size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    // The lead byte gives the sequence length: 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4, and a
    // stray continuation byte gives 0. A sequence cut off by the end of the text is refused too.
    const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= t.size();
    for (size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(t[i + k]) & 0xC0) == 0x80;
    // Four-byte sequences lie beyond the basic plane and take a surrogate pair. One character each
    // of 1, 2, 3 and 4 bytes of UTF-8 makes 1 + 1 + 1 + 2 = 5 units, so the answer is 10.
    units += ok && len == 4 ? 2 : 1;
    i += ok ? len : 1;
  }
  return units * 2;
}

// Clearing comes first, so the old text is gone even when settext then fails. Callers finish their
// conversion before coming here.
t_yol_err put_text(const char *text, t_ptr_size length) {
  s_store->clear();
  return s_store->settext(text, length);
}

// The handle gets one byte more than the text for the terminator, unlike the handles that the
// store fills: "abc" makes it 4 bytes.
t_yol_err fill(t_handle h, const std::string &t) {
  if (!h) return -1;
  if (sysmem_resizehandle(h, t.size() + 1) != 0) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(*h, t.c_str(), t.size() + 1);
  return 0;
}

t_ptr_int word(t_atom_long v) { return static_cast<t_ptr_int>(v); }

// Frees a parsed value that is no dictionary: an array with the objects it holds.
void release(t_object *o) {
  if (!o) return;
  // An array's items are released before the array, whose storage the atom pointer refers to.
  // Other objects go straight to object_free.
  if (object_classname(o) == gensym("atomarray")) {
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &atoms);
    for (t_atom_long i = 0; i < n; ++i)
      if (atom_gettype(atoms + i) == A_OBJ) release(static_cast<t_object *>(atom_getobj(atoms + i)));
  }
  object_free(o);
}

// ---- Messages ----

t_ptr_int cb_hasdatatype(t_object *, t_atom_long type) {
  if (!text_type(type)) return 0;  // no picture flavour here, nor any other
  std::string t;
  if (!read_text(t)) return 0;
  switch (type) {
    case JCLIPBOARD_TEXT:
      return 1;
    case JCLIPBOARD_OLDPATCHER:
      return old_patcher_text(t) ? 1 : 0;
    case JCLIPBOARD_PATCHER:
      return json_kind(t) == 1 ? 1 : 0;
    default:
      return json_kind(t) == 2 ? 1 : 0;
  }
}

t_ptr_int cb_getdatasize(t_object *, t_atom_long type) {
  std::string t;
  if (!text_type(type) || !read_text(t)) return 0;
  // This counts UTF-16 bytes, while cb_getdata hands out UTF-8 and a terminator: for "abc" the
  // size is 6 and the handle gets 4 bytes.
  return word(utf16_size(t));
}

t_ptr_int cb_getdata(t_object *, t_handle h, t_atom_long type) {
  std::string t;
  if (!h || !text_type(type) || !read_text(t)) return -1;
  return word(fill(h, t));
}

// The type is checked but not kept; what the text counts as is worked out again from its content
// when it is read. Null data stores an empty text.
t_ptr_int cb_setdata(t_object *, t_atom_long, t_atom_long type, const char *data) {
  if (!text_type(type)) return -1;  // a picture cannot be put here
  return word(put_text(data, data ? std::strlen(data) : 0));
}

t_ptr_int cb_clear(t_object *) {
  s_store->clear();
  return 0;
}

// Parses the clipboard's patcher text (expanded first when compressed) into a new dictionary.
t_yol_err to_dictionary(t_object *x, t_dictionary **out) {
  if (!out) return -1;
  *out = nullptr;
  std::string t;
  if (!read_text(t)) return -1;
  if (compressed(t)) {
    t_handle h = sysmem_newhandle(0);
    if (!h) return YOL_ERR_OUT_OF_MEM;
    const t_yol_err err = compression_decompressjson(t.data(), static_cast<t_atom_long>(t.size()), h);
    // compression_decompressjson ends the expanded text with a NUL, which this assign needs to
    // find the length.
    if (err == 0) t.assign(*h);
    sysmem_freehandle(h);
    if (err == YOL_ERR_OUT_OF_MEM) return err;  // too long, posted
    if (err != 0) {
      object_error(x, "compressed patcher text could not be expanded");
      return err;
    }
  }
  t_jsonreader *r = jsonreader_new();
  if (!r) return YOL_ERR_OUT_OF_MEM;
  t_atom result;
  const t_yol_err err = jsonreader_parse_len(r, t.c_str(), static_cast<t_atom_long>(t.size()), &result);
  if (err != 0) {
    char msg[JSONREADER_ERRORSTRING_SIZE];
    jsonreader_errorstring(r, t.c_str(), msg);
    object_error(x, "clipboard JSON conversion");
    object_error(x, "%s", msg);
    object_free(r);
    return err;
  }
  object_free(r);
  auto *o = static_cast<t_object *>(atom_getobj(&result));
  // Valid JSON may also be an array such as [1, 2]. The value is then released here, and the
  // caller gets -1 and a null dictionary.
  if (!o || object_classname(o) != gensym("dictionary")) {
    release(o);
    return -1;
  }
  *out = reinterpret_cast<t_dictionary *>(o);
  return 0;
}

t_ptr_int cb_todictionary(t_object *x, t_dictionary **out) { return word(to_dictionary(x, out)); }

t_ptr_int cb_fromdictionary_compress(t_object *, t_dictionary *d, t_atom_long flag) {
  if (!d) return -1;
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return YOL_ERR_OUT_OF_MEM;
  t_yol_err err = jsonwriter_writedictionary(w, d);
  t_handle out = nullptr;
  if (err == 0) err = jsonwriter_getoutput(w, &out);
  if (err == 0 && out && *out) {
    if (flag) {
      t_handle z = sysmem_newhandle(0);
      err = z ? compression_compressjson(*out, static_cast<t_atom_long>(std::strlen(*out)), z)
              : YOL_ERR_OUT_OF_MEM;
      if (err == 0) err = put_text(*z, std::strlen(*z));
      if (z) sysmem_freehandle(z);
    } else {
      err = put_text(*out, std::strlen(*out));
    }
  }
  object_free(w);
  return word(err);
}

t_ptr_int cb_fromdictionary(t_object *x, t_dictionary *d) { return cb_fromdictionary_compress(x, d, 0); }

// flag works both ways: on entry non-zero asks for a window around text that has no version line,
// on return it says whether the text brought "yol v2;" itself. A wrapped text therefore still
// answers 0.
t_yol_err to_binbuf(t_binbuf *b, t_int16 *flag) {
  std::string t;
  if (!b || !read_text(t)) return -1;
  const bool versioned = t.find("yol v2;") != std::string::npos;
  if (flag && *flag && !versioned) {
    char head[64];
    // The window's corners are 100 100 700 500. The header comes to 37 characters, within the 64
    // of the buffer.
    std::snprintf(head, sizeof head, "yol v2;\r#N vpatcher %d %d %d %d;\r", 100, 100, 100 + 600, 100 + 400);
    t = head + t + "#P pop;\r";
  }
  if (flag) *flag = versioned ? 1 : 0;
  // The lexer switch outlasts this call, so the earlier value is put back whether or not
  // binbuf_text succeeded.
  const t_atom_long old = cmdlex_setoldreadatom(1);
  char *p = t.data();
  const t_atom_long err = binbuf_text(b, &p, static_cast<t_atom_long>(t.size()));
  cmdlex_setoldreadatom(old);
  return err;
}

t_ptr_int cb_tobinbuf(t_object *, t_binbuf *b, t_int16 *flag) { return word(to_binbuf(b, flag)); }

t_ptr_int cb_frombinbuf(t_object *, t_binbuf *b) {
  if (!b) return -1;
  t_handle h = sysmem_newhandle(0);
  if (!h) return YOL_ERR_OUT_OF_MEM;
  t_atom_long length = 0;
  t_yol_err err = binbuf_totext(b, h, &length);
  if (err == 0) err = put_text(*h, static_cast<t_ptr_size>(length));
  sysmem_freehandle(h);
  return word(err);
}

// Answers 0, 1 or 2, where 2 stands for two or more.
t_atom_long count_boxes(const std::string &t) {
  switch (classify(t)) {
    case JCLIPBOARD_PATCHER: {
      const size_t box = t.find("\"box\"");
      if (box == std::string::npos) return 0;
      const size_t brace = t.find('{', box);
      if (brace == std::string::npos) return 0;
      // The first box is skipped as a whole, so boxes inside its own subpatcher do not make it
      // look like several. The closing quote in the key keeps "boxes" from matching.
      const char *end = json_skipobject(t.c_str() + brace);
      if (!end) return 0;
      return std::strstr(end, "\"box\"") ? 2 : 1;
    }
    case JCLIPBOARD_OLDPATCHER: {
      static const char kCount[] = "window clipboard copycount";
      const size_t at = t.find(kCount);
      if (at != std::string::npos) {
        // sizeof counts the terminator, hence - 1 for the phrase and + 1 for the separator.
        // "window clipboard copycount 5" reads 5 and answers 2; a phrase at the very end of the
        // text gives 0.
        const size_t num = at + sizeof kCount - 1 + 1;  // one separator character
        const long n = num < t.size() ? std::strtol(t.c_str() + num, nullptr, 10) : 0;
        return n > 2 ? 2 : n < 0 ? 0 : static_cast<t_atom_long>(n);
      }
      static const char *const kNotBoxes[] = {" window setfont", " connect",    " pop",
                                              " fasten",         " objectname", " window linecount"};
      t_atom_long n = 0;
      for (size_t p = t.find("#P"); p != std::string::npos && n < 2; p = t.find("#P", p + 2)) {
        const size_t after = p + 2;
        bool record = false;
        for (const char *name : kNotBoxes) {
          // The length is cut to what is left, so a text that breaks off inside a record name
          // still matches it; a bare "#P" at the end compares zero characters and is not counted.
          const size_t len = std::min(std::strlen(name), t.size() - after);
          record = record || t.compare(after, len, name, len) == 0;
        }
        if (!record) ++n;
      }
      return n;
    }
    default:
      return 0;
  }
}

t_ptr_int cb_objectcount(t_object *) {
  std::string t;
  return read_text(t) ? word(count_boxes(t)) : 0;
}

t_ptr_int cb_getcopytext(t_object *, t_handle h) {
  std::string t;
  if (!h || !read_text(t) || classify(t) != JCLIPBOARD_OLDPATCHER) return 0;
  static const char kPhrase[] = "window clipboard copytext";
  const size_t at = t.find(kPhrase);
  if (at == std::string::npos) return 0;
  const size_t phrase_end = at + sizeof kPhrase - 1;
  const size_t mark = t.find("#E", phrase_end);
  if (mark == std::string::npos) return 0;
  // With window clipboard copytext "abc";#E the start skips the space, the end leaves out the
  // semicolon, and the quotes are taken off below, leaving abc.
  const size_t start = phrase_end + 1;
  // The copy text ends before the character in front of "#E": an "#E" right after the phrase
  // leaves nothing (never a negative length).
  std::string copy = mark >= 1 && mark - 1 > start ? t.substr(start, mark - 1 - start) : std::string();
  if (!copy.empty() && copy.front() == '"') copy.erase(0, 1);
  if (!copy.empty() && copy.back() == '"') copy.pop_back();
  fill(h, copy);
  return 0;
}

t_ptr_int cb_getimage(t_object *, void **surface) {
  if (surface) *surface = nullptr;
  return -1;  // no picture flavour
}

// A new patcher made from the clipboard, or null.
t_object *new_patcher(t_object *x, t_atom_long type) {
  if (type == JCLIPBOARD_OLDPATCHER) {
    auto *b = static_cast<t_binbuf *>(binbuf_new());
    if (!b) return nullptr;
    t_int16 wrap = 1;
    t_object *made = nullptr;
    if (to_binbuf(b, &wrap) == 0) {
      t_atom args[10];
      // The arguments for #0 to #9 are those very symbols, so a placeholder in the text is
      // replaced by itself and survives into the new patcher.
      for (int i = 0; i < 10; ++i) {
        const char name[3] = {'#', static_cast<char>('0' + i), 0};
        atom_setsym(args + i, gensym(name));
      }
      // Reset first, so that a patcher made earlier is not mistaken for the result; the class test
      // refuses anything else the evaluation made last.
      g_yol_newest = nullptr;
      binbuf_eval(b, 10, args, nullptr);
      if (g_yol_newest && object_classname(g_yol_newest) == gensym("jpatcher")) made = g_yol_newest;
    }
    object_free(b);
    return made;
  }
  t_dictionary *d = nullptr;
  if (to_dictionary(x, &d) != 0 || !d) return nullptr;
  t_object *sub = nullptr;
  // The patcher may sit under a "patcher" key or be the top dictionary itself. sub lies inside d,
  // so d is freed once, after the patcher has been built from it.
  t_dictionary *pd = dictionary_getdictionary(d, gensym("patcher"), &sub) == 0 && sub
                         ? reinterpret_cast<t_dictionary *>(sub)
                         : d;
  if (!dictionary_hasentry(pd, gensym("fileversion"))) dictionary_appendlong(pd, gensym("fileversion"), 1);
  t_atom a;
  atom_setobj(&a, pd);
  auto *p = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  return p;
}

// Text that is no patcher: a new untitled text editor window that pastes it, when the program has
// the window class ("jed").
void text_to_editor() {
  if (!class_getifloaded(CLASS_NOBOX, gensym("jed"))) return;
  auto *ed = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("jed"), nullptr, nullptr));
  if (!ed) return;
  object_attr_setsym(ed, gensym("title"), jpatcher_nextuntitled());
  t_atom rv;
  object_method_typed(ed, gensym("paste"), 0, nullptr, &rv);
}

// The new patcher, or null (also for plain text, which goes to a text editor window when the
// program has one, and for anything that is no patcher).
void *cb_newfrom(t_object *x) {
  std::string t;
  if (!read_text(t)) return nullptr;
  // Loadbangs still queued from earlier work are dropped before anything new is made; the queue is
  // run once the patcher has been named, unlocked and shown.
  loadbang_clearqueue();
  const t_atom_long type = classify(t);
  if (type != JCLIPBOARD_OLDPATCHER && type != JCLIPBOARD_PATCHER) {
    text_to_editor();
    return nullptr;
  }
  t_object *p = new_patcher(x, type);
  if (!p) return nullptr;
  reinterpret_cast<t_jpatcher *>(p)->p_name = jpatcher_nextuntitled();
  object_attr_setchar(p, gensym("locked"), 0);
  object_method(p, gensym("vis"));
  loadbang_dequeue();
  object_attr_setchar(p, gensym("dirty"), 1);
  return p;
}

void *cb_new(void) { return object_alloc(s_class); }

}  // namespace

YOL_BEGIN_C

void jclipboard_setstore(const t_jclipboard_store *store) { s_store = store ? store : &kMemoryStore; }
const t_jclipboard_store *jclipboard_getstore(void) { return s_store; }

// Empties the in-memory store even when another store is installed; shrink_to_fit then asks for
// the buffer back, which clearing alone may leave allocated.
void jclipboard_freememory(void) {
  mem_clear();
  memory().text.shrink_to_fit();
}

void clipboard_initclass(void) {
  if (s_class) return;
  t_class *c = class_new("clipboard", yol_method(cb_new), nullptr, sizeof(t_jclipboard), nullptr, 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_jclipboard, obex)));
  struct {
    const char *name;
    method fn;
  } const methods[] = {
      {"hasdatatype", yol_method(cb_hasdatatype)},
      {"getdatasize", yol_method(cb_getdatasize)},
      {"getdata", yol_method(cb_getdata)},
      {"setdata", yol_method(cb_setdata)},
      {"clear", yol_method(cb_clear)},
      {"todictionary", yol_method(cb_todictionary)},
      {"fromdictionary", yol_method(cb_fromdictionary)},
      {"fromdictionary_compress", yol_method(cb_fromdictionary_compress)},
      {"tobinbuf", yol_method(cb_tobinbuf)},
      {"frombinbuf", yol_method(cb_frombinbuf)},
      {"objectcount", yol_method(cb_objectcount)},
      {"getcopytext", yol_method(cb_getcopytext)},
      {"getimage", yol_method(cb_getimage)},
      {"newfrom", yol_method(cb_newfrom)},
  };
  for (const auto &m : methods) class_addmethod(c, m.fn, m.name, A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

YOL_END_C
