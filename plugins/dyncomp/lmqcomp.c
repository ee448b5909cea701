// The "lmq.comp~" object: class registration, creation and freeing, the 19 parameters and their
// lists, the stock presets, the settings output, the meters and the assistance texts.
#include <stdio.h>
#include <string.h>

#include "lmqcomp.h"
#include "yol/ext_classcatalog.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

// Registration casts the size to t_int16, where a larger record would turn into a negative number.
_Static_assert(sizeof(t_lmqcomp) < 32768, "the record's size must fit the class's 16-bit size");

static t_messlist *s_lmqcomp_class;

// The descriptors' constants and the creation values, in parameter order.
static const struct {
  t_int32 flag;
  const char *name;
  t_int32 minimum, maximum;
  const char *unit;
  // The code given to Humanize when the parameter is sent; 0 shows the value itself.
  t_int32 display;
  t_int32 initial;
} s_paramtable[LMQ_NPARAMS] = {
    {0, "bypass", 0, 1, "toggle", 0, 0},
    {1, "ngEnabled", 0, 1, "toggle", 0, 1},
    {1, "ngThreshold", 0, 100, "dB", 32, 50},
    {0, "limEnabled", 0, 1, "toggle", 0, 1},
    {0, "limMode", 0, 1, "setting", 0, 0},
    {1, "agcEnabled", 0, 1, "toggle", 0, 1},
    {1, "dualBandEnabled", 0, 1, "toggle", 0, 0},
    {1, "sidechainFilterEnabled", 0, 1, "toggle", 0, 0},
    {1, "gatingLevel", 0, 100, "dB", 32, 60},
    {1, "freezeLevel", 0, 100, "dB", 32, 40},
    {1, "agcThreshold", 0, 100, "dB", 25, 89},
    {1, "range", 0, 100, "dB", 6, 67},
    {1, "ratio", 0, 100, "ratio", 0, 100},
    {1, "attack", 0, 150, "arbitrary", 0, 75},
    {1, "release", 0, 150, "arbitrary", 0, 75},
    {1, "progressiveRelease", 0, 100, "arbitrary", 0, 50},
    {1, "delay", 0, 187, "ms", 0, 0},
    {1, "smoothGain", 0, 100, "arbitrary", 0, 0},
    {1, "channelCoupling", 0, 2, "setting", 0, 0},
};

// The stock presets: every parameter but "bypass", from "ngEnabled" to "channelCoupling".
enum { LMQ_PRESETS = 5 };
// Column i - 1 belongs to parameter i, so the columns must follow the order of s_paramtable.
static const t_int32 s_presets[LMQ_PRESETS][LMQ_NPARAMS - 1] = {
    {1, 50, 1, 0, 1, 0, 0, 60, 40, 71, 56, 100, 133, 111, 50, 23, 65, 0},  // Guitar
    {1, 61, 1, 0, 1, 0, 0, 84, 35, 52, 28, 77, 122, 129, 54, 0, 13, 0},    // Bass
    {1, 75, 1, 0, 1, 0, 1, 60, 40, 71, 56, 31, 72, 85, 62, 0, 0, 0},       // Vocal
    {1, 81, 1, 0, 1, 0, 1, 84, 35, 77, 52, 77, 138, 139, 54, 9, 13, 0},    // Drums
    {1, 50, 1, 0, 1, 1, 1, 60, 40, 71, 56, 100, 50, 67, 62, 23, 0, 0},     // Mixed
};

static void setlong(t_atom *a, t_atom_long v) {
  a->a_type = A_LONG;
  a->a_w.w_long = v;
}

static void setsym(t_atom *a, t_symbol *s) {
  a->a_type = A_SYM;
  a->a_w.w_sym = s;
}

// ---- Parameter lists -----------------------------------------------------------------------------------

static void InitOutletList(t_lmqparam *p) {
  // Seven atoms: flag, name, value, minimum, maximum, displayed value and unit. Slots 2 and 5 are
  // placeholders that SendParamOut fills in its own copy; the symbols are looked up here once
  // rather than on each send.
  setlong(&p->list[0], p->flag);
  setsym(&p->list[1], gensym(p->name));
  setlong(&p->list[2], 0);
  setlong(&p->list[3], p->minimum);
  setlong(&p->list[4], p->maximum);
  setlong(&p->list[5], 0);
  setsym(&p->list[6], gensym(p->unit));
}

