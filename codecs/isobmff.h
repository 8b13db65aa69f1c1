#pragma once
// The box structure of ISO base media files (HEIF, AVIF): boxes and the
// items a file's meta box lists, with where each item's bytes are and the
// properties it has. Every read stays inside the file's bytes; a damaged
// structure ends a list early or leaves it empty.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace trellimap {

// A window onto a file's bytes whose reads never leave it: reads past its
// end give nothing or 0.
struct ByteWindow {
  const uint8_t* data = nullptr;
  size_t size = 0;

  bool Has(size_t at, size_t n) const { return at <= size && n <= size - at; }
  ByteWindow Part(size_t at, size_t n) const { return Has(at, n) ? ByteWindow{data + at, n} : ByteWindow{}; }
  // From `at` to the end; empty when `at` is past it.
  ByteWindow From(size_t at) const { return at <= size ? ByteWindow{data + at, size - at} : ByteWindow{}; }
  bool Is(size_t at, std::string_view text) const {
    return Has(at, text.size()) && std::memcmp(data + at, text.data(), text.size()) == 0;
  }
  uint64_t Big(size_t at, size_t n) const {
    uint64_t v = 0;
    for (size_t i = 0; i < n && Has(at, n); ++i) v = v << 8 | data[at + i];
    return v;
  }
  uint64_t Little(size_t at, size_t n) const {
    uint64_t v = 0;
    for (size_t i = n; i-- > 0 && Has(at, n);) v = v << 8 | data[at + i];
    return v;
  }
  std::vector<uint8_t> Copy() const { return {data, data + size}; }
};

// One box: its four-letter type and what it holds.
struct Box {
  ByteWindow type, body;
};

// The boxes in `b`, in order; a damaged one ends the list.
std::vector<Box> BoxesIn(ByteWindow b);

// The first box of `type`, by value: the list it comes from is often a temporary.
std::optional<Box> FindBox(const std::vector<Box>& boxes, std::string_view type);

// The boxes inside the file's top-level meta box; none when it has none.
std::vector<Box> MetaBoxes(ByteWindow file);

// An item the meta box lists: its number, its four-letter type, the
// properties associated with it in their order, and its bytes extent by
// extent where the item locations put them, in the file or in the meta box's
// own data. No extents where the item is not located, lies elsewhere or an
// extent leaves the bytes.
struct MetaItem {
  uint64_t id = 0;
  ByteWindow type;
  std::vector<Box> properties;
  std::vector<ByteWindow> extents;
};
// Each table of the meta box is read once, however many items it lists.
std::vector<MetaItem> MetaItems(ByteWindow file);

}  // namespace trellimap
