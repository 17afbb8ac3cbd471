// The logo the build draws: its texts stay inside the picture with a free margin on the
// right, whatever font the machine gives for the family asked.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <string>

namespace {

constexpr int kMargin = 12;  // columns at the right edge that no text may touch

// The sky is a vertical gradient: every row is one colour until something is drawn on it.
// Returns the first drawn-on point in the right margin, or nothing.
std::string inkInRightMargin(const QImage& logo) {
  for (int y = 0; y < logo.height(); ++y) {
    const QRgb sky = logo.pixel(logo.width() - 1, y);
    for (int x = logo.width() - kMargin; x < logo.width(); ++x)
      if (logo.pixel(x, y) != sky) return "(" + std::to_string(x) + ", " + std::to_string(y) + ")";
  }
  return {};
}

// White pixels, the title's colour, right of the mosaic.
int titlePixels(const QImage& logo) {
  int n = 0;
  for (int y = 20; y < 90; ++y)
    for (int x = 115; x < logo.width(); ++x) n += logo.pixel(x, y) == qRgb(255, 255, 255);
  return n;
}

void expectFits(const QImage& logo) {
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.size(), QSize(350, 150));
  EXPECT_EQ(inkInRightMargin(logo), "") << "text reaches the right edge";
  EXPECT_GT(titlePixels(logo), 300) << "the title was not drawn";
}

TEST(Logo, TheBundlesLogoKeepsItsTextInside) { expectFits(QImage(QStringLiteral(PICTOMERE_LOGO))); }

TEST(Logo, TextFitsWhateverFontTheFamilyGives) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A narrow font, a wide one, a serif one, and a family the machine lacks (the font system
  // substitutes one of its own).
  for (const char* family : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "No Such Family Anywhere"}) {
    SCOPED_TRACE(family);
    const QString out = dir.filePath(QStringLiteral("logo.bmp"));
    QProcess tool;
    tool.start(QStringLiteral(PICTOMERE_MAKE_LOGO), {out, QString::fromUtf8(family)});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    expectFits(QImage(out));
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QGuiApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
