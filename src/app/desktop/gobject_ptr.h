#pragma once
// Owns one reference of a GObject.
#include <glib-object.h>

#include <memory>

namespace tiru {

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

}  // namespace tiru
