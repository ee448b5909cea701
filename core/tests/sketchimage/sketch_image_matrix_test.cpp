// The image class and named matrices, through a stand-in video/matrix extension bound by this
// program (once bound, the extension stays bound for the process: hence a program of its own).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sketch/sketch.h"
#include "sketchimage/sketchimage.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

using yoltest::L;
using yoltest::S;

// A matrix of the stand-in: its information, its cells and what was asked of it.
struct Matrix {
  t_sketch_matrix_info info{};
  std::vector<unsigned char> cells;
  // Holds the argument of the latest "lock" message. The handler returns the earlier value, which
  // is how a caller can put the lock back as it found it.
  t_ptr_int locked = 0;
  std::vector<std::string> log;

  // Cells for the information's size, rows padded to 16 bytes.
  void shape() {
    const t_int32 w = info.dim[0], h = info.dimcount < 2 ? 1 : info.dim[1];
    info.dimstride[0] = info.planecount;
    // Three pixels of 4 planes take 12 bytes: 12 + 15 = 27, and clearing the low four bits gives
    // 16. Cells count as one byte per plane whatever the type says.
    info.dimstride[1] = (w * info.planecount + 15) & ~15;
    // Reshaping zeroes the cells and may move them, so a pointer that "getdata" gave out earlier
    // must be asked for again.
    cells.assign(static_cast<size_t>(info.dimstride[1]) * static_cast<size_t>(h), 0);
  }
};
// A std::map never moves its elements, so the references from matrix() and the pointers from
// ext_find() survive later insertions.
std::map<std::string, Matrix> s_matrices;

void *ext_method(void *m, t_symbol *s, void *arg) {
  auto *mx = static_cast<Matrix *>(m);
  const std::string sel = s->s_name;
  // "lock" returns before the general log line below, so it is logged once, together with its new
  // value.
  if (sel == "lock") {
    const t_ptr_int was = mx->locked;
    mx->locked = reinterpret_cast<t_ptr_int>(arg);
    mx->log.push_back("lock " + std::to_string(mx->locked));
    return reinterpret_cast<void *>(was);
  }
  mx->log.push_back(sel);
  if (sel == "getinfo") {
    std::memcpy(arg, &mx->info, sizeof mx->info);
  } else if (sel == "setinfo") {
    std::memcpy(&mx->info, arg, sizeof mx->info);
    mx->shape();
  } else if (sel == "getdata") {
    *static_cast<unsigned char **>(arg) = mx->cells.empty() ? nullptr : mx->cells.data();
  }
  return nullptr;
}
// A null result stands for an unknown name or a namespace other than the box one.
void *ext_find(t_symbol *ns, t_symbol *name) {
  if (ns != CLASS_BOX) return nullptr;
  auto it = s_matrices.find(name->s_name);
  return it == s_matrices.end() ? nullptr : &it->second;
}
void *ext_other() { return nullptr; }

