// Draws the program's logo, a 350 x 150 picture with its name, and writes it as a BMP.
// Usage: make_logo <output.bmp> [font family]
//
// The texts are measured in the font the machine really has and made smaller until they fit
// their box with a margin, so that no letter touches or runs over the picture's edge,
// whatever font the family resolves to. Nothing is clipped to its box: a text that did not
// fit would show, not lose its last letters unseen.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int kWidth = 350, kHeight = 150;
// The texts stand right of the mosaic, and keep this much of the picture free on the right.
constexpr qreal kTextLeft = 120, kRightMargin = 16;
const QRectF kTitleBox(kTextLeft, 28, kWidth - kRightMargin - kTextLeft, 56);
const QRectF kTaglineBox(kTextLeft + 2, 84, kWidth - kRightMargin - kTextLeft - 2, 24);

// The largest pixel size, from `largest` down, at which `text` drawn with `flags` fits `box`.
QFont fitted(QFont font, int largest, const QRectF& box, int flags, const QString& text) {
  for (int size = largest; size > 6; --size) {
    font.setPixelSize(size);
    QFontMetricsF metrics(font);
    QRectF needed = metrics.boundingRect(QRectF(0, 0, box.width(), box.height()), flags, text);
    // The ink of a bold or italic glyph may reach past its advance; count it too.
    qreal ink = metrics.tightBoundingRect(text).right();
    if (needed.width() <= box.width() && needed.height() <= box.height() && ink <= box.width()) return font;
  }
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: make_logo <output.bmp> [font family]\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString family = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("DejaVu Sans");

  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, kHeight);
  sky.setColorAt(0, QColor(0x1d, 0x3f, 0x72));
  sky.setColorAt(1, QColor(0x3a, 0x7b, 0xc8));
  p.fillRect(image.rect(), sky);

  // A small mosaic of tiles: a picture made of pieces, as the element is made of Base64.
  const QColor tiles[] = {QColor(0xf2, 0xb1, 0x34), QColor(0xe8, 0x55, 0x3b), QColor(0x55, 0xb8, 0x6a),
                          QColor(0xf7, 0xf3, 0xe8)};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      QRectF tile(22 + col * 22, 31 + row * 22, 19, 19);
      p.setPen(Qt::NoPen);
      p.setBrush(tiles[(row * 3 + col) % 4]);
      p.drawRoundedRect(tile, 3, 3);
    }
  }

  const QString name = QStringLiteral("Pictomere");
  const int titleFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
  QFont title(family);
  title.setBold(true);
  p.setFont(fitted(title, 40, kTitleBox, titleFlags, name));
  p.setPen(Qt::white);
  p.drawText(kTitleBox, titleFlags, name);

  const QString line = QStringLiteral("images as HTML, in one element");
  const int taglineFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
  p.setFont(fitted(QFont(family), 13, kTaglineBox, taglineFlags, line));
  p.setPen(QColor(0xdd, 0xe8, 0xf6));
  p.drawText(kTaglineBox, taglineFlags, line);
  p.end();

  if (!image.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
    std::fprintf(stderr, "make_logo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
