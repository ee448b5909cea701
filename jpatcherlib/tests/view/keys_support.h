// What the tests of the patcher component's keys share: an application receiver that stands in for
// the program's while a test runs (it answers "lookupcommand" from a small table of patcher key
// commands and records every lookup and "docintro"), and a key and a keyup object in the patcher
// whose character and key code outlets feed recorder boxes.
#ifndef YOL_JPATCHER_TESTS_VIEW_KEYS_SUPPORT_H
#define YOL_JPATCHER_TESTS_VIEW_KEYS_SUPPORT_H

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "view/edit_testclass.h"
#include "yol/ext_internals.h"
#include "yol/jpatcher_component.h"

namespace keystest {

struct App {
  t_object ob;
};

struct AppLog {
  std::vector<std::string> lookups;  // "<context> <key>"
  int docintro = 0;
  std::map<std::string, std::vector<t_atom>> commands;  // key: the command's record
};
inline AppLog &applog() {
  static AppLog l;
  return l;
}

inline t_yol_err app_lookupcommand(App *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (argc < 2) return 0;
  const std::string key = atom_getsym(argv + 1)->s_name;
  applog().lookups.push_back(std::string(atom_getsym(argv)->s_name) + " " + key);
  auto it = applog().commands.find(key);
  if (it != applog().commands.end())
    atom_setobj(rv, it->second.data());
  else
    atom_setsym(rv, gensym(""));
  return 0;
}
inline void app_docintro(App *) { ++applog().docintro; }

// Bound to "yol" for its lifetime; the program's receiver (if any) comes back after it.
class AppStandin {
 public:
  AppStandin() {
    static t_class *c = [] {
      t_class *k = class_new("keystestapp", nullptr, nullptr, sizeof(App), nullptr, 0);
      class_addmethod(k, yol_method(app_lookupcommand), "lookupcommand", A_GIMMEBACK, 0);
      class_addmethod(k, yol_method(app_docintro), "docintro", A_CANT, 0);
      class_register(CLASS_NOBOX, k);
      return k;
    }();
    applog() = AppLog{};
    app_ = static_cast<App *>(object_alloc(c));
    saved_ = gensym("yol")->s_thing;
    gensym("yol")->s_thing = &app_->ob;
  }
  ~AppStandin() {
    gensym("yol")->s_thing = saved_;
    object_free(app_);
    applog() = AppLog{};
  }
  // The key's command: the view's message with these numbers as its arguments.
  static void define(const std::string &key, const char *message, const std::vector<double> &args) {
    std::vector<t_atom> record(3 + args.size());
    atom_setlong(&record[0], static_cast<t_atom_long>(args.size()));
    atom_setlong(&record[1], 0);
    atom_setsym(&record[2], gensym(message));
    for (size_t i = 0; i < args.size(); ++i) atom_setfloat(&record[3 + i], args[i]);
    applog().commands[key] = record;
  }

 private:
  App *app_ = nullptr;
  t_object *saved_ = nullptr;
};

// A fixture over Base (a patcher fixture) with the stand-in application receiver, and a key and a
// keyup object in the patcher whose outlets feed recorder boxes (at x 1000, 1100 and 2000).
template <class Base>
class WithKeys : public Base {
 protected:
  static constexpr double kDownCharacter = 1000, kDownCode = 1100, kUpCharacter = 2000;
  void SetUp() override {
    Base::SetUp();
    if (this->IsSkipped()) return;
    app_ = std::make_unique<AppStandin>();
    key_initclass();
    keyup_initclass();
    t_object *down = edittest::objectbox(this->patcher, "key", 1000, 400);
    t_object *up = edittest::objectbox(this->patcher, "keyup", 2000, 400);
    this->connect(down, 0, this->box(kDownCharacter), 0);
    this->connect(down, 1, this->box(kDownCode), 0);
    this->connect(up, 0, this->box(kUpCharacter), 0);
    PatcherComponent::s_current_keys_down.clear();
    apitest::received().clear();
  }
  void TearDown() override {
    PatcherComponent::s_current_keys_down.clear();
    app_.reset();
    Base::TearDown();
  }
  // The values that reached the recorder at x, in order (taken: the next call starts afresh).
  static std::vector<t_atom_long> at(double x) {
    std::vector<t_atom_long> v;
    auto &r = apitest::received();
    for (auto it = r.begin(); it != r.end();) {
      if (it->x == x) {
        v.push_back(it->value);
        it = r.erase(it);
      } else {
        ++it;
      }
    }
    return v;
  }
  // The characters of the keys that went down and came up, and the key codes that went down.
  static std::vector<t_atom_long> downs() { return at(kDownCharacter); }
  static std::vector<t_atom_long> ups() { return at(kUpCharacter); }
  static std::vector<t_atom_long> codes() { return at(kDownCode); }

  std::unique_ptr<AppStandin> app_;
};

}  // namespace keystest

#endif
