#pragma once
// How much texture memory one picture may take, and the size of the copy that fits when the
// picture itself would take more. ImageItemGL draws that copy stretched over the picture's size.
#include <QSize>
#include <QtGlobal>

namespace TextureBudget {

constexpr qint64 defaultBytes = qint64(512) << 20;

// Four bytes a pixel as drivers store them, a third more for the mipmap levels.
qint64 bytesFor(QSize size);
// The largest size of the same shape whose texture fits into budget bytes; size itself when it
// already fits, at least 1 x 1.
QSize fittingSize(QSize size, qint64 budget);

} // namespace TextureBudget
