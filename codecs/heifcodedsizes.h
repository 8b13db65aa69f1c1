#pragma once
// A guard before decoding a HEIF file: the library allocates a grid's or an
// overlay's picture at the size their data gives, and the HEVC decoder for
// the size its sequence parameter sets declare, before either finds out
// whether the file holds such a picture; so a damaged file of a few hundred
// bytes can ask for gigabytes. The file is refused unless every such picture
// fits the item it belongs to.

#include <cstdint>
#include <span>

#include "foundation/outcome.h"

namespace trellimap {

// The most a coded HEVC picture exceeds its item's size by in each
// direction: it is coded in whole blocks of up to this many samples, the
// rest cropped away.
inline constexpr int64_t kHevcLargestBlock = 64;

// Done when every grid and overlay in `file` puts together a picture no
// larger than the item's own size (where it gives one), and every sequence
// parameter set of every HEVC item, in the item's configuration and in its
// data, declares one no larger than that plus a block; all within the
// readers' limits and the decoder's memory. Else TooLarge or Damaged with
// the reason.
Outcome HeifPicturesFit(std::span<const uint8_t> file);

}  // namespace trellimap
