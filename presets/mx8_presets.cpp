/*
 * Builds the MX8 mixer presets' registry records from a fixed table and writes them. Each record
 * starts zero-filled, takes the preset's levels and switches as little-endian words, then the
 * eight shared channel names at the tail. write_mx8_presets and other callers of
 * mixer_preset_record get the same bytes for a given preset.
 */
#include "mx8_presets.h"

#include "system_operations.h"

namespace qz {

namespace {

// Same in every record, in channel order.
constexpr const char* ChannelNames[8] = {
    "系统", "通讯", "播放器", "闪避", "机架", "变声", "混响", "麦克风",
};

// Word 6 is the only difference between a large-reverb preset and its small-reverb twin.
constexpr Mx8Preset Presets[] = {
    {"闭麦听歌看电影", 0, 0, 0, {1, 1, 1, 0, 0, 0, 0, 0}, 1},
    {"聊天无音乐模式", 0, 0, 0, {1, 1, 0, 0, 0, 0, 0, 1}, 1},
    {"开音响聊天模式", 0, 0, 0, {1, 1, 0, 0, 0, 0, 0, 1}, 0},
    {"唱歌模式大混响", -64, 0, 100, {1, 1, 1, 0, 0, 0, 1, 1}, 1},
    {"唱歌模式小混响", -301, 0, 100, {1, 1, 1, 0, 0, 0, 1, 1}, 1},
    {"主持闪避小混响", -328, 0, 100, {1, 1, 0, 1, 0, 0, 1, 1}, 1},
    {"主持闪避大混响", -153, 0, 100, {1, 1, 0, 1, 0, 0, 1, 1}, 1},
    {"变声效果无混响", -153, 0, 100, {1, 1, 1, 0, 0, 1, 0, 0}, 1},
    {"变声效果带混响", -153, 100, 100, {1, 1, 1, 0, 0, 1, 1, 0}, 1},
    {"静音-以下模式需要搭配相关软件使用", -153, 100, 100, {0, 0, 0, 0, 1, 0, 0, 0}, 1},
    {"600种机架效果", -153, 100, 100, {1, 1, 1, 0, 1, 0, 0, 0}, 1},
    {"SAM机架效果", -153, 100, 100, {1, 1, 0, 0, 1, 0, 0, 0}, 1},
};

// Stores `value` as four bytes, least significant first, at byte offset word * 4. For example,
// word 6 with -64 (0xFFFFFFC0) puts C0 FF FF FF at bytes 24 to 27.
void put_word(MixerPresetRecord& record, int word, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        record[static_cast<std::size_t>(word * 4 + i)] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

}  // namespace

std::span<const Mx8Preset> mx8_presets() { return Presets; }

MixerPresetRecord mixer_preset_record(const Mx8Preset& preset) {
    // Zero-initialised, so every word and name byte not set below stays zero.
    MixerPresetRecord record{};
    put_word(record, 6, preset.level6);
    put_word(record, 15, preset.level15);
    put_word(record, 17, preset.level17);
    for (int channel = 0; channel < 8; ++channel) {
        put_word(record, 26 + channel, preset.channel_switches[static_cast<std::size_t>(channel)]);
    }
    // Words 36 to 48 are 1 in every preset, whatever the table holds.
    for (int word = 36; word <= 48; ++word) put_word(record, word, 1);
    put_word(record, 49, preset.switch49);
    // The names start at byte 208, right after the 52 words (52 * 4). Eight 16-byte slots end at
    // 336, the record's size.
    for (std::size_t channel = 0; channel < 8; ++channel) {
        const char* name = ChannelNames[channel];
        // Copies at most 16 bytes of each name; the rest of the slot keeps its zeros.
        for (std::size_t i = 0; name[i] != '\0' && i < 16; ++i) {
            record[208 + 16 * channel + i] = static_cast<std::uint8_t>(name[i]);
        }
    }
    return record;
}

bool write_mx8_presets() {
    bool all_written = true;
    for (const Mx8Preset& preset : Presets) {
        MixerPresetRecord record = mixer_preset_record(preset);
        // The &= keeps the loop going after a failed write, so later presets are still tried. The
        // value path is the plugin key, a backslash, then the preset's name.
        all_written &= write_registry_value(RootCurrentUser, Text(Mx8PresetKey) + "\\" + preset.name,
                                            ByteBlock(record));
    }
    return all_written;
}

}  // namespace qz
