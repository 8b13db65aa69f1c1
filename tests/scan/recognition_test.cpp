// Reading a page's words with the text recognition, on pages of real text.

#include "scan/recognition.h"

#include <gtest/gtest.h>

#include "image/pixmill3.h"
#include "scan/looks.h"
#include "tests/support/textpages.h"

namespace trellimap {
namespace {

TEST(MissingLanguage, NamesTheFirstLanguageWithoutData) {
  EXPECT_EQ(MissingLanguage("eng"), "");
  EXPECT_EQ(MissingLanguage("deu+eng"), "");
  EXPECT_EQ(MissingLanguage("eng+xq_none+qq"), "xq_none");
  EXPECT_EQ(MissingLanguage("eng+"), "eng+");
  EXPECT_EQ(MissingLanguage("eng++deu"), "eng++deu");
  EXPECT_EQ(MissingLanguage("../eng"), "../eng");
}

// Nearly every word is read, each inside the text's block, its baseline in its box.
TEST(RecogniseWords, ReadsTheWordsInTheirPlaces) {
  for (const char* family : {"serif", "sans"}) {
    std::vector<std::string> drawn;
    dib page = testing::TextPagePicture({family, 22, 900, 500}, &drawn);
    const std::vector<RecognisedWord> words = RecogniseWords(page, "eng", 150);
    std::vector<std::string> read;
    for (const RecognisedWord& word : words) {
      read.push_back(word.text);
      EXPECT_GE(word.left, 0.08 * 900 - 3) << word.text;
      EXPECT_LE(word.right, 0.92 * 900 + 3) << word.text;
      EXPECT_LE(word.top, word.baseline) << word.text;
      EXPECT_LE(word.baseline, word.bottom + 1) << word.text;
    }
    EXPECT_GE(testing::WordsFound(drawn, read), 0.95) << family;
    ReleaseDib(&page);
  }
}

// A photographed page (warm light, a shadow over its left 40 %) is read as
// its clean look makes it, and its clean and grey looks are read as they
// are: the three alike, to the level.
TEST(GreyToRead, ReadsAPhotographedPageAndItsLooksAlike) {
  const auto lit = [] {
    dib page = testing::TextPagePicture({"serif", 20, 600, 400});
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 600; ++x) {
        const uint32_t c = getpixel(page, x, y);
        const double shade = x < 240 ? 0.55 : 1;
        const auto channel = [&](int shift, double light) {
          return static_cast<uint32_t>(((c >> shift) & 0xFF) * light * shade) << shift;
        };
        setpixel(page, x, y, channel(0, 0.91) | channel(8, 0.78) | channel(16, 0.65));
      }
    return page;
  };
  dib photo = lit(), clean = lit(), grey = lit();
  ApplyLook(clean, Look::Clean);
  ApplyLook(grey, Look::Grey);
  const std::vector<uint8_t> read = GreyToRead(photo);
  EXPECT_EQ(GreyToRead(clean), read);
  EXPECT_EQ(GreyToRead(grey), read);
  for (dib* page : {&photo, &clean, &grey}) ReleaseDib(page);
}

}  // namespace
}  // namespace trellimap
