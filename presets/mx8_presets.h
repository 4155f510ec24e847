// The twelve ready-made presets of the MX8 mixer plugin, shared by the installer and
// presetfx, which write them byte for byte alike.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qz {

// One preset as the MX8 plugin stores it: a REG_BINARY value of 336 bytes made of 52 signed
// little-endian 32-bit words (26 levels, 26 on/off switches) and eight 16-byte channel names
// in GBK, zero-filled.
using MixerPresetRecord = std::array<std::uint8_t, 336>;

struct Mx8Preset {
    const char* name;                 // GBK; the registry value's name
    std::int32_t level6, level15, level17;
    std::array<std::uint8_t, 8> channel_switches;  // words 26-33, channel 1 first
    std::int32_t switch49;
};

constexpr const char* Mx8PresetKey = "SOFTWARE\\qZ\\Plugins\\1175058b-a0df-4960-bdfb-0d4d2b3fd750";

std::span<const Mx8Preset> mx8_presets();
MixerPresetRecord mixer_preset_record(const Mx8Preset& preset);

// Writes the twelve records under the current user's MX8 plugin key, in table order. A record
// that cannot be written is skipped; the others are still written. True when all were.
bool write_mx8_presets();

}  // namespace qz
