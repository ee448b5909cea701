// The weak hold of the console on the objects that post: a line waiting in the queue or a row keeps
// the object only as long as it lives. The kernel's free path tells the table of every object it
// frees (through its unregister step, before the class's free function runs); the object's record
// goes and its rows forget it. An object that posts while it is being freed (from its own free
// function) gets no hold: each thread remembers the objects it is freeing while frees run.
#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "obj/class_internal.h"
#include "tools/console/console_internal.h"

namespace {

struct Holder {
  uint64_t id;
  t_int32 holds;  // queued lines and the pending line
  std::unordered_set<t_postrow *> rows;
};

struct Table {
  std::mutex lock;
  std::unordered_map<t_object *, Holder> holders;
  uint64_t next = 1;
};

// The objects this thread has begun to free. The kernel says only whether a free runs on any
// thread, so the list is emptied when none runs, started afresh by an outermost free, and kept short
// (plain storage: frees made while the program ends find it still there).
constexpr int kFreeingMax = 64;
thread_local t_object *t_freeing[kFreeingMax];
thread_local int t_nfreeing = 0;

bool being_freed_here(t_object *x) {
  if (!t_nfreeing) return false;
  if (!within_freeobject()) {
    t_nfreeing = 0;
    return false;
  }
  return std::find(t_freeing, t_freeing + t_nfreeing, x) != t_freeing + t_nfreeing;
}

Table &table() {
  static Table *t = new Table;  // outlives every object freed at exit
  return *t;
}

t_atom_long (*s_unregister)(t_object *) = nullptr;
std::atomic<size_t> s_holders{0};  // records in the table (written under its lock)
std::once_flag s_installed;

void drop_if_unused(Table &t, std::unordered_map<t_object *, Holder>::iterator it) {
  if (it->second.holds <= 0 && it->second.rows.empty()) {
    t.holders.erase(it);
    s_holders.store(t.holders.size(), std::memory_order_release);
  }
}

// The kernel's unregister step, then the object's record goes when the object is really freed.
t_atom_long free_hook(t_object *x) {
  if (s_unregister && s_unregister(x)) return 1;
  if (!console_keepslines()) return 0;
  if (within_freeobject() <= 1 || t_nfreeing >= kFreeingMax) t_nfreeing = 0;
  t_freeing[t_nfreeing++] = x;
  // Most frees find no record: the lock is taken only while there are any.
  if (s_holders.load(std::memory_order_acquire) == 0) return 0;
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.holders.find(x);
  if (it != t.holders.end()) {
    for (t_postrow *row : it->second.rows) row->object = nullptr;
    t.holders.erase(it);
    s_holders.store(t.holders.size(), std::memory_order_release);
  }
  return 0;
}

}  // namespace

t_consoleref console_weak_hold(t_object *x) {
  if (!x || x->o_magic != OB_MAGIC || being_freed_here(x)) return {nullptr, 0};
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto [it, made] = t.holders.try_emplace(x);
  if (made) {
    it->second.id = t.next++;
    s_holders.store(t.holders.size(), std::memory_order_release);
  }
  it->second.holds++;
  return {x, it->second.id};
}

t_consoleref console_weak_again(const t_consoleref &r) {
  if (!r.object) return {nullptr, 0};
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.holders.find(r.object);
  if (it == t.holders.end() || it->second.id != r.id) return {nullptr, 0};
  it->second.holds++;
  return r;
}

void console_weak_release(const t_consoleref &r) {
  if (!r.object) return;
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.holders.find(r.object);
  if (it == t.holders.end() || it->second.id != r.id) return;
  it->second.holds--;
  drop_if_unused(t, it);
}

t_object *console_weak_get(const t_consoleref &r) {
  if (!r.object) return nullptr;
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.holders.find(r.object);
  return it != t.holders.end() && it->second.id == r.id ? r.object : nullptr;
}

void console_weak_addrow(t_postrow *row, const t_consoleref &r) {
  row->object = nullptr;
  if (!r.object) return;
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.holders.find(r.object);
  if (it == t.holders.end() || it->second.id != r.id) return;
  it->second.rows.insert(row);
  row->object = r.object;
}

void console_weak_droprow(t_postrow *row) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (!row->object) return;
  auto it = t.holders.find(row->object);
  row->object = nullptr;
  if (it == t.holders.end()) return;
  it->second.rows.erase(row);
  drop_if_unused(t, it);
}

t_object *console_weak_rowobject(t_postrow *row) {
  Table &t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  return row ? row->object : nullptr;
}

void console_weak_install() {
  std::call_once(s_installed, [] {
    t_freeobject_hooks hooks;
    freeobject_gethooks(&hooks);
    s_unregister = hooks.unregister;
    hooks.unregister = free_hook;
    freeobject_sethooks(&hooks);
  });
}
