// Window geometry, the grow box, long scroll controls and the outdated plug-in alert.
#include "yol/ext_oldwindow.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

// The release store in the setter pairs with the acquire load in MyDrawGrowIcon, so the painter
// can be changed from another thread.
std::atomic<t_oldwindow_growpainter> s_growpainter{nullptr};

t_int16 i16(t_atom_long v) { return static_cast<t_int16>(v); }

LCData *data(const t_oldcontrol *c) { return static_cast<LCData *>(c->c_ref); }

// A 16-bit control setting from a 32-bit value: clamped below at -32768 (LCSetMin) or above at
// 32767 (LCSetMax), otherwise cut to its low 16 bits.
t_int16 low16(t_int32 v) {
  return static_cast<t_int16>(static_cast<t_uint16>(static_cast<t_uint32>(v) & 0xffff));
}

}  // namespace

YOL_BEGIN_C

void oldwindow_setgrowpainter(t_oldwindow_growpainter fn) {
  s_growpainter.store(fn, std::memory_order_release);
}

// The rectangle lists top, left, bottom, right. Bounds with bottom 200 and right 300 give 186,
// 286, 200, 300.
void CalcGrowIconRect(const t_oldwindow *w, t_oldrect *r) {
  const t_oldrect &b = w->w_bounds;
  *r = {i16(b.bottom - 14), i16(b.right - 14), b.bottom, b.right};
}

void CalcTextRect(const t_oldwindow *w, t_oldrect *r) {
  const t_oldrect &b = w->w_bounds;
  *r = {3, 3, i16(b.bottom - 18), i16(b.right - 18)};
}

// 0 is the vertical bar on the right edge and 1 the horizontal bar at the bottom; another value
// leaves *r as it was.
void CalcScrollBarRect(const t_oldwindow *w, t_atom_long which, t_oldrect *r) {
  const t_oldrect &b = w->w_bounds;
  if (which == 0)
    *r = {-1, i16(b.right - 15), i16(b.bottom - 14), i16(b.right + 1)};
  else if (which == 1)
    *r = {i16(b.bottom - 15), -1, i16(b.bottom + 1), i16(b.right - 14)};
}

void MyDrawGrowIcon(t_oldwindow *w, t_atom_long validate) {
  t_oldrect r;
  CalcGrowIconRect(w, &r);
  if (t_oldwindow_growpainter paint = s_growpainter.load(std::memory_order_acquire))
    if (w->w_target) paint(w->w_target, &r);
  if (validate && w->w_validate) w->w_validate(w, &r);
}

// ---- Fixed point ----

t_int32 oldfix_ratio(t_int16 numerator, t_int16 denominator) {
  return denominator ? static_cast<t_int32>((static_cast<std::int64_t>(numerator) << 16) / denominator) : 0;
}

