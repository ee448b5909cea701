// The Mesa off-screen contexts that render into native images.
#include "sketch/sketchsys.h"

#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

#include "sketch/sketch_glapi.h"  // last: GL by its usual names

namespace {

// Creates Mesa off-screen GL contexts that draw into the memory of a native image, and switches
// between them. Creation allocates the record, binds it and makes it current; switching and
// updating later go through the same bind step, and destruction releases the GL side before the
// record. Two notions of "current" exist side by side: s_current, the record last chosen here, and
// the context Mesa itself has bound. They can differ, because clearing s_current leaves Mesa's
// context bound. The target image is borrowed and not freed here, so it has to outlive its
// context.
t_sketch_context *s_current = nullptr;
bool s_sys_initialised = false;

// Binds the context to its target, rows top first.
bool bind(t_sketch_context *x) {
  auto *ctx = static_cast<OSMesaContext>(x->glcontext);
  if (OSMesaGetCurrentContext() == ctx) return true;  // a context keeps one target for its life
  t_sketch_native_image *t = x->target;
  if (!OSMesaMakeCurrent(ctx, t->data, GL_UNSIGNED_BYTE, static_cast<GLsizei>(t->width),
                         static_cast<GLsizei>(t->height)))
    return false;
  // The row length is counted in pixels of 4 bytes, so a rowstride of 1296 gives 324. Both
  // settings act on Mesa's current context and therefore have to follow OSMesaMakeCurrent.
  OSMesaPixelStore(OSMESA_ROW_LENGTH, static_cast<GLint>(t->rowstride / 4));
  OSMesaPixelStore(OSMESA_Y_UP, 0);
  return true;
}

}  // namespace

YOL_BEGIN_C

// ---- Contexts --------------------------------------------------------------------------------------------

void sketch_sys_init(void) { s_sys_initialised = true; }
t_atom_long sketch_sys_initialised(void) { return s_sys_initialised ? 1 : 0; }

t_sketch_context *sketch_create_context(t_sketch_native_image *target, t_sketch_context_request *req) {
  // Written before the checks, so the caller reads 0 even when creation fails.
  if (req) req->renderer = 0;
  if (!target) {
    error("sketch_create_context: NULL target");
    return nullptr;
  }
  if (!target->data) return nullptr;
  const t_atom_long flags = req ? req->flags : 0;
  const int depth = (flags & SKETCH_CONTEXT_DEPTH) ? 16 : 0;
  // The compatibility profile: immediate mode, fixed-function lighting and feedback.
  const int attribs[] = {OSMESA_FORMAT,
                         OSMESA_ARGB,
                         OSMESA_DEPTH_BITS,
                         depth,
                         OSMESA_STENCIL_BITS,
                         0,
                         OSMESA_ACCUM_BITS,
                         0,
                         OSMESA_PROFILE,
                         OSMESA_COMPAT_PROFILE,
                         0};
  OSMesaContext ctx = OSMesaCreateContextAttribs(attribs, nullptr);
  if (!ctx) {
    error("sketch_create_context: OSMesaCreateContextAttribs failed - %s",
          depth ? "no ARGB context with a 16-bit depth buffer" : "no ARGB context");
    return nullptr;
  }
  auto *x = static_cast<t_sketch_context *>(sysmem_newptrclear(sizeof(t_sketch_context)));
  if (!x) {
    OSMesaDestroyContext(ctx);
    return nullptr;
  }
  x->glcontext = ctx;
  x->target = x->target2 = target;
  x->reserved = req ? req->reserved : 0;
  GLint maxw = 0, maxh = 0;
  OSMesaGetIntegerv(OSMESA_MAX_WIDTH, &maxw);
  OSMesaGetIntegerv(OSMESA_MAX_HEIGHT, &maxh);
  // Checked before binding so that an oversized target gets a message naming the limits.
  const bool fits = target->width <= maxw && target->height <= maxh;
  if (!fits || !bind(x)) {
    if (!fits)
      error(
          "sketch_create_context: OSMesaMakeCurrent failed - %d x %d pixels exceed the largest buffer, %d x "
          "%d",
          static_cast<int>(target->width), static_cast<int>(target->height), maxw, maxh);
    else
      error("sketch_create_context: OSMesaMakeCurrent failed - the buffer of %d x %d pixels was refused",
            static_cast<int>(target->width), static_cast<int>(target->height));
    // s_current has not been touched yet, so a failed creation leaves the earlier record in place.
    OSMesaDestroyContext(ctx);
    sysmem_freeptr(x);
    return nullptr;
  }
  s_current = x;
  return x;
}

t_atom_long sketch_destroy_context(t_sketch_context *x) {
  if (!x) return 1;
  if (s_current == x) s_current = nullptr;
  auto *ctx = static_cast<OSMesaContext>(x->glcontext);
  if (ctx) {
    // Unbound before it is destroyed, so that Mesa does not keep a destroyed context current.
    if (OSMesaGetCurrentContext() == ctx) OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
    OSMesaDestroyContext(ctx);
  }
  x->glcontext = nullptr;
  x->target = x->target2 = nullptr;
  sysmem_freeptr(x);
  return 1;
}

t_atom_long sketch_setcontext_sys(t_sketch_context *x) {
  // Recorded before binding: sketch_getcontext_sys returns x even when bind fails and the result
  // is 0.
  s_current = x;
  if (!x || !x->glcontext) return 1;
  return bind(x) ? 1 : 0;
}

t_sketch_context *sketch_getcontext_sys(void) { return s_current; }

t_atom_long sketch_update_context(t_sketch_context *x) {
  if (!x || !x->glcontext) return 0;
  return bind(x) ? 1 : 0;
}

t_atom_long sketch_swap_buffers(t_sketch_context *x) {
  if (!x || !x->glcontext) return 0;
  // glFlush acts on whichever context is current, so the test keeps another context from being
  // flushed in place of x. The result is 1 either way.
  if (OSMesaGetCurrentContext() == static_cast<OSMesaContext>(x->glcontext)) glFlush();
  return 1;
}

t_atom_long which_apple_sw_renderer(void) { return 0; }

YOL_END_C
