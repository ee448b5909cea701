// The GL, GLU and Mesa off-screen calls of the drawing object go through a table whose first call
// opens Mesa's off-screen library and GLU: the program does not load them, nor the large libraries
// they bring, at start-up, only when a drawing object first makes a GL call. Every source of the
// drawing object includes this header after its other headers and calls GL by the usual names,
// which name the table's entries from here on. Main thread only, as the drawing object is.
#ifndef YOL_SKETCH_GLAPI_H
#define YOL_SKETCH_GLAPI_H

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1  // glWindowPos2i
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <GL/osmesa.h>

// Every call the drawing object makes, by library. A call missing here is a link error.
#define YOL_SKETCH_GL_CALLS(X) X(glBegin) X(glBindTexture) X(glBlendFunc) X(glClear) X(glClearColor) \
  X(glClearDepth) X(glClipPlane) X(glColor3fv) X(glColor4f) X(glColor4fv) X(glColorMask) X(glColorMaterial) \
  X(glCullFace) X(glDeleteTextures) X(glDepthMask) X(glDepthRange) X(glDisable) X(glDrawPixels) \
  X(glEdgeFlag) X(glEnable) X(glEnd) X(glFinish) X(glFlush) X(glFogf) X(glFogi) X(glFrustum) \
  X(glGenTextures) X(glGetBooleanv) X(glGetDoublev) X(glGetError) X(glGetFloatv) X(glGetIntegerv) X(glHint) \
  X(glIsEnabled) X(glLightModelfv) X(glLightModeli) X(glLightfv) X(glLineStipple) X(glLineWidth) \
  X(glLoadIdentity) X(glLoadMatrixd) X(glLogicOp) X(glMaterialfv) X(glMatrixMode) X(glMultMatrixd) \
  X(glNormal3f) X(glNormal3fv) X(glOrtho) X(glPixelStorei) X(glPixelZoom) X(glPointSize) X(glPolygonMode) \
  X(glPolygonOffset) X(glPopAttrib) X(glPopMatrix) X(glPushAttrib) X(glPushMatrix) X(glReadPixels) \
  X(glRectf) X(glRotatef) X(glScalef) X(glScissor) X(glShadeModel) X(glTexCoord2f) X(glTexCoord2fv) \
  X(glTexEnvfv) X(glTexEnvi) X(glTexGenfv) X(glTexImage2D) X(glTexParameterfv) X(glTexParameteri) \
  X(glTranslatef) X(glVertex3f) X(glVertex3fv) X(glViewport) X(glWindowPos2i)
#define YOL_SKETCH_GLU_CALLS(X) X(gluLookAt) X(gluOrtho2D) X(gluPerspective) X(gluProject) X(gluUnProject)
#define YOL_SKETCH_OSMESA_CALLS(X) X(OSMesaCreateContextAttribs) X(OSMesaDestroyContext) \
  X(OSMesaGetCurrentContext) X(OSMesaGetIntegerv) X(OSMesaMakeCurrent) X(OSMesaPixelStore)

struct t_sketch_glapi {
#define YOL_SKETCH_GLAPI_ENTRY(name) decltype(&::name) name;
  YOL_SKETCH_GL_CALLS(YOL_SKETCH_GLAPI_ENTRY)
  YOL_SKETCH_GLU_CALLS(YOL_SKETCH_GLAPI_ENTRY)
  YOL_SKETCH_OSMESA_CALLS(YOL_SKETCH_GLAPI_ENTRY)
#undef YOL_SKETCH_GLAPI_ENTRY
};
extern t_sketch_glapi g_sketch_glapi;

// Opens the libraries unless that was tried already: true when their calls are at hand. When they
// cannot be opened the reason is posted once, and from then on every call does nothing and answers 0.
bool sketch_glapi_load(void);
// Tests: the libraries to open in place of the built-in names; only before the first call.
void sketch_glapi_setlibraries(const char *mesa, const char *glu);

