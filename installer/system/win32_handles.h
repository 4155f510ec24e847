// Small owning wrappers for the Win32 handles and COM pointers the programs use.
#pragma once

#include <windows.h>
#include <objbase.h>
#include <unknwn.h>

#include <utility>

namespace qz {

// An owned Win32 resource of one kind: `Close` gives it back when the owner goes; a value for
// which `Valid` is false (none, or the kind's failure value) is never closed.
template <class T>
constexpr bool not_null(T value) {
    return value != T{};
}

template <class T, auto Close, bool (*Valid)(T) = not_null<T>>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(T value) : value_(value) {}
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return Valid(value_); }
    // For functions that hand out a new resource through a pointer; an owned one goes first.
    T* put() {
        reset();
        return &value_;
    }
    T release() { return std::exchange(value_, T{}); }
    void reset(T value = T{}) {
        if (Valid(value_)) Close(value_);
        value_ = value;
    }
    // Gives the resource back now and reports whether that worked (a file's last write can
    // fail only there).
    bool close() {
        bool closed = !Valid(value_) || Close(value_);
        value_ = T{};
        return closed;
    }

private:
    T value_{};
};

// Both NULL and INVALID_HANDLE_VALUE mean "no handle" for the kernel object functions.
inline bool valid_handle(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A kernel object handle.
using UniqueHandle = UniqueResource<HANDLE, &CloseHandle, &valid_handle>;

inline bool close_key(HKEY key) { return RegCloseKey(key) == ERROR_SUCCESS; }
// An open registry key. Predefined root keys are never put into one.
using RegKey = UniqueResource<HKEY, &close_key>;

// A file search (FindFirstFile), which fails with INVALID_HANDLE_VALUE.
using FindHandle = UniqueResource<HANDLE, &FindClose, &valid_handle>;

// A GDI object (pen, brush, font, bitmap).
using GdiObject = UniqueResource<HGDIOBJ, &DeleteObject>;

// COM on the calling thread for the object's lifetime (a single-threaded apartment).
class ComApartment {
public:
    ComApartment() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (initialised_) CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    bool initialised_;
};

// A COM interface pointer, released when it goes.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr&& other) noexcept {
        reset();
        p_ = std::exchange(other.p_, nullptr);
        return *this;
    }
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { reset(); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void** put_void() { reset(); return reinterpret_cast<void**>(&p_); }
    T** put() { reset(); return &p_; }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }

private:
    T* p_ = nullptr;
};

}  // namespace qz