// Divides 16.16 numbers, cutting the remainder and clamping a quotient that does not fit: 196608
// (3.0) by 131072 (2.0) gives 98304 (1.5).
t_int32 oldfix_div(t_int32 a, t_int32 b) {
  if (!b) return 0;
  const std::int64_t q = (static_cast<std::int64_t>(a) << 16) / b;
  return static_cast<t_int32>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

t_int32 oldfix_mul(t_int32 a, t_int32 b) {
  const std::int64_t p = (static_cast<std::int64_t>(a) * b + 0x8000) >> 16;
  return static_cast<t_int32>(std::clamp<std::int64_t>(p, INT32_MIN, INT32_MAX));
}

// Half is added before the shift, so 98304 (1.5) becomes 2.
t_int16 oldfix_round(t_int32 x) {
  return static_cast<t_int16>((static_cast<std::int64_t>(x) + 0x8000) >> 16);
}

// ---- Long controls ----

t_atom_long LCAttach(t_oldcontrol *c) {
  // The long values start from the control's 16-bit ones. The block belongs to the control until
  // LCDetach, and the calls below read it through c_ref without a test, so they need a successful
  // LCAttach first.
  auto *d = static_cast<LCData *>(sysmem_newptr(sizeof(LCData)));
  if (!d) return LC_MEMFULLERR;
  d->value = c->c_value;
  d->minimum = c->c_min;
  d->maximum = c->c_max;
  c->c_ref = d;
  return 0;
}

void LCDetach(t_oldcontrol *c) {
  if (!c->c_ref) return;
  void *d = c->c_ref;
  // Cleared before the block is freed, so a second LCDetach returns at once.
  c->c_ref = nullptr;
  sysmem_freeptr(d);
}

void LCSetValue(t_oldcontrol *c, t_int32 value) {
  LCData *d = data(c);
  value = std::min(std::max(value, d->minimum), d->maximum);
  d->value = value;
  t_int16 position = c->c_min;  // an empty range shows at the control's minimum
  const std::int64_t range = static_cast<std::int64_t>(d->maximum) - d->minimum;
  if (range > 0 && range <= INT32_MAX) {
    // The ratio is 0 to 1 in 16.16; the control's span times 65536 needs more than 32 bits.
    const std::int64_t ratio = oldfix_div(value - d->minimum, static_cast<t_int32>(range));
    // With a long range of 0 to 100000, a control range of 0 to 32767 and the value 50000, the
    // ratio is 32768, scaled is 1073709056, and the position rounds to 16384.
    const std::int64_t span = (static_cast<std::int64_t>(c->c_max) - c->c_min) * 65536;
    const std::int64_t scaled = (ratio * span + 0x8000) >> 16;
    position = static_cast<t_int16>(c->c_min + ((scaled + 0x8000) >> 16));
  } else if (range > INT32_MAX) {  // a range wider than 31 bits: the ratio in floating point
    const double ratio = (static_cast<double>(value) - d->minimum) / static_cast<double>(range);
    position = static_cast<t_int16>(c->c_min + static_cast<t_int32>(ratio * (c->c_max - c->c_min) + 0.5));
  }
  if (position != c->c_value) c->c_value = position;
}

void LCSetMin(t_oldcontrol *c, t_int32 minimum) {
  LCData *d = data(c);
  // The minimum can't pass the present maximum. To move a range from 0..100 to 200..300, call
  // LCSetMax first; LCSetMin(200) would stop at 100.
  d->minimum = std::min(minimum, d->maximum);
  c->c_min = d->minimum < -32768 ? static_cast<t_int16>(-32768) : low16(d->minimum);
  LCSetValue(c, d->value);
}

void LCSetMax(t_oldcontrol *c, t_int32 maximum) {
  LCData *d = data(c);
  d->maximum = std::max(maximum, d->minimum);
  c->c_max = d->maximum > 32767 ? static_cast<t_int16>(32767) : low16(d->maximum);
  LCSetValue(c, d->value);
}

t_int32 LCGetValue(const t_oldcontrol *c) { return data(c)->value; }
t_int32 LCGetMin(const t_oldcontrol *c) { return data(c)->minimum; }
t_int32 LCGetMax(const t_oldcontrol *c) { return data(c)->maximum; }

// The way back from LCSetValue: the long value is worked out from the control's position. It is
// not an exact inverse, since position 16384 of 32767 over 0 to 100000 gives 50002.
void LCSynch(t_oldcontrol *c) {
  LCData *d = data(c);
  if (c->c_max == c->c_min) {  // an empty control range stands for the long minimum
    d->value = d->minimum;
    return;
  }
  const t_int32 ratio =
      oldfix_ratio(static_cast<t_int16>(c->c_value - c->c_min), static_cast<t_int16>(c->c_max - c->c_min));
  d->value = static_cast<t_int32>(d->minimum + oldfix_mul(ratio, d->maximum - d->minimum));
}

t_atom_long MySendControlMessage(void *) { return 0; }

// ---- The outdated plug-in ----

t_atom_long vstplug_load(void *first, const char *name, void *, const t_oldfilespec *file) {
  if (!first) return 0;
  char plugin[256] = "";
  if (file && file->name[0]) {
    // The first byte counts the characters that follow; the count is held to the size of the
    // array.
    const size_t n = std::min<size_t>(file->name[0], sizeof file->name - 1);
    std::memcpy(plugin, file->name + 1, n);
    plugin[n] = 0;
  } else if (name) {
    std::snprintf(plugin, sizeof plugin, "%s", name);
  }
  // The message holds 255 characters: a longer name is cut so that the whole sentence shows.
  const char *const before = "The plug-in ";
  const char *const after = " needs to be updated for Vandrel 3.0";
  // The fixed words take 12 and 36 characters, which leaves 207 for the name.
  const size_t room = 255 - std::strlen(before) - std::strlen(after);
  if (std::strlen(plugin) > room) plugin[room] = 0;
  ouchstring("%s%s%s", before, plugin, after);
  return 0;
}

YOL_END_C
