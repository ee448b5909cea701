// Console posting and alerts.
//
// Every call formats its arguments exactly once, into a buffer on its own stack, and hands the
// result on as plain text: a "%" inside an argument is never read as a format again.
#include "yol/ext_post.h"

#include <atomic>
#include <cinttypes>
#include <cstdarg>
#include <cstring>
#include <mutex>

#include "obj/appflags.h"
#include "obj/atom_internal.h"
#include "obj/console.h"
#include "obj/selectorcall.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_systhread.h"

namespace {

// Alert texts are cut to this many bytes (the deferred text, the modal alerts).
constexpr size_t kAlertTextMax = 255;

// Raised by error_line alone. Relaxed order is enough, as no other data is published through it.
std::atomic<t_atom_long> s_error_count{0};

// ---- services borrowed from later parts of the program ----

void defer_now(void (*fn)(void *), void *arg) { fn(arg); }
// Used when no service is set, so that caution_alert can make both of its calls without testing.
t_atom_long ignorecancel_none(t_atom_long) { return 0; }

// These services are null until their setters run. Release stores and acquire loads let a caller
// see what the installer wrote beforehand. Callers load a pointer once into a local, then test and
// call that copy, so a setter running in between cannot turn the call into one through null.
std::atomic<t_post_deferfn> s_defer{nullptr};
std::atomic<t_post_errordispatchfn> s_errordispatch{nullptr};
std::atomic<void (*)(void)> s_schedstop{nullptr};
std::atomic<t_atom_long (*)(t_atom_long)> s_ignorecancel{nullptr};
std::atomic<void (*)(void)> s_nocursor{nullptr};
std::atomic<void (*)(void)> s_showconsole{nullptr};
std::atomic<void *(*)(t_object *)> s_getsyswind{nullptr};

std::mutex s_alert_lock;  // guards the alert function and its context as a pair
// Null means post_defaultalert answers.
t_post_alertfn s_alert_fn = nullptr;
void *s_alert_ctx = nullptr;

// The one pending deferred alert text.
std::atomic<bool> s_pending{false};
// Belongs to whoever turned s_pending from false to true, until warn_exec sets it back; it needs
// no lock for that reason.
char s_pending_text[kAlertTextMax + 1];

// buf must hold POST_BUFFER_SIZE bytes. A null format gives an empty string. The 0 in the
// attribute says that the arguments come as a va_list, so the compiler checks the format alone.
__attribute__((format(printf, 2, 0))) void format_line(char *buf, const char *fmt, va_list ap) {
  buf[0] = 0;
  if (fmt) vsnprintf_zero(buf, POST_BUFFER_SIZE, fmt, ap);
}

// Copies at most max bytes of src, never ending inside a UTF-8 sequence, and terminates.
void copy_cut(char *dst, const char *src, size_t max) {
  // dst needs max + 1 bytes, the last one for the terminator.
  size_t n = std::strlen(src);
  if (n > max) {
    // Steps back while the first byte left out is a continuation byte. With max 255 and a two-byte
    // character at 254 and 255, byte 255 is a continuation, n becomes 254, and the whole character
    // is dropped.
    n = max;
    while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// With mirroring on, post and error also write their text and a line feed to standard output.
void mirror(const char *text) {
  if (!g_yol_mirrortoconsole) return;
  // The text is clipped to POST_BUFFER_SIZE - 1 bytes, so the line feed fits. No terminator is
  // added, as console_write is given the length.
  char line[POST_BUFFER_SIZE + 1];
  size_t n = std::strlen(text);
  if (n > POST_BUFFER_SIZE - 1) n = POST_BUFFER_SIZE - 1;
  std::memcpy(line, text, n);
  line[n] = '\n';
  console_write(line, n + 1);
}

// The common end of error, object_error and object_error_obtrusive. The dispatch function runs
// before the count goes up, so it still reads the old count. The text lies in the caller's stack
// buffer: whoever needs it after the call has to copy it.
void error_line(t_object *x, const char *text) {
  object_poststring(x, POST_KIND_ERROR, POST_LEVEL_LINE, text);
  if (t_post_errordispatchfn dispatch = s_errordispatch.load(std::memory_order_acquire)) dispatch(x, text);
  s_error_count.fetch_add(1, std::memory_order_relaxed);
}

// Buttons are numbered from 1. If the alert function answers 3 while buttons[2] is null, as after
// wind_nocancel, the caller gets defaultresult instead.
t_atom_long show_alert(t_alert_request &req) {
  t_post_alertfn fn;
  void *ctx;
  {
    // The lock covers the copying alone. The alert function runs without it, so it may call
    // post_setalert or raise another alert without a deadlock.
    std::lock_guard<std::mutex> lock(s_alert_lock);
    fn = s_alert_fn;
    ctx = s_alert_ctx;
  }
  t_atom_long r = fn ? fn(ctx, &req) : post_defaultalert(nullptr, &req);
  // An answer naming no button shown is taken as the default.
  if (r < 1 || r > 3 || !req.buttons[r - 1]) r = req.defaultresult;
  return r;
}

// With one button shown and 1 as the default, the result is 1 whatever the alert function answers.
// The strings are passed by pointer and must last until the call returns.
t_atom_long note_alert(const char *message, const char *explanation) {
  t_alert_request req{};
  req.kind = ALERT_NOTE;
  req.message = message;
  req.explanation = explanation;
  req.buttons[0] = "OK";
  req.defaultresult = 1;
  return show_alert(req);
}

// The modal three-button caution alert of advise and wind_advise.
t_atom_long caution_alert(const char *text, const char *b1, const char *b2, const char *b3) {
  char message[kAlertTextMax + 1];
  copy_cut(message, text, kAlertTextMax);
  // The request to hide Cancel is good for one alert: it is read and reset before anything is
  // shown.
  bool nocancel = g_yol_advise_nocancel != 0;
  g_yol_advise_nocancel = 0;

  if (void (*nocursor)(void) = s_nocursor.load(std::memory_order_acquire)) nocursor();
  t_atom_long (*ignore)(t_atom_long) = s_ignorecancel.load(std::memory_order_acquire);
  if (!ignore) ignore = ignorecancel_none;
  // The earlier setting is kept and put back after the alert, so a nested alert does not switch it
  // off for the outer one.
  t_atom_long previous = ignore(1);

  t_alert_request req{};
  req.kind = ALERT_CAUTION;
  req.message = message;
  req.explanation = "";
  req.buttons[0] = b1;
  req.buttons[1] = b2;
  req.buttons[2] = nocancel ? nullptr : b3;
  req.defaultresult = 1;
  t_atom_long r = show_alert(req);

  ignore(previous);
  return r;
}

// Shows the pending deferred alert on the main thread, then lets the next one be deferred.
void warn_exec(void *) {
  // The flag is released after the alert has returned, since the alert reads s_pending_text
  // directly. Texts deferred in the meantime are dropped.
  note_alert(s_pending_text, "");
  s_pending.store(false, std::memory_order_release);
}

void defer_alert(const char *text) {
  if (s_pending.exchange(true, std::memory_order_acq_rel)) return;  // one is pending: drop this one
  copy_cut(s_pending_text, text, kAlertTextMax);
  // Without a defer service, warn_exec runs at once on the calling thread.
  t_post_deferfn fn = s_defer.load(std::memory_order_acquire);
  (fn ? fn : defer_now)(warn_exec, nullptr);
}

}  // namespace

YOL_BEGIN_C

t_object *g_yol_overflow_owner = nullptr;

// ---- posting ----

void post(const char *fmt, ...) {
  // Formatting is finished before the text goes anywhere, so the console and the mirror receive
  // the same bytes.
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  object_poststring(nullptr, POST_KIND_POST, POST_LEVEL_LINE, buf);
  mirror(buf);
}

void error(const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  // Adds the dispatch and the count to what post does; the mirror comes last here too.
  error_line(nullptr, buf);
  mirror(buf);
}

// Warnings are neither counted as errors nor mirrored.
void warn(const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  object_poststring(nullptr, POST_KIND_WARNING, POST_LEVEL_LINE, buf);
}

void bug(const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  object_poststring(nullptr, POST_KIND_BUG, POST_LEVEL_LINE, buf);
}

// x is handed on unchecked to name the source of the line. None of the object_ variants mirror
// their text.
void object_post(t_object *x, const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  object_poststring(x, POST_KIND_POST, POST_LEVEL_LINE, buf);
}

void object_warn(t_object *x, const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  object_poststring(x, POST_KIND_WARNING, POST_LEVEL_LINE, buf);
}

void object_bug(t_object *x, const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  object_poststring(x, POST_KIND_BUG, POST_LEVEL_LINE, buf);
}

void object_error(t_object *x, const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  // Counted and dispatched as in error, but with x as the source and without the mirror.
  error_line(x, buf);
}

// Patcher windows cannot show errors of their own yet, so this is an ordinary error line.
void object_error_obtrusive(t_object *x, const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  error_line(x, buf);
}

// Goes straight to console_write and adds no line feed: a caller that wants one puts it in the
// format, as object_register does.
void cpost(const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  console_write(buf, std::strlen(buf));
}

// Passed as an argument, not as the format, so that a "%" in text stays a "%".
void poststring(const char *text) { post("%s", text ? text : ""); }

// Posts one atom with a space after it. Null atoms and those without text post nothing.
void postatom(t_atom *a) {
  if (!a || !atom_hastext(a)) return;
  char text[POST_BUFFER_SIZE];
  const t_ptr_size n = atom_totext_bounded(a, text, sizeof text - 1);
  // Keeps the last two bytes for the space and the terminator: end is at most sizeof text - 2, so
  // the terminator lands at sizeof text - 1 at the latest, even if n reports more than fitted.
  const t_ptr_size end = n < sizeof text - 2 ? n : sizeof text - 2;
  text[end] = ' ';
  text[end + 1] = 0;
  poststring(text);
}

// Makes one post call per atom. A count of zero or less posts nothing.
void postatoms(t_atom_long argc, t_atom *argv) {
  if (!argv) return;
  for (t_atom_long i = 0; i < argc; ++i) postatom(argv + i);
}

t_symbol *postrow_refname(t_object *x) {
  // Something without the magic word gets ps_ before any method is looked up in it.
  if (!x || x->o_magic != OB_MAGIC) return ps_;
  static t_symbol *const postname = gensym("postname");
  if (method m = zgetfn(x, postname)) {
    // Asked with a pointer to a symbol that starts null; "postname" methods answer the name too.
    t_symbol *out = nullptr;
    auto *answer = static_cast<t_symbol *>(selector_call<void *(*)(t_object *, t_symbol **)>(m, x, &out));
    t_symbol *s = out ? out : answer;
    // A null or empty name does not count as an answer; the class name is used then.
    if (s && s->s_name && *s->s_name) return s;
  }
  return object_classname(x);
}

// The format takes a 32-bit integer and has to change if t_atom_long is widened.
void postlong(t_atom_long n) { post("%" PRId32, n); }

void postfloat(double f) { post("%f", f); }

void xsetpost(void) { post("\n"); }

void post_displayrecent(void) { bug("post_displayrecent: needs to be updated"); }

t_atom_long errorcount_get(void) { return s_error_count.load(std::memory_order_relaxed); }

void errorcount_set(t_atom_long n) { s_error_count.store(n, std::memory_order_relaxed); }

void readerror(const char *name) { error("%s: read failed", name ? name : ""); }

void post_init(void) {}

// Does nothing until a console service is set; post_show and post_mayshow both end here.
void post_shownew(void) {
  if (void (*show)(void) = s_showconsole.load(std::memory_order_acquire)) show();
}

void post_show(void) { post_shownew(); }

void post_mayshow(void) {
  if (g_yol_startupwind) post_shownew();
}

// ---- alerts ----

void ouchstring(const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  // Alerts are shown by the main thread only.
  if (isr() || !systhread_ismainthread()) {
    // The text is copied before this returns, so buf may go. If another alert is already pending,
    // this one is lost.
    defer_alert(buf);
    return;
  }
  char message[kAlertTextMax + 1];
  copy_cut(message, buf, kAlertTextMax);
  note_alert(message, "");
}

// Answers 1 for Yes, 2 for No and 3 for Cancel. It does not defer as ouchstring does, since the
// caller waits for the answer.
t_atom_long advise(const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  return caution_alert(buf, "Yes", "No", "Cancel");
}

t_atom_long wind_advise(t_object *window, const char *fmt, ...) {
  char buf[POST_BUFFER_SIZE];
  va_list ap;
  va_start(ap, fmt);
  format_line(buf, fmt, ap);
  va_end(ap);
  // Decides the form: a sheet when the window has a system window, otherwise the caution alert.
  // Both number the buttons alike, so callers need not know which was shown.
  void *(*getsyswind)(t_object *) = s_getsyswind.load(std::memory_order_acquire);
  void *syswind = (window && getsyswind) ? getsyswind(window) : nullptr;
  if (!syswind) return caution_alert(buf, "Save", "Don't Save", "Cancel");

  t_alert_request req{};
  req.kind = ALERT_SHEET;
  // The sheet gets the whole formatted text, not one cut to kAlertTextMax; buf outlives the
  // request.
  req.message = buf;
  req.explanation = "";
  req.buttons[0] = "Save";
  req.buttons[1] = "Don't Save";
  req.buttons[2] = "Cancel";
  req.defaultresult = 1;
  req.syswind = syswind;
  return show_alert(req);
}

// Takes effect in the next caution_alert, which resets it.
void wind_nocancel(void) { g_yol_advise_nocancel = 1; }

t_atom_long advise_explain(const char *message, const char *explanation, const char *defaulttext,
                           const char *canceltext, const char *othertext) {
  t_alert_request req{};
  req.kind = ALERT_NOTE;
  req.message = message ? message : "";
  req.explanation = explanation ? explanation : "";
  req.buttons[0] = defaulttext ? defaulttext : "OK";
  // Null means no second button, an empty text means "Cancel", and other text is shown as it is.
  req.buttons[1] = canceltext ? (*canceltext ? canceltext : "Cancel") : nullptr;
  req.buttons[2] = othertext;
  req.defaultresult = 1;
  return show_alert(req);
}

void stackouch(void) {
  if (t_object *owner = g_yol_overflow_owner) {
    object_error(owner, "this object was involved in a stack overflow");
    note_alert("Stack overflow.",
               "Objects are probably connected in a loop. Choose Resume to restart the scheduler.");
    // Forgotten once reported, so that a later overflow is not blamed on the same object.
    g_yol_overflow_owner = nullptr;
  } else {
    ouchstring("Stack overflow. Choose Resume to restart the scheduler");
  }
  // Reached in both cases, after the alert call has returned.
  if (void (*stop)(void) = s_schedstop.load(std::memory_order_acquire)) stop();
}

void memouch(void) { ouchstring("Out of memory"); }

void memloadouch(const char *name) { ouchstring("Not enough memory to open %s", name ? name : ""); }

void memwriteouch(const char *name) { ouchstring("Not enough memory to write %s", name ? name : ""); }

// ---- the display-free alert and the service setters ----

t_atom_long post_defaultalert(void *, const t_alert_request *req) {
  post("%s", req->message);
  if (req->explanation && *req->explanation) post("%s", req->explanation);
  return req->defaultresult;
}

// An alert already running keeps the pair it copied, so the old context must stay valid until that
// alert has ended.
void post_setalert(t_post_alertfn fn, void *ctx) {
  std::lock_guard<std::mutex> lock(s_alert_lock);
  s_alert_fn = fn;
  s_alert_ctx = fn ? ctx : nullptr;
}

// Null takes a service away again; the callers then use their fallback or skip the call.
void post_setdefer(t_post_deferfn fn) { s_defer.store(fn, std::memory_order_release); }
void post_seterrordispatch(t_post_errordispatchfn fn) { s_errordispatch.store(fn, std::memory_order_release); }
void post_setschedstop(void (*fn)(void)) { s_schedstop.store(fn, std::memory_order_release); }
void post_setignorecancel(t_atom_long (*fn)(t_atom_long)) { s_ignorecancel.store(fn, std::memory_order_release); }
void post_setnocursor(void (*fn)(void)) { s_nocursor.store(fn, std::memory_order_release); }
void post_setshowconsole(void (*fn)(void)) { s_showconsole.store(fn, std::memory_order_release); }
void post_setgetsyswind(void *(*fn)(t_object *)) { s_getsyswind.store(fn, std::memory_order_release); }

YOL_END_C
