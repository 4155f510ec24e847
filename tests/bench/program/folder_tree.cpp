#include "folder_tree.h"

#include "test_handles.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qzbench {

namespace {

using qztest::FindHandle;

bool is_dot_entry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

// Calls visit(path, entry) for each file and folder directly in `folder`; false when the
// folder cannot be read.
template <class Visit>
bool for_each_entry(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!find) return false;
    do {
        if (!is_dot_entry(entry.cFileName)) visit(folder + L"\\" + entry.cFileName, entry);
    } while (FindNextFileW(find.get(), &entry));
    return true;
}

bool is_folder(const WIN32_FIND_DATAW& entry) {
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int count_below(const std::wstring& folder) {
    int count = 0;
    bool readable = for_each_entry(folder, [&](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
        if (count < 0) return;
        ++count;
        if (!is_folder(entry)) return;
        int inner = count_below(path);
        count = inner < 0 ? -1 : count + inner;
    });
    return readable ? count : -1;
}

bool remove_below(const std::wstring& folder) {
    for_each_entry(folder, [](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (is_folder(entry)) {
            remove_below(path);
        } else {
            DeleteFileW(path.c_str());
        }
    });
    return RemoveDirectoryW(folder.c_str()) != 0;
}

using Bytes = std::vector<std::uint8_t>;

std::optional<Bytes> file_bytes(const std::wstring& path) {
    qz::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size)) return std::nullopt;
    Bytes bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                     &got, nullptr) ||
                           got != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// What an unpacking leaves at one relative path: a folder, or a file with its bytes and times.
// A folder's times are left out: both sides create their folders and neither sets their
// times, so they tell only when each ran.
struct TreeEntry {
    DWORD attributes = 0;
    std::optional<Bytes> bytes;  // none for a folder
    FILETIME created{}, accessed{}, written{};
};

bool operator==(const FILETIME& one, const FILETIME& other) {
    return one.dwLowDateTime == other.dwLowDateTime && one.dwHighDateTime == other.dwHighDateTime;
}

using TreeListing = std::map<std::wstring, TreeEntry>;

// Lists the tree below `folder`; false when something cannot be read. A file's times and
// attributes come from the folder search, before its bytes are read: reading a file can move
// its access time (Linux's relatime moves one older than the last change).
bool list_below(const std::wstring& folder, const std::wstring& relative, TreeListing& listing) {
    bool whole = true;
    bool readable = for_each_entry(folder, [&](const std::wstring& path, const WIN32_FIND_DATAW& entry) {
        std::wstring name = relative + entry.cFileName;
        if (is_folder(entry)) {
            listing[name + L"\\"] = TreeEntry{entry.dwFileAttributes, std::nullopt, {}, {}, {}};
            whole = list_below(path, name + L"\\", listing) && whole;
        } else {
            TreeEntry file{entry.dwFileAttributes, std::nullopt, entry.ftCreationTime,
                           entry.ftLastAccessTime, entry.ftLastWriteTime};
            std::optional<Bytes> bytes = file_bytes(path);
            whole = bytes.has_value() && whole;
            file.bytes = bytes ? std::move(bytes) : Bytes();
            listing[name] = std::move(file);
        }
    });
    return readable && whole;
}

// What differs between two entries at the same path, or null when nothing does.
const char* entry_difference(const TreeEntry& one, const TreeEntry& other) {
    if (one.bytes.has_value() != other.bytes.has_value()) return "a file in one, a folder in the other";
    if (one.bytes != other.bytes) return "the bytes differ";
    if (one.attributes != other.attributes) return "the attributes differ";
    if (one.bytes && !(one.created == other.created && one.accessed == other.accessed &&
                       one.written == other.written)) {
        return "the times differ";
    }
    return nullptr;
}

constexpr int ShownDifferences = 5;

}  // namespace

int count_tree_entries(const qz::Text& folder) {
    return count_below(qz::ansi_to_wide(folder));
}

int count_tree_differences(const qz::Text& first, const qz::Text& second) {
    TreeListing one, other;
    if (!list_below(qz::ansi_to_wide(first), L"", one) ||
        !list_below(qz::ansi_to_wide(second), L"", other)) {
        std::fprintf(stderr, "tree: %s or %s cannot be read whole\n", first.c_str(), second.c_str());
        return -1;
    }
    int differences = 0;
    auto report = [&](const std::wstring& name, const char* what) {
        if (differences++ < ShownDifferences) {
            std::fprintf(stderr, "tree: %s: %s (in %s and %s)\n", qz::wide_to_ansi(name).c_str(),
                         what, first.c_str(), second.c_str());
        }
    };
    for (const auto& [name, entry] : one) {
        auto found = other.find(name);
        if (found == other.end()) {
            report(name, "only in the first");
        } else if (const char* difference = entry_difference(entry, found->second)) {
            report(name, difference);
        }
    }
    for (const auto& entry : other) {
        if (!one.count(entry.first)) report(entry.first, "only in the second");
    }
    return differences;
}

bool remove_tree(const qz::Text& folder) {
    std::wstring wide = qz::ansi_to_wide(folder);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    remove_below(wide);
    return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace qzbench
