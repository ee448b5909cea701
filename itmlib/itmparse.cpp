// Time-value atoms: parsing numbers, unit symbols, note values, hh:mm:ss and bars.beats.units into
// ticks and milliseconds at a transport, formatting them back, and the bars.beats.units arithmetic.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "itm_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_symbol.h"

namespace {

// One symbol per unit name. Symbols made by gensym are unique per text, so the rules below compare
// units by pointer and never by string.
struct Units {
  t_symbol *ms, *hz, *hms, *samples, *ticks, *bbu, *barsbeatsunits, *notevalues;
};
// The table is built on the first call, so no symbol is made during static initialization.
const Units &units() {
  static const Units u = {gensym("ms"),    gensym("hz"),  gensym("hh:mm:ss"),         gensym("samples"),
                          gensym("ticks"), gensym("bbu"), gensym("bars.beats.units"), gensym("notevalues")};
  return u;
}

// Both lengths are in ticks at the current resolution, so they must be taken afresh whenever the
// time signature may have changed.
struct Sig {
  double beat;  // ticks per beat
  double bar;   // ticks per bar
  t_int32 beatsperbar;
};
// Without a transport the signature is 4/4, and a denominator of 0 is read as 1 so that the
// division holds. In 6/8 at a resolution of 480, a beat is 4 / 8 * 480 = 240 ticks and a bar is 6
// * 240 = 1440.
Sig signature(t_itm *x) {
  t_atom_long num = 4, den = 4;
  if (x) itm_gettimesignature(x, &num, &den);
  if (den == 0) den = 1;
  const double beat = 4.0 / static_cast<double>(den) * itm_getresolution();
  return {beat, static_cast<double>(num) * beat, static_cast<t_int32>(num)};
}

// What a rule found. Many paths fill only one of ticks and ms and leave the other 0, so the unit
// has to be read along with the numbers. The bbu fields mean something only when bbusource is
// true.
struct Result {
  double ticks = 0;
  double ms = 0;
  t_symbol *unit = nullptr;
  t_int32 bbu[3] = {0, 0, 0};
  bool bbusource = false;
};

// Reads up to n integer fields separated by sep (sep2 before the last one, when given).
int read_fields(const char *text, char sep, char lastsep, t_atom_long *out, int n) {
  // Fields that are missing stay 0, so "5.2" read with '.' gives 5, 2, 0 and a count of 2. Reading
  // stops at the first text that is no number or at a character that is no separator; what follows
  // is ignored.
  int got = 0;
  const char *p = text;
  for (int i = 0; i < n; i++) out[i] = 0;
  while (got < n && *p) {
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) break;
    out[got++] = static_cast<t_atom_long>(v);
    p = end;
    if (*p == sep || (lastsep && *p == lastsep))
      p++;
    else
      break;
  }
  return got;
}

