#include "codecs/hevcsequence.h"

#include <vector>

namespace trellimap {
namespace {

constexpr int kSequenceParameterSet = 33;
// An unsigned Exp-Golomb code longer than this is damage: no field read here needs more.
constexpr int kMaxLeadingZeros = 31;
// The general profile, tier and level, and a sub-layer's profile and level, in bits.
constexpr int kGeneralProfileBits = 88, kLevelBits = 8;
constexpr int kMaxSubLayers = 8;

// The payload with the emulation prevention bytes (the 3 of 0 0 3) taken out.
std::vector<uint8_t> Payload(std::span<const uint8_t> nal) {
  std::vector<uint8_t> payload;
  payload.reserve(nal.size());
  int zeros = 0;
  for (size_t i = 2; i < nal.size(); ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    payload.push_back(nal[i]);
  }
  return payload;
}

// Reads bits most significant first; reading past the end fails the reader.
class BitReader {
 public:
  explicit BitReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool failed() const { return failed_; }
  uint32_t Bits(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) {
      if (at_ >= bytes_.size() * 8) {
        failed_ = true;
        return 0;
      }
      v = v << 1 | ((bytes_[at_ / 8] >> (7 - at_ % 8)) & 1);
      ++at_;
    }
    return v;
  }
  void Skip(int n) {
    at_ += static_cast<size_t>(n);
    if (at_ > bytes_.size() * 8) failed_ = true;
  }
  // An unsigned Exp-Golomb code.
  uint64_t Unsigned() {
    int zeros = 0;
    while (!failed_ && Bits(1) == 0)
      if (++zeros > kMaxLeadingZeros) failed_ = true;
    return failed_ ? 0 : (uint64_t{1} << zeros) - 1 + Bits(zeros);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

bool IsHevcSequenceParameters(std::span<const uint8_t> nal) {
  return nal.size() >= 2 && ((nal[0] >> 1) & 63) == kSequenceParameterSet;
}

std::optional<HevcSequence> ReadHevcSequence(std::span<const uint8_t> nal) {
  if (!IsHevcSequenceParameters(nal)) return std::nullopt;
  const std::vector<uint8_t> payload = Payload(nal);
  BitReader r(payload);
  r.Skip(4);  // the video parameter set's number
  const int subLayers = static_cast<int>(r.Bits(3));
  r.Skip(1);  // temporal nesting
  r.Skip(kGeneralProfileBits + kLevelBits);
  bool profilePresent[kMaxSubLayers] = {}, levelPresent[kMaxSubLayers] = {};
  for (int i = 0; i < subLayers; ++i) {
    profilePresent[i] = r.Bits(1) != 0;
    levelPresent[i] = r.Bits(1) != 0;
  }
  if (subLayers > 0) r.Skip(2 * (kMaxSubLayers - subLayers));  // reserved
  for (int i = 0; i < subLayers; ++i)
    r.Skip((profilePresent[i] ? kGeneralProfileBits : 0) + (levelPresent[i] ? kLevelBits : 0));
  r.Unsigned();  // the set's own number
  HevcSequence s;
  const uint64_t chroma = r.Unsigned();
  if (chroma == 3) r.Skip(1);  // colour planes coded apart
  s.width = static_cast<int64_t>(r.Unsigned());
  s.height = static_cast<int64_t>(r.Unsigned());
  if (r.Bits(1) != 0)
    for (int side = 0; side < 4; ++side) r.Unsigned();  // the conformance window
  const uint64_t lumaBits = r.Unsigned() + 8, chromaBits = r.Unsigned() + 8;
  if (r.failed() || chroma > 3 || s.width == 0 || s.height == 0 || lumaBits > 16 || chromaBits > 16)
    return std::nullopt;
  s.chromaFormat = static_cast<int>(chroma);
  s.lumaBits = static_cast<int>(lumaBits);
  s.chromaBits = static_cast<int>(chromaBits);
  return s;
}

}  // namespace trellimap
