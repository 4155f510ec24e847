#include "window_recorder.h"

#include "test_handles.h"
#include "window_record_area.h"
#include "wine_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace qztest {

namespace area = window_record;

namespace {

bool unmap_area(area::Area* view) { return UnmapViewOfFile(view) != FALSE; }
using AreaView = qz::UniqueResource<area::Area*, &unmap_area>;
using Hook = qz::UniqueResource<HHOOK, &UnhookWindowsHookEx>;

}  // namespace

struct WindowRecorder::Parts {
    qz::UniqueHandle mapping;
    AreaView view;
    qz::UniqueHandle new_record;
    LoadedModule library;
    Hook hook;  // last made, first gone
};

WindowRecorder::WindowRecorder(HWND window) : parts_(std::make_unique<Parts>()) {
    DWORD pid = 0;
    DWORD thread = GetWindowThreadProcessId(window, &pid);
    if (thread == 0) return;
    char name[64];
    area::area_name(pid, name);
    parts_->mapping.reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                             sizeof(area::Area), name));
    if (!parts_->mapping) return;
    parts_->view.reset(static_cast<area::Area*>(
        MapViewOfFile(parts_->mapping.get(), FILE_MAP_WRITE, 0, 0, sizeof(area::Area))));
    area::event_name(pid, name);
    parts_->new_record.reset(CreateEventA(nullptr, FALSE, FALSE, name));
    parts_->library.reset(LoadLibraryA(built_program("qz_window_recorder.dll").c_str()));
    if (!parts_->view || !parts_->new_record || !parts_->library) return;
    auto procedure = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(parts_->library.get(), area::HookProcedure)));
    if (!procedure) return;
    parts_->hook.reset(SetWindowsHookExA(WH_CALLWNDPROC, procedure, parts_->library.get(), thread));
}

WindowRecorder::~WindowRecorder() = default;

bool WindowRecorder::attached() const { return static_cast<bool>(parts_->hook); }

std::vector<WindowEvent> WindowRecorder::events() const {
    std::vector<WindowEvent> events;
    area::Area* shared = parts_->view.get();
    if (!shared) return events;
    // The count first: every record below it is whole.
    LONG count = InterlockedCompareExchange(&shared->count, 0, 0);
    std::vector<std::size_t> place_of_record;  // the event of each record (a return has none)
    for (LONG i = 0; i < count; ++i) {
        const area::Record& record = shared->records[i];
        place_of_record.push_back(events.size());
        if (record.kind == area::CallReturned) {
            if (record.control_id >= 0 && record.control_id < i) {
                events[place_of_record[record.control_id]].returned = record.time;
            }
            continue;
        }
        WindowEvent event{static_cast<WindowEvent::Kind>(record.kind), record.control_id, record.time,
                          std::string(record.text, strnlen(record.text, area::TextBytes))};
        if (record.kind == area::PositionSet) {
            event.position = record.value;
            event.bar_painted = record.nothing_to_paint != 0;
        } else if (record.kind == area::ProgramStarted || record.kind == area::ShellOpened) {
            event.show = record.value;
        }
        events.push_back(event);
    }
    if (InterlockedCompareExchange(&shared->lost, 0, 0) != 0) {
        ADD_FAILURE() << "the window record is full: later events were lost";
    }
    return events;
}

bool WindowRecorder::wait_until(const std::function<bool(const std::vector<WindowEvent>&)>& done,
                                DWORD timeout_ms) const {
    const DWORD start = GetTickCount();
    for (;;) {
        // The event is set after each record and reset by this wait, so a record that comes
        // between the check and the wait ends the wait at once.
        if (done(events())) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= timeout_ms || !parts_->new_record) return false;
        WaitForSingleObject(parts_->new_record.get(), timeout_ms - elapsed);
    }
}

bool WindowRecorder::wait_for_text(int control_id, const std::string& text, DWORD timeout_ms) const {
    return wait_until(
        [&](const std::vector<WindowEvent>& events) {
            return find_event(events, WindowEvent::TextSet, control_id, &text) < events.size();
        },
        timeout_ms);
}

std::string describe(const std::vector<WindowEvent>& events) {
    static const char* const kinds[] = {"?", "text", "shown", "hidden", "position", "started", "opened", "?", "painted"};
    std::string listing;
    for (const WindowEvent& event : events) {
        char line[96];
        std::snprintf(line, sizeof(line), "%9.1f ms  %-8s %d",
                      milliseconds_between(events.front().time, event.time),
                      kinds[event.kind >= 1 && event.kind <= 8 ? event.kind : 0], event.control_id);
        listing += line;
        switch (event.kind) {
        case WindowEvent::TextSet:
            listing += " [" + event.text + "]";
            break;
        case WindowEvent::PositionSet:
            listing += " " + std::to_string(event.position) + (event.bar_painted ? " painted" : " unpainted");
            break;
        case WindowEvent::ProgramStarted:
        case WindowEvent::ShellOpened:
            listing += " show " + std::to_string(event.show) + " [" + event.text + "]";
            if (event.returned) {
                char returned[48];
                std::snprintf(returned, sizeof(returned), " returned after %.1f ms",
                              milliseconds_between(event.time, event.returned));
                listing += returned;
            }
            break;
        default:
            break;
        }
        listing += "\n";
    }
    return listing;
}

std::size_t find_event(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, int control_id,
                       const std::string* text, std::size_t from) {
    for (std::size_t i = from; i < events.size(); ++i) {
        const WindowEvent& event = events[i];
        if (event.kind == kind && event.control_id == control_id && (!text || event.text == *text)) return i;
    }
    return events.size();
}

std::size_t find_start(const std::vector<WindowEvent>& events, WindowEvent::Kind kind, const std::string& part) {
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (events[i].kind == kind && events[i].text.find(part) != std::string::npos) return i;
    }
    return events.size();
}

double milliseconds_between(std::int64_t earlier, std::int64_t later) {
    return static_cast<double>(later - earlier) / 10000.0;
}

}  // namespace qztest
