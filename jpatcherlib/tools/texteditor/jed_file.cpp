// The text editor window's files: opening a file or a binbuf as text, the open dialog, and saving.
#include <cstring>

#include "files/binfile_internal.h"
#include "obj/selectorcall.h"
#include "tools/texteditor/jed_internal.h"
#include "toolwindow/toolwindow.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_obj.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/jvalues.h"
#include "yol/jwind.h"

namespace {

const t_fourcc kBinary = YOL_FOURCC('y', 'o', 'l', 'b');

t_atom_long s_maxbytes = jed::kMaxTextBytes;

// True, after posting why, when a text of that size is more than a window takes.
bool too_large(const char *name, t_atom_long size) {
  if (size <= s_maxbytes) return false;
  error("%s: can't open, the text is too large (%ld bytes; at most %ld)", name, static_cast<long>(size),
        static_cast<long>(s_maxbytes));
  return true;
}

// The file's bytes in a new handle, or null after posting why.
t_handle read_file(const char *name, short path) {
  t_filehandle fh = nullptr;
  t_yol_err err = path_opensysfile(name, path, &fh, SYSFILE_READ_PERM);
  if (err != YOL_ERR_NONE || !fh) {
    error("%s: can't open, error %d", name, static_cast<int>(err ? err : YOL_ERR_GENERIC));
    return nullptr;
  }
  t_atom_long size = 0;
  err = sysfile_geteof(fh, &size);
  if (err == YOL_ERR_NONE && too_large(name, size)) {
    sysfile_close(fh);
    return nullptr;
  }
  char **h = nullptr;
  if (err == YOL_ERR_NONE) err = sysfile_readtohandle(fh, &h);
  sysfile_close(fh);
  if (err != YOL_ERR_NONE || !h) {
    if (h) sysmem_freehandle(h);
    error("%s: can't open, error %d", name, static_cast<int>(err ? err : YOL_ERR_GENERIC));
    return nullptr;
  }
  return h;
}

// A binbuf's text in a new handle, or null: the text too large (posted under the name), or no memory
// (the binbuf cleared and the out-of-memory alert shown).
t_handle binbuf_text(t_binbuf *b, const char *name) {
  t_handle h = sysmem_newhandle(0);
  t_atom_long length = 0;
  if (h && binbuf_totext(b, h, &length) == 0) {
    if (!too_large(name, static_cast<t_atom_long>(sysmem_handlesize(h)))) return h;
    sysmem_freehandle(h);
    return nullptr;
  }
  if (h) sysmem_freehandle(h);
  binbuf_clear(b);
  memouch();
  return nullptr;
}

// A new visible window without owner holding the text of the handle (made zero-terminated): UTF-8
// when it is strict UTF-8, else read as Mac Roman.
t_jed *show_handle(t_handle h) {
  if (sysmem_nullterminatehandle(h) != YOL_ERR_NONE) return nullptr;
  t_jed *x = jed_new(nullptr, 0);
  if (!x) return nullptr;
  jed::put_text(x, *h, gensym("utf-8"), true, false);
  return x;
}

}  // namespace

namespace jed {

t_atom_long max_text_bytes() { return s_maxbytes; }

t_atom_long saveto(t_jed *x, const char *name, short path) {
  if (!name) name = "";
  t_atom_long length = 0;
  t_handle h = text_handle(x, &length);
  if (!h) {
    error("%s: error allocating memory to write file", name);
    return -1;
  }
  bool saved = false;
  if (method m = x->owner ? my_object_getmethod(x->owner, gensym("edsave")) : nullptr)
    saved = selector_call<t_atom_long (*)(t_object *, t_handle, t_atom_long, const char *, short)>(
                m, x->owner, h, length, name, path) != 0;
  if (!saved) {
    t_filehandle fh = nullptr;
    const t_yol_err err = path_createsysfile(name, path, kToolwindowText, &fh);
    if (err != YOL_ERR_NONE || !fh) {
      error("%s: error %d creating file", name, static_cast<int>(err ? err : YOL_ERR_GENERIC));
    } else {
      const t_yol_err werr = sysfile_writetextfile(fh, h, TEXT_LB_NATIVE);
      const t_yol_err cerr = sysfile_close(fh);
      if (werr || cerr)
        error("%s: error %d writing file", name, static_cast<int>(werr ? werr : cerr));
      else
        saved = true;
    }
  }
  sysmem_freehandle(h);
  // A text that did not reach its file keeps the window's name and its dirty mark, and the answer
  // says so: the window's close then keeps it open rather than lose the text.
  if (!saved) return -1;
  set_filename(x, name, path);
  object_attr_setchar(&x->ob, gensym("dirty"), 0);
  return 0;
}

}  // namespace jed

void jedtest::set_max_text_bytes(t_atom_long bytes) { s_maxbytes = bytes > 0 ? bytes : jed::kMaxTextBytes; }

YOL_BEGIN_C

void jed_openfile(const char *filename, short path) {
  if (!filename) return;
  // A file the loader reads from a collective while its patchers must stay locked is not shown.
  if (g_yol_no_unlock) {
    error("%s: file is protected", filename);
    return;
  }
  t_fourcc type = 0;
  path_getyolfiletype(filename, path, &type);
  t_handle h = nullptr;
  const bool binary = type == kBinary;
  if (binary) {
    auto *b = static_cast<t_binbuf *>(binbuf_new());
    if (!b) {
      memouch();
      return;
    }
    if (const t_atom_long err = binbuf_read(b, filename, path, 1))
      error("%s: read failed error %d", filename, static_cast<int>(err));
    else
      h = binbuf_text(b, filename);
    freeobject(reinterpret_cast<t_object *>(b));
  } else {
    h = read_file(filename, path);
  }
  if (!h) return;
  // The text stops at a zero byte: a file holding one is shown only in part.
  const t_ptr_size size = sysmem_handlesize(h);
  const bool cut = !binary && size > 0 && std::memchr(*h, 0, size - ((*h)[size - 1] == 0 ? 1 : 0)) != nullptr;
  if (t_jed *x = show_handle(h)) {
    // A binary patcher that no text file could be named like, and a file shown only in part, are
    // shown untitled: saving the text must not overwrite the file with less than it holds.
    if (cut) {
      error("%s: the file holds a zero byte: the text shown stops there and is not saved over the file",
            filename);
      object_attr_setsym(&x->ob, gensym("title"), jwind_nextuntitled());
    } else if (binary && !fileformat_suffixcouldmap(filename, kToolwindowText)) {
      object_attr_setsym(&x->ob, gensym("title"), jwind_nextuntitled());
    } else {
      jed::set_filename(x, filename, path);
    }
  }
  sysmem_freehandle(h);
}

void jed_open(void) {
  t_fourcc types[TYPELIST_MAXTYPES];
  short count = 0;
  typelist_make(types, TYPELIST_PATCHERS, &count);
  dialog_setkey(YOL_FOURCC('o', 't', 'x', 't'));
  char name[YOL_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (open_dialog(name, &path, &type, types, count) == 0) jed_openfile(name, path);
}

void jed_binbuf(t_binbuf *b) {
  if (!b) return;
  if (t_handle h = binbuf_text(b, "jed_binbuf")) {
    show_handle(h);
    sysmem_freehandle(h);
  }
}

YOL_END_C
