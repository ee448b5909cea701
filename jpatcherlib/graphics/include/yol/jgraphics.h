// The 2D graphics layer: drawing contexts and their graphics state, transforms, paths, filling and
// stroking, colours and source patterns, image surfaces, image files and SVG drawings.
//
// Coordinates: a caller's point is in user space; the user matrix of the current state maps it to
// device space, where the current path is kept; the base transform of the context maps device
// space to the toolkit context it draws into. Contexts, surfaces and patterns are reference
// counted: creation gives 1, _reference adds 1, _destroy subtracts 1 and frees at 0. Calls answer
// 0 for success and -1 for failure; the rectangle tests answer 1 for inside. Colours are doubles
// from 0 to 1 per channel. Everything here runs on the thread that paints.
#ifndef YOL_JGRAPHICS_H
#define YOL_JGRAPHICS_H

#include "yol/ext_mess.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

typedef struct _jgraphics t_jgraphics;  // a drawing context
typedef struct _jsurface t_jsurface;    // a drawing target: an image, or a toolkit context
typedef struct _jpattern t_jpattern;    // a source: solid colour, gradient or surface
typedef struct _jpath t_jpath;          // a stored path, in device space
typedef struct _jsvg t_jsvg;            // an SVG drawing
typedef struct _jfont t_jfont;          // a font
typedef struct _jtextlayout t_jtextlayout;  // text laid out in a rectangle

// Pixel formats of image surfaces. ARGB32 pixels are 32-bit 0xAARRGGBB values premultiplied by
// alpha; RGB24 pixels are 3 bytes (blue, green, red); A8 pixels one alpha byte.
typedef enum _jgraphics_format {
  JGRAPHICS_FORMAT_ARGB32 = 0,
  JGRAPHICS_FORMAT_RGB24 = 1,
  JGRAPHICS_FORMAT_A8 = 2
} t_jgraphics_format;

typedef enum _jgraphics_line_cap {
  JGRAPHICS_LINE_CAP_BUTT = 0,
  JGRAPHICS_LINE_CAP_ROUND = 1,
  JGRAPHICS_LINE_CAP_SQUARE = 2
} t_jgraphics_line_cap;

typedef enum _jgraphics_line_join {
  JGRAPHICS_LINE_JOIN_MITER = 0,
  JGRAPHICS_LINE_JOIN_ROUND = 1,
  JGRAPHICS_LINE_JOIN_BEVEL = 2
} t_jgraphics_line_join;

// Any fill rule other than 0 is even-odd.
typedef enum _jgraphics_fill_rule {
  JGRAPHICS_FILL_RULE_WINDING = 0,
  JGRAPHICS_FILL_RULE_EVEN_ODD = 1
} t_jgraphics_fill_rule;

typedef enum _jgraphics_pattern_type {
  JGRAPHICS_PATTERN_TYPE_SOLID = 0,
  JGRAPHICS_PATTERN_TYPE_SURFACE = 1,
  JGRAPHICS_PATTERN_TYPE_LINEAR = 2,
  JGRAPHICS_PATTERN_TYPE_RADIAL = 3
} t_jgraphics_pattern_type;

// Extend values are recorded and reported only: surfaces always repeat, gradients always pad.
typedef enum _jgraphics_extend {
  JGRAPHICS_EXTEND_NONE = 0,
  JGRAPHICS_EXTEND_REPEAT = 1,
  JGRAPHICS_EXTEND_REFLECT = 2,
  JGRAPHICS_EXTEND_PAD = 3
} t_jgraphics_extend;

// Formats of jgraphics_write_image_surface_to_filedata.
enum { JGRAPHICS_FILEFORMAT_PNG = 0, JGRAPHICS_FILEFORMAT_JPEG = 1 };

// ---- Contexts and graphics state ----------------------------------------------------------------------

