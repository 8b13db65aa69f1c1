// The guard that keeps a damaged HEIF file from making its decoder allocate
// for pictures it does not hold: the sequence parameters read as the
// encoder wrote them, and files whose coded or assembled pictures are
// larger than their items refused, before decoding and by the reader.

#include "codecs/heifcodedsizes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "codecs/decodeinto.h"
#include "codecs/hevcsequence.h"
#include "codecs/isobmff.h"
#include "codecs/pictureopening.h"
#include "image/pixmill3.h"
#include "tests/support/recordingmessages.h"
#include "tests/support/testfiles.h"

namespace trellimap {
namespace {

using testing::TempFolder;

// A picture of width × height from a PNG of `depth` bits encoded by the
// format's own encoder with `options`.
std::vector<uint8_t> Encoded(const TempFolder& folder, int width, int height, const std::string& options,
                             int depth = 8) {
  const std::string png =
      folder.Write("source.png", testing::EncodePicture("PNG", width, height, depth, false, [](int x, int y) {
                     return testing::Rgba16{uint16_t(x * 997 % 65536), uint16_t(y * 1999 % 65536), 30000, 65535};
                   }));
  const std::string heic = folder.Path("out.heic");
  EXPECT_EQ(std::system(("heif-enc " + options + " '" + png + "' -o '" + heic + "' >/dev/null 2>&1").c_str()), 0);
  std::ifstream in(heic, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The first item of `type` in `file`.
MetaItem FirstItem(const std::vector<uint8_t>& file, std::string_view type) {
  for (const MetaItem& item : MetaItems({file.data(), file.size()}))
    if (item.type.Is(0, type)) return item;
  return {};
}

// The sequence parameter sets of the first HEVC item's configuration.
std::vector<HevcSequence> Sequences(const std::vector<uint8_t>& file) {
  const std::optional<Box> hvcC = FindBox(FirstItem(file, "hvc1").properties, "hvcC");
  std::vector<HevcSequence> found;
  if (!hvcC) return found;
  const ByteWindow c = hvcC->body;
  size_t at = 23;
  for (uint64_t a = 0, arrays = c.Big(22, 1); a < arrays; ++a) {
    const uint64_t count = c.Big(at + 1, 2);
    at += 3;
    for (uint64_t n = 0; n < count; ++n) {
      const std::span<const uint8_t> nal(c.data + at + 2, c.Big(at, 2));
      if (IsHevcSequenceParameters(nal)) {
        const std::optional<HevcSequence> s = ReadHevcSequence(nal);
        EXPECT_TRUE(s.has_value());
        if (s) found.push_back(*s);
      }
      at += 2 + nal.size();
    }
  }
  return found;
}

// Writes `width` × `height` into a size field of `bytes` at `body` + `at`, `fieldBytes` each.
void PutSize(std::vector<uint8_t>& bytes, const ByteWindow& body, size_t at, size_t fieldBytes, uint32_t width,
             uint32_t height) {
  uint8_t* field = bytes.data() + (body.data - bytes.data()) + at;
  for (size_t i = 0; i < fieldBytes; ++i) {
    field[i] = static_cast<uint8_t>(width >> (8 * (fieldBytes - 1 - i)));
    field[fieldBytes + i] = static_cast<uint8_t>(height >> (8 * (fieldBytes - 1 - i)));
  }
}

// What the encoder declares, read back: a picture coded in whole blocks no
// more than one block larger than the item, at the depth and sampling its
// configuration record states.
TEST(HevcSequence, ReadsWhatTheEncoderWrote) {
  const TempFolder folder;
  const struct {
    int width, height;
    const char* options;
    int depth;
  } cases[] = {{320, 240, "-q 60", 8},
               {1000, 700, "-q 30 -b 10 -p chroma=422", 16},
               {33, 17, "-q 60 -p chroma=444", 8},
               {130, 70, "-b 12 -p chroma=444", 16}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = Encoded(folder, c.width, c.height, c.options, c.depth);
    const std::vector<Box> properties = FirstItem(file, "hvc1").properties;
    const std::optional<Box> ispe = FindBox(properties, "ispe"), hvcC = FindBox(properties, "hvcC");
    ASSERT_TRUE(ispe && hvcC) << c.options;
    const auto width = static_cast<int64_t>(ispe->body.Big(4, 4)), height = static_cast<int64_t>(ispe->body.Big(8, 4));
    const std::vector<HevcSequence> sequences = Sequences(file);
    ASSERT_EQ(sequences.size(), 1u) << c.options;
    const HevcSequence& s = sequences[0];
    EXPECT_GE(s.width, width) << c.options;
    EXPECT_LT(s.width, width + kHevcLargestBlock) << c.options;
    EXPECT_GE(s.height, height) << c.options;
    EXPECT_LT(s.height, height + kHevcLargestBlock) << c.options;
    EXPECT_EQ(s.chromaFormat, hvcC->body.Big(16, 1) & 3) << c.options;
    EXPECT_EQ(s.lumaBits, (hvcC->body.Big(17, 1) & 7) + 8) << c.options;
    EXPECT_EQ(s.chromaBits, (hvcC->body.Big(18, 1) & 7) + 8) << c.options;
    EXPECT_TRUE(HeifPicturesFit(file).done()) << c.options;
  }
}

// Files whose pictures are larger than their items say are refused before
// decoding and by the reader, with nothing allocated for them; damage of any
// other kind passes the guard unharmed, for the decoder to refuse.
TEST(HeifPicturesFit, RefusesPicturesLargerThanTheirItems) {
  const TempFolder folder;
  std::vector<uint8_t> coded = Encoded(folder, 320, 240, "-q 60");
  const MetaItem single = FirstItem(coded, "hvc1");
  PutSize(coded, FindBox(single.properties, "ispe")->body, 4, 4, 40, 30);

  // A small picture is coded as one block in a grid of one, whose size is in the meta box's data.
  const std::vector<uint8_t> small = Encoded(folder, 16, 12, "-q 60");
  ASSERT_NE(FirstItem(small, "grid").id, 0u);
  const auto withGrid = [&](uint32_t width, uint32_t height, bool itemToo) {
    std::vector<uint8_t> bytes = small;
    const MetaItem grid = FirstItem(bytes, "grid");
    const ByteWindow data = grid.extents.at(0);
    PutSize(bytes, data, 4, (data.data[1] & 1) != 0 ? 4 : 2, width, height);
    if (itemToo) PutSize(bytes, FindBox(grid.properties, "ispe")->body, 4, 4, width, height);
    return bytes;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    FileProblem problem;  // None: fits
  } cases[] = {
      {"as encoded", small, FileProblem::None},
      {"coded larger than its item", coded, FileProblem::Damaged},
      {"grid larger than its item", withGrid(21065, 17990, false), FileProblem::Damaged},
      {"grid smaller than its item", withGrid(8, 6, false), FileProblem::None},
      {"grid and item past the limit", withGrid(60000, 60000, true), FileProblem::TooLarge},
  };
  testing::RecordingMessages messages;
  for (const auto& c : cases) {
    const Outcome fits = HeifPicturesFit(c.bytes);
    EXPECT_EQ(fits.done(), c.problem == FileProblem::None) << c.name;
    if (fits.done()) continue;
    EXPECT_EQ(fits.problem, c.problem) << c.name;
    dib picture;
    const Outcome read = ReadPictureFile(folder.Write("case.heic", c.bytes), picture);
    EXPECT_EQ(read.problem, c.problem) << c.name << ": " << read.detail;
    EXPECT_EQ(picture.poi, nullptr) << c.name;
  }

  // Cut anywhere or with bytes changed at random, a file never takes the guard out of its bytes.
  std::mt19937 random(7);
  for (size_t length = 0; length <= small.size(); ++length) HeifPicturesFit(std::span(small).first(length));
  for (int trial = 0; trial < 500; ++trial) {
    std::vector<uint8_t> bytes = small;
    for (int k = 0; k < 4; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    HeifPicturesFit(bytes);
  }
}

}  // namespace
}  // namespace trellimap
