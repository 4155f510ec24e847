// Unpacking of a ZIP archive into a folder, with a progress event: the archive component's
// `UnzipToFolder` operation and its `UnzipProgress` event.
#pragma once

#include "gbk_text.h"

#include <windows.h>

#include <functional>

namespace qz {

// The progress event: one percentage from 0 to 100. A handler gives back true to let the
// unpacking go on, false to stop it.
using UnzipProgressHandler = std::function<bool(int percentage)>;

// The window's archive component: the unpacking raises its progress event through it.
struct ZipArchiveComponent {
    UnzipProgressHandler UnzipProgress;  // empty: nobody listens
};

// Results of UnzipToFolder.
constexpr int UnzipSucceeded = 1;   // every entry unpacked, or the handler stopped it
constexpr int UnzipFailed = 0;
constexpr int UnzipMissingInput = -1;  // a text is empty, or the archive file does not exist

// Unpacks every entry of the archive, in archive order, into `destination_folder` (created
// with every missing folder above it). Entry names are GBK paths with "/" separators; an
// entry whose name is absolute, holds a drive or a colon, or climbs out with ".." is refused
// and ends the unpacking like any entry that cannot be written. Files of an earlier run are
// replaced even when read-only; a file that cannot be replaced (in use) ends the unpacking.
// After entry i of n the event gets (i / n) * 100, truncated; at the end one final event
// with 100 (with 0 when a failure comes before the entries are counted). A stop by the
// handler, and an empty text, raise no final event. Runs on the caller's thread.
// The installer itself unpacks from the archive file it holds (below); this form by path stays
// as the archive component's own, with its -1 for an archive that is not there, for the tests
// and the bench, which unpack fixture archives by name.
int UnzipToFolder(const ZipArchiveComponent& component, const Text& archive_path,
                  const Text& destination_folder);

// What stopped an unpacking: the path that could not be written and the error Windows gave.
struct UnzipFailure {
    Text target;
    DWORD error = ERROR_SUCCESS;
};

// The same over an archive file that the caller holds open for reading: what is unpacked is
// that file, whatever stands at its name by now. No handle counts as a missing archive. When
// an entry or the destination cannot be written, `failure` (when given) says which and why.
int UnzipToFolder(const ZipArchiveComponent& component, HANDLE archive, const Text& destination_folder,
                  UnzipFailure* failure = nullptr);

}  // namespace qz
