#include "codecs/heifcodedsizes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "codecs/decodeinto.h"
#include "codecs/hevcsequence.h"
#include "codecs/isobmff.h"

namespace trellimap {
namespace {

// The decoder is handed an item's data framed by 4-byte lengths, whatever
// the item's configuration says; the configuration's own framing is read too.
constexpr size_t kDecoderLengthBytes = 4;
// The decoder's picture and the library's copy of it are held at once.
constexpr int64_t kCopiesWhileDecoding = 2;
// Chroma samples, both planes together, per 4 luma samples, by chroma format.
constexpr int64_t kChromaPerFourLuma[] = {0, 2, 4, 8};
// Where an HEVC configuration record's length size and its arrays of NAL units are.
constexpr size_t kLengthSizeAt = 21, kArraysAt = 22;
// Where a grid's and an overlay's output size is in their data, after the
// version, the flags and the grid's rows and columns or the overlay's fill.
constexpr size_t kGridSizeAt = 4, kOverlaySizeAt = 12;

struct ItemSize {
  int64_t width = kMaxPictureSide, height = kMaxPictureSide;
};

Outcome Fits(const HevcSequence& s, ItemSize item) {
  const std::string size = std::to_string(s.width) + " x " + std::to_string(s.height);
  if (s.width > std::min(item.width, kMaxPictureSide) + kHevcLargestBlock ||
      s.height > std::min(item.height, kMaxPictureSide) + kHevcLargestBlock)
    return FailedDamaged("the HEIF data is damaged (it codes a picture of " + size + " in a smaller one)");
  const int64_t sampleBytes = std::max(s.lumaBits, s.chromaBits) > 8 ? 2 : 1;
  const int64_t pixels = s.width * s.height;
  const int64_t bytes = pixels * sampleBytes * (4 + kChromaPerFourLuma[s.chromaFormat]) / 4 * kCopiesWhileDecoding;
  if (pixels > kMaxPicturePixels || bytes > kMaxDecoderMemory)
    return FailedTooLarge("the picture's size (" + size + ") is out of range");
  return Outcome::Done();
}

// A picture put together from others, a grid or an overlay, allocated at
// the output size its data gives.
Outcome DerivedFits(ByteWindow data, size_t sizeAt, ItemSize item) {
  const size_t fieldBytes = (data.Big(1, 1) & 1) != 0 ? 4 : 2;
  if (!data.Has(sizeAt, 2 * fieldBytes)) return Outcome::Done();  // the library refuses it unread
  const auto width = static_cast<int64_t>(data.Big(sizeAt, fieldBytes));
  const auto height = static_cast<int64_t>(data.Big(sizeAt + fieldBytes, fieldBytes));
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width > item.width || height > item.height)
    return FailedDamaged("the HEIF data is damaged (it puts together a picture of " + size + " in a smaller one)");
  if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
    return FailedTooLarge("the picture's size (" + size + ") is out of range");
  return Outcome::Done();
}

// Calls visit(nal) for each NAL unit of `data` as `lengthBytes`-byte
// lengths frame them, until the framing breaks.
template <class Visit>
void ForEachNal(ByteWindow data, size_t lengthBytes, Visit&& visit) {
  for (size_t at = 0; data.Has(at, lengthBytes);) {
    const uint64_t length = data.Big(at, lengthBytes);
    if (!data.Has(at + lengthBytes, length)) return;
    visit(data.Part(at + lengthBytes, length));
    at += lengthBytes + length;
  }
}

// The NAL units of an HEVC configuration record, array by array.
std::vector<ByteWindow> ConfigurationNals(ByteWindow hvcC) {
  std::vector<ByteWindow> nals;
  const uint64_t arrays = hvcC.Big(kArraysAt, 1);
  size_t at = kArraysAt + 1;
  for (uint64_t a = 0; a < arrays && hvcC.Has(at, 3); ++a) {
    const uint64_t count = hvcC.Big(at + 1, 2);  // after the array's NAL unit type
    at += 3;
    for (uint64_t n = 0; n < count && hvcC.Has(at, 2); ++n) {
      const uint64_t length = hvcC.Big(at, 2);
      if (!hvcC.Has(at + 2, length)) return nals;
      nals.push_back(hvcC.Part(at + 2, length));
      at += 2 + length;
    }
  }
  return nals;
}

}  // namespace

Outcome HeifPicturesFit(std::span<const uint8_t> bytes) {
  const ByteWindow file{bytes.data(), bytes.size()};
  for (const MetaItem& item : MetaItems(file)) {
    const bool hevc = item.type.Is(0, "hvc1"), grid = item.type.Is(0, "grid"), overlay = item.type.Is(0, "iovl");
    if (!hevc && !grid && !overlay) continue;
    const std::vector<Box>& properties = item.properties;
    ItemSize size;
    if (const std::optional<Box> ispe = FindBox(properties, "ispe"); ispe && ispe->body.Has(4, 8))
      size = {static_cast<int64_t>(ispe->body.Big(4, 4)), static_cast<int64_t>(ispe->body.Big(8, 4))};
    // The extents joined, as the library reads them.
    std::vector<uint8_t> joined;
    for (const ByteWindow extent : item.extents) joined.insert(joined.end(), extent.data, extent.data + extent.size);
    const ByteWindow data{joined.data(), joined.size()};
    if (!hevc) {
      if (Outcome fits = DerivedFits(data, grid ? kGridSizeAt : kOverlaySizeAt, size); !fits.done()) return fits;
      continue;
    }
    Outcome outcome = Outcome::Done();
    const auto check = [&](ByteWindow nal) {
      const std::span<const uint8_t> unit(nal.data, nal.size);
      if (!outcome.done() || !IsHevcSequenceParameters(unit)) return;
      // One the decoder cannot read either allocates nothing.
      if (const std::optional<HevcSequence> sequence = ReadHevcSequence(unit)) outcome = Fits(*sequence, size);
    };
    size_t lengthBytes = kDecoderLengthBytes;
    if (const std::optional<Box> hvcC = FindBox(properties, "hvcC")) {
      for (const ByteWindow nal : ConfigurationNals(hvcC->body)) check(nal);
      lengthBytes = (hvcC->body.Big(kLengthSizeAt, 1) & 3) + 1;
    }
    ForEachNal(data, kDecoderLengthBytes, check);
    if (lengthBytes != kDecoderLengthBytes) ForEachNal(data, lengthBytes, check);
    if (!outcome.done()) return outcome;
  }
  return Outcome::Done();
}

}  // namespace trellimap
