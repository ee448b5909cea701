// The look-ups a patcher keeps beside its lists: boxes by id, the patcher's own boxes and cords, and
// each box's cords by their source and destination. One mutex guards every patcher's index (the
// lists lock themselves; the index is taken the same way, by whichever thread asks).
//
// The tables are open-addressed arrays of pointer pairs, so that a large patcher pays a few words
// per box and cord for them.
#include "patcher/jpatcher_index.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "yol/ext_linklist.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"
#include "yol/jpatchline.h"

namespace {

// Pairs of pointers by their first, open-addressed with linear probing; a key may come more than
// once (a table of the cords of each box). Null keys are not stored.
class PairTable {
 public:
  void insert(const void *key, const void *value) {
    if ((live_ + gone_ + 1) * 4 > slots_.size() * 3) grow();
    for (std::size_t i = start(key);; i = next(i)) {
      Pair &p = slots_[i];
      if (p.key && p.key != kGone) continue;
      if (p.key == kGone) --gone_;
      p = Pair{key, value};
      ++live_;
      return;
    }
  }
  // One walk of the key's run: the value of the first pair with the key when there is one (nothing
  // is stored), else null after storing (key, value).
  const void *find_or_insert(const void *key, const void *value) {
    if ((live_ + gone_ + 1) * 4 > slots_.size() * 3) grow();
    Pair *free = nullptr;
    for (std::size_t i = start(key);; i = next(i)) {
      Pair &p = slots_[i];
      if (p.key == key) return p.value ? p.value : kPresent;
      if (p.key == kGone) {
        if (!free) free = &p;
        continue;
      }
      if (p.key) continue;
      if (free)
        --gone_;
      else
        free = &p;
      *free = Pair{key, value};
      ++live_;
      return nullptr;
    }
  }
  // What find_or_insert answers for a key held with a null value.
  static inline const void *const kPresent = reinterpret_cast<const void *>(2);
  // The value of the first pair with the key, or null.
  const void *find(const void *key) const {
    const void *found = nullptr;
    each(key, [&](const void *v) {
      found = v;
      return false;
    });
    return found;
  }
  // f(value) for each pair with the key, until f answers false.
  template <class F>
  void each(const void *key, F f) const {
    if (slots_.empty()) return;
    for (std::size_t i = start(key); slots_[i].key; i = next(i))
      if (slots_[i].key == key && !f(slots_[i].value)) return;
  }
  // Takes out the pair (key, value), or the first pair with the key when value is null; whether
  // there was one.
  bool erase(const void *key, const void *value = nullptr) {
    if (slots_.empty()) return false;
    for (std::size_t i = start(key); slots_[i].key; i = next(i)) {
      Pair &p = slots_[i];
      if (p.key != key || (value && p.value != value)) continue;
      p.key = kGone;
      --live_;
      ++gone_;
      return true;
    }
    return false;
  }
  std::size_t size() const { return live_; }
  void clear() {
    slots_.clear();
    live_ = gone_ = 0;
  }

 private:
  struct Pair {
    const void *key;
    const void *value;
  };
  static inline const void *const kGone = reinterpret_cast<const void *>(1);  // a key taken out

  std::size_t start(const void *key) const {
    auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(h >> 20) & (slots_.size() - 1);
  }
  std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }
  void grow() {
    std::vector<Pair> old;
    old.swap(slots_);
    std::size_t n = 16;
    while (n * 3 < (live_ + 1) * 8) n *= 2;  // at most 3/8 full after growing
    slots_.assign(n, Pair{nullptr, nullptr});
    live_ = gone_ = 0;
    for (const Pair &p : old)
      if (p.key && p.key != kGone) insert(p.key, p.value);
  }

  std::vector<Pair> slots_;
  std::size_t live_ = 0, gone_ = 0;
};