// The symbol's text: a value and the unit it was given in.
void text_rule(t_itm *x, t_symbol *s, t_atom_long flags, double *value, t_symbol **vunit, Result &r) {
  // The value left here is in milliseconds when the unit is hh:mm:ss and in ticks otherwise;
  // symbol_rule relies on that to decide what to convert.
  const Units &u = units();
  *value = 0;
  if (!s) {
    *vunit = u.ticks;
    return;
  }
  const char *t = s->s_name;
  // The order of the tests matters: a text with an 'n' is looked up as a note value even if it
  // also holds a ':' or a '.', and a ':' is tested before '.' because a time may end in
  // ".milliseconds".
  if (std::strchr(t, 'n')) {
    double ticks = 0;
    // The map counts 480 ticks per quarter note, so its ticks are scaled to the resolution in use:
    // at 960, an entry of 240 becomes 480. A name the map lacks leaves the value 0.
    if (itm_notevalue_ticks(s, &ticks)) *value = ticks * (itm_getresolution() / 480.0);
    *vunit = u.notevalues;
  } else if (std::strchr(t, ':')) {
    // hours:minutes:seconds.milliseconds, the fields that are present
    t_atom_long f[4] = {0, 0, 0, 0};
    int got = 0;
    const char *p = t;
    for (; got < 4 && *p;) {
      char *end = nullptr;
      long v = std::strtol(p, &end, 10);
      if (end == p) break;
      f[got++] = static_cast<t_atom_long>(v);
      p = end;
      // A ':' may follow the first and second fields and a '.' only the third. "1:2:3.250" gives
      // 1, 2, 3, 250, which is 3600000 + 120000 + 3000 + 250 = 3723250 ms.
      if ((got < 3 && *p == ':') || (got == 3 && *p == '.'))
        p++;
      else
        break;
    }
    *value = f[0] * 3600000.0 + f[1] * 60000.0 + f[2] * 1000.0 + f[3];
    *vunit = u.hms;
  } else if (std::strchr(t, '.')) {
    t_atom_long f[3];
    read_fields(t, '.', 0, f, 3);
    // The fields are kept as written, before the position rule takes 1 from bars and beats, so the
    // caller can get back what was typed.
    r.bbu[0] = f[0];
    r.bbu[1] = f[1];
    r.bbu[2] = f[2];
    r.bbusource = true;
    itm_barbeatunitstoticks(x, f[0], f[1], static_cast<double>(f[2]), value, (flags & TIME_FLAGS_POSITION) ? 1 : 0);
    *vunit = u.bbu;
  } else {
    *vunit = u.bbu;
  }
}

// h is the unit given after the text, or null. The flags come before it: under either flag the
// kind of the text settles the unit and h is not consulted.
void symbol_rule(t_itm *x, t_symbol *s, t_symbol *h, t_atom_long flags, Result &r) {
  const Units &u = units();
  double value = 0;
  t_symbol *vunit = nullptr;
  text_rule(x, s, flags, &value, &vunit, r);
  if (flags & TIME_FLAGS_FIXEDONLY) {
    if (vunit == u.hms) {
      r.ms = value;
      r.unit = u.hms;
    } else {
      r.ms = itm_tickstoms(x, value);
      r.unit = u.ms;
    }
  } else if (flags & TIME_FLAGS_TICKSONLY) {
    if (vunit == u.hms) {
      r.ticks = itm_mstoticks(x, value);
      r.unit = u.ticks;
    } else {
      r.ticks = value;
      r.unit = vunit;
    }
  } else if (h && itm_isunitfixed(h)) {
    // A fixed unit asks for a duration, so ticks are converted at the transport here and only ms
    // is filled.
    r.ms = vunit == u.hms ? value : itm_tickstoms(x, value);
    r.unit = h;
  } else {
    // A clock time without a fixed unit fills both fields, since its milliseconds are known and
    // the ticks follow from the transport. Other texts fill ticks alone.
    if (vunit == u.hms) {
      r.ms = value;
      r.ticks = itm_mstoticks(x, value);
    } else {
      r.ticks = value;
    }
    r.unit = h ? h : vunit;
  }
}

