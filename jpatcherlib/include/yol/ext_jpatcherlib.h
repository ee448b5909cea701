// The patcher document model: set-up of its classes.
#ifndef YOL_EXT_JPATCHERLIB_H
#define YOL_EXT_JPATCHERLIB_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// The patcher library's start-up: interns the library's word list (yol/jpatcher_syms.h), fills
// the key-code and graphics steps, registers the classes in the order later classes look earlier
// ones up by name, and finally tells the application object that ".json" files are of type
// "JSON" (jpatcher_registerfileformats). Does nothing after its first call. After kernel_init_base
// and internals_init (and the application object, when there is one).
void jpatcher_api_init(void);
// The same call under its older name.
void jpatcherlib_init(void);
// "fileformat" ".json" "JSON" to the application object bound to "yol"; nothing without one.
void jpatcher_registerfileformats(void);

// Each part of the model registers its own classes and tables (called by jpatcher_api_init, each
// at its place).
void jpatcher_classinit(void);    // the patcher class, its attributes and messages, class-wide tables
void jbox_classinit(void);        // box header support shared by every box class
void jobjectbox_classinit(void);  // object boxes, placeholder boxes, comments, box text (below)
void jobjectbox_newobj_classinit(void);       // object boxes ("newobj")
void jobjectbox_placeholder_classinit(void);  // placeholder boxes ("jbogus", "juibogus")
void jobjectbox_comment_classinit(void);      // comment boxes ("comment")
void jpatchline_classinit(void);  // patch cords, building from dictionaries, loading passes
void jpatcherapi_classinit(void); // the public interface, editing operations, connection order
void jbpatcher_initclass(void);   // the patcher in a box ("bpatcher")
void jpreset_initclass(void);     // the preset box ("preset", "preobj", "vpreset")

// ---- Steps of the user-interface libraries ------------------------------------------------------
// The start-up list holds the user-interface classes too, but this library is display-free and
// cannot call into the libraries that draw. Each such step is a hook that those libraries fill
// before start-up runs (the program does it with one explicit call before yol_startup); an empty
// step does nothing, as in the kernel's own tests. Listed in the order start-up runs them.
typedef enum _jpatcher_uistep {
  JPATCHER_UISTEP_KEYCODES = 0,   // the view layer's key-code table
  JPATCHER_UISTEP_GRAPHICS,       // the 2D graphics layer, then the scriptable drawing class
  JPATCHER_UISTEP_VIEWS,          // the patcher view, its window and the overlay window classes
  JPATCHER_UISTEP_TEXTFIELD,      // the text field of boxes
  JPATCHER_UISTEP_CONSOLE,        // the console window and its data view, then the web view
  JPATCHER_UISTEP_QD,             // the QuickDraw-style drawing class
  JPATCHER_UISTEP_PATCHERHOLDER,  // the palette holder window
  JPATCHER_UISTEP_TESTCLASSES,    // the developer test classes of the graphics layer and data view
  JPATCHER_UISTEP_DATAVIEW,       // the data view's table component (after its model classes)
  JPATCHER_UISTEP_INSPECTOR,      // the object list and the inspector
  JPATCHER_UISTEP_DRAG,           // the drag-and-drop model
  JPATCHER_UISTEP_WIRETAP,        // the cord watchpoint
  JPATCHER_UISTEP_TOOLWINDOWS,    // the Clue window, the documentation window, the text editor
  JPATCHER_UISTEP_BOXLAYER,       // the box drawing layers
  JPATCHER_UISTEP_OBJECTPALETTE,  // the object palette's preferences
  JPATCHER_UISTEP_COUNT
} t_jpatcher_uistep;

// Sets the function of a step (null empties it); an unknown step is ignored.
void jpatcherlib_setuistep(t_jpatcher_uistep step, void (*fn)(void));

YOL_END_C

#endif
