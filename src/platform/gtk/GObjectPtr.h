#pragma once

// Owning pointers for the GLib-based libraries' reference-counted objects, strings, errors and
// variants, so that every reference the platform takes is given back on every path.

#include <glib-object.h>
#include <memory>

namespace platform::gtk {

struct GObjectUnref {
    void operator()(gpointer object) const {
        if (object) {
            g_object_unref(object);
        }
    }
};

template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference that the caller already holds (a `*_new` result).
template <typename T>
GObjectPtr<T> adopt(T* object) {
    return GObjectPtr<T>(object);
}

struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
    void operator()(GError* error) const {
        if (error) {
            g_error_free(error);
        }
    }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GVariantUnref {
    void operator()(GVariant* value) const {
        if (value) {
            g_variant_unref(value);
        }
    }
};
// Holds a GVariant with a full reference; a floating one is sunk first.
using GVariantPtr = std::unique_ptr<GVariant, GVariantUnref>;
inline GVariantPtr sink(GVariant* value) {
    return GVariantPtr(value ? g_variant_ref_sink(value) : nullptr);
}

} // namespace platform::gtk
