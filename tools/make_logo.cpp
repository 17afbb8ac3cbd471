// Draws the program's logo, a 350 x 150 picture with its name, and writes it as a BMP.
// Usage: make_logo <output.bmp>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_logo <output.bmp>\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QImage image(350, 150, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 150);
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

  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(40);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRectF(120, 28, 225, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pictomere"));

  QFont tagline(QStringLiteral("DejaVu Sans"));
  tagline.setPixelSize(13);
  p.setFont(tagline);
  p.setPen(QColor(0xdd, 0xe8, 0xf6));
  p.drawText(QRectF(122, 84, 225, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
             QStringLiteral("images as HTML, in one element"));
  p.end();

  if (!image.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
    std::fprintf(stderr, "make_logo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
