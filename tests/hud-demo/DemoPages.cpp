#include "tests/hud-demo/DemoPages.h"

#include "tests/hud-demo/BasePage.h"
#include "tests/hud-demo/MenusPage.h"
#include "tests/hud-demo/PanelsPage.h"
#include "tests/hud-demo/TabPage.h"

QPalette demoPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, BasePage::tint);
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(40, 40, 44));
    palette.setColor(QPalette::Highlight, QColor(90, 150, 220));
    return palette;
}

const QVector<DemoPage> &demoPages()
{
    static const QVector<DemoPage> pages = {
        {"base", BasePage::size, &BasePage::build},
        {"panels", PanelsPage::size, &PanelsPage::build},
        {"menus", MenusPage::size, &MenusPage::build},
        {"tab", TabPage::size, &TabPage::build},
    };
    return pages;
}

const DemoPage *findDemoPage(const QString &name)
{
    for (const DemoPage &page : demoPages()) {
        if (name == QLatin1String(page.name))
            return &page;
    }
    return nullptr;
}