#ifndef YOL_SKETCH_GLAPI_TABLE
#define glBegin (g_sketch_glapi.glBegin)
#define glBindTexture (g_sketch_glapi.glBindTexture)
#define glBlendFunc (g_sketch_glapi.glBlendFunc)
#define glClear (g_sketch_glapi.glClear)
#define glClearColor (g_sketch_glapi.glClearColor)
#define glClearDepth (g_sketch_glapi.glClearDepth)
#define glClipPlane (g_sketch_glapi.glClipPlane)
#define glColor3fv (g_sketch_glapi.glColor3fv)
#define glColor4f (g_sketch_glapi.glColor4f)
#define glColor4fv (g_sketch_glapi.glColor4fv)
#define glColorMask (g_sketch_glapi.glColorMask)
#define glColorMaterial (g_sketch_glapi.glColorMaterial)
#define glCullFace (g_sketch_glapi.glCullFace)
#define glDeleteTextures (g_sketch_glapi.glDeleteTextures)
#define glDepthMask (g_sketch_glapi.glDepthMask)
#define glDepthRange (g_sketch_glapi.glDepthRange)
#define glDisable (g_sketch_glapi.glDisable)
#define glDrawPixels (g_sketch_glapi.glDrawPixels)
#define glEdgeFlag (g_sketch_glapi.glEdgeFlag)
#define glEnable (g_sketch_glapi.glEnable)
#define glEnd (g_sketch_glapi.glEnd)
#define glFinish (g_sketch_glapi.glFinish)
#define glFlush (g_sketch_glapi.glFlush)
#define glFogf (g_sketch_glapi.glFogf)
#define glFogi (g_sketch_glapi.glFogi)
#define glFrustum (g_sketch_glapi.glFrustum)
#define glGenTextures (g_sketch_glapi.glGenTextures)
#define glGetBooleanv (g_sketch_glapi.glGetBooleanv)
#define glGetDoublev (g_sketch_glapi.glGetDoublev)
#define glGetError (g_sketch_glapi.glGetError)
#define glGetFloatv (g_sketch_glapi.glGetFloatv)
#define glGetIntegerv (g_sketch_glapi.glGetIntegerv)
#define glHint (g_sketch_glapi.glHint)
#define glIsEnabled (g_sketch_glapi.glIsEnabled)
#define glLightModelfv (g_sketch_glapi.glLightModelfv)
#define glLightModeli (g_sketch_glapi.glLightModeli)
#define glLightfv (g_sketch_glapi.glLightfv)
#define glLineStipple (g_sketch_glapi.glLineStipple)
#define glLineWidth (g_sketch_glapi.glLineWidth)
#define glLoadIdentity (g_sketch_glapi.glLoadIdentity)
#define glLoadMatrixd (g_sketch_glapi.glLoadMatrixd)
#define glLogicOp (g_sketch_glapi.glLogicOp)
#define glMaterialfv (g_sketch_glapi.glMaterialfv)
#define glMatrixMode (g_sketch_glapi.glMatrixMode)
#define glMultMatrixd (g_sketch_glapi.glMultMatrixd)
#define glNormal3f (g_sketch_glapi.glNormal3f)
#define glNormal3fv (g_sketch_glapi.glNormal3fv)
#define glOrtho (g_sketch_glapi.glOrtho)
#define glPixelStorei (g_sketch_glapi.glPixelStorei)
#define glPixelZoom (g_sketch_glapi.glPixelZoom)
#define glPointSize (g_sketch_glapi.glPointSize)
#define glPolygonMode (g_sketch_glapi.glPolygonMode)
#define glPolygonOffset (g_sketch_glapi.glPolygonOffset)
#define glPopAttrib (g_sketch_glapi.glPopAttrib)
#define glPopMatrix (g_sketch_glapi.glPopMatrix)
#define glPushAttrib (g_sketch_glapi.glPushAttrib)
#define glPushMatrix (g_sketch_glapi.glPushMatrix)
#define glReadPixels (g_sketch_glapi.glReadPixels)
#define glRectf (g_sketch_glapi.glRectf)
#define glRotatef (g_sketch_glapi.glRotatef)
#define glScalef (g_sketch_glapi.glScalef)
#define glScissor (g_sketch_glapi.glScissor)
#define glShadeModel (g_sketch_glapi.glShadeModel)
#define glTexCoord2f (g_sketch_glapi.glTexCoord2f)
#define glTexCoord2fv (g_sketch_glapi.glTexCoord2fv)
#define glTexEnvfv (g_sketch_glapi.glTexEnvfv)
#define glTexEnvi (g_sketch_glapi.glTexEnvi)
#define glTexGenfv (g_sketch_glapi.glTexGenfv)
#define glTexImage2D (g_sketch_glapi.glTexImage2D)
#define glTexParameterfv (g_sketch_glapi.glTexParameterfv)
#define glTexParameteri (g_sketch_glapi.glTexParameteri)
#define glTranslatef (g_sketch_glapi.glTranslatef)
#define glVertex3f (g_sketch_glapi.glVertex3f)
#define glVertex3fv (g_sketch_glapi.glVertex3fv)
#define glViewport (g_sketch_glapi.glViewport)
#define glWindowPos2i (g_sketch_glapi.glWindowPos2i)
#define gluLookAt (g_sketch_glapi.gluLookAt)
#define gluOrtho2D (g_sketch_glapi.gluOrtho2D)
#define gluPerspective (g_sketch_glapi.gluPerspective)
#define gluProject (g_sketch_glapi.gluProject)
#define gluUnProject (g_sketch_glapi.gluUnProject)
#define OSMesaCreateContextAttribs (g_sketch_glapi.OSMesaCreateContextAttribs)
#define OSMesaDestroyContext (g_sketch_glapi.OSMesaDestroyContext)
#define OSMesaGetCurrentContext (g_sketch_glapi.OSMesaGetCurrentContext)
#define OSMesaGetIntegerv (g_sketch_glapi.OSMesaGetIntegerv)
#define OSMesaMakeCurrent (g_sketch_glapi.OSMesaMakeCurrent)
#define OSMesaPixelStore (g_sketch_glapi.OSMesaPixelStore)
#endif

#endif
