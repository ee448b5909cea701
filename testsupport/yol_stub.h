// A stand-in for the application receiver: an object bound to "yol" while it lives, recording the
// native menus its "updatemenu" is called with (what a menu's populate event sends).
//
//   yoltest::YolStub yol;
//   sysmenu_populate(menu);
//   EXPECT_EQ(yol.updated, std::vector<t_sysmenu *>{menu});
#ifndef YOL_TESTSUPPORT_YOL_STUB_H
#define YOL_TESTSUPPORT_YOL_STUB_H

#include <functional>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmenu.h"

namespace yoltest {

class YolStub {
 public:
  YolStub() {
    ob_ = static_cast<Record *>(object_alloc(record_class()));
    ob_->stub = this;
    saved_ = gensym("yol")->s_thing;
    gensym("yol")->s_thing = &ob_->ob;
  }
  ~YolStub() {
    gensym("yol")->s_thing = saved_;
    object_free(ob_);
  }
  YolStub(const YolStub &) = delete;
  YolStub &operator=(const YolStub &) = delete;

  std::vector<t_sysmenu *> updated;           // every menu "updatemenu" got, in order
  std::function<void(t_sysmenu *)> onupdate;  // runs inside "updatemenu"

 private:
  struct Record {
    t_object ob;
    YolStub *stub;
  };
  static void *updatemenu(Record *x, t_sysmenu *menu) {
    x->stub->updated.push_back(menu);
    if (x->stub->onupdate) x->stub->onupdate(menu);
    return nullptr;
  }
  static t_class *record_class() {
    static t_class *c = [] {
      t_class *k = class_new("yoltest_yolstub", nullptr, nullptr, sizeof(Record), nullptr, 0);
      class_addmethod(k, yol_method(updatemenu), "updatemenu", A_CANT, 0);
      class_register(CLASS_NOBOX, k);
      return k;
    }();
    return c;
  }

  Record *ob_ = nullptr;
  t_object *saved_ = nullptr;
};

}  // namespace yoltest

#endif
