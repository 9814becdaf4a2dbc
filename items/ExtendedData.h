#pragma once
// A menu action's data that carries further actions: a right click on such an action in a popup
// menu opens them in a child menu. The crop presets put it into their actions' data().
#include <QAction>
#include <QList>
#include <QMetaType>
#include <QVariant>

struct ExtendedData
{
    QVariant value;
    QList<QAction *> actions; // not owned
};

Q_DECLARE_METATYPE(ExtendedData)