// A context drawing into the surface (base transform identity); with null, into a new 1 x 1
// ARGB32 surface that the context alone holds.
t_jgraphics *jgraphics_create(t_jsurface *target);
// As jgraphics_create, with base transform scale(zoom, zoom).
t_jgraphics *jgraphics_create_zoomed(t_jsurface *target, double zoom);
void jgraphics_reference(t_jgraphics *g);
void jgraphics_destroy(t_jgraphics *g);
// Save pushes a copy of the current state (the toolkit's clip, origin and font are saved with
// it); restore pops it. Restore with nothing saved does nothing.
void jgraphics_save(t_jgraphics *g);
void jgraphics_restore(t_jgraphics *g);
// A group: save, then draw into a new cleared off-screen surface of the context's size; popping
// restores and hands the group out as a surface pattern (a new reference), as the source, or as
// its surface (a new reference).
void jgraphics_push_group(t_jgraphics *g);
t_jpattern *jgraphics_pop_group(t_jgraphics *g);
void jgraphics_pop_group_to_source(t_jgraphics *g);
t_jsurface *jgraphics_pop_group_surface(t_jgraphics *g);
t_jsurface *jgraphics_get_group_target(t_jgraphics *g);  // no reference added

// ---- Transforms (angles in radians) ----------------------------------------------------------------
// The context calls put the new transform before the user matrix; none of them changes the base
// transform or the source matrix. Arithmetic is single precision.
void jgraphics_translate(t_jgraphics *g, double tx, double ty);
void jgraphics_scale(t_jgraphics *g, double sx, double sy);
void jgraphics_rotate(t_jgraphics *g, double angle);
void jgraphics_transform(t_jgraphics *g, const t_jmatrix *matrix);
void jgraphics_set_matrix(t_jgraphics *g, const t_jmatrix *matrix);
void jgraphics_get_matrix(t_jgraphics *g, t_jmatrix *matrix);
void jgraphics_identity_matrix(t_jgraphics *g);
void jgraphics_user_to_device(t_jgraphics *g, double *x, double *y);
void jgraphics_device_to_user(t_jgraphics *g, double *x, double *y);

// ---- Matrices ----------------------------------------------------------------------------------------
// The matrix calls put the new transform after the matrix. Inverting a matrix whose determinant
// is 0 leaves it unchanged.
void jgraphics_matrix_init(t_jmatrix *x, double xx, double yx, double xy, double yy, double x0, double y0);
void jgraphics_matrix_init_identity(t_jmatrix *x);
void jgraphics_matrix_init_translate(t_jmatrix *x, double tx, double ty);
void jgraphics_matrix_init_scale(t_jmatrix *x, double sx, double sy);
void jgraphics_matrix_init_rotate(t_jmatrix *x, double angle);
void jgraphics_matrix_translate(t_jmatrix *x, double tx, double ty);
void jgraphics_matrix_scale(t_jmatrix *x, double sx, double sy);
void jgraphics_matrix_rotate(t_jmatrix *x, double angle);
void jgraphics_matrix_invert(t_jmatrix *x);
void jgraphics_matrix_multiply(t_jmatrix *result, const t_jmatrix *a, const t_jmatrix *b);  // a, then b
void jgraphics_matrix_transform_point(const t_jmatrix *matrix, double *x, double *y);

// ---- Surfaces ----------------------------------------------------------------------------------------
// A cleared image surface; a width or height of 0 becomes 1.
t_jsurface *jgraphics_image_surface_create(t_jgraphics_format format, t_atom_long width, t_atom_long height);
void jgraphics_surface_reference(t_jsurface *s);
void jgraphics_surface_destroy(t_jsurface *s);
t_atom_long jgraphics_image_surface_get_width(t_jsurface *s);  // 0 without an image
t_atom_long jgraphics_image_surface_get_height(t_jsurface *s);
void jgraphics_surface_set_device_offset(t_jsurface *s, double x, double y);
void jgraphics_surface_get_device_offset(t_jsurface *s, double *x, double *y);
// The nearest integer (halves of positive numbers round up, of negative numbers toward zero).
t_atom_long jgraphics_round(double d);

// ---- Colour transform ------------------------------------------------------------------------------------
// Solid sources set with jgraphics_set_source_rgba map each channel c to c * scale + offset.
void jgraphics_scale_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);
void jgraphics_translate_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);
void jgraphics_apply_color_transform(t_jgraphics *g, double *r, double *gr, double *b, double *a);

