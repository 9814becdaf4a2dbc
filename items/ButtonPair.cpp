#include "items/ButtonPair.h"

#include <QAction>

ButtonPairBase::ButtonPairBase(QGraphicsItem *parent) : QGraphicsObject(parent) {}

ButtonPair::ButtonPair(int kind, QGraphicsItem *parent) : ButtonPairBase(parent), pairKind(kind) {}