struct Index {
  PairTable boxes;  // box -> the id it was filed under in byid (null while byid is stale)
  PairTable byid;   // id -> box
  // After the box list was read again, byid is filled on the first look-up by id (the list may
  // hold other objects than boxes, whose ids only a look-up by id reads, as a walk of the list does).
  bool byid_stale = false;
  bool sharedids = false;  // two boxes have one id: byid does not answer, the list is walked
  PairTable lines;         // cord -> when it was linked (the list holds the newest first)
  PairTable from;          // source box -> its cords
  PairTable to;            // destination box -> its cords (filed once the cord has one)
  std::uintptr_t stamp = 0;
};

std::mutex s_lock;
std::unordered_map<const t_jpatcher *, Index> s_indexes;
t_atom_long s_rebuilds = 0;
// The index found last (a load asks for one patcher's thousands of times in a row); the map's
// elements stay where they are until erased.
const t_jpatcher *s_last = nullptr;
Index *s_lastindex = nullptr;

t_symbol *id_of(const void *box) { return reinterpret_cast<const t_jbox *>(box)->b_id; }
const t_jpatchline *line_of(const void *line) { return reinterpret_cast<const t_jpatchline *>(line); }
std::uintptr_t stamp_of(const Index &ix, const void *line) {
  return reinterpret_cast<std::uintptr_t>(ix.lines.find(line));
}

void file_id(Index &ix, const void *box) {
  t_symbol *id = id_of(box);
  ix.boxes.erase(box);
  ix.boxes.insert(box, id);
  const void *held = ix.byid.find(id);
  if (!held)
    ix.byid.insert(id, box);
  else if (held != box)
    ix.sharedids = true;
}

// Forgets every box. The next question files them again from the list (also when the list has
// become empty meanwhile: byid then answers nothing until the list is read).
void forget_boxes(Index &ix) {
  ix.boxes.clear();
  ix.byid.clear();
  ix.sharedids = false;
  ix.byid_stale = true;
}

// Files a cord; unless once, also one that is filed already (the list holds it twice).
void add_line(Index &ix, t_object *line, bool once) {
  const t_jpatchline *l = line_of(line);
  const void *stamp = reinterpret_cast<const void *>(ix.stamp + 1);
  if (once) {
    if (ix.lines.find_or_insert(line, stamp)) return;  // one walk of the table either way
  } else {
    ix.lines.insert(line, stamp);
  }
  ++ix.stamp;
  if (l->l_box1) ix.from.insert(l->l_box1, line);
  if (l->l_box2) ix.to.insert(l->l_box2, line);
}

// A cord's ends do not change once it is linked, except the destination of a pending one, which is
// filed when it comes: the ends it stands under are its present ends.
void remove_line(Index &ix, const void *line) {
  if (!ix.lines.erase(line)) return;
  const t_jpatchline *l = line_of(line);
  if (l->l_box1) ix.from.erase(l->l_box1, line);
  if (l->l_box2) ix.to.erase(l->l_box2, line);
}

// The list's elements, front to back.
std::vector<t_object *> elements(t_linklist *l) {
  const t_atom_long n = l ? linklist_getsize(l) : 0;
  std::vector<t_object *> v(static_cast<std::size_t>(n > 0 ? n : 0));
  if (n > 0) {
    const t_atom_long got = linklist_makearray(l, reinterpret_cast<void **>(v.data()), n);
    v.resize(static_cast<std::size_t>(got > 0 ? got : 0));  // -1: emptied in between
  }
  return v;
}

Index *find_index(const t_jpatcher *x) {
  if (x == s_last) return s_lastindex;
  auto it = s_indexes.find(x);
  if (it == s_indexes.end()) return nullptr;
  s_last = x;
  s_lastindex = &it->second;
  return s_lastindex;
}