// ---- Paths ---------------------------------------------------------------------------------------------
void jgraphics_new_path(t_jgraphics *g);
void jgraphics_close_path(t_jgraphics *g);
void jgraphics_move_to(t_jgraphics *g, double x, double y);
void jgraphics_line_to(t_jgraphics *g, double x, double y);
void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
void jgraphics_rel_move_to(t_jgraphics *g, double x, double y);
void jgraphics_rel_line_to(t_jgraphics *g, double x, double y);
void jgraphics_rel_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3);
void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y);
void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height);
void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height);
// An ellipse whose points go into the path as given, without the user matrix.
void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height);
// Corners are quarter ellipses of ovalwidth x ovalheight (limited to the rectangle's size).
void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height,
                                 double ovalwidth, double ovalheight);
// Arcs from angle1 to angle2, in the direction of increasing (decreasing) angle; joined to the
// current point by a line when the path is not empty.
void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2);
void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1,
                            double angle2);
void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                       double angle2);
void jgraphics_path_roundcorners(t_jgraphics *g, double radius);  // radius in device units
t_jpath *jgraphics_copy_path(t_jgraphics *g);
void jgraphics_append_path(t_jgraphics *g, t_jpath *path);  // mapped through the user matrix
void jgraphics_path_destroy(t_jpath *path);

// ---- Tests and extents ---------------------------------------------------------------------------------
t_atom_long jgraphics_in_fill(t_jgraphics *g, double x, double y);
t_atom_long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2);
void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2);
// 1 when r.x <= x < r.x + width and r.y <= y < r.y + height.
t_atom_long jgraphics_ptinrect(t_pt pt, t_rect r);
// Here the two sizes are corner radii.
t_atom_long jgraphics_ptinroundedrect(t_pt pt, t_rect r, double ovalwidth, double ovalheight);

// ---- Line settings
// -----------------------------------------------------------------------------------------
void jgraphics_set_line_width(t_jgraphics *g, double width);
double jgraphics_get_line_width(t_jgraphics *g);
void jgraphics_set_line_cap(t_jgraphics *g, t_atom_long cap);  // t_jgraphics_line_cap
t_atom_long jgraphics_get_line_cap(t_jgraphics *g);
void jgraphics_set_line_join(t_jgraphics *g, t_atom_long join);  // t_jgraphics_line_join
t_atom_long jgraphics_get_line_join(t_jgraphics *g);
void jgraphics_set_fill_rule(t_jgraphics *g, t_atom_long rule);  // t_jgraphics_fill_rule
t_atom_long jgraphics_get_fill_rule(t_jgraphics *g);
// Count 0 turns dashing off. The offset is stored; dashes start at the beginning of each sub-path.
void jgraphics_set_dash(t_jgraphics *g, double *dashes, t_atom_long count, double offset);

// ---- Painting
// ------------------------------------------------------------------------------------------------
void jgraphics_fill(t_jgraphics *g);           // empties the path
void jgraphics_fill_preserve(t_jgraphics *g);  // keeps it
void jgraphics_stroke(t_jgraphics *g);
void jgraphics_stroke_preserve(t_jgraphics *g);
void jgraphics_paint(t_jgraphics *g);  // the whole clip area
void jgraphics_paint_with_alpha(t_jgraphics *g, double alpha);
// Integer rectangles and lines in the state colour (the last solid source), without the path.
void jgraphics_rectangle_fill_fast(t_jgraphics *g, double x, double y, double width, double height);
void jgraphics_rectangle_draw_fast(t_jgraphics *g, double x, double y, double width, double height,
                                   double border);
void jgraphics_line_draw_fast(t_jgraphics *g, double x1, double y1, double x2, double y2, double linewidth);
// Parallel 45-degree lines spacing wide, 2.5 x spacing apart, over the rectangle (x is not used).
void jgraphics_diagonal_line_fill(t_jgraphics *g, double spacing, double x, double y, double width,
                                  double height);

