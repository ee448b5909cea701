// The audio API framework: signal objects' set-up and freeing, the "signal" method, and the chains
// that dsp_add fills and hosts run.
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "yol/ext_audiochain.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"

// Builds lists of audio routines and runs them in the order they were added. A host calls
// dspchain_begin, registers objects with dspchain_addobject while routines are appended by
// dsp_add, then calls dspchain_end, after which dspchain_run may walk the words. The list of
// chains and the chain being built are shared under one lock, while running takes no lock and
// relies on the atomic runnable flag. Freeing a signal object through z_dsp_free turns that flag
// off in the chains that list it, and a new build turns it on again.
#define YOL_AUDIO_EXPORT __attribute__((visibility("default")))

enum { SIGOBJECT_SETUP = 1, SIGOBJECT_FREED = 2 };

struct _dspchain {
  // The routines, each as its word count n, the routine and its n words.
  t_ptr_int *words;
  // Counted in words, not bytes or routines: a routine with 2 arguments and one with none take 4 +
  // 2 = 6 words.
  size_t nwords, capwords;
  t_atom_long routines;
  t_sigobject **objects;  // the objects whose routines are in the chain (null: freed since)
  size_t nobjects, capobjects;
  atomic_int runnable;  // 1 once built and while none of its objects has been freed
  int failed;           // something could not be stored during the build
  struct _dspchain *next;
};

// Every chain, and the one being built; changed on the main thread, under the lock.
static pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
static t_dspchain *s_chains;
// dsp_add has no chain parameter and appends to this one, which is why only one build can be open
// at a time.
static t_dspchain *s_building;

// ---- Signal objects -------------------------------------------------------------------------------

YOL_AUDIO_EXPORT t_yol_err z_dsp_setup(t_sigobject *x, short nsignals) {
  if (!x || nsignals < 1) return YOL_ERR_INVALID_PTR;
  x->so_nsignals = nsignals;
  x->so_inletnum = 0;
  x->so_inlets = NULL;
  x->so_state = SIGOBJECT_SETUP;
  if (nsignals == 1) return YOL_ERR_NONE;
  // The leftmost inlet is the object itself, so proxies are needed only for the others: with
  // nsignals 3, slots 0 and 1 hold inlets 1 and 2.
  void **inlets = calloc((size_t)nsignals - 1, sizeof(void *));
  if (!inlets) {
    x->so_nsignals = 1;
    return YOL_ERR_OUT_OF_MEM;
  }
  // Inlets are made right to left: each new one stands left of those made before.
  for (short i = (short)(nsignals - 1); i >= 1; --i) {
    inlets[i - 1] = proxy_new(x, i, &x->so_inletnum);
    if (!inlets[i - 1]) {
      // Undoes the proxies already made, which are those right of i. The object is left with one
      // signal and so_inlets still null, so a later z_dsp_free has no proxies to release.
      for (short j = (short)(i + 1); j < nsignals; ++j) object_free(inlets[j - 1]);
      free(inlets);
      x->so_nsignals = 1;
      return YOL_ERR_OUT_OF_MEM;
    }
  }
  x->so_inlets = inlets;
  return YOL_ERR_NONE;
}

YOL_AUDIO_EXPORT void z_dsp_free(t_sigobject *x) {
  // The state check makes a second call return here instead of freeing the inlets twice.
  if (!x || x->so_state != SIGOBJECT_SETUP) return;
  pthread_mutex_lock(&s_lock);
  for (t_dspchain *c = s_chains; c; c = c->next)
    for (size_t i = 0; i < c->nobjects; ++i)
      if (c->objects[i] == x) {
        c->objects[i] = NULL;
        // One missing object disables the whole chain, because its routines' words may point into
        // that object.
        atomic_store_explicit(&c->runnable, 0, memory_order_release);
      }
  pthread_mutex_unlock(&s_lock);
  if (x->so_inlets) {
    for (t_atom_long i = 0; i < x->so_nsignals - 1; ++i) object_free(x->so_inlets[i]);
    free(x->so_inlets);
    x->so_inlets = NULL;
  }
  x->so_state = SIGOBJECT_FREED;
}