// The index of a patcher that has one, built again from a list that was changed behind its back.
Index *index_of(t_jpatcher *x) {
  Index *found = find_index(x);
  if (!found) return nullptr;
  Index &ix = *found;
  if (static_cast<std::size_t>(linklist_getsize(x->p_boxes)) != ix.boxes.size()) {
    ++s_rebuilds;
    forget_boxes(ix);
    for (t_object *b : elements(x->p_boxes)) ix.boxes.insert(b, nullptr);
  }
  if (static_cast<std::size_t>(linklist_getsize(x->p_lines)) != ix.lines.size()) {
    ++s_rebuilds;
    ix.lines.clear();
    ix.from.clear();
    ix.to.clear();
    std::vector<t_object *> v = elements(x->p_lines);
    for (auto l = v.rbegin(); l != v.rend(); ++l) add_line(ix, *l, false);
  }
  return &ix;
}

}  // namespace

void jpatcher_index_new(t_jpatcher *x) {
  if (!x || !x->p_boxes || !x->p_lines) return;
  std::lock_guard<std::mutex> g(s_lock);
  s_indexes[x];
}

void jpatcher_index_free(t_jpatcher *x) {
  std::lock_guard<std::mutex> g(s_lock);
  if (x == s_last) s_last = nullptr;
  s_indexes.erase(x);
}

void jpatcher_index_linkbox(t_jpatcher *x, t_object *box) {
  std::lock_guard<std::mutex> g(s_lock);
  Index *ix = find_index(x);
  if (!ix) return;
  // Filed under the id it has now, unless it is filed already (one walk of each table).
  t_symbol *id = ix->byid_stale ? nullptr : id_of(box);
  if (ix->boxes.find_or_insert(box, id) || !id) return;
  const void *held = ix->byid.find_or_insert(id, box);
  if (held && held != box) ix->sharedids = true;
}

void jpatcher_index_unlinkbox(t_jpatcher *x, t_object *box) {
  std::lock_guard<std::mutex> g(s_lock);
  Index *ix = find_index(x);
  if (!ix) return;
  bool listed = false;
  t_symbol *id = nullptr;
  ix->boxes.each(box, [&](const void *v) {
    listed = true;
    id = static_cast<t_symbol *>(const_cast<void *>(v));
    return false;
  });
  if (!listed) return;
  ix->boxes.erase(box);
  if (!ix->byid_stale) ix->byid.erase(id, box);
  // The box a shared id named may be gone: the next look-up builds the index again.
  if (ix->sharedids) forget_boxes(*ix);
}

void jpatcher_index_linkline(t_jpatcher *x, t_object *line) {
  std::lock_guard<std::mutex> g(s_lock);
  if (Index *ix = find_index(x)) add_line(*ix, line, true);
}

void jpatcher_index_unlinkline(t_jpatcher *x, t_object *line) {
  std::lock_guard<std::mutex> g(s_lock);
  if (Index *ix = find_index(x)) remove_line(*ix, line);
}

void jpatcher_index_lineends(t_jpatcher *x, t_object *line) {
  std::lock_guard<std::mutex> g(s_lock);
  Index *ix = find_index(x);
  if (!ix || !ix->lines.find(line)) return;
  const t_jpatchline *l = line_of(line);
  if (!l->l_box2) return;
  bool filed = false;
  ix->to.each(l->l_box2, [&](const void *v) { return !(filed = v == line); });
  if (!filed) ix->to.insert(l->l_box2, line);
}

t_object *jpatcher_index_boxfromid(t_jpatcher *x, t_symbol *id) {
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      if (ix->byid_stale) {
        ix->byid_stale = false;
        for (t_object *b : elements(x->p_boxes)) file_id(*ix, b);
      }
      if (!ix->sharedids) {
        auto *box = static_cast<t_object *>(const_cast<void *>(ix->byid.find(id)));
        if (!box || id_of(box) == id) return box;
        forget_boxes(*ix);  // an id changed: built again on the next look-up
      }
    }
  }
  void *found = nullptr;
  linklist_findfirst(
      x->p_boxes, &found,
      [](void *b, void *want) -> t_atom_long { return b && id_of(b) == static_cast<t_symbol *>(want); }, id);
  return static_cast<t_object *>(found);
}