static void InitParamStructs(t_lmqcomp *x) {
  for (t_int32 i = 0; i < LMQ_NPARAMS; ++i) {
    t_lmqparam *p = &x->params[i];
    p->flag = s_paramtable[i].flag;
    p->name = s_paramtable[i].name;
    p->minimum = s_paramtable[i].minimum;
    p->maximum = s_paramtable[i].maximum;
    p->unit = s_paramtable[i].unit;
    p->display = s_paramtable[i].display;
    InitOutletList(p);
  }
}

// Must not be called before InitParamStructs has prepared the list and the parameter outlet
// exists.
void SendParamOut(t_lmqcomp *x, t_int32 index) {
  const t_lmqparam *p = &x->params[index];
  // A copy of the prepared list: two threads may send one parameter at once.
  t_atom list[LMQ_PARAMLIST];
  memcpy(list, p->list, sizeof list);
  // Read once, so that the raw and the displayed number in one list belong together even if
  // another thread stores a new value meanwhile.
  const t_int32 v = atomic_load_explicit(&x->value[index], memory_order_relaxed);
  setlong(&list[2], v);
  // The cast drops the fraction towards zero: agcThreshold 90 converts to -3.5 and goes out as -3.
  setlong(&list[5], (t_atom_long)Humanize(v, p->display));
  outlet_list(x->paramOutlet, NULL, LMQ_PARAMLIST, list);
}

// Sends a list of one number, which a receiver can tell from the seven-element parameter lists by
// its length.
void lmq_sendmarker(t_lmqcomp *x, t_atom_long marker) {
  t_atom a;
  setlong(&a, marker);
  outlet_list(x->paramOutlet, NULL, 1, &a);
}

// Sends the parameters in index order; the marker 2 comes last and so tells the receiver that the
// set is complete.
static void SaveSettings(t_lmqcomp *x) {
  for (t_int32 i = 0; i < LMQ_NPARAMS; ++i) SendParamOut(x, i);
  lmq_sendmarker(x, 2);
}

// ---- Messages ------------------------------------------------------------------------------------------

void lmq_setparam(t_lmqcomp *x, t_int32 index, t_atom_long v) {
  // The index must be a valid parameter number, as it is not checked. Out-of-range values are
  // clipped rather than refused: ngThreshold 120 becomes 100.
  const t_lmqparam *p = &x->params[index];
  if (v >= p->maximum)
    v = p->maximum;
  else if (v <= p->minimum)
    v = p->minimum;
  // The value is stored before the next two calls because neither is handed it: SendParamOut reads
  // it back from the record, and UpdateParams gets just the record and a flag that is set when the
  // limiter mode was the parameter addressed.
  atomic_store_explicit(&x->value[index], v, memory_order_relaxed);
  SendParamOut(x, index);
  UpdateParams(x, index == LMQ_LIMMODE);
}

// A message handler receives the object and the number but not which parameter was meant, so each
// parameter needs a function of its own with the index built in.
#define LMQ_SETTER(fn, index) \
  static void fn(t_lmqcomp *x, t_atom_long v) { lmq_setparam(x, index, v); }
LMQ_SETTER(Set_Bypass, LMQ_BYPASS)
LMQ_SETTER(Set_NgEnabled, LMQ_NGENABLED)
LMQ_SETTER(Set_NgThreshold, LMQ_NGTHRESHOLD)
LMQ_SETTER(Set_LimEnabled, LMQ_LIMENABLED)
LMQ_SETTER(Set_LimMode, LMQ_LIMMODE)
LMQ_SETTER(Set_AgcEnabled, LMQ_AGCENABLED)
LMQ_SETTER(Set_DualBandEnabled, LMQ_DUALBANDENABLED)
LMQ_SETTER(Set_SidechainFilterEnabled, LMQ_SIDECHAINFILTERENABLED)
LMQ_SETTER(Set_GatingLevel, LMQ_GATINGLEVEL)
LMQ_SETTER(Set_FreezeLevel, LMQ_FREEZELEVEL)
LMQ_SETTER(Set_AgcThreshold, LMQ_AGCTHRESHOLD)
LMQ_SETTER(Set_Range, LMQ_RANGE)
LMQ_SETTER(Set_Ratio, LMQ_RATIO)
LMQ_SETTER(Set_Attack, LMQ_ATTACK)
LMQ_SETTER(Set_Release, LMQ_RELEASE)
LMQ_SETTER(Set_ProgressiveRelease, LMQ_PROGRESSIVERELEASE)
LMQ_SETTER(Set_Delay, LMQ_DELAY)
LMQ_SETTER(Set_SmoothGain, LMQ_SMOOTHGAIN)
LMQ_SETTER(Set_ChannelCoupling, LMQ_CHANNELCOUPLING)

