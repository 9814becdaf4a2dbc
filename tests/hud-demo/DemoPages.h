#pragma once
// The pages of hud-demo: each builds the HUD pieces of one area into a dark scene, for a
// developer's eye (a window) and for picture tests (a PNG). A new page adds its file and one
// line to demoPages().
#include <QPalette>
#include <QSize>
#include <QVector>

class QGraphicsScene;

// The HUD palette the pages hand to their items: Window tints the icons.
QPalette demoPalette();

struct DemoPage
{
    const char *name;
    QSize size; // the scene's size
    void (*build)(QGraphicsScene *scene, const QPalette &palette);
};

const QVector<DemoPage> &demoPages();
// The page of that name, or null.
const DemoPage *findDemoPage(const QString &name);
