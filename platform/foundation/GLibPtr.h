#pragma once
// Owning smart types for GLib-family C handles. A handle is owned by one of these from
// the moment it enters our code, so early returns and exceptions never leak it.
//
//   GObjectPtr<SoupSession> session = adoptGObject(soup_session_new());
//   GCharPtr text(g_strdup("x"));
//   GErrorPtr error;  some_call(..., error.out());

#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <utility>

namespace platform {

template <typename T>
class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) {}
    GObjectPtr(const GObjectPtr& other) : object_(other.object_) { if (object_) g_object_ref(object_); }
    GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ~GObjectPtr() { reset(); }
    GObjectPtr& operator=(GObjectPtr other) noexcept { std::swap(object_, other.object_); return *this; }

    // Takes over a reference the caller already holds (a "transfer full" return value).
    static GObjectPtr adopt(T* object) { GObjectPtr p; p.object_ = object; return p; }
    // Adds a reference of our own (a "transfer none" return value).
    static GObjectPtr retain(T* object) { if (object) g_object_ref(object); return adopt(object); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T* release() { return std::exchange(object_, nullptr); }
    void reset() { if (auto* o = std::exchange(object_, nullptr)) g_object_unref(o); }

private:
    T* object_ = nullptr;
};

template <typename T>
GObjectPtr<T> adoptGObject(T* object) { return GObjectPtr<T>::adopt(object); }

struct GFreeDeleter { void operator()(void* p) const { g_free(p); } };
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

struct GBytesDeleter { void operator()(GBytes* b) const { g_bytes_unref(b); } };
using GBytesPtr = std::unique_ptr<GBytes, GBytesDeleter>;

struct GMainContextDeleter { void operator()(GMainContext* c) const { g_main_context_unref(c); } };
using GMainContextPtr = std::unique_ptr<GMainContext, GMainContextDeleter>;

struct GSourceDeleter { void operator()(GSource* s) const { g_source_destroy(s); g_source_unref(s); } };
using GSourcePtr = std::unique_ptr<GSource, GSourceDeleter>;

// Holds a GError filled in through out().
class GErrorPtr {
public:
    GErrorPtr() = default;
    GErrorPtr(const GErrorPtr&) = delete;
    GErrorPtr& operator=(const GErrorPtr&) = delete;
    ~GErrorPtr() { if (error_) g_error_free(error_); }
    GError** out() { if (error_) { g_error_free(error_); error_ = nullptr; } return &error_; }
    GError* get() const { return error_; }
    GError* operator->() const { return error_; }
    explicit operator bool() const { return error_ != nullptr; }
    const char* message() const { return error_ ? error_->message : ""; }

private:
    GError* error_ = nullptr;
};

} // namespace platform