// ---- Patterns and sources --------------------------------------------------------------------------------
t_jpattern *jgraphics_pattern_create_rgba(double r, double g, double b, double a);
t_jpattern *jgraphics_pattern_create_for_surface(t_jsurface *s);
t_jpattern *jgraphics_pattern_create_linear(double x0, double y0, double x1, double y1);
t_jpattern *jgraphics_pattern_create_radial(double cx0, double cy0, double radius0, double cx1, double cy1,
                                            double radius1);
void jgraphics_pattern_add_color_stop_rgba(t_jpattern *p, double offset, double r, double g, double b,
                                           double a);
void jgraphics_pattern_reference(t_jpattern *p);
void jgraphics_pattern_destroy(t_jpattern *p);
t_atom_long jgraphics_pattern_get_type(t_jpattern *p);                 // t_jgraphics_pattern_type
void jgraphics_pattern_set_extend(t_jpattern *p, t_atom_long extend);  // t_jgraphics_extend
t_atom_long jgraphics_pattern_get_extend(t_jpattern *p);
// The pattern matrix maps user space to pattern space.
void jgraphics_pattern_set_matrix(t_jpattern *p, const t_jmatrix *matrix);
void jgraphics_pattern_get_matrix(t_jpattern *p, t_jmatrix *matrix);

void jgraphics_set_source(t_jgraphics *g, t_jpattern *source);  // null: no source
void jgraphics_set_source_rgba(t_jgraphics *g, double r, double gr, double b, double a);
void jgraphics_set_source_jrgba(t_jgraphics *g, t_jrgba *rgba);
void jgraphics_set_source_rgb(t_jgraphics *g, double r, double gr, double b);
void jgraphics_set_source_surface(t_jgraphics *g, t_jsurface *s);
// Index 0: a one-pixel black and white checker.
void jgraphics_set_source_shared(t_jgraphics *g, t_atom_long index);
void jgraphics_init(void);  // once, at start-up: the shared patterns

// ---- Colours
// ---------------------------------------------------------------------------------------------------
void jrgba_set(t_jrgba *c, double r, double g, double b, double a);
void jrgba_copy(t_jrgba *dest, const t_jrgba *src);
t_atom_long jrgba_compare(const t_jrgba *a, const t_jrgba *b);  // 1 when all four are equal
void jgraphics_clip_rgba(t_jrgba *c);                           // each field into 0..1
// Up to 4 doubles of an attribute (alpha 1 when 3 were read): 1 when none were read, else 0.
t_yol_err object_attr_getjrgba(void *x, t_symbol *s, t_jrgba *c);
t_yol_err object_attr_setjrgba(void *x, t_symbol *s, const t_jrgba *c);
// Attribute setters: four doubles at the attribute's offset (missing channels 0, alpha 1); and
// an older rgb attribute given as 0..255 integers, stored through its alias when it has one.
t_yol_err jgraphics_attr_setrgba(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);
t_yol_err jgraphics_attr_setrgb_alias(t_object *x, t_object *attr, t_atom_long argc, t_atom *argv);

// ---- Image surfaces from memory, files and bundles
// --------------------------------------------------------- A surface over the caller's pixels (no copy);
// freefun(freearg) runs when the surface goes.
t_jsurface *jgraphics_image_surface_create_for_data(unsigned char *data, t_jgraphics_format format,
                                                    t_atom_long width, t_atom_long height,
                                                    t_atom_long rowbytes, void (*freefun)(void *),
                                                    void *freearg);
// The same, premultiplying ARGB32 pixels in place first.
t_jsurface *jgraphics_image_surface_create_for_data_premult(unsigned char *data, t_jgraphics_format format,
                                                            t_atom_long width, t_atom_long height,
                                                            t_atom_long rowbytes, void (*freefun)(void *),
                                                            void *freearg);
