// The JSON writer: dictionaries, atom arrays and atoms as indented JSON text in a growing handle.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "obj/dictionary_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_json.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"

struct _jsonwriter {
  t_object ob;
  t_atom_long level;
  t_handle output;
  t_atom_long length;
  t_atom_long member;
  char detached;
  t_atom_long capacity;  // size of the output handle, so that appending never has to ask
};

namespace {

t_class *s_class = nullptr;
constexpr t_atom_long kMaxIndent = 512;
constexpr size_t kEscapeChunk = 4094;

template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

void *writer_make() { return jsonwriter_new(); }

// Appends n bytes; false when the output cannot grow (nothing is then written).
bool append(t_jsonwriter *x, const char *bytes, size_t n) {
  if (!x->output || !*x->output) return false;
  const size_t need = static_cast<size_t>(x->length) + n + 1;
  if (static_cast<size_t>(x->capacity) < need) {
    if (sysmem_resizehandle(x->output, need * 2) != YOL_ERR_NONE) return false;
    x->capacity = static_cast<t_atom_long>(need * 2);
  }
  std::memcpy(*x->output + x->length, bytes, n);
  x->length += static_cast<t_atom_long>(n);
  (*x->output)[x->length] = 0;
  return true;
}

void append_str(t_jsonwriter *x, const char *s) { append(x, s, std::strlen(s)); }

void write_float(t_jsonwriter *x, double v) {
  if (illegalfloat(v)) {
    object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
    append_str(x, "0.");
    return;
  }
  char buf[512];
  int n;
  const double mag = std::fabs(v);
  if (mag < 1e9) {
    // As "%f" writes it: six decimals, rounded to nearest with ties to even. For values that
    // come from 32-bit floats the product is exact, so the rounding is the same as the library's.
    const double scaled = std::nearbyint(mag * 1e6);
    auto whole = static_cast<unsigned long long>(scaled / 1e6);
    auto frac = static_cast<unsigned long long>(scaled - static_cast<double>(whole) * 1e6);
    if (frac >= 1000000) {
      whole += 1;
      frac -= 1000000;
    }
    char digits[24];
    int d = 0;
    do {
      digits[d++] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole);
    n = 0;
    if (std::signbit(v)) buf[n++] = '-';
    while (d) buf[n++] = digits[--d];
    buf[n++] = '.';
    for (int i = 5; i >= 0; i--) {
      buf[n + i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    n += 6;
  } else {
    n = std::snprintf(buf, sizeof buf, "%f", v);
    if (n <= 0) return;
    if (n >= static_cast<int>(sizeof buf)) n = static_cast<int>(sizeof buf) - 1;
  }
  // Trailing zeros after the point go, keeping one character after it.
  const char *point = static_cast<const char *>(std::memchr(buf, '.', static_cast<size_t>(n)));
  if (point) {
    const int keep = static_cast<int>(point - buf) + 2;
    while (n > keep && buf[n - 1] == '0') n--;
  }
  append(x, buf, static_cast<size_t>(n));
}

struct ClassNames {
  t_symbol *dictionary, *atomarray, *string, *getptr, *getsize, *getindex;
};
const ClassNames &names() {
  static const ClassNames n = {gensym("dictionary"), gensym("atomarray"), gensym("string"),
                               gensym("getptr"),     gensym("getsize"),   gensym("getindex")};
  return n;
}

enum class Leaf { written, nested };

// Writes an atom that holds no dictionary or atom array; answers nested for one that does, leaving
// it to the caller.
Leaf write_leaf(t_jsonwriter *x, const t_atom *a) {
  char buf[64];
  switch (a->a_type) {
    case A_NOTHING:
      append_str(x, "null");
      break;
    case A_LONG: {
      // As "%ld" writes it.
      const t_atom_long v = a->a_w.w_long;
      unsigned long long m =
          v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      char *end = buf + sizeof buf, *p = end;
      do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
      } while (m);
      if (v < 0) *--p = '-';
      append(x, p, static_cast<size_t>(end - p));
      break;
    }
    case A_FLOAT:
      write_float(x, static_cast<double>(a->a_w.w_float));
      break;
    case A_SYM:
      jsonwriter_writestring(x, a->a_w.w_sym ? a->a_w.w_sym->s_name : nullptr);
      break;
    case A_OBJ: {
      t_object *o = a->a_w.w_obj;
      t_symbol *cls = o ? object_classname(o) : nullptr;
      if (cls && (cls == names().dictionary || cls == names().atomarray)) return Leaf::nested;
      if (cls && cls == names().string)
        jsonwriter_writestring(x, string_getptr(reinterpret_cast<t_string *>(o)));
      else
        append_str(x, "null");
      break;
    }
    case A_SEMI:
      jsonwriter_writestring(x, ";");
      break;
    case A_COMMA:
      jsonwriter_writestring(x, ",");
      break;
    case A_DOLLAR:
      std::snprintf(buf, sizeof buf, "$%ld", static_cast<long>(a->a_w.w_long));
      jsonwriter_writestring(x, buf);
      break;
    case A_DOLLSYM: {
      if (!a->a_w.w_sym) {
        jsonwriter_writestring(x, nullptr);
        break;
      }
      const std::string text = std::string("$") + a->a_w.w_sym->s_name;
      jsonwriter_writestring(x, text.c_str());
      break;
    }
    case A_KEPT_TEXT:
    case A_KEPT_SYMTEXT:
      jsonwriter_writestring(x, dictionary_kepttext(a));
      break;
    case A_KEPT_ATOMS:
      return Leaf::nested;
    default:
      post("jsonwriter_writeatom: unsupported atom type: %d", static_cast<int>(a->a_type));
      append_str(x, "null");
  }
  return Leaf::written;
}

// Writes nested dictionaries and arrays with a stack of its own, so that a document of any depth
// takes the same machine stack.
class Nesting {
 public:
  explicit Nesting(t_jsonwriter *x) : x_(x) {}

  // Writes the separator, indent and key of an entry, then its value unless that is a dictionary
  // or array: that value is left in *value and answered for the caller to write.
  static const t_atom *entry_head(t_jsonwriter *x, t_dictionary_entry *entry, t_atom *value) {
    t_atom v;
    dictionary_entry_getvalue(entry, &v);
    return entry_head(x, dictionary_entry_getkey(entry), &v, value);
  }
  static const t_atom *entry_head(t_jsonwriter *x, t_symbol *key, const t_atom *stored, t_atom *value) {
    if (x->member)
      append(x, ",\n", 2);
    else
      x->member = 1;
    dictionary_keptcopy(value, stored);
    // The value's object is read once the key is out: start fetching it now.
    if (value->a_type == A_OBJ && value->a_w.w_obj) __builtin_prefetch(value->a_w.w_obj);
    jsonwriter_writeindent(x);
    jsonwriter_writestring(x, key ? key->s_name : nullptr);
    append(x, " : ", 3);
    return write_leaf(x, value) == Leaf::nested ? value : nullptr;
  }

  // Writes a value that holds a dictionary or an atom array.
  void run(const t_atom *a) {
    open_value(a);
    drain();
  }
  void run_dictionary(t_dictionary *d) {
    open_dictionary(d);
    drain();
  }
  void run_array(t_object *array) {
    open_array(array);
    drain();
  }

 private:
  struct Frame {
    bool dictionary;
    t_atom_long member;  // the writer's member flag outside the dictionary
    t_atom_long next, end;
    size_t base;      // dictionary: where its entries start in entries_
    t_atom *atoms;    // a plain atom array's atoms, else null
    t_object *array;  // an array answered through getsize and getindex
  };

  void open_value(const t_atom *a) {
    t_atom_long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_keptatoms(a, &n, &atoms)) {
      open_atoms(n, atoms);
      return;
    }
    t_object *o = a->a_w.w_obj;
    if (object_classname(o) == names().dictionary)
      open_dictionary(reinterpret_cast<t_dictionary *>(o));
    else
      open_array(o);
  }

  void open_dictionary(t_dictionary *d) {
    jsonwriter_writeline(x_, "{");
    Frame f{true, x_->member, 0, 0, entries_.size(), nullptr, nullptr};
    x_->member = 0;
    x_->level++;
    // Values as stored: kept ones are written from what they keep, without making objects.
    if (d)
      dictionary_funall_raw(
          d,
          [](t_symbol *key, const t_atom *value, void *arg) -> t_ptr_int {
            static_cast<std::vector<Entry> *>(arg)->push_back(Entry{key, value});
            return 0;
          },
          &entries_);
    f.end = static_cast<t_atom_long>(entries_.size() - f.base);
    frames_.push_back(f);
  }

  void open_array(t_object *array) {
    Frame f{false, 0, 0, 0, 0, nullptr, nullptr};
    if (object_classname(array) == names().atomarray)
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &f.end, &f.atoms);
    else
      f.end = static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(array, names().getsize)));
    if (!f.atoms) f.array = array;
    append(x_, "[ ", 2);
    x_->level++;
    frames_.push_back(f);
  }
  void open_atoms(t_atom_long n, t_atom *atoms) {
    Frame f{false, 0, 0, n, 0, atoms, nullptr};
    append(x_, "[ ", 2);
    x_->level++;
    frames_.push_back(f);
  }

  void drain() {
    while (!frames_.empty()) {
      Frame &f = frames_.back();
      if (f.next == f.end) {
        close(f);
        continue;
      }
      const t_atom_long i = f.next++;
      t_atom value;
      if (f.dictionary) {
        const Entry &e = entries_[f.base + static_cast<size_t>(i)];
        if (entry_head(x_, e.key, e.value, &value)) open_value(&value);
        continue;
      }
      if (f.atoms) {
        dictionary_keptcopy(&value, f.atoms + i);
        if (i + 1 < f.end && f.atoms[i + 1].a_type == A_OBJ && f.atoms[i + 1].a_w.w_obj)
          __builtin_prefetch(f.atoms[i + 1].a_w.w_obj);  // read when this element is out
      } else {
        atom_setlong(&value, 0);
        value.a_type = A_NOTHING;
        object_method(f.array, names().getindex, reinterpret_cast<void *>(static_cast<t_ptr_int>(i)), &value);
      }
      if (i) append(x_, ", ", 2);
      if (write_leaf(x_, &value) == Leaf::nested) open_value(&value);
    }
  }

  void close(const Frame &f) {
    x_->level--;
    if (f.dictionary) {
      x_->member = f.member;
      entries_.resize(f.base);
      append(x_, "\n", 1);
      jsonwriter_writeline(x_, "}");
    } else {
      append(x_, " ]", 2);
    }
    frames_.pop_back();
  }

  t_jsonwriter *x_;
  std::vector<Frame> frames_;
  // An entry's key and its value where the dictionary keeps it (unchanged while it is written).
  struct Entry {
    t_symbol *key;
    const t_atom *value;
  };
  std::vector<Entry> entries_;
};

}  // namespace