// The count travels in the pointer-sized return value; it is not an address to follow.
static void *sigobject_signal(t_sigobject *x) { return (void *)(t_ptr_int)x->so_nsignals; }

YOL_AUDIO_EXPORT void z_add_signalmethod(void) { addmess((method)sigobject_signal, "signal", A_CANT, 0); }

// ---- Chains -----------------------------------------------------------------------------------------

static int grow(void **array, size_t *cap, size_t need, size_t size) {
  if (need <= *cap) return 1;
  // Capacity starts at 64 and doubles until it fits: a need of 130 goes 64, 128, 256. If realloc
  // fails, the old block and its capacity stay valid and unchanged.
  size_t n = *cap ? *cap * 2 : 64;
  while (n < need) n *= 2;
  void *p = realloc(*array, n * size);
  if (!p) return 0;
  *array = p;
  *cap = n;
  return 1;
}

YOL_AUDIO_EXPORT void dsp_add(t_perfroutine f, int n, ...) {
  pthread_mutex_lock(&s_lock);
  t_dspchain *c = s_building;
  if (!c || !f || n < 0) {
    pthread_mutex_unlock(&s_lock);
    // Reported after the unlock, so the lock is not held while the message is posted; c is only
    // tested against null here.
    error(c ? "dsp_add: no routine or a negative word count" : "dsp_add: no signal chain is being built");
    return;
  }
  // The 2 extra words hold the count and the routine. A failed growth drops this routine and marks
  // the build, which dspchain_end then empties.
  if (!grow((void **)&c->words, &c->capwords, c->nwords + (size_t)n + 2, sizeof(t_ptr_int))) {
    c->failed = 1;
    pthread_mutex_unlock(&s_lock);
    return;
  }
  // Taken only after grow, since realloc may have moved the array.
  t_ptr_int *w = c->words + c->nwords;
  w[0] = n;
  w[1] = (t_ptr_int)f;
  va_list ap;
  va_start(ap, n);
  // Each argument is read as a pointer-sized integer, so callers must pass values of that width; a
  // plain int has to be cast where the two sizes differ.
  for (int i = 0; i < n; ++i) w[2 + i] = va_arg(ap, t_ptr_int);
  va_end(ap);
  c->nwords += (size_t)n + 2;
  c->routines++;
  pthread_mutex_unlock(&s_lock);
}

YOL_AUDIO_EXPORT t_dspchain *dspchain_new(void) {
  t_dspchain *c = calloc(1, sizeof(t_dspchain));
  if (!c) return NULL;
  pthread_mutex_lock(&s_lock);
  c->next = s_chains;
  s_chains = c;
  pthread_mutex_unlock(&s_lock);
  return c;
}

YOL_AUDIO_EXPORT void dspchain_free(t_dspchain *c) {
  if (!c) return;
  pthread_mutex_lock(&s_lock);
  // Walking the links rather than the chains lets the head be removed like any other entry.
  for (t_dspchain **p = &s_chains; *p; p = &(*p)->next)
    if (*p == c) {
      *p = c->next;
      break;
    }
  // Freeing a chain in mid-build also ends the build; otherwise dspchain_begin would keep
  // refusing.
  if (s_building == c) s_building = NULL;
  pthread_mutex_unlock(&s_lock);
  free(c->words);
  free(c->objects);
  free(c);
}

