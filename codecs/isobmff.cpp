#include "codecs/isobmff.h"

#include <unordered_map>

namespace trellimap {

std::vector<Box> BoxesIn(ByteWindow b) {
  std::vector<Box> boxes;
  for (size_t at = 0; b.Has(at, 8);) {
    uint64_t size = b.Big(at, 4);
    size_t header = 8;
    if (size == 1) {
      size = b.Big(at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = b.size - at;
    }
    if (size < header || !b.Has(at, size)) break;
    boxes.push_back({b.Part(at + 4, 4), b.Part(at + header, size - header)});
    at += size;
  }
  return boxes;
}

std::optional<Box> FindBox(const std::vector<Box>& boxes, std::string_view type) {
  for (const Box& box : boxes)
    if (box.type.Is(0, type)) return box;
  return std::nullopt;
}

std::vector<Box> MetaBoxes(ByteWindow file) {
  const std::optional<Box> meta = FindBox(BoxesIn(file), "meta");
  // A full box: version and flags come before its boxes.
  return meta ? BoxesIn(meta->body.From(4)) : std::vector<Box>{};
}

namespace {

using ItemNumber = uint64_t;

// The items iinf lists, in order, with their types.
std::vector<MetaItem> Listed(const std::vector<Box>& meta) {
  const std::optional<Box> iinf = FindBox(meta, "iinf");
  if (!iinf || iinf->body.size < 6) return {};
  std::vector<MetaItem> items;
  for (const Box& infe : BoxesIn(iinf->body.From(iinf->body.data[0] == 0 ? 6 : 8))) {
    const uint8_t version = infe.body.size > 0 ? infe.body.data[0] : 0;
    if (version < 2) continue;  // the older entries name no type
    const size_t idBytes = version == 2 ? 2 : 4;
    items.push_back({infe.body.Big(4, idBytes), infe.body.Part(4 + idBytes + 2, 4), {}, {}});
  }
  return items;
}

// Each located item's extents, by item; the first location of an item counts.
std::unordered_map<ItemNumber, std::vector<ByteWindow>> Locations(ByteWindow file, const std::vector<Box>& meta) {
  std::unordered_map<ItemNumber, std::vector<ByteWindow>> located;
  const std::optional<Box> iloc = FindBox(meta, "iloc");
  if (!iloc || !iloc->body.Has(0, 8)) return located;
  const std::optional<Box> idat = FindBox(meta, "idat");
  const ByteWindow l = iloc->body;
  const uint8_t version = l.data[0];
  const size_t offsetBytes = l.data[4] >> 4, lengthBytes = l.data[4] & 15, baseBytes = l.data[5] >> 4;
  const size_t indexBytes = version >= 1 ? l.data[5] & 15 : 0;
  const size_t idBytes = version < 2 ? 2 : 4;
  const size_t extentBytes = indexBytes + offsetBytes + lengthBytes;
  size_t at = 6;
  const uint64_t items = l.Big(at, idBytes);
  at += idBytes;
  for (uint64_t i = 0; i < items && l.Has(at, idBytes); ++i) {
    const ItemNumber item = l.Big(at, idBytes);
    at += idBytes;
    const uint64_t method = version >= 1 ? l.Big(at, 2) & 15 : 0;
    at += (version >= 1 ? 2 : 0) + 2;  // construction method, data reference
    const uint64_t base = l.Big(at, baseBytes);
    at += baseBytes;
    const uint64_t extents = l.Big(at, 2);
    at += 2;
    if (!l.Has(at, extents * extentBytes)) break;
    // Method 0 places the item in the file, 1 in the meta box's idat; items elsewhere have no extents here.
    const std::optional<ByteWindow> source = method == 0           ? std::optional(file)
                                             : method == 1 && idat ? std::optional(idat->body)
                                                                   : std::nullopt;
    std::vector<ByteWindow> parts;
    for (uint64_t e = 0; e < extents && source; ++e) {
      const uint64_t offset = base + l.Big(at + e * extentBytes + indexBytes, offsetBytes);
      const uint64_t length = l.Big(at + e * extentBytes + indexBytes + offsetBytes, lengthBytes);
      // A length of 0 runs to the end of the source.
      if (offset > source->size || (length != 0 && !source->Has(offset, length))) {
        parts.clear();
        break;
      }
      parts.push_back(length == 0 ? source->From(offset) : source->Part(offset, length));
    }
    at += extents * extentBytes;
    located.try_emplace(item, std::move(parts));
  }
  return located;
}

// Each item's associated properties, by item; the first association list of an item counts.
std::unordered_map<ItemNumber, std::vector<Box>> Associations(const std::vector<Box>& meta) {
  std::unordered_map<ItemNumber, std::vector<Box>> associated;
  const std::optional<Box> iprp = FindBox(meta, "iprp");
  if (!iprp) return associated;
  const std::vector<Box> inIprp = BoxesIn(iprp->body);
  const std::optional<Box> ipco = FindBox(inIprp, "ipco"), ipma = FindBox(inIprp, "ipma");
  if (!ipco || !ipma || !ipma->body.Has(0, 8)) return associated;
  const std::vector<Box> properties = BoxesIn(ipco->body);
  const ByteWindow m = ipma->body;
  const size_t idBytes = m.data[0] < 1 ? 2 : 4, indexBytes = (m.data[3] & 1) != 0 ? 2 : 1;
  const uint64_t entries = m.Big(4, 4);
  size_t at = 8;
  for (uint64_t i = 0; i < entries && m.Has(at, idBytes + 1); ++i) {
    const ItemNumber item = m.Big(at, idBytes);
    const uint64_t count = m.data[at + idBytes];
    at += idBytes + 1;
    if (!m.Has(at, count * indexBytes)) break;
    std::vector<Box> list;
    for (uint64_t k = 0; k < count; ++k, at += indexBytes) {
      // The top bit marks an essential property; the rest counts from 1.
      const uint64_t index = m.Big(at, indexBytes) & ((uint64_t{1} << (8 * indexBytes - 1)) - 1);
      if (index >= 1 && index <= properties.size()) list.push_back(properties[index - 1]);
    }
    associated.try_emplace(item, std::move(list));
  }
  return associated;
}

}  // namespace

std::vector<MetaItem> MetaItems(ByteWindow file) {
  const std::vector<Box> meta = MetaBoxes(file);
  std::vector<MetaItem> items = Listed(meta);
  if (items.empty()) return items;
  std::unordered_map<ItemNumber, std::vector<ByteWindow>> located = Locations(file, meta);
  std::unordered_map<ItemNumber, std::vector<Box>> associated = Associations(meta);
  for (MetaItem& item : items) {
    if (const auto found = located.find(item.id); found != located.end()) item.extents = found->second;
    if (const auto found = associated.find(item.id); found != associated.end()) item.properties = found->second;
  }
  return items;
}

}  // namespace trellimap