// Decodes PNG, JPEG or GIF bytes; null for bytes no decoder accepts.
t_jsurface *jgraphics_image_surface_create_from_filedata(const void *data, t_atom_ulong datasize);
// A file found by name and path; always ARGB32. Null on failure.
t_jsurface *jgraphics_image_surface_create_from_file(const char *filename, short path);
// The one shared surface of that file, loaded on first use; the caller gets its own reference.
t_jsurface *jgraphics_image_surface_create_referenced(const char *filename, short path);
// The resource name.png, else name.jpg, else name, in the bundle's Contents/Resources folder.
t_jsurface *jgraphics_image_surface_create_from_resource(const void *bundle, const char *resource_name);
// The platform's image import for files the decoders do not read (null while there is none).
t_jsurface *jgraphics_image_surface_create_from_qtfile(const char *filename, short path);
// The image file types: a fixed table of 34 codes, not to be freed (alloc 0).
void jgraphics_getfiletypes(void *dummy, t_atom_long *count, t_atom_long **filetypes, char *alloc);

// ---- Writing
// --------------------------------------------------------------------------------------------------- PNG or
// JPEG bytes into a new block that the caller frees with sysmem_freeptr; any other type gives an empty block
// and size 0.
void jgraphics_write_image_surface_to_filedata(t_jsurface *s, t_atom_long fmt, void **data,
                                               t_atom_long *size);
// A PNG file: 0, or -1 on any failure.
t_atom_long jgraphics_image_surface_writepng(t_jsurface *s, const char *filename, short path,
                                             t_atom_long dpi);

// ---- Pixels
// ------------------------------------------------------------------------------------------------------
// Outside the image a pixel reads as transparent black and writes are ignored.
void jgraphics_image_surface_get_pixel(t_jsurface *s, t_atom_long x, t_atom_long y, t_jrgba *color);
void jgraphics_image_surface_set_pixel(t_jsurface *s, t_atom_long x, t_atom_long y, t_jrgba color);
unsigned char *jgraphics_image_surface_lockpixels(t_jsurface *s, t_atom_long x, t_atom_long y,
                                                  t_atom_long width, t_atom_long height,
                                                  t_atom_long *linestride, t_atom_long *pixelstride);
void jgraphics_image_surface_unlockpixels(t_jsurface *s, unsigned char *data);
unsigned char *jgraphics_image_surface_lockpixels_readonly(t_jsurface *s, t_atom_long x, t_atom_long y,
                                                           t_atom_long width, t_atom_long height,
                                                           t_atom_long *linestride, t_atom_long *pixelstride);
void jgraphics_image_surface_unlockpixels_readonly(t_jsurface *s, unsigned char *data);
void jgraphics_image_surface_clear(t_jsurface *s, t_atom_long x, t_atom_long y, t_atom_long width,
                                   t_atom_long height);
// Moves the rectangle's pixels by (dx, dy); *exposed (when given) gets a new path of the part of
// the rectangle that the moved pixels no longer cover.
void jgraphics_image_surface_scroll(t_jsurface *s, t_atom_long x, t_atom_long y, t_atom_long width,
                                    t_atom_long height, t_atom_long dx, t_atom_long dy, t_jpath **exposed);

// ---- Drawing surfaces
// ---------------------------------------------------------------------------------------------- The source
// rectangle of the image scaled into the destination (both corners mapped, so the destination stays
// axis-aligned), at the opacity of the state colour.
void jgraphics_image_surface_draw(t_jgraphics *g, t_jsurface *s, t_rect srcRect, t_rect destRect);
// The whole image, unscaled, with its top left at the user-space origin.
void jgraphics_image_surface_draw_fast(t_jgraphics *g, t_jsurface *s);

// ---- SVG drawings
// ----------------------------------------------------------------------------------------------------
t_jsvg *jsvg_create_from_file(const char *filename, short path);
t_jsvg *jsvg_create_from_xmlstring(const char *xmlstring);
t_jsvg *jsvg_create_from_resource(const void *bundle, const char *resource_name);  // name.svg, else name
void jsvg_get_size(t_jsvg *svg, double *width, double *height);  // the extent from the origin
void jsvg_render(t_jsvg *svg, t_jgraphics *g);  // under the user matrix, then the base transform
void jsvg_destroy(t_jsvg *svg);

// ---- Fonts ---------------------------------------------------------------------------------------------
// A font's size is its character height (the height of its em, as box font sizes count) times the
// font scale (1.0). Family names are the system's ("Arial", "Geneva", "Courier"): each resolves
// to an installed face, a family none has to Arial's. Text is UTF-8.