YOL_AUDIO_EXPORT t_yol_err dspchain_begin(t_dspchain *c) {
  if (!c) return YOL_ERR_INVALID_PTR;
  pthread_mutex_lock(&s_lock);
  if (s_building) {
    pthread_mutex_unlock(&s_lock);
    return YOL_ERR_GENERIC;
  }
  // The counts are reset but the arrays and their capacities are kept, so a rebuild reuses the
  // memory.
  atomic_store_explicit(&c->runnable, 0, memory_order_release);
  c->nwords = 0;
  c->nobjects = 0;
  c->routines = 0;
  c->failed = 0;
  s_building = c;
  pthread_mutex_unlock(&s_lock);
  return YOL_ERR_NONE;
}

YOL_AUDIO_EXPORT t_yol_err dspchain_addobject(t_dspchain *c, t_sigobject *x) {
  t_yol_err err = YOL_ERR_NONE;
  pthread_mutex_lock(&s_lock);
  if (!c || s_building != c) {
    err = YOL_ERR_GENERIC;
  } else if (!grow((void **)&c->objects, &c->capobjects, c->nobjects + 1, sizeof(t_sigobject *))) {
    c->failed = 1;
    err = YOL_ERR_OUT_OF_MEM;
  } else {
    c->objects[c->nobjects++] = x;
  }
  pthread_mutex_unlock(&s_lock);
  return err;
}

YOL_AUDIO_EXPORT t_yol_err dspchain_end(t_dspchain *c) {
  pthread_mutex_lock(&s_lock);
  if (!c || s_building != c) {
    pthread_mutex_unlock(&s_lock);
    return YOL_ERR_GENERIC;
  }
  s_building = NULL;
  t_yol_err err = YOL_ERR_NONE;
  // A build that ran out of memory becomes an empty chain rather than a partial one. It is still
  // marked runnable, and running it calls nothing and succeeds.
  if (c->failed) {
    c->nwords = 0;
    c->nobjects = 0;
    c->routines = 0;
    err = YOL_ERR_OUT_OF_MEM;
  }
  // Release order pairs with the acquire load in dspchain_run: a thread that sees 1 also sees the
  // words written before it.
  atomic_store_explicit(&c->runnable, 1, memory_order_release);
  pthread_mutex_unlock(&s_lock);
  return err;
}

YOL_AUDIO_EXPORT t_atom_long dspchain_length(const t_dspchain *c) { return c ? c->routines : 0; }

YOL_AUDIO_EXPORT t_yol_err dspchain_run(t_dspchain *c) {
  if (!c || !atomic_load_explicit(&c->runnable, memory_order_acquire)) return YOL_ERR_GENERIC;
    // Quiet tails would otherwise decay into denormal numbers, which are slow on most processors.
#if defined(__x86_64__) || defined(__i386__)
  const unsigned int csr = _mm_getcsr();
  _mm_setcsr(csr | 0x8040u);  // flush to zero, denormals are zero
#elif defined(__aarch64__)
  unsigned long fpcr;
  __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
  // Bit 24 of FPCR is the flush-to-zero control; the other bits keep the caller's settings.
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr | (1ul << 24)));
#endif
  t_yol_err err = YOL_ERR_NONE;
  t_ptr_int *w = c->words;
  for (size_t i = 0; i < c->nwords;) {
    const t_ptr_int n = w[i];
    const t_perfroutine f = (t_perfroutine)w[i + 1];
    t_ptr_int *args = w + i + 2;
    // A routine must return the address just past its own words. With n = 2 at i = 0, args is w +
    // 2, the expected result is w + 4, and i moves on to 4. Any other result stops the run and
    // keeps the chain from running until it is built again.
    if (f(args) != args + n) {
      atomic_store_explicit(&c->runnable, 0, memory_order_relaxed);
      err = YOL_ERR_GENERIC;
      break;
    }
    i += (size_t)n + 2;
  }
#if defined(__x86_64__) || defined(__i386__)
  // The floating-point mode belongs to the calling thread, so it is restored after a failed
  // routine too; that is why the loop breaks instead of returning.
  _mm_setcsr(csr);
#elif defined(__aarch64__)
  __asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#endif
  return err;
}
