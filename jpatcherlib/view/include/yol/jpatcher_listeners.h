// The three listeners every patcher component starts with: inlet and outlet assistance, the sizing
// feedback and the signal probe. Until their overlays exist they hear everything and do nothing;
// each deletes itself when its component announces its end, as every listener of a component does.
#ifndef YOL_JPATCHER_LISTENERS_H
#define YOL_JPATCHER_LISTENERS_H

#include "yol/jpatcher_layers.h"

class AssistancePatcherComponentListener : public PatcherComponentListener {
 public:
  AssistancePatcherComponentListener() = default;
  void freeingPatcherComponent(PatcherComponentBase *) override { delete this; }
};

class SizingPatcherComponentListener : public PatcherComponentListener {
 public:
  explicit SizingPatcherComponentListener(PatcherComponentBase *component) : component_(component) {}
  void freeingPatcherComponent(PatcherComponentBase *) override { delete this; }
  PatcherComponentBase *getPatcherComponent() const { return component_; }

 private:
  PatcherComponentBase *component_;
};

class SignalProbePatcherComponentListener : public PatcherComponentListener {
 public:
  explicit SignalProbePatcherComponentListener(PatcherComponentBase *component) : component_(component) {}
  void freeingPatcherComponent(PatcherComponentBase *) override { delete this; }
  PatcherComponentBase *getPatcherComponent() const { return component_; }

 private:
  PatcherComponentBase *component_;
};

#endif