void number_rule(t_itm *x, double v, t_symbol *h, t_atom_long flags, Result &r) {
  const Units &u = units();
  // A frequency stands for its period: 2 Hz is 500 ms. Zero would divide by zero and gives a
  // period of 0 instead.
  const double hz = v == 0 ? 0 : 1000.0 / v;
  if (flags & TIME_FLAGS_TICKSONLY) {
    r.unit = u.ticks;
    if (h == u.ms)
      r.ticks = itm_mstoticks(x, v);
    else if (h == u.hz)
      r.ticks = itm_mstoticks(x, hz);
    else if (h == u.ticks)
      r.ticks = v;
    else if (h == u.samples)
      r.ticks = itm_mstoticks(x, itm_sampstoms(x, v));
    else {
      r.ticks = v;
      r.unit = h;
    }
  } else if (flags & TIME_FLAGS_FIXEDONLY) {
    if (h == u.ms) {
      r.ms = v;
      r.unit = u.ms;
    } else if (h == u.hz) {
      r.ms = hz;
      r.unit = u.hz;
    } else if (h == u.ticks) {
      r.ms = itm_tickstoms(x, v);
      r.unit = u.ms;
    } else if (h == u.samples) {
      r.ms = itm_sampstoms(x, v);
      r.unit = u.samples;
    } else {
      r.ms = 0;
      r.unit = u.ms;
    }
  } else {
    // With neither flag the number stays in its own domain: ticks go to ticks, while ms, hz and
    // samples go to ms. Nothing is converted through the tempo here.
    r.unit = h;
    if (h == u.ms)
      r.ms = v;
    else if (h == u.hz)
      r.ms = hz;
    else if (h == u.ticks)
      r.ticks = v;
    else if (h == u.samples)
      r.ms = itm_sampstoms(x, v);
    else if (h == u.hms)
      r.ms = 0;
    else
      r.ticks = 0;
  }
}

void list_rule(t_itm *x, t_atom_long argc, t_atom *argv, t_symbol *h, t_atom_long flags, Result &r) {
  t_atom_long v[4] = {0, 0, 0, 0};
  // At most four numbers are read; further ones are ignored.
  const t_atom_long n = argc < 4 ? argc : 4;
  for (t_atom_long i = 0; i < n; i++) v[i] = atom_getlong(argv + i);
  if ((flags & TIME_FLAGS_FIXEDONLY) || (h && itm_isunitfixed(h))) {
    t_atom_long hh = 0, mm = 0, ss = 0, ms = 0;
    // Shorter lists drop the leading fields, not the trailing ones: the two numbers 1 30 are one
    // minute and thirty seconds, 90000 ms.
    if (argc >= 4) {
      hh = v[0], mm = v[1], ss = v[2], ms = v[3];
    } else if (argc == 3) {
      hh = v[0], mm = v[1], ss = v[2];
    } else if (argc == 2) {
      mm = v[0], ss = v[1];
    } else {
      ss = v[0];
    }
    r.ms = hh * 3600000.0 + mm * 60000.0 + ss * 1000.0 + ms;
    r.unit = (h && itm_isunitfixed(h)) ? h : units().hms;
    return;
  }
  t_atom_long bars = 0, beats = 0, un = 0;
  // The same right alignment for bars, beats and units: 2 120 means two beats and 120 units in bar
  // field 0. From a longer list the first three numbers count.
  if (argc >= 3) {
    bars = v[0], beats = v[1], un = v[2];
  } else if (argc == 2) {
    beats = v[0], un = v[1];
  } else {
    un = v[0];
  }
  r.bbu[0] = bars;
  r.bbu[1] = beats;
  r.bbu[2] = un;
  r.bbusource = true;
  itm_barbeatunitstoticks(x, bars, beats, static_cast<double>(un), &r.ticks, (flags & TIME_FLAGS_POSITION) ? 1 : 0);
  r.unit = h ? h : units().barsbeatsunits;
}

}  // namespace

YOL_BEGIN_C