static const method s_setters[LMQ_NPARAMS] = {
    (method)Set_Bypass,          (method)Set_NgEnabled,
    (method)Set_NgThreshold,     (method)Set_LimEnabled,
    (method)Set_LimMode,         (method)Set_AgcEnabled,
    (method)Set_DualBandEnabled, (method)Set_SidechainFilterEnabled,
    (method)Set_GatingLevel,     (method)Set_FreezeLevel,
    (method)Set_AgcThreshold,    (method)Set_Range,
    (method)Set_Ratio,           (method)Set_Attack,
    (method)Set_Release,         (method)Set_ProgressiveRelease,
    (method)Set_Delay,           (method)Set_SmoothGain,
    (method)Set_ChannelCoupling,
};

// The preset's values are stored as they are (no clipping) and the settings go out; the sound
// follows them from the next parameter message on.
static void ChoosePreset(t_lmqcomp *x, t_atom_long n) {
  // Numbers 0 to 5 are accepted and others ignored without a message. Number 5 selects the same
  // preset as 0.
  if (n < 0 || n > LMQ_PRESETS) return;
  const t_int32 *preset = s_presets[n == LMQ_PRESETS ? 0 : n];
  // Starts at 1 so that a preset leaves "bypass" as the user set it; the preset arrays have no
  // entry for it, hence i - 1.
  for (t_int32 i = 1; i < LMQ_NPARAMS; ++i)
    atomic_store_explicit(&x->value[i], preset[i - 1], memory_order_relaxed);
  // Reports the whole state, the unchanged "bypass" included, followed by the end marker.
  SaveSettings(x);
}

// ---- Meters ----------------------------------------------------------------------------------------------

static void Send_MeterData(t_lmqcomp *x) {
  // Levels go out inverted: a stored 0 is sent as 250 and a stored 40 as 210.
  t_atom list[LMQ_METERS];
  for (int i = 0; i < LMQ_METERS; ++i)
    setlong(&list[i], 250 - (t_atom_long)atomic_load_explicit(&x->meterLevels[i], memory_order_relaxed));
  outlet_list(x->meterOutlet, NULL, LMQ_METERS, list);
}

static void meterClock_tick(t_lmqcomp *x) {
  // The clock fires once per setting, so the tick schedules its own successor. The interval is
  // read here, which makes a new meter rate count from the next tick on. Sending is left to the
  // queue element's handler.
  clock_delay(x->meterClock, atomic_load_explicit(&x->meterRate, memory_order_relaxed));
  qelem_set(x->meterQelem);
}

static void meterQelem_tick(t_lmqcomp *x) {
  // The former state is restored instead of 0, so a caller that had the lockout set keeps it.
  const short old = lockout_set(1);
  Send_MeterData(x);
  lockout_set(old);
}

// Turning the meters on sends a first reading without waiting for an interval. Turning them off
// cancels the pending tick and with it the chain of later ones.
static void Meters(t_lmqcomp *x, t_atom_long on) {
  if (on)
    clock_delay(x->meterClock, 0);
  else
    clock_unset(x->meterClock);
}

static void MeterRate(t_lmqcomp *x, t_atom_long ms) {
  // Clipped to 1 to 1000 ms. With an interval of 0 the tick would reschedule itself with no time
  // in between.
  atomic_store_explicit(&x->meterRate, ms <= 0 ? 1 : ms >= 1001 ? 1000 : ms, memory_order_relaxed);
}

// ---- Assistance -------------------------------------------------------------------------------------------

