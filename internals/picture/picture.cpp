// The picture data object of older-format patcher texts.
#include "yol/ext_picture.h"

#include <algorithm>
#include <mutex>

#include "obj/class_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

t_class *s_picture_class = nullptr;

void release(t_qpicture *x) {
  if (x->p_data) sysmem_freeptr(x->p_data);
  x->p_data = nullptr;
  x->p_count = 0;
}

void *picture_new(t_symbol *, t_atom_long, t_atom *) {
  auto *x = static_cast<t_qpicture *>(object_alloc(s_picture_class));
  if (!x) return nullptr;
  x->p_data = nullptr;
  x->p_count = 0;
  gensym("#K")->s_thing = &x->p_ob;  // the "#K" lines that follow reach it
  return x;
}

void picture_free(t_qpicture *x) {
  release(x);
  if (gensym("#K")->s_thing == &x->p_ob) gensym("#K")->s_thing = nullptr;
}

// The word count comes from the text: one that cannot be met leaves no block.
void picture_replace(t_qpicture *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  release(x);
  if (argc < 1) return;
  const t_atom_long n = atom_getlong(argv);
  if (n < 0 || n > PICTURE_MAX_WORDS) {
    object_error(&x->p_ob, "replace: %lld words cannot be held", static_cast<long long>(n));
    return;
  }
  auto *block =
      static_cast<t_int32 *>(sysmem_newptrclear(static_cast<t_ptr_size>(n > 0 ? n : 1) * sizeof(t_int32)));
  if (!block) {
    object_error(&x->p_ob, "replace: out of memory for %lld words", static_cast<long long>(n));
    return;
  }
  x->p_data = block;
  x->p_count = n;
}

void picture_set(t_qpicture *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x->p_data || argc < 1) return;
  const t_atom_long offset = atom_getlong(argv);
  if (offset < 0 || offset >= x->p_count) return;  // outside the block: not written
  const t_atom_long room = x->p_count - offset;    // compared so, a huge offset cannot overflow
  for (t_atom_long k = 0; k + 1 < argc && k < room; ++k)
    x->p_data[offset + k] = static_cast<t_int32>(atom_getlong(argv + k + 1));
}

void picture_getpictdata(t_qpicture *x, void **data, t_atom_long *count) {
  if (data) *data = x->p_data;
  if (count) *count = x->p_count;
}

// There is no renderer of the platform's picture format here: no surface.
void picture_getpictsurface(t_qpicture *, void **surface) {
  if (surface) *surface = nullptr;
}

}  // namespace

YOL_BEGIN_C

void picture_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = class_new("picture", yol_method(picture_new), yol_method(picture_free), sizeof(t_qpicture),
                           nullptr, A_GIMME, 0);
    class_addmethod(c, yol_method(picture_replace), "replace", A_GIMME, 0);
    class_addmethod(c, yol_method(picture_set), "set", A_GIMME, 0);
    class_addmethod(c, yol_method(picture_getpictdata), "getpictdata", A_CANT, 0);
    class_addmethod(c, yol_method(picture_getpictsurface), "getpictsurface", A_CANT, 0);
    class_register(CLASS_NOBOX, c);
    s_picture_class = c;
    objmaker_addmess(yol_method(picture_new), "picture", A_GIMME, 0);
  });
}

void picture_recoveralpha(unsigned char *white, const unsigned char *black, t_atom_long npixels) {
  for (t_atom_long i = 0; i < npixels; ++i) {
    unsigned char *w = white + 4 * i;
    const unsigned char *b = black + 4 * i;
    const int alpha = (255 - (w[1] - b[1])) & 0xff;
    w[0] = static_cast<unsigned char>(alpha);
    if (alpha >= 255) continue;
    // A colour that comes to 256 (white at half cover) is kept at 255, not wrapped round to 0.
    for (int ch = 1; ch < 4; ++ch)
      w[ch] = alpha == 0 ? 127
                         : static_cast<unsigned char>(
                               std::clamp(((alpha + w[ch] + b[ch] - 255) * 256) / (2 * alpha), 0, 255));
  }
}

YOL_END_C