void itm_tickstobarbeatunits(t_itm *x, double t, t_int32 *pbars, t_int32 *pbeats, double *punits, char position) {
  const Sig s = signature(x);
  t_int32 bars = static_cast<t_int32>(std::trunc(t / s.bar));
  const t_int32 beatint = static_cast<t_int32>(s.beat);
  // The units are the whole ticks left over within a beat, taken from the absolute value so that
  // the sign is dealt with below. A beat shorter than one tick would make the modulus zero, hence
  // the test.
  const long long r = beatint ? static_cast<long long>(std::trunc(std::fabs(t))) % beatint : 0;
  t_int32 beats;
  double un;
  // In 4/4 at 480, t = 2500 is one bar of 1920 and 580 ticks more. As a duration that is 1 1 100;
  // as a position, where bars and beats count from 1, it is 2 2 100.
  if (t >= 0) {
    beats = static_cast<t_int32>(std::trunc((position ? 1.0 : 0.0) + (t - bars * s.bar) / s.beat));
    un = static_cast<double>(r);
    if (position) bars += 1;
  } else {
    double k = s.beatsperbar;
    if (position) {
      k += 1;
      bars -= 1;
    }
    // Below zero the beats count back from the end of the bar. For position -100 in 4/4 at 480,
    // bars is -1 and k is 5, so the beat is trunc(5 - 100 / 480) = 4 and the units are 480 - 100 =
    // 380.
    beats = static_cast<t_int32>(std::trunc(k - (std::fabs(t) - std::abs(static_cast<double>(bars) + (position ? 1 : 0)) * s.bar) / s.beat));
    un = r == 0 ? 0 : s.beat - static_cast<double>(r);
  }
  if (pbars) *pbars = bars;
  if (pbeats) *pbeats = beats;
  if (punits) *punits = un;
}

void itm_barbeatunitstoticks(t_itm *x, t_int32 a, t_int32 b, double u, double *ticks, char position) {
  const Sig s = signature(x);
  double t;
  if (a >= 0) {
    // Positions count from 1, so 1 is taken off each; a 0 is accepted and means the same as 1.
    // Position 2 2 100 in 4/4 at 480 becomes 1920 + 480 + 100 = 2500.
    if (position) {
      if (a != 0) a -= 1;
      if (b != 0) b -= 1;
    }
    t = u + b * s.beat + static_cast<double>(a) * s.beatsperbar * s.beat;
  } else {
    // Bar -1 is the bar that ends at tick 0, so as a position it lies no whole bars back. Position
    // -1 4 380 in 4/4 at 480 has n = 0 and k = 4 - 3 = 1, giving -480 + 380 = -100. The units are
    // added, because they run forward from the start of the beat.
    t_int32 n = position ? std::abs(a) - 1 : std::abs(a);
    if (position && b != 0) b -= 1;
    t_int32 k = s.beatsperbar - b;
    if (k < 0) k = 0;
    t = -s.beat * (static_cast<double>(n) * s.beatsperbar + k);
    if (u != 0) t += u;
  }
  if (ticks) *ticks = t;
}

// Picks a rule by the shape of the atoms: a lone text or number, a value followed by a unit, or a
// list of numbers. On an empty list it fails with ticks, ms and bbusource cleared, but unit and
// bbu untouched.
t_yol_err itm_parse(t_itm *x, t_atom_long argc, t_atom *argv, t_atom_long flags, double *ticks, double *ms,
                    t_symbol **unit, t_int32 *bbu, char *bbusource) {
  Result r;
  if (ticks) *ticks = 0;
  if (ms) *ms = 0;
  if (bbusource) *bbusource = 0;
  if (argc <= 0 || !argv) return YOL_ERR_GENERIC;
  const Units &u = units();
  if (argc == 1) {
    if (atom_gettype(argv) == A_SYM) {
      symbol_rule(x, atom_getsym(argv), nullptr, flags, r);
    } else {
      const double v = atom_getfloat(argv);
      // A bare number is in milliseconds unless the flags allow only ticks.
      if (flags & TIME_FLAGS_TICKSONLY) {
        r.ticks = v;
        r.unit = u.ticks;
      } else {
        r.ms = v;
        r.unit = u.ms;
      }
    }
  } else if (atom_gettype(argv + argc - 1) == A_SYM && itm_validunit(atom_getsym(argv + argc - 1))) {
    t_symbol *h = atom_getsym(argv + argc - 1);
    // The first atom decides: a text is parsed as such, a single number goes with its unit, and a
    // longer list is passed on without its last atom, the unit.
    if (atom_gettype(argv) == A_SYM)
      symbol_rule(x, atom_getsym(argv), h, flags, r);
    else if (argc == 2)
      number_rule(x, atom_getfloat(argv), h, flags, r);
    else
      list_rule(x, argc - 1, argv, h, flags, r);
  } else {
    list_rule(x, argc, argv, nullptr, flags, r);
  }
  // Only the computed times are clamped; the bars, beats and units handed back below stay as they
  // were given.
  if (flags & TIME_FLAGS_POSITIVE) {
    if (r.ticks < 0) r.ticks = 0;
    if (r.ms < 0) r.ms = 0;
  }
  if (ticks) *ticks = r.ticks;
  if (ms) *ms = r.ms;
  if (unit) *unit = r.unit;
  if (r.bbusource) {
    if (bbu) {
      bbu[0] = r.bbu[0];
      bbu[1] = r.bbu[1];
      bbu[2] = r.bbu[2];
    }
    if (bbusource) *bbusource = 1;
  }
  return YOL_ERR_NONE;
}