YOL_BEGIN_C

void jsonwriter_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("jsonwriter", as_method(writer_make), as_method(jsonwriter_free), sizeof(t_jsonwriter),
                           nullptr, 0);
    class_addmethod(c, as_method(jsonwriter_writedictionary), "writedictionary", A_CANT, 0);
    class_addmethod(c, as_method(jsonwriter_writeatomarray), "writeatomarray", A_CANT, 0);
    class_addmethod(c, as_method(jsonwriter_writeatom), "writeatom", A_CANT, 0);
    class_addmethod(c, as_method(jsonwriter_getoutput), "getoutput", A_CANT, 0);
    class_addmethod(c, as_method(jsonwriter_detachoutput), "detachoutput", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    s_class = c;
  });
}

t_jsonwriter *jsonwriter_new(void) {
  jsonwriter_initclass();
  auto *x = static_cast<t_jsonwriter *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->output = sysmem_newhandleclear(1);
  if (!x->output) {
    object_free(x);
    return nullptr;
  }
  x->capacity = 1;
  return x;
}

void jsonwriter_free(t_jsonwriter *x) {
  if (x && x->output && !x->detached) sysmem_freehandle(x->output);
  if (x) x->output = nullptr;
}

t_yol_err jsonwriter_write(t_jsonwriter *x, const char *text) {
  if (x && text) append_str(x, text);
  return YOL_ERR_NONE;
}

