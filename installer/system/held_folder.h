// A folder held open while the program writes into it. Everything written goes in relative to
// the held handle, never by a path: once the folder is held, nothing done to the folders above
// it, or to the path that led to it, can send a write elsewhere.
#pragma once

#include "gbk_text.h"
#include "win32_handles.h"

#include <initializer_list>

namespace qz {

class HeldFolder {
public:
    HeldFolder() = default;
    // The folder at `path` as it stands; links on the way are followed (a user's folder may
    // be one by the user's own choice).
    static HeldFolder open(const Text& path);
    // A folder of the program's own at `path`: a folder link standing at that name is removed
    // as a link (what it leads to is left alone), and the folder is made when it is missing.
    // Nothing when the name holds a file, or a link that cannot be removed.
    static HeldFolder make_own(const Text& path);

    explicit operator bool() const { return static_cast<bool>(handle_); }
    HANDLE handle() const { return handle_.get(); }
    // The path the handle resolved to when the folder was taken, with a backslash at its end;
    // empty when Windows could not tell one. For what the program shows or records, and for
    // lies_in; nothing is written through it.
    const Text& path() const { return path_; }

    // make_own for the entry `name` of this folder.
    HeldFolder make_own_folder(const Text& name) const;
    // Writes the file `name` of this folder new with the blocks in order: whatever stood at the
    // name goes first (a link as a link; a folder is never removed) and the file is created new.
    // False when the name could not be cleared or taken, or a write failed.
    bool write_file(const Text& name, std::initializer_list<ByteBlock> blocks) const;
    // Copies the file at `source` to `name` in this folder as write_file writes, keeping the
    // source's last write time. Refused, with nothing changed, when the name already leads to
    // the source file itself (a copy onto itself would delete it before reading it).
    bool copy_file(const Text& name, const Text& source) const;
    // This folder is the folder at `folder` or lies below it: the same folder on the same volume,
    // compared as files, not as names (another spelling, a short name or a link leads to the
    // same one). A folder that is not there holds nothing.
    bool lies_in(const Text& folder) const;

private:
    // A real folder (not a link) at an open handle, with the path the handle resolves to.
    static HeldFolder held(UniqueHandle handle);

    UniqueHandle handle_;
    Text path_;
};

}  // namespace qz
