// The file watcher: tells a target object "filechanged" when a watched file's modification date
// advances (polled every 1.5 seconds) or a watched folder's contents change (inotify). The clock
// fires at timer level and only sets the queue element; the check and the notice run on the main
// thread.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "obj/selectorcall.h"
#include "files/path_internal.h"
#include "files/sysfile_internal.h"
#include "obj/class_internal.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"

struct _filewatcher {
  t_object f_ob;
  t_object *f_target;   // receives "filechanged"
  short f_path;         // the folder holding the file, or the watched folder
  char f_name[256];     // the file's name; empty for a folder
  t_uint32 f_lastdate;  // the modification date last seen (seconds since 1904)
  int64_t f_lastns;     // the same, to the nanosecond: changes within one second still count
  t_clock *f_clock;     // timer level: sets the queue element
  t_qelem *f_qelem;     // main thread: the check
  short f_running;      // 1 once started
  int f_wd;             // the folder's inotify watch, or -1 when not subscribed
};

namespace {

constexpr double kPollInterval = 1500.0;  // ms between two checks of a watched file
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF;

t_messlist *s_filewatcher_class = nullptr;

// Folder subscriptions: one inotify descriptor for the process; each watch lists the watchers
// subscribed to it (two watchers of one folder share the watch). Made on first use, never freed, so
// the notification thread can outlive everything else.
struct Subscriptions {
  std::mutex lock;
  int fd = -1;
  std::unordered_map<int, std::vector<t_filewatcher *>> watchers;
  bool thread_started = false;
};
Subscriptions *s_subs = nullptr;
std::mutex s_subs_make;
std::atomic<bool> s_background{true};

Subscriptions *subs() {
  std::lock_guard<std::mutex> g(s_subs_make);
  if (!s_subs) s_subs = new Subscriptions;
  return s_subs;
}

// Reads every pending event without waiting; for each change of a folder's contents the clocks of
// its watchers are set to fire at once. Call with the subscriptions' lock held.
void dispatch_locked(Subscriptions *s) {
  if (s->fd < 0) return;
  alignas(struct inotify_event) char buf[8192];
  for (;;) {
    ssize_t n = read(s->fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    for (ssize_t off = 0; off < n;) {
      const struct inotify_event *ev = reinterpret_cast<const struct inotify_event *>(buf + off);
      off += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
      auto it = s->watchers.find(ev->wd);
      if (it == s->watchers.end()) continue;
      if (ev->mask & IN_IGNORED) {  // the folder is gone: its watch no longer exists
        for (t_filewatcher *w : it->second) w->f_wd = -1;
        s->watchers.erase(it);
        continue;
      }
      for (t_filewatcher *w : it->second) clock_delay(w->f_clock, 0);
    }
  }
}

void notification_thread(Subscriptions *s) {
  for (;;) {
    struct pollfd p = {s->fd, POLLIN, 0};
    int r = poll(&p, 1, -1);
    if (r < 0 && errno != EINTR) return;
    if (r > 0) {
      std::lock_guard<std::mutex> g(s->lock);
      dispatch_locked(s);
    }
  }
}

// Subscribes the watcher to its folder's changes; 0 or a file error code.
t_atom_long subscribe(t_filewatcher *x, const char *folder) {
  Subscriptions *s = subs();
  std::lock_guard<std::mutex> g(s->lock);
  if (s->fd < 0) {
    s->fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (s->fd < 0) return yol_files::last_error();
  }
  int wd = inotify_add_watch(s->fd, folder, kFolderEvents | IN_ONLYDIR);
  if (wd < 0) return yol_files::last_error();
  x->f_wd = wd;
  s->watchers[wd].push_back(x);
  if (!s->thread_started && s_background.load()) {
    s->thread_started = true;
    std::thread(notification_thread, s).detach();
  }
  return 0;
}

void unsubscribe(t_filewatcher *x) {
  if (x->f_wd < 0) return;
  Subscriptions *s = subs();
  std::lock_guard<std::mutex> g(s->lock);
  auto it = s->watchers.find(x->f_wd);
  if (it != s->watchers.end()) {
    std::vector<t_filewatcher *> &v = it->second;
    for (size_t i = 0; i < v.size(); i++)
      if (v[i] == x) {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    if (v.empty()) {
      inotify_rm_watch(s->fd, x->f_wd);
      s->watchers.erase(it);
    }
  }
  x->f_wd = -1;
}

// The item's modification date, to the nanosecond; false when it cannot be read.
// The item's modification date as path_getfilemoddate gives it, and in nanoseconds (one look).
bool moddate(const t_filewatcher *x, t_uint32 *date, int64_t *ns) {
  std::string p;
  struct stat st;
  if (!yol_files::native_name(x->f_path, x->f_name, p, false) || stat(p.c_str(), &st) != 0) return false;
  *date = yol_files::date_1904(st.st_mtim.tv_sec);
  *ns = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return true;
}

void filewatcher_tick(t_filewatcher *x) { qelem_set(x->f_qelem); }

void filewatcher_free(t_filewatcher *x) {
  if (x->f_running) filewatcher_stop(x);
  clock_free(x->f_clock);
  qelem_free(x->f_qelem);
  x->f_clock = nullptr;
  x->f_qelem = nullptr;
}

void filewatcher_classinit(t_atom_long) {
  c_new(gensym("filewatcher"), yol_method(filewatcher_free), static_cast<t_int16>(sizeof(t_filewatcher)), 0, 0);
}

}  // namespace

YOL_BEGIN_C

t_filewatcher *filewatcher_new(t_object *target, short path, const char *name) {
  t_filewatcher *x = static_cast<t_filewatcher *>(obj_new(&s_filewatcher_class, filewatcher_classinit));
  if (!x) return nullptr;
  x->f_target = target;
  x->f_name[0] = 0;
  x->f_wd = -1;
  x->f_running = 0;
  x->f_lastdate = 0;
  x->f_lastns = 0;
  short sub = 0;
  if (name && *name && path <= 0 && path_namesfolder(path, name, 1) && path_getpath(path, name, &sub) == 0) {
    x->f_path = sub;  // a folder is watched through its own id
  } else {
    x->f_path = path;
    if (name) std::snprintf(x->f_name, sizeof x->f_name, "%s", name);
  }
  x->f_clock = clock_new(x, yol_method(filewatcher_tick));
  x->f_qelem = qelem_new(x, yol_method(filewatcher_check));
  if (!x->f_clock || !x->f_qelem) {
    freeobject(&x->f_ob);
    return nullptr;
  }
  return x;
}

void filewatcher_start(t_filewatcher *x) {
  if (!x || x->f_path > 0) return;  // files inside collectives are not watched
  if (!moddate(x, &x->f_lastdate, &x->f_lastns)) {
    char full[MAX_PATH_CHARS];
    if (path_topotentialname(x->f_path, x->f_name, full, 0) != 0) std::snprintf(full, sizeof full, "%s", x->f_name);
    post("filewatcher_start: file [%s] doesn't appear to exist", full);
    return;
  }
  unsubscribe(x);  // a watcher started twice keeps one subscription
  std::string native;
  if (!yol_files::native_name(x->f_path, x->f_name, native, true)) {
    error("filewatcher: %s: can't find file", x->f_name);
    return;
  }
  if (x->f_name[0]) {
    x->f_running = 1;
    clock_delay(x->f_clock, 0);
    return;
  }
  // A folder: its native name is the one its reference gives.
  t_atom_long err = subscribe(x, native.c_str());
  if (err) error("filewatcher: %s: can't subscribe to file, error %d", x->f_name, static_cast<int>(err));
  x->f_running = 1;
}

void filewatcher_stop(t_filewatcher *x) {
  if (!x) return;
  unsubscribe(x);
  clock_unset(x->f_clock);
  qelem_unset(x->f_qelem);
}

void filewatcher_check(t_filewatcher *x) {
  if (!x || x->f_path > 0) return;
  t_uint32 date = 0;
  int64_t ns = 0;
  if (!moddate(x, &date, &ns)) {
    date = 0;  // a missing file reads as date 0: no notice, and polling goes on
    ns = 0;
  }
  if (ns > x->f_lastns) {
    x->f_lastdate = date;
    x->f_lastns = ns;
    if (x->f_target) {
      method f = getfn(x->f_target, gensym("filechanged"));
      if (f) selector_call<void *(*)(t_object *, char *, short)>(f, x->f_target, static_cast<char *>(x->f_name), x->f_path);
    }
  }
  if (x->f_running && x->f_name[0]) clock_fdelay(x->f_clock, kPollInterval);
}

void filewatch_setbackground(t_atom_long on) { s_background.store(on != 0); }

void filewatch_dispatch(void) {
  Subscriptions *s = subs();
  std::lock_guard<std::mutex> g(s->lock);
  dispatch_locked(s);
}

t_atom_long filewatcher_issubscribed(t_filewatcher *x) { return x && x->f_wd >= 0 ? 1 : 0; }

YOL_END_C
