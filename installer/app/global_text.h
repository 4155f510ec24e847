// A text kept in a global value for the whole run, set and released explicitly.
//
// It has no destructor of its own on purpose: the end of the process must not free a text
// that a worker thread may still be reading; only an explicit release does.
#pragma once

#include "gbk_text.h"

#include <utility>

namespace qz {

class GlobalText {
public:
    // Stores a new text, releasing the earlier one first.
    void set(Text text) {
        release();
        value_ = new Text(std::move(text));
    }
    void release() {
        delete value_;
        value_ = nullptr;
    }
    bool is_set() const { return value_ != nullptr; }
    // A copy of the text; the empty text when none is set.
    Text text() const { return value_ ? *value_ : Text(); }

private:
    Text* value_ = nullptr;
};

}  // namespace qz