// The extension object bound to "pelmor", with its ten entry points.
void bind_extension() {
  t_class *c = class_new("matrix_extension_standin", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  const char *names[] = {"exp_pel_object_getmethod",   "exp_yol_pel_obex_pelob_get",
                         "exp_yol_pel_method_is_attr", "exp_yol_pel_obex_attrlist_get",
                         "exp_pel_mop_ioproc_tosym",   "exp_yol_pel_classex_get",
                         "exp_yol_defer_method",       "exp_yol_pel_usurp_method"};
  class_addmethod(c, yol_method(ext_method), "exp_pel_object_method", A_CANT, 0);
  class_addmethod(c, yol_method(ext_find), "exp_pel_object_findregistered", A_CANT, 0);
  for (const char *n : names) class_addmethod(c, yol_method(ext_other), n, A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  // The object is bound last, when its class already has its methods and is registered.
  gensym("pelmor")->s_thing = static_cast<t_object *>(object_alloc(c));
}

// A name used before keeps its log and lock state; only the information is rewritten and the cells
// zeroed. Nothing is logged, since no message is sent.
Matrix &matrix(const char *name, t_fourcc type, t_int32 planes, t_int32 w, t_int32 h) {
  Matrix &m = s_matrices[name];
  m.info.type = type;
  m.info.planecount = planes;
  m.info.dimcount = 2;
  m.info.dim[0] = w;
  m.info.dim[1] = h;
  m.shape();
  return m;
}

t_atom_long answer(t_sketch_image *x, const char *msg, const char *name) {
  t_atom a = S(name), rv;
  // -99 is none of the expected answers, so a message that sets no result can't pass for 0 or -1.
  atom_setlong(&rv, -99);
  object_method_typed(x, gensym(msg), 1, &a, &rv);
  return atom_getlong(&rv);
}

TEST(NamedMatrices, ExchangedThroughTheExtension) {
  sketch_initclass();
  t_atom size[2] = {L(2), L(2)};
  auto *x = static_cast<t_sketch_image *>(object_new_typed(CLASS_NOBOX, gensym("sketch_image"), 2, size));
  ASSERT_NE(x, nullptr);
  Matrix &in = matrix("in", SKETCH_MATRIX_CHAR, 4, 3, 2);
  EXPECT_EQ(answer(x, "fromnamedmatrix", "in"), -1);  // no extension yet
  EXPECT_TRUE(in.log.empty());

  bind_extension();
  EXPECT_EQ(answer(x, "fromnamedmatrix", "nothing"), -1);
  // Each cell holds its own offset, so a row read from the wrong place shows up as wrong bytes.
  for (size_t i = 0; i < in.cells.size(); ++i) in.cells[i] = static_cast<unsigned char>(i);
  // 7 differs from both the unlocked 0 and the 1 set while copying, so the log proves that the old
  // value returns.
  in.locked = 7;
  ASSERT_EQ(answer(x, "fromnamedmatrix", "in"), 0);
  EXPECT_EQ(x->width, 3);
  EXPECT_EQ(x->height, 2);
  EXPECT_EQ(std::memcmp(x->image->data, in.cells.data(), 12), 0);
  // Row 1 starts at byte 16 in the matrix but at the image's own row stride in the image. Only the
  // 12 pixel bytes are compared, not the padding.
  EXPECT_EQ(std::memcmp(x->image->data + x->image->rowstride, in.cells.data() + 16, 12), 0);
  EXPECT_EQ(in.log, (std::vector<std::string>{"lock 1", "getinfo", "getdata", "lock 7"}));

  // Cells of another type or plane count are refused; the lock comes back all the same.
  for (const auto &[type, planes] : std::vector<std::pair<t_fourcc, t_int32>>{
           {YOL_FOURCC('l', 'o', 'n', 'g'), 4}, {SKETCH_MATRIX_CHAR, 3}}) {
    Matrix &other = matrix("other", type, planes, 5, 5);
    EXPECT_EQ(answer(x, "fromnamedmatrix", "other"), -1);
    EXPECT_EQ(other.locked, 0);
    EXPECT_EQ(x->width, 3);
  }

  // Out: the matrix takes the image's size and type, then its pixels.
  Matrix &out = matrix("out", YOL_FOURCC('f', 'l', 'o', 'a'), 4, 1, 1);
  // Row 1, pixel 2: its bytes 0 and 3 must arrive at cells 16 + 8 = 24 and 16 + 11 = 27.
  unsigned char *p = x->image->data + x->image->rowstride + 8;
  p[0] = 200;
  p[3] = 9;
  ASSERT_EQ(answer(x, "tonamedmatrix", "out"), 0);
  EXPECT_EQ(out.info.dim[0], 3);
  EXPECT_EQ(out.info.dim[1], 2);
  EXPECT_EQ(out.info.dimcount, 2);
  EXPECT_EQ(out.info.type, static_cast<t_fourcc>(SKETCH_MATRIX_CHAR));
  EXPECT_EQ(out.cells[16 + 8], 200);
  EXPECT_EQ(out.cells[16 + 11], 9);
  // The data is asked for again after "setinfo", because that message reshapes the cells.
  EXPECT_EQ(out.log, (std::vector<std::string>{"getinfo", "getdata", "setinfo", "lock 1", "getinfo",
                                               "getdata", "lock 0"}));
  object_free(x);
}

}  // namespace