bool jpatcher_hasbox(t_jpatcher *x, const void *box) {
  if (!x || !x->p_boxes || !box) return false;
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      bool listed = false;
      ix->boxes.each(box, [&](const void *) { return !(listed = true); });
      return listed;
    }
  }
  return linklist_objptr2index(x->p_boxes, const_cast<void *>(box)) >= 0;
}

bool jpatcher_hasline(t_jpatcher *x, const void *line) {
  if (!x || !x->p_lines || !line) return false;
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) return ix->lines.find(line) != nullptr;
  }
  return linklist_objptr2index(x->p_lines, const_cast<void *>(line)) >= 0;
}

t_object *jpatcher_index_patchline(t_jpatcher *x, t_object *srcbox, t_atom_long outlet, t_object *dstbox,
                                   t_atom_long inlet) {
  auto matches = [&](const void *line) {
    const t_jpatchline *l = line_of(line);
    return l && l->l_box1 == srcbox && l->l_outletnum == outlet && l->l_box2 == dstbox &&
           l->l_inletnum == inlet;
  };
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      const void *best = nullptr;
      std::uintptr_t newest = 0;
      ix->from.each(srcbox, [&](const void *l) {
        if (!matches(l)) return true;
        const std::uintptr_t when = stamp_of(*ix, l);
        if (!best || when > newest) {
          best = l;
          newest = when;
        }
        return true;
      });
      return static_cast<t_object *>(const_cast<void *>(best));
    }
  }
  for (t_object *l : elements(x->p_lines))
    if (matches(l)) return l;
  return nullptr;
}

bool jpatcher_index_outletends(t_jpatcher *x, const void *srcbox, const void *outlet,
                               std::vector<std::pair<const void *, t_object *>> &ends) {
  if (!x || !srcbox || !outlet) return false;
  std::lock_guard<std::mutex> g(s_lock);
  Index *ix = index_of(x);
  if (!ix) return false;
  ix->from.each(srcbox, [&](const void *line) {
    const t_jpatchline *l = line_of(line);
    if (l->l_box1 == srcbox && l->l_plugged && static_cast<const void *>(l->l_outlet) == outlet && l->l_box2)
      ends.emplace_back(l->l_inlet, l->l_box2);
    return true;
  });
  return true;
}

void jpatcher_freelinesofbox(t_jpatcher *x, t_object *box) {
  for (t_object *o : jpatcher_linesofbox(x, box)) {
    auto *l = reinterpret_cast<t_jpatchline *>(o);
    if ((l->l_box1 == box || l->l_box2 == box) && jpatcher_hasline(x, o)) object_free(l);
  }
}

std::vector<t_object *> jpatcher_boxes(t_jpatcher *x) { return x ? elements(x->p_boxes) : std::vector<t_object *>{}; }

std::vector<t_object *> jpatcher_linesofbox(t_jpatcher *x, const void *box) {
  std::vector<t_object *> v;
  if (!x || !x->p_lines || !box) return v;
  auto touches = [&](const void *line) {
    const t_jpatchline *l = line_of(line);
    return l && (l->l_box1 == box || l->l_box2 == box);
  };
  {
    std::lock_guard<std::mutex> g(s_lock);
    if (Index *ix = index_of(x)) {
      auto take = [&](const void *l) {
        v.push_back(static_cast<t_object *>(const_cast<void *>(l)));
        return true;
      };
      // A cord from the box to itself is filed under both ends: taken once, from its source.
      ix->from.each(box, [&](const void *l) { return touches(l) ? take(l) : true; });
      ix->to.each(box,
                  [&](const void *l) { return touches(l) && line_of(l)->l_box1 != box ? take(l) : true; });
      std::sort(v.begin(), v.end(),
                [&](t_object *a, t_object *b) { return stamp_of(*ix, a) > stamp_of(*ix, b); });
      return v;
    }
  }
  for (t_object *l : elements(x->p_lines))
    if (touches(l)) v.push_back(l);
  return v;
}

t_atom_long jpatcher_index_rebuilds(void) {
  std::lock_guard<std::mutex> g(s_lock);
  return s_rebuilds;
}
