/*
 * Times the worker's registration sequence step by step. A fixed table pairs each step's name with
 * a call that builds its arguments from the install folder, and each repetition walks the table in
 * order. It records each step's time and the time of the whole pass. The registry helper object
 * exists only while time_registration_steps runs, held by a scope guard.
 */
#include "registration_timing.h"

#include "mx8_presets.h"
#include "plugin_registrations.h"
#include "registrations.h"
#include "registry_object.h"
#include "stopwatch.h"

#include <memory>

namespace qzbench {

namespace {

struct RegistrationStep {
    const char* name;
    void (*run)(const qz::Text& install_directory);
};

// The worker's registration sequence, each argument built as the sequence builds it.
const RegistrationStep RegistrationSteps[] = {
    {"register_plugins", [](const qz::Text& dir) { qz::register_plugins(dir + "\\"); }},
    {"register_mixer_autorun",
     [](const qz::Text& dir) { qz::register_mixer_autorun(dir + "\\qzmixer.exe"); }},
    {"register_file_associations",
     [](const qz::Text& dir) { qz::register_file_associations(dir + "\\qzmixer.exe"); }},
    {"register_asio_dlls",
     [](const qz::Text& dir) {
         // The ASIO step takes two library paths: the x86 one in the folder and the other in its
         // 64 subfolder.
         qz::register_asio_dlls(dir + "\\qzasio.dll", dir + "\\64\\qzasio.dll");
     }},
    {"set_mixer_compat_layer",
     [](const qz::Text& dir) { qz::set_mixer_compat_layer(dir + "\\qzmixer.exe"); }},
    {"write_mx8_presets", [](const qz::Text&) { qz::write_mx8_presets(); }},
};

struct RegistryObjectForRun {
    RegistryObjectForRun() { qz::registry_object.reset(new qz::RegistryHelper); }
    ~RegistryObjectForRun() { qz::registry_object.reset(); }
};

}  // namespace

RegistrationRuns time_registration_steps(const qz::Text& install_directory, int repetitions) {
    // The guard is created first, so the helper object is set before any step runs. It is reset on
    // every way out, including an exception from a step.
    RegistryObjectForRun registry;
    RegistrationRuns runs;
    for (const RegistrationStep& step : RegistrationSteps) runs.steps.push_back({step.name, {}});
    for (int n = 0; n < repetitions; ++n) {
        Stopwatch whole;
        for (std::size_t i = 0; i < std::size(RegistrationSteps); ++i) {
            Stopwatch one;
            RegistrationSteps[i].run(install_directory);
            runs.steps[i].milliseconds.push_back(one.elapsed_ms());
        }
        runs.total_milliseconds.push_back(whole.elapsed_ms());
    }
    return runs;
}

}  // namespace qzbench
