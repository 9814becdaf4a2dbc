#pragma once
// The program's window over its one model, or over a fresh model that never loads, for the
// window tests; each test shows the window its own way. Header only: for tests that link
// lumo_view.
#include "gl/GraphicsScene.h"
#include "items/EdgePanel.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"
#include "view/SceneView.h"

#include <QAction>
#include <QDir>
#include <QTest>

#include <memory>

namespace TestSupport {

struct WindowStage
{
    static constexpr int patience = 30000; // ms; decodes under the sanitizers are slow

    explicit WindowStage(bool freshModel = false)
        : fresh(freshModel ? new ImageProvider : nullptr)
        , provider(freshModel ? fresh.get() : ImageProvider::instance())
    {}
    ~WindowStage()
    {
        view.reset();
        // Teardown waits at most patience; a test that left work running fails on its own.
        (void)QTest::qWaitFor([this] { return idle(); }, patience);
    }

    std::unique_ptr<ImageProvider> fresh;
    ImageProvider *provider;
    QAction options{QStringLiteral("Options...")};
    QAction background{QStringLiteral("Background...")};
    std::unique_ptr<SceneView> view;

    bool idle() const { return !provider->isLoading() && !provider->loader->isBusy(); }

    // Loads path and waits until the model and its file list rest.
    bool settle(const QString &path)
    {
        provider->loadPath(path);
        return QTest::qWaitFor([this] { return idle(); }, patience);
    }
    // As settle, and the model holds path afterwards.
    bool load(const QString &path)
    {
        return settle(path) && provider->filepath() == QDir::toNativeSeparators(path);
    }

    QAction *action(const char *name) const { return view->findChild<QAction *>(QLatin1String(name)); }
    // The first scene item of type T, or null.
    template <class T>
    T *itemOfType() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *found = dynamic_cast<T *>(item))
                return found;
        }
        return nullptr;
    }
    // The window's edge panel on that edge, or null before polish made them.
    EdgePanel *panel(Qt::Alignment edge) const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            auto *p = qobject_cast<EdgePanel *>(item->toGraphicsObject());
            if (p && p->alignment() == edge)
                return p;
        }
        return nullptr;
    }
};

} // namespace TestSupport