void jsonwriter_writeindent(t_jsonwriter *x) {
  static const char tabs[kMaxIndent + 1] = {
#define T8 '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t'
#define T64 T8, T8, T8, T8, T8, T8, T8, T8
      T64, T64, T64, T64, T64, T64, T64, T64, 0
#undef T64
#undef T8
  };
  if (!x || x->level <= 0) return;
  append(x, tabs, static_cast<size_t>(x->level < kMaxIndent ? x->level : kMaxIndent));
}

void jsonwriter_writeline(t_jsonwriter *x, const char *text) {
  jsonwriter_writeindent(x);
  jsonwriter_write(x, text);
  jsonwriter_write(x, "\n");
}

void jsonwriter_writestring(t_jsonwriter *x, const char *text) {
  if (!x) return;
  append(x, "\"", 1);
  if (text) {
    // Plain runs are copied as they stand; escapes go out a chunk at a time.
    char chunk[kEscapeChunk + 8];
    size_t n = 0;
    const char *run = text;
    for (const char *p = text;; p++) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (c >= 0x20 && c != '"' && c != '\\') continue;
      if (p > run) {
        if (n) append(x, chunk, n), n = 0;
        append(x, run, static_cast<size_t>(p - run));
      }
      if (!c) break;
      switch (c) {
        case '"': chunk[n++] = '\\', chunk[n++] = '"'; break;
        case '\\': chunk[n++] = '\\', chunk[n++] = '\\'; break;
        case '\n': chunk[n++] = '\\', chunk[n++] = 'n'; break;
        case '\b': chunk[n++] = '\\', chunk[n++] = 'b'; break;
        case '\r': chunk[n++] = '\\', chunk[n++] = 'r'; break;
        case '\t': chunk[n++] = '\\', chunk[n++] = 't'; break;
        default:
          // The reader drops raw control bytes: escape them so that they survive.
          n += static_cast<size_t>(std::snprintf(chunk + n, 7, "\\u%04x", c));
      }
      if (n >= kEscapeChunk) append(x, chunk, n), n = 0;
      run = p + 1;
    }
    if (n) append(x, chunk, n);
  }
  append(x, "\"", 1);
}

