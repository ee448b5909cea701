// A small "tabledata" object for tests that read tables by name (table_get): a count and a block
// of 32-bit values, bound to the name while it lives. It counts the "modified" notices the objects
// attached to it hear.
//
//   yoltest::Table t("curve", {0, 25, 100});  // table_get(gensym("curve"), ...) now finds it
#ifndef YOL_TESTSUPPORT_TABLE_DOUBLE_H
#define YOL_TESTSUPPORT_TABLE_DOUBLE_H

#include <utility>
#include <vector>

#include "obj/class_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"

namespace yoltest {

// A "tabledata" object: a count and a block of 32-bit values, bound to a name while it lives.
// Counts the "modified" notices its clients hear.
struct TableData {
  t_object ob;
  t_atom_long *values;
  t_atom_long count;
};

inline void *tabledata_gethandle(TableData *x, t_atom_long ***h) {
  *h = &x->values;
  return nullptr;
}
inline void *tabledata_getsize(TableData *x, t_atom_long *n) {
  *n = x->count;
  return nullptr;
}
inline t_class *tabledata_class() {
  static t_class *c = [] {
    t_class *k = class_new("tabledata", nullptr, nullptr, sizeof(TableData), nullptr, 0);
    class_addmethod(k, yol_method(tabledata_gethandle), "gettabhandle", A_CANT, 0);
    class_addmethod(k, yol_method(tabledata_getsize), "getsize", A_CANT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

struct Watcher {
  t_object ob;
  int modified;
};
inline t_yol_err watcher_notify(Watcher *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("modified")) ++x->modified;
  return YOL_ERR_NONE;
}
inline t_class *watcher_class() {
  static t_class *c = [] {
    t_class *k = class_new("yoltest_tablewatcher", nullptr, nullptr, sizeof(Watcher), nullptr, 0);
    class_addmethod(k, yol_method(watcher_notify), "notify", A_CANT, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class Table {
 public:
  Table(const char *name, std::vector<t_atom_long> v) : name_(gensym(name)), data_(std::move(v)) {
    t_ = static_cast<TableData *>(object_alloc(tabledata_class()));
    t_->values = data_.empty() ? nullptr : data_.data();
    t_->count = static_cast<t_atom_long>(data_.size());
    w_ = static_cast<Watcher *>(object_alloc(watcher_class()));
    object_attach_byptr_register(w_, t_, gensym("nobox"));
    prev_ = name_->s_thing;
    name_->s_thing = &t_->ob;
  }
  ~Table() {
    name_->s_thing = prev_;
    object_detach_byptr(w_, t_);
    object_free(w_);
    object_free(t_);
  }
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  const std::vector<t_atom_long> &values() const { return data_; }
  int modified() const { return w_->modified; }

 private:
  t_symbol *name_;
  std::vector<t_atom_long> data_;
  TableData *t_ = nullptr;
  Watcher *w_ = nullptr;
  t_object *prev_ = nullptr;
};

}  // namespace yoltest

#endif
