// What the window recorder's hook library writes inside the watched program and the test
// reads: a named shared memory area with a list of records that only grows, and a named
// event set after each new record. Both are made by the test before it sets the hook; the
// library finds them by the id of the process it was loaded into.
//
// The writers are threads of the watched program only; they append one at a time (a lock of
// the library), each filling its record in first and then publishing it by raising `count`,
// so a reader that reads `count` first sees whole records only, in the order they were made.
#pragma once

#include <windows.h>

#include <cstdint>

namespace qztest::window_record {

enum Kind : std::int32_t {
    TextSet = 1,         // WM_SETTEXT reached a child window
    Shown = 2,           // WM_WINDOWPOSCHANGED with SWP_SHOWWINDOW: a child window has been shown
    Hidden = 3,          // WM_WINDOWPOSCHANGED with SWP_HIDEWINDOW: a child window has been hidden
    PositionSet = 4,     // a progress bar's set-position message (WM_USER + 2) reached a child window
    ProgramStarted = 5,  // the program called CreateProcessA
    ShellOpened = 6,     // the program called ShellExecuteA
    CallReturned = 7,    // the call of record `control_id` (a ProgramStarted or ShellOpened) returned
    Painted = 8,         // WM_PAINT reached a progress bar (a child window that had a position set)
};

constexpr UINT SetPositionMessage = WM_USER + 2;
constexpr std::uint32_t Capacity = 8192;
constexpr std::uint32_t TextBytes = 512;

struct Record {
    std::int32_t kind;
    std::int32_t control_id;  // the child window's id; 0 for a call; CallReturned: the call's record
    std::int64_t time;        // wall clock when the window got the message or the call was made
    // PositionSet: the position asked for. ProgramStarted: the show state in the start-up
    // information (-1: none given). ShellOpened: the show command.
    std::int32_t value;
    std::int32_t nothing_to_paint;  // PositionSet: 1 when no part of the bar was waiting to be painted
    // TextSet: the text as sent (narrow). ProgramStarted: the command line (or the program
    // when there is none). ShellOpened: the file. Zero-terminated, cut to fit.
    char text[TextBytes];
};

struct Area {
    volatile LONG count;  // records published
    volatile LONG lost;   // records that found the area full
    Record records[Capacity];
};

// The names of the area and of the event for the watched process `pid`.
inline void area_name(DWORD pid, char (&name)[64]) { wsprintfA(name, "qz-window-record-%lu", pid); }
inline void event_name(DWORD pid, char (&name)[64]) { wsprintfA(name, "qz-window-record-%lu-new", pid); }

// The hook procedure's exported name in qz_window_recorder.dll (a WH_CALLWNDPROC hook).
constexpr const char* HookProcedure = "qz_record_sent_message";

}  // namespace qztest::window_record
