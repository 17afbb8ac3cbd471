// Test data: bytes that cover every value, different for every seed.
#pragma once

#include <QByteArray>
#include <cstdint>

inline QByteArray SomeBytes(qsizetype n, uint32_t seed = 1) {
  QByteArray out(n, Qt::Uninitialized);
  uint32_t x = seed * 2654435761u + 12345u;
  for (qsizetype i = 0; i < n; ++i) {
    x = x * 1664525u + 1013904223u;
    out[i] = char(x >> 24);
  }
  return out;
}
