// Texts of a reply after the peer has written over the mailbox: the list walk stays inside the
// bytes that were checked, and a copy taken when they were checked keeps them as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "bytes.h"
#include "channel/catalogue.h"
#include "channel/texts.h"

using namespace qmtest;

namespace {

constexpr std::size_t kSize = 64;
constexpr std::size_t kGuard = 64;

// A mailbox of kSize bytes whose texts run to its very end, followed by readable non-zero bytes
// (what lies beyond a mapping is not ours to read).
struct Box {
  Box() : bytes(kSize + kGuard, 'g') {
    Bytes reply = Build().i32(0).i32(1).text("water").text("").text(std::string(kSize - 16, 'C'));
    EXPECT_EQ(reply.size(), kSize);
    std::copy(reply.begin(), reply.end(), bytes.begin());
    bytes.back() = 0;  // so that even a faulty walk ends
  }
  qm::Mailbox mailbox() { return qm::Mailbox{bytes.data(), kSize}; }
  bool inside(std::string_view text) const {
    auto* p = reinterpret_cast<const unsigned char*>(text.data());
    return p >= bytes.data() && p + text.size() <= bytes.data() + kSize;
  }
  Bytes bytes;
};

const std::vector<std::string> kChecked = {"water", "", std::string(kSize - 16, 'C')};

struct Rewrite {
  const char* what;
  std::function<void(unsigned char* base)> apply;
  bool keeps_texts;  // the copy taken after the rewrite still gives the checked texts
};

const Rewrite kRewrites[] = {
    {"the last zero byte, the mailbox's last byte", [](unsigned char* b) { b[kSize - 1] = 'x'; }, true},
    {"every byte", [](unsigned char* b) { std::fill(b, b + kSize, 'x'); }, false},
    {"every byte zeroed", [](unsigned char* b) { std::fill(b, b + kSize, 0); }, false},
    {"zero bytes inside the texts", [](unsigned char* b) { b[9] = 0, b[20] = 0; }, false},
};

TEST(TextsAfterARewrite, TheListWalkStaysInsideTheCheckedBytes) {
  for (const Rewrite& r : kRewrites) {
    SCOPED_TRACE(r.what);
    Box box;
    qm::Constant c;
    ASSERT_EQ(qm::reply::constant(box.mailbox(), 3, c), qm::Parse::ok);
    EXPECT_EQ(c.texts.size, kSize - 8);
    r.apply(box.bytes.data());
    std::size_t total = 0;
    while (c.texts.count > 0) {
      std::string_view text = qm::next_text(c.texts);
      EXPECT_TRUE(box.inside(text)) << "a text of " << text.size() << " bytes";
      total += text.size();
    }
    EXPECT_LE(total, kSize - 8);
  }
}

TEST(TextsAfterARewrite, ACopyTakenWhenCheckedKeepsTheTextsWhateverComesAfter) {
  for (const Rewrite& r : kRewrites) {
    SCOPED_TRACE(r.what);
    for (bool rewrite_first : {false, true}) {
      SCOPED_TRACE(rewrite_first ? "the peer rewrites before the copy" : "the peer rewrites after the copy");
      Box box;
      qm::Constant c;
      ASSERT_EQ(qm::reply::constant(box.mailbox(), 3, c), qm::Parse::ok);
      qm::TextCopy copy;
      if (rewrite_first) r.apply(box.bytes.data());
      ASSERT_TRUE(copy.take(box.mailbox(), c.texts));
      if (!rewrite_first) r.apply(box.bytes.data());
      ASSERT_EQ(copy.left(), 3);
      std::vector<std::string> texts;
      while (copy.left() > 0) {
        std::string_view text = copy.next();
        EXPECT_EQ(text.data()[text.size()], '\0');  // zero-terminated, as Scilab's creators want
        EXPECT_FALSE(box.inside(text));              // read from the copy
        texts.emplace_back(text);
      }
      if (!rewrite_first || r.keeps_texts) {
        EXPECT_EQ(texts, kChecked);
      }
    }
  }
}

TEST(TextsAfterARewrite, OneTextIsCopiedByItsCheckedLength) {
  Box box;
  Bytes reply = Build().i32(0).text("J/mol");
  std::copy(reply.begin(), reply.end(), box.bytes.begin());
  std::string_view unit;
  ASSERT_EQ(qm::reply::text(box.mailbox(), unit), qm::Parse::ok);
  qm::TextCopy copy;
  ASSERT_TRUE(copy.take(box.mailbox(), unit));
  std::fill(box.bytes.begin(), box.bytes.begin() + kSize, 'x');
  std::string_view text = copy.next();
  EXPECT_EQ(text, "J/mol");
  EXPECT_STREQ(text.data(), "J/mol");
  // The storage is the mailbox's size, taken once: a later copy reuses it.
  const char* storage = text.data();
  ASSERT_TRUE(copy.take(box.mailbox(), std::string_view("kg")));
  EXPECT_EQ(copy.next().data(), storage);
}

}  // namespace
