// The retired calls of the older plug-in interface, and the pointer hooks of the program's windows.
#include "yol/ext_retired.h"

#include "obj/console.h"
#include "yol/ext_post.h"

namespace {

t_yolapp_pointerhooks s_pointer = {nullptr, nullptr, nullptr};

}  // namespace

YOL_BEGIN_C

void yolapp_setpointerhooks(const t_yolapp_pointerhooks *hooks) {
  s_pointer = hooks ? *hooks : t_yolapp_pointerhooks{nullptr, nullptr, nullptr};
}

void yolapp_pointer_hide(void) {
  if (s_pointer.hide) s_pointer.hide();
}
void yolapp_pointer_show(void) {
  if (s_pointer.show) s_pointer.show();
}

void arrowcursor(void) { bug("arrowcursor: not supported"); }
void waitcursor(void) { bug("waitcursor: not supported"); }
void editcursor(void) { bug("editcursor: not supported"); }
void handcursor(void) { bug("handcursor: not supported"); }
void crosscursor(void) { bug("crosscursor: not supported"); }
void pencilcursor(void) { bug("pencilcursor: not supported"); }
void blankcursor(void) { bug("blankcursor: not supported"); }
void fourgrowcursor(void) { bug("fourgrowcursor: not supported"); }
void twogrowcursor(void) { bug("twogrowcursor: not supported"); }
void diaggrowcursor(void) { bug("diaggrowcursor: not supported"); }
void nocursor(void) { bug("nocursor: not supported"); }

void wind_setcursor(short which) {
  static void (*const cursors[10])(void) = {arrowcursor,   waitcursor,    editcursor,  handcursor,
                                            crosscursor,   pencilcursor,  blankcursor, fourgrowcursor,
                                            twogrowcursor, diaggrowcursor};
  const auto index = static_cast<unsigned short>(which) - 1u;  // 0 and negatives wrap past the table
  if (index < 10) cursors[index]();
}

t_int32 movecursor_pack(t_atom_long h, t_atom_long v) {
  return static_cast<t_int32>((static_cast<t_uint32>(v) << 16) | static_cast<t_uint16>(h));
}

void movecursor(t_int32 point) {
  const auto v = static_cast<t_int16>(static_cast<t_uint32>(point) >> 16);
  const auto h = static_cast<t_int16>(static_cast<t_uint32>(point) & 0xffff);
  if (s_pointer.move) s_pointer.move(h, v);
}

void plug_setloopfun(void *) { bug("plug_setloopfun: no longer supported in yol 5."); }
void *CopyFromGWorld(void *, void *) { return nullptr; }
void GWorldFromPict(void *) {}
void drawstr(void *) { bug("drawstr: no longer supported"); }
void hilite_clearall(void *) {}
void hilite_settarget(void *) {}
void notify_free(t_object *) {}
void inspector_open(t_object *caller, void *, void *) {
  object_post(caller, "inspector_open() no longer supported");
}
void appbuilder_register(t_symbol *, method) {}
void appbuilder_keyword(t_symbol *, t_symbol *) {}

// The caution alert posts its "nocursor" line before it shows.
void retired_init(void) { post_setnocursor(nocursor); }

YOL_END_C
