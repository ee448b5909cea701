// The application: the toolkit's application object, the event-loop object "yolapplication" with
// its timer, and the command line.
#include <sys/stat.h>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app_internal.h"
#include "files/loader_internal.h"
#include "sched/abort_internal.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_loader.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"

namespace {

t_class *s_yolapplication_class = nullptr;
t_yolapplication *s_instance = nullptr;
t_symbol *s_eventinterval = nullptr;

t_object *receiver() { return reinterpret_cast<t_object *>(yolapp_receiver()); }

// The event-loop timer: its first firing comes 1 ms after it is installed, then one every period.
// The tick runs from a message the timer posts (at most one waits or runs at a time), not inside
// the timer's callback: the toolkit holds every timer while a timer callback is running, so a
// modal loop the tick starts (a pop-up menu, a dialog) would stall all timers, the windows'
// repaints among them, until the toolkit's timer thread gave up waiting for it.
class EventTimer : public juce::Timer {
 public:
  explicit EventTimer(int period) : period_(period), state_(std::make_shared<State>()) { startTimer(1); }
  ~EventTimer() override {
    stopTimer();
    state_->alive = false;  // a tick already posted does not run
  }
  void timerCallback() override {
    if (getTimerInterval() != period_) startTimer(period_);
    if (state_->inflight) return;
    state_->inflight = true;
    juce::MessageManager::callAsync([state = state_] {
      struct Done {
        State &s;
        ~Done() { s.inflight = false; }
      } done{*state};
      if (state->alive) yol_tick();
    });
  }

 private:
  struct State {
    bool inflight = false;
    bool alive = true;
  };
  int period_;
  std::shared_ptr<State> state_;
};

void *yolapplication_new() {
  auto *x = static_cast<t_yolapplication *>(object_alloc(s_yolapplication_class));
  if (!x) return nullptr;
  x->a_level = 0;
  x->a_timer = nullptr;
  gensym("yolapplication")->s_thing = &x->a_ob;
  if (t_object *yol = receiver()) object_attach_byptr(x, yol);
  return x;
}

void yolapplication_free(t_yolapplication *) {}

t_atom_long yolapplication_run(t_yolapplication *x) {
  const t_int32 level = ++x->a_level;
  auto *mm = juce::MessageManager::getInstance();
  while (x->a_level == level) {
    if (!mm->runDispatchLoopUntil(50)) break;  // the application is quitting
  }
  return 0;
}

t_atom_long yolapplication_quit(t_yolapplication *x, t_atom_long force) {
  if (x->a_level > 0) {
    --x->a_level;
  } else if (force) {
    juce::JUCEApplicationBase::quit();
  }
  return 0;
}

t_atom_long yolapplication_notify(t_yolapplication *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (msg == gensym("attr_modified") && sender == receiver() && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, gensym("getname")));
    if (name == s_eventinterval) yolapplication_setupeventtimer(x);
  }
  return 0;
}

// Removes enclosing quotes from a command line.
std::string unquote(std::string text) {
  while (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') ||
                              (text.front() == '\'' && text.back() == '\'')))
    text = text.substr(1, text.size() - 2);
  return text;
}

// Why a command line's file cannot be opened, before the loader is asked: null when it may be.
const char *unopenable_reason(const std::string &path, char *buf, size_t size) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return "no such file";
    std::snprintf(buf, size, "cannot be opened: %s", std::strerror(errno));
    return buf;
  }
  if (S_ISDIR(st.st_mode)) return "cannot be opened: it is a folder";
  if (access(path.c_str(), R_OK) != 0) {
    std::snprintf(buf, size, "cannot be opened: %s", std::strerror(errno));
    return buf;
  }
  return nullptr;
}

// Posts why the command line's file did not open, naming it as it was given: always, for with a
// display the user who named the file finds the reason in the console.
t_atom_long refuse(const std::string &given, const char *reason) {
  error("%s: %s: %s", sysinfo_appname(), given.c_str(), reason);
  return YOLAPP_EXIT_UNOPENED;
}

}  // namespace

YOL_BEGIN_C

void yolapplication_initclass(void) {
  if (s_yolapplication_class) return;
  t_class *c = class_new("yolapplication", yol_method(yolapplication_new),
                         yol_method(yolapplication_free), sizeof(t_yolapplication), nullptr, 0);
  class_addmethod(c, yol_method(yolapplication_run), "run", A_CANT, 0);
  class_addmethod(c, yol_method(yolapplication_quit), "quit", A_CANT, 0);
  class_addmethod(c, yol_method(yolapplication_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_yolapplication_class = c;
  s_eventinterval = gensym("eventinterval");
}

t_yolapplication *yolapplication_instance(void) {
  if (!s_instance)
    s_instance = static_cast<t_yolapplication *>(object_new(CLASS_NOBOX, gensym("yolapplication")));
  return s_instance;
}

t_atom_long yolapplication_eventinterval(void) {
  t_object *yol = receiver();
  t_atom_long interval = yol ? object_attr_getlong(yol, s_eventinterval) : 2;
  return interval <= 0 ? 1 : interval;
}

void yolapplication_setupeventtimer(t_yolapplication *x) {
  if (!x) return;
  yolapplication_destroyeventtimer(x);
  x->a_timer = new EventTimer(static_cast<int>(yolapplication_eventinterval()));
}

void yolapplication_destroyeventtimer(t_yolapplication *x) {
  if (!x || !x->a_timer) return;
  delete static_cast<EventTimer *>(x->a_timer);
  x->a_timer = nullptr;
}

t_atom_long yolapp_processcommandline(const char *commandline, t_atom_long report) {
  const std::string given = unquote(commandline ? commandline : "");
  if (given.empty()) {
    if (report) post("usage: %s FILE (a patcher or a message-text file)", sysinfo_appname());
    return YOLAPP_EXIT_NOTHING;
  }
  juce::String text = juce::String::fromUTF8(given.c_str());
  if (!juce::File::isAbsolutePath(text))
    text = juce::File::getCurrentWorkingDirectory().getChildFile(text).getFullPathName();
  char reasonbuf[256];
  if (const char *reason = unopenable_reason(text.toStdString(), reasonbuf, sizeof reasonbuf))
    return refuse(given, reason);
  const juce::CharPointer_UTF16 utf16 = text.toUTF16();
  const std::u16string wide(reinterpret_cast<const char16_t *>(utf16.getAddress()));
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = {0};
  if (path_fromunicodepathname(reinterpret_cast<const unsigned short *>(wide.c_str()), &folder, name, 1) != 0)
    return refuse(given, "no such file");
  // The file runs under the main thread's abort point: a loop in its loadbangs is stopped and
  // reported as anywhere else, and the file counts as opened.
  t_atom_long handled = 0;
  t_atom_long outcome = LOADER_OUTCOME_OPENED;
  if (yol::sysexception_try(0, [&] { handled = dropload_extended(name, folder, &outcome); }) != 0)
    return YOLAPP_EXIT_OPENED;
  if (!handled || outcome == LOADER_OUTCOME_NOTDOCUMENT)
    return refuse(given, "cannot be opened: not a patcher or a message-text file");
  if (outcome == LOADER_OUTCOME_FAILED) return refuse(given, "cannot be opened: it failed to load");
  return YOLAPP_EXIT_OPENED;
}

YOL_END_C