t_ptr_int jsonwriter_writeentry(t_dictionary_entry *entry, t_jsonwriter *x) {
  if (!entry || !x) return 0;
  t_atom value;
  if (const t_atom *nested = Nesting::entry_head(x, entry, &value)) Nesting(x).run(nested);
  return 0;
}

t_yol_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d) {
  if (!x) return YOL_ERR_NONE;
  Nesting(x).run_dictionary(d);
  return YOL_ERR_NONE;
}

t_yol_err jsonwriter_writeatomarray(t_jsonwriter *x, t_object *array) {
  if (!x || !array) return YOL_ERR_NONE;
  Nesting(x).run_array(array);
  return YOL_ERR_NONE;
}

t_yol_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a) {
  if (!x || !a) return YOL_ERR_NONE;
  if (write_leaf(x, a) == Leaf::nested) Nesting(x).run(a);
  return YOL_ERR_NONE;
}

t_yol_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *h) {
  if (!x || !h) return YOL_ERR_NONE;
  if (x->output && sysmem_resizehandle(x->output, static_cast<t_ptr_size>(x->length) + 1) == YOL_ERR_NONE)
    x->capacity = x->length + 1;
  *h = x->output;
  return YOL_ERR_NONE;
}

t_yol_err jsonwriter_detachoutput(t_jsonwriter *x, t_atom_long flag) {
  if (x) x->detached = flag ? 1 : 0;
  return YOL_ERR_NONE;
}

t_atom_long illegalfloat(double value) { return std::isinf(value) || std::isnan(value) ? 1 : 0; }

YOL_END_C