typedef enum _jgraphics_font_slant {
  JGRAPHICS_SLANT_NORMAL = 0,
  JGRAPHICS_SLANT_ITALIC = 1
} t_jgraphics_font_slant;
typedef enum _jgraphics_font_weight {
  JGRAPHICS_WEIGHT_NORMAL = 0,
  JGRAPHICS_WEIGHT_BOLD = 1
} t_jgraphics_font_weight;

// Ascent, descent and height of a font; the two advances are always 0.
typedef struct _jgraphics_font_extents {
  double ascent;
  double descent;
  double height;
  double max_x_advance;
  double max_y_advance;
} t_jgraphics_font_extents;

// Italic when slant is not 0, bold when weight is not 0.
t_jfont *jfont_create(const char *family, t_atom_long slant, t_atom_long weight, double size);
// The family of an older font number (fontinfo_getname), "Courier" when that is empty.
t_jfont *jfont_create_from_yolfont(t_atom_long number, t_atom_long size);
void jfont_reference(t_jfont *font);
void jfont_destroy(t_jfont *font);
void jfont_set_font_size(t_jfont *font, double size);
void jfont_set_underline(t_jfont *font, char underline);
void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents);
// height gets the font's height; width (only when the text is not null) the width of the text on
// one line, spaces at its end included.
void jfont_text_measure(t_jfont *font, const char *utf8, double *width, double *height);
// The text wrapped at wrapwidth: the width and height of its lines and their number.
void jfont_text_measure_wrapped(t_jfont *font, const char *utf8, double wrapwidth,
                                t_atom_long includewhitespace, double *width, double *height,
                                t_atom_long *numlines);
// The typeface's line height per character height (1 for a null font).
double jfont_get_heighttocharheightratio(t_jfont *font);
// The installed families without their style variants, as a new array of symbols that the caller
// frees with sysmem_freeptr. 0.
t_yol_err jfont_getfontlist(t_atom_long *count, t_symbol ***list);
double jgraphics_getfontscale(void);
void jgraphics_setfontscale(double scale);
// The toolkit's default sans-serif family and the family for characters a font lacks (the
// preferences' system and fallback fonts); the copies hold at most size - 1 bytes and a 0.
void jfont_set_juce_default_fontname(const char *name);
void jfont_set_juce_fallback_fontname(const char *name);
void jfont_copy_juce_default_fontname(char *buffer, t_atom_long size);
void jfont_copy_juce_fallback_fontname(char *buffer, t_atom_long size);
// With a null buffer, records the default family as start-up finds it; else copies the record.
void jfont_copy_juce_platform_fontname(char *buffer, t_atom_long size);
// Native text rendering when it is on; otherwise 1 for "Arial" only.
t_atom_long jgraphics_fontname_hasglyph(const char *family, t_atom_long character);

// ---- Text in a context (the current state's font) -------------------------------------------------------
void jgraphics_select_jfont(t_jgraphics *g, t_jfont *font);
// A font of the family at the current font's height.
void jgraphics_select_font_face(t_jgraphics *g, const char *family, t_atom_long slant, t_atom_long weight);
void jgraphics_set_font_size(t_jgraphics *g, double size);
void jgraphics_set_underline(t_jgraphics *g, char underline);
void jgraphics_font_extents(t_jgraphics *g, t_jgraphics_font_extents *extents);
void jgraphics_text_measure(t_jgraphics *g, const char *utf8, double *width, double *height);
void jgraphics_text_measure_wrapped(t_jgraphics *g, const char *utf8, double wrapwidth,
                                    t_atom_long includewhitespace, double *width, double *height,
                                    t_atom_long *numlines);
// One line with its baseline starting at the current point, in the source; the path is kept.
void jgraphics_show_text(t_jgraphics *g, const char *utf8);

// ---- Box fonts (the box attributes "fontname", "fontsize" and "fontface") ---------------------------------
// The face (0 regular, 1 bold, 2 italic, 3 bold italic), its weight and its slant.
t_atom_long jbox_fontface_to_weight_slant(t_object *box, t_atom_long *weight, t_atom_long *slant);
t_atom_long jbox_get_font_weight(t_object *box);
t_atom_long jbox_get_font_slant(t_object *box);
t_jfont *jbox_createfont(t_object *box);