// m is the time in milliseconds and k the same time in ticks; the unit decides which of the two is
// written, so the caller supplies the one it needs.
void itm_format(t_itm *x, double m, double k, t_atom_long flags, t_symbol *unit, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return;
  const Units &u = units();
  const bool hms = unit == u.hms;
  const bool bbu = unit == u.bbu || unit == u.barsbeatsunits;
  // The counts include the closing unit symbol: four fields for hh:mm:ss, three for bars, beats
  // and units, one for the rest. TIME_FLAGS_NOUNITS takes that last atom away.
  t_atom_long n = hms ? 5 : bbu ? 4 : 2;
  const bool nounit = (flags & TIME_FLAGS_NOUNITS) != 0;
  if (nounit) n--;
  char alloced = 0;
  if (atom_alloc_array(n, argc, argv, &alloced) != YOL_ERR_NONE || !*argv) {
    *argc = 0;
    return;
  }
  t_atom *a = *argv;
  // Atoms the chosen unit does not write are left as nothing rather than as garbage.
  for (t_atom_long i = 0; i < n; i++) atom_setlong(a + i, 0);
  if (hms) {
    // Each field is cut off and subtracted before the next: 3723250 ms gives 1, 2, 3 and 250.
    const double hours = std::trunc(m / 3600000.0);
    const double minutes = std::trunc((m - hours * 3600000.0) / 60000.0);
    const double rest = m - hours * 3600000.0 - minutes * 60000.0;
    const double seconds = std::trunc(rest / 1000.0);
    atom_setlong(a + 0, static_cast<t_atom_long>(hours));
    atom_setlong(a + 1, static_cast<t_atom_long>(minutes));
    atom_setlong(a + 2, static_cast<t_atom_long>(seconds));
    atom_setlong(a + 3, static_cast<t_atom_long>(std::trunc(rest - seconds * 1000.0)));
  } else if (bbu) {
    t_int32 bars = 0, beats = 0;
    double un = 0;
    // The position flag must match the one used when parsing, or bars and beats come out one off.
    itm_tickstobarbeatunits(x, k, &bars, &beats, &un, (flags & TIME_FLAGS_POSITION) ? 1 : 0);
    atom_setlong(a + 0, bars);
    atom_setlong(a + 1, beats);
    atom_setlong(a + 2, static_cast<t_atom_long>(un));
  } else if (unit == u.ms) {
    atom_setfloat(a, m);
  } else if (unit == u.ticks) {
    atom_setfloat(a, k);
  } else if (unit == u.hz) {
    atom_setfloat(a, m == 0 ? 0 : 1000.0 / m);
  } else if (unit == u.samples) {
    atom_setfloat(a, itm_mstosamps(x, m));
  } else if (unit == u.notevalues) {
    if (t_symbol *s = itm_notevalue_name(static_cast<t_atom_long>(k)))
      atom_setsym(a, s);
    else
      atom_setfloat(a, 0);
  }
  if (!nounit) atom_setsym(a + n - 1, unit ? unit : u.ms);
  *argc = n;
}

YOL_END_C
