#include "own_program_starts.h"

#include "import_slot.h"
#include "test_handles.h"
#include "window_recorder.h"

#include <windows.h>

#include <memory>

namespace qztest {

namespace {

// Whether this program's import of CreateProcessA leads somewhere else than kernel32's
// function by now: the recorder's library has pointed it at its noting wrapper.
bool create_process_redirected() {
    const ULONG_PTR* slot = import_slot("kernel32.dll", "CreateProcessA");
    const auto real = reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "CreateProcessA"));
    return slot && real && *slot != real;
}

// The recorder of this process, made at the first use and kept to the end: once its library
// has redirected the import it stays loaded, and so must the area it writes into.
class ProcessRecorder {
public:
    ProcessRecorder() {
        window_.reset(CreateWindowExA(0, "STATIC", "qz own program starts", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleA(nullptr), nullptr));
        if (!window_) return;
        recorder_ = std::make_unique<WindowRecorder>(window_.get());
        // The hook's first call, on this thread and inside this send, redirects the import.
        if (recorder_->attached()) SendMessageA(window_.get(), WM_NULL, 0, 0);
    }
    bool attached() const { return recorder_ && recorder_->attached() && create_process_redirected(); }
    std::vector<WindowEvent> events() const { return recorder_ ? recorder_->events() : std::vector<WindowEvent>(); }

private:
    OwnWindow window_;
    std::unique_ptr<WindowRecorder> recorder_;
};

ProcessRecorder& process_recorder() {
    static ProcessRecorder recorder;
    return recorder;
}

}  // namespace

OwnProgramStarts::OwnProgramStarts() {
    ProcessRecorder& recorder = process_recorder();
    recording_ = recorder.attached();
    first_ = recorder.events().size();
}

std::vector<std::string> OwnProgramStarts::command_lines() const {
    std::vector<std::string> lines;
    const std::vector<WindowEvent> events = process_recorder().events();
    for (std::size_t i = first_; i < events.size(); ++i) {
        if (events[i].kind == WindowEvent::ProgramStarted) lines.push_back(events[i].text);
    }
    return lines;
}

}  // namespace qztest