// ---- Native text rendering (non-zero: on) -----------------------------------------------------------------
t_atom_long jgraphics_getnativetextrendering(void);
void jgraphics_setnativetextrendering(t_atom_long on);
t_atom_long jgraphics_getnativetextrenderingtotransparentimages(void);
void jgraphics_setnativetextrenderingtotransparentimages(t_atom_long on);
double jgraphics_getmaxcharheightforsubpixelantialiasing(void);
void jgraphics_setmaxcharheightforsubpixelantialiasing(double height);
t_atom_long jgraphics_system_canantialiastexttotransparentbg(void);  // 1

// ---- Text layouts
// ------------------------------------------------------------------------------------------ Justification
// bits (bits above them are dropped) and layout flags of jtextlayout_set.
typedef enum _jgraphics_justification {
  JGRAPHICS_JUSTIFY_LEFT = 1,
  JGRAPHICS_JUSTIFY_RIGHT = 2,
  JGRAPHICS_JUSTIFY_HCENTRED = 4,
  JGRAPHICS_JUSTIFY_TOP = 8,
  JGRAPHICS_JUSTIFY_BOTTOM = 16,
  JGRAPHICS_JUSTIFY_VCENTRED = 32,
  JGRAPHICS_JUSTIFY_HJUSTIFIED = 64,
  JGRAPHICS_JUSTIFY_CENTRED = 36
} t_jgraphics_justification;
typedef enum _jgraphics_textlayout_flags {
  JGRAPHICS_TEXTLAYOUT_ONELINE = 1,  // no wrapping: one line cut to the width
  JGRAPHICS_TEXTLAYOUT_ELLIPSIS = 2  // with ONELINE, the cut line ends in "..."
} t_jgraphics_textlayout_flags;

t_jtextlayout *jtextlayout_create(void);
t_jtextlayout *jtextlayout_withbgcolor(t_jgraphics *g, t_jrgba *bgcolor);
void jtextlayout_destroy(t_jtextlayout *layout);
// Lays the text out in the rectangle, in the coordinates it will be drawn in. Without box
// placement (vertical or horizontally justified bits) the first baseline is y plus the font's
// ascent.
void jtextlayout_set(t_jtextlayout *layout, const char *utf8, t_jfont *font, double x, double y, double width,
                     double height, t_atom_long justification, t_atom_long flags);
void jtextlayout_settextcolor(t_jtextlayout *layout, t_jrgba *color);  // opaque black at first
// The bounding box of all laid-out text and its number of lines (the range arguments are not
// used); each output only when given.
void jtextlayout_measure(t_jtextlayout *layout, t_atom_long startindex, t_atom_long numchars,
                         t_atom_long includewhitespace, double *width, double *height, t_atom_long *numlines);
void jtextlayout_draw(t_jtextlayout *layout, t_jgraphics *g);
t_atom_long jtextlayout_getnumchars(t_jtextlayout *layout);
// A character's box and its code: 0, or -1 for a null layout or output.
t_yol_err jtextlayout_getcharbox(t_jtextlayout *layout, t_atom_long index, t_rect *rect);
t_yol_err jtextlayout_getchar(t_jtextlayout *layout, t_atom_long index, t_atom_long *character);

// ---- Text fitted to a box ------------------------------------------------------------------------------
// Draws the text on one line (cut with an ellipsis) in the largest size from maxsize down to minsize,
// by 1, at which it is narrower and lower than (1 - inset) times the rectangle's width and height,
// laid out with the justification from the rectangle's corner moved in by inset times its size;
// nothing when no size fits. The font face and the last size tried stay the context's font.
void jgraphics_textbox(t_jgraphics *g, const char *text, t_rect *rect, t_jrgba *color, t_atom_long justification,
                       t_symbol *fontname, t_atom_long slant, t_atom_long weight, double inset, double minsize,
                       double maxsize);

YOL_END_C

#endif
