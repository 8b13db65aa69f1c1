#pragma once
// What an HEVC sequence parameter set declares about the pictures coded
// under it, read from the NAL unit as a decoder reads it: its size, the
// sampling of its colour and the depth of its samples.

#include <cstdint>
#include <optional>
#include <span>

namespace trellimap {

struct HevcSequence {
  int64_t width = 0, height = 0;  // coded, in luma samples, before any cropping
  int chromaFormat = 0;           // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
  int lumaBits = 8, chromaBits = 8;
};

// True when `nal` (its two-byte header first) is a sequence parameter set.
bool IsHevcSequenceParameters(std::span<const uint8_t> nal);

// The sequence a sequence parameter set declares; nullopt when `nal` is
// none, is cut short before its sample depths or declares no picture, all
// of which a decoder refuses too.
std::optional<HevcSequence> ReadHevcSequence(std::span<const uint8_t> nal);

}  // namespace trellimap
