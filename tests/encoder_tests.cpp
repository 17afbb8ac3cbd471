// The Base64 encoder the element is made with: the same text as Qt's encoder for every
// length around its block sizes and for large inputs, also when it encodes in place in the
// buffer a file was read into, and lines broken at the width asked for.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "runtime/core/exceptions.h"
#include "runtime/io/folder_item.h"
#include "runtime/io/streams.h"
#include "runtime/plugins/base64.h"
#include "some_bytes.h"

namespace {

rt::String bytesOf(const QByteArray& b) {
  return rt::String::fromBytes(b.constData(), size_t(b.size()), rt::Encoding::None);
}

std::string reference(const QByteArray& b) { return b.toBase64().toStdString(); }

// The reference text broken into lines of `width` characters.
std::string wrapped(const std::string& flat, size_t width) {
  std::string out;
  for (size_t i = 0; i < flat.size(); i += width) {
    if (i) out += '\n';
    out += flat.substr(i, width);
  }
  return out;
}

}  // namespace

// Every length up to 300 crosses the vector step (24 bytes in, 28 read) and the 3-byte tail
// in each of its remainders.
TEST(Base64, EqualsQtForEveryLengthUpTo300) {
  for (int n = 0; n <= 300; ++n) {
    QByteArray in = SomeBytes(n, uint32_t(n));
    ASSERT_EQ(rt::EncodeBase64(bytesOf(in), 0).str(), reference(in)) << n << " bytes";
  }
}

TEST(Base64, EqualsQtForLargeInputs) {
  for (qsizetype n :
       {qsizetype(4096), qsizetype(65537), qsizetype(1) << 20, (qsizetype(3) << 20) + 2, (qsizetype(5) << 20) + 1}) {
    QByteArray in = SomeBytes(n, 7);
    EXPECT_EQ(rt::EncodeBase64(bytesOf(in), 0).str(), reference(in)) << n << " bytes";
  }
}

TEST(Base64, AllByteValuesAndTheFullAlphabet) {
  QByteArray in;
  for (int rep = 0; rep < 3; ++rep) {
    for (int b = 0; b < 256; ++b) in.append(char(b));
  }
  for (int b = 255; b >= 0; --b) in.append(char(b));
  std::string out = rt::EncodeBase64(bytesOf(in), 0).str();
  EXPECT_EQ(out, reference(in));
  for (char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")) {
    EXPECT_NE(out.find(c), std::string::npos) << c;
  }
}

// The program hands the encoder the only reference to the bytes it has just read: the
// encoder then writes the text into the same buffer. The text must be the same as from a
// separate buffer, at every length, small and large.
TEST(Base64, InPlaceInTheReadBufferGivesTheSameText) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  std::vector<qsizetype> lengths;
  for (qsizetype n = 0; n <= 200; ++n) lengths.push_back(n);
  for (qsizetype n : {qsizetype(4095), qsizetype(1) << 20, (qsizetype(4) << 20) + 1, (qsizetype(6) << 20) + 2}) {
    lengths.push_back(n);
  }
  for (qsizetype n : lengths) {
    QByteArray in = SomeBytes(n, uint32_t(n) + 3);
    QString path = dir.filePath(QStringLiteral("in.bin"));
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(in), n);
    }
    auto file = rt::NewFolderItem(rt::String(path.toStdString()));
    rt::Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(file.get(), false);
    rt::String content =
        rt::BinaryStreamRead(stream.get(), int32_t(rt::BinaryStreamLengthGet(stream.get(), 0)), nullptr);
    ASSERT_EQ(content.size(), size_t(n));
    const char* readAt = content.data();
    rt::String text = rt::EncodeBase64(std::move(content), 0);
    ASSERT_EQ(text.str(), reference(in)) << n << " bytes";
    if (n > 0) {
      // It really was the read buffer: the text ends where the bytes ended.
      EXPECT_EQ(text.data() + text.size(), readAt + n) << n << " bytes";
    }
  }
}

// A string someone else still holds is never written over.
TEST(Base64, SharedBytesAreLeftAsTheyWere) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray in = SomeBytes(1000, 5);
  QString path = dir.filePath(QStringLiteral("in.bin"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(in);
  }
  auto file = rt::NewFolderItem(rt::String(path.toStdString()));
  rt::Ref<rt::BinaryStream> stream = rt::BinaryStreamOpen(file.get(), false);
  rt::String content = rt::BinaryStreamRead(stream.get(), 1000, nullptr);
  rt::String kept = content;
  rt::String text = rt::EncodeBase64(std::move(content), 0);
  EXPECT_EQ(text.str(), reference(in));
  EXPECT_EQ(kept.view(), std::string_view(in.constData(), size_t(in.size())));
}

// A positive width breaks the text into lines of that many characters, the last line
// shorter, with no break at the end; widths that are and are not a multiple of four.
TEST(Base64, BreaksLinesAtThePositiveWidthAskedFor) {
  for (int width : {1, 2, 3, 4, 5, 7, 8, 63, 64, 76, 77, 1000}) {
    for (int n : {0, 1, 2, 3, 56, 57, 58, 100, 300, 4097}) {
      QByteArray in = SomeBytes(n, uint32_t(width * 1000 + n));
      EXPECT_EQ(rt::EncodeBase64(bytesOf(in), width).str(), wrapped(reference(in), size_t(width)))
          << n << " bytes at width " << width;
    }
  }
}

TEST(Base64, NegativeWidthIsRefused) {
  try {
    rt::EncodeBase64(bytesOf("abc"), -1);
    FAIL() << "a negative width was accepted";
  } catch (const rt::Raised& raised) {
    EXPECT_EQ(raised.object()->cls()->name.str(), "RuntimeException");
  }
}

// The vector path and the portable path write the same characters.
TEST(Base64, BothEncoderPathsAgree) {
  for (size_t n : {size_t(0), size_t(1), size_t(27), size_t(28), size_t(29), size_t(52), size_t(100), size_t(1027)}) {
    QByteArray in = SomeBytes(qsizetype(n), uint32_t(n) + 11);
    std::string fast((n + 2) / 3 * 4, '?'), portable((n + 2) / 3 * 4, '?');
    rt::Base64Encode(reinterpret_cast<const unsigned char*>(in.constData()), n, fast.data());
    rt::Base64EncodeScalar(reinterpret_cast<const unsigned char*>(in.constData()), n, portable.data());
    EXPECT_EQ(fast, portable) << n << " bytes (" << rt::Base64EncoderKind() << ")";
    EXPECT_EQ(fast, reference(in));
  }
}
