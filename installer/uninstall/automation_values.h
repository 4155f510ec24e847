// Owners of the values handed to an automation call: VARIANTs and the strings they hold.
#pragma once

#include "gbk_text.h"

#include <windows.h>
#include <oleauto.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace qz {

// A run of VARIANTs laid out as an automation call wants them; each is cleared (releasing
// the string or object it holds) when the run goes.
template <std::size_t N>
class VariantArray {
public:
    VariantArray() {
        for (VARIANT& v : items_) VariantInit(&v);
    }
    ~VariantArray() {
        for (VARIANT& v : items_) VariantClear(&v);
    }
    VariantArray(const VariantArray&) = delete;
    VariantArray& operator=(const VariantArray&) = delete;

    VARIANT* data() { return items_.data(); }
    static constexpr std::size_t size() { return N; }

    // Makes item `i` a string holding `text`, converted with the system's ANSI code page.
    void set_text(std::size_t i, std::string_view text) {
        VariantClear(&items_[i]);
        std::wstring wide = ansi_to_wide(text);
        items_[i].vt = VT_BSTR;
        items_[i].bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }

private:
    std::array<VARIANT, N> items_;
};

}  // namespace qz
