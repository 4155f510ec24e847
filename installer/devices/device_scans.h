// Scans of the PCI devices present in the machine. Each call builds its own device list, so
// a scan after a driver update sees the update's effect. A scan never fails: whatever goes
// wrong inside it shows only as devices that do not match.
#pragma once

#include "gbk_text.h"

#include <cstdint>

namespace qz {

// The speaker layout of the card found: 71 for EMU10K2 and EMU10K2.5, 51 for EMU10K1,
// 0 when no supported card is present.
using ChannelLayout = std::int32_t;

// What the text scans return when no device matched; callers compare with it byte for byte.
inline constexpr char NotFound[] = "Not found";

// The description of the last present PCI device whose description holds "qZ" (a device
// that runs a driver of the family), or "Not found".
Text find_installed_device();

// The identifier under which the driver package lists the model of the last supported card
// present ("PCI\VEN_1102&DEV_000x&CC_040100"), or "Not found".
Text find_supported_hardware_id();

// 71 or 51 by the last supported card present, or 0.
ChannelLayout detect_channel_layout();

}  // namespace qz