static void Tavrix_assist(t_lmqcomp *x, void *box, t_atom_long msg, t_atom_long arg, char *dst) {
  static const char *const inlets[] = {"(signal) Left Input Channel", "(signal) Right Input Channel"};
  // Listed from left to right, the reverse of the order in which Tavrix_New makes the outlets.
  static const char *const outlets[] = {"(signal) Left Output Channel", "(signal) Right Output Channel",
                                        "(list) Parameter Output", "(list) Meter Output"};
  const char *text = NULL;
  // Message 1 asks about an inlet and any other value is taken as an outlet. An index outside the
  // lists leaves the destination text untouched.
  if (msg == 1) {
    if (arg >= 0 && arg < 2) text = inlets[arg];
  } else if (arg >= 0 && arg < 4) {
    text = outlets[arg];
  }
  if (text) snprintf(dst, ASSIST_STRING_MAX, "%s", text);
}

// ---- Creation and freeing
// ----------------------------------------------------------------------------------

static void releaseBuffers(t_lmqcomp *x) {
  // Also serves an object whose creation stopped halfway: pointers that are still NULL are
  // harmless to free, and each one is reset afterwards so that a second call does nothing.
  for (int c = 0; c < 2; ++c) {
    // Holds the addresses of the record's pointers, not the pointers, so that the loop can set
    // them to NULL in the record.
    float **bufs[5] = {&x->mainBuf[c], &x->highBuf[c], &x->lowBuf[c], &x->detBuf[c], &x->lowDetBuf[c]};
    for (int b = 0; b < 5; ++b) {
      dyncomp_free(*bufs[b]);
      *bufs[b] = NULL;
    }
    DelayDestroyFloat(&x->detDelay[c]);
    DelayDestroyFloat(&x->lowDetDelay[c]);
  }
}

// The ten working buffers, channel by channel; 0 at the first that cannot be had.
static int allocateBuffers(t_lmqcomp *x) {
  // Stops without undoing earlier allocations; the caller passes the object to creation_failed,
  // which has them released.
  for (int c = 0; c < 2; ++c) {
    float **bufs[5] = {&x->mainBuf[c], &x->highBuf[c], &x->lowBuf[c], &x->detBuf[c], &x->lowDetBuf[c]};
    for (int b = 0; b < 5; ++b)
      if (!(*bufs[b] = dyncomp_alloc(LMQ_BUFSIZE * sizeof(float)))) return 0;
  }
  return 1;
}

static void Tavrix_Free(t_lmqcomp *x) {
  // Comes first so that the object has left the signal processing before the buffers it works on
  // are freed.
  z_dsp_free(&x->ob);
  if (x->meterQelem) qelem_free(x->meterQelem);
  if (x->meterClock) freeobject((t_object *)x->meterClock);
  releaseBuffers(x);
  pthread_mutex_destroy(&x->writeLock);
}

// Returns NULL so that Tavrix_New can hand the result straight on. The object is gone afterwards
// and must not be touched.
static void *creation_failed(t_lmqcomp *x) {
  post("ERROR: Out of Memory allocating buffers in %s.", LMQ_OBJECT_NAME);
  freeobject((t_object *)x);  // the free function releases what was had
  return NULL;
}

static void *Tavrix_New(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_lmqcomp *x = newobject(s_lmqcomp_class);
  if (!x) return NULL;
  // Done before anything that can fail, because the free function destroys the mutex on each path.
  pthread_mutex_init(&x->writeLock, NULL);
  if (!allocateBuffers(x)) return creation_failed(x);

  // Stored directly rather than through lmq_setparam, which would send to an outlet that does not
  // exist yet.
  for (t_int32 i = 0; i < LMQ_NPARAMS; ++i)
    atomic_store_explicit(&x->value[i], s_paramtable[i].initial, memory_order_relaxed);

  // Has to precede the initialisation, which copies maxGain into both computed gains. That call
  // also builds the release table with key 128001, the key of setting 50, which is the initial
  // "progressiveRelease".
  x->agc.maxGain = 16.0f;
  AGC_MatrixFloat_initialize(&x->agc);

  for (int c = 0; c < 2; ++c) {
    NoiseGateinitializeFloat(&x->noiseGate[c]);
    FilterinitializeFloat(&x->crossover[c], 0.15f, 3);
    FilterinitializeFloat(&x->overlapFilter[c], 0.15f, 3);
    // FilterinitializeFloat sets c1 and resets the gains to 1 and the dry gain to 0, but leaves c2
    // alone. These assignments and the dry gain further down must therefore follow the calls.
    x->overlapFilter[c].c1 = 0.146484375f;
    x->overlapFilter[c].c2 = 0.439453125f;
    x->overlapFilter[c].gain[0] = 4.0f;
    FilterinitializeFloat(&x->sidechainFilter[c], 0.029296875f, 2);
    x->sidechainFilter[c].dry = 0.1875f;
    // If the second line fails, the first already has its buffer, which the free function releases
    // with the rest.
    if (DelayCreateFloat(&x->detDelay[c], LMQ_DELAYSIZE) != YOL_ERR_NONE ||
        DelayCreateFloat(&x->lowDetDelay[c], LMQ_DELAYSIZE) != YOL_ERR_NONE)
      return creation_failed(x);
  }
  Mixerinitialize_2_to_1_float(&x->mixer, 1.0f, 1.0f);
  GetPeakinitializeLowBudgetFloat(&x->peak);

  InitParamStructs(x);

  // The three coefficient sets: filled, published, read.
  x->writing = 0;
  // The indexes start as 0, 1 and 2, so that filling, publishing and reading each begin with a set
  // of their own.
  atomic_store_explicit(&x->published, 1, memory_order_relaxed);
  x->reading = 2;
  // Needs the initial values stored above. The flag is the one lmq_setparam raises for the limiter
  // mode, so creation is treated like a change of mode.
  UpdateParams(x, 1);
  lmq_takecoefficients(x);  // no audio thread yet: the states get the coefficients now

  // Created but not started: no meter readings go out until "meters" or "meterData" arrives.
  x->meterClock = clock_new(x, (method)meterClock_tick);
  atomic_store_explicit(&x->meterRate, 25, memory_order_relaxed);
  x->meterQelem = qelem_new(x, (method)meterQelem_tick);

  z_dsp_setup(&x->ob, 2);
  // Asks for output vectors separate from the inputs. Code such as the look-ahead limiter reads
  // input samples after earlier outputs are written and would otherwise read its own results.
  x->ob.so_options = SIGOBJECT_NOINPLACE;

  // Outlets are made right to left.
  x->meterOutlet = outlet_new(x, "list");
  // From left to right the object ends up with two signal outlets, the parameter outlet and the
  // meter outlet. The signal outlets' pointers are not kept, since audio does not go through
  // outlet calls.
  x->paramOutlet = outlet_new(x, "list");
  outlet_new(x, "signal");
  outlet_new(x, "signal");
  return x;
}

// ---- Registration
// ------------------------------------------------------------------------------------------

static void bindMessagesToHandlers(void) {
  // Pairs setter i with name i, so s_setters and s_paramtable must keep the same order; a swapped
  // entry would make a message change another parameter.
  for (t_int32 i = 0; i < LMQ_NPARAMS; ++i) addmess(s_setters[i], s_paramtable[i].name, A_LONG, 0);
  addmess((method)ChoosePreset, "choosePreset", A_LONG, 0);
  addmess((method)SaveSettings, "saveSettings", 0);
  // Sends a single reading on request, whether or not the meter clock is running.
  addmess((method)Send_MeterData, "meterData", 0);
  addmess((method)Meters, "meters", A_LONG, 0);
  addmess((method)MeterRate, "meterRate", A_LONG, 0);
}

// The entry point the loader calls with the bundle; the class takes the bundle's name.
__attribute__((visibility("default"))) int lmqcomp_main(void *bundle) __asm__("main");

int lmqcomp_main(void *bundle) {
  // Must come before the addmess calls, which add their methods to the class set up here. A_GIMME
  // lets the object be created with any arguments; Tavrix_New ignores them.
  setup(&s_lmqcomp_class, (method)Tavrix_New, (method)Tavrix_Free, (t_int16)sizeof(t_lmqcomp), 0L, A_GIMME,
        0);
  bindMessagesToHandlers();
  // A_CANT marks methods that the host calls itself and that a user cannot trigger with a message.
  addmess((method)Tavrix_DSP, "dsp", A_CANT, 0);
  addmess((method)Tavrix_assist, "assist", A_CANT, 0);
  finder_addclass("Vrn", LMQ_OBJECT_NAME);
  z_add_signalmethod();
  return 0;
}
