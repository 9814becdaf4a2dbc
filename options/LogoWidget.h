#pragma once
// The Options, About and Hints panel: a small frameless window over the main window with three
// pages under a header of page links, a footer of two mail links and a Done button. The options
// mediator builds one, fills its Options page through the builders, shows it and forgets it on
// closed(); the panel deletes itself when it closes. Dragged by its header or background.
// GUI thread only.
#include <QMap>
#include <QPoint>
#include <QVector>
#include <QWidget>

class CloseButton;
class Group;
class Label;
class MegaphoneButton;
class OptButton;
class PushButton;
class QBoxLayout;
class QHBoxLayout;
class QIcon;
class QLayout;

class LogoWidget : public QWidget
{
    Q_OBJECT
public:
    // Builds the whole panel on its Options page; does not show it.
    explicit LogoWidget(QWidget *parent);
    ~LogoWidget() override;

    // Builders of the Options page: rows go into the group opened last, or straight onto the page.
    void beginGroup(const QString &title);
    void endGroup();
    OptButton *addPushButton(const QString &text, const QString &toolTip, const QIcon &icon);
    OptButton *addCheckButton(const QString &text, const QString &toolTip, const QIcon &icon);
    OptButton *addRadioButton(const QString &text, const QString &toolTip, const QIcon &icon);

    // The next feature note the megaphone offers, advancing the rotation: this panel's own
    // shuffled order, at the position that runs on across all panels (LogoWidgetFriends.cpp).
    QMap<QString, QString> genTellFriendsProperties();

    // The dynamic property the Escape key sets just before the panel closes.
    static constexpr const char *closedByEscape = "closedByEscape";

    // The update() slot below would hide the base's update(QRect) and its siblings.
    using QWidget::update;

signals:
    void closed();

public slots:
    // Each shows one page, keeping the top-left corner and taking the page's size.
    void switchToOptions();
    void switchToAbout();
    void switchToHints();
    void update();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private slots:
    void onHeaderLinkClicked(const QString &link);
    void onHeaderLinkHovered(const QString &link);
    void onMailtoLinkClicked(const QString &link);
    void onGenericLinkHovered(const QString &link);
    void onGenericLinkClicked(const QString &link);
    // LogoWidgetFriends.cpp: posts the next feature note through the network services.
    void tellFriends();

private:
    enum Page { OptionsPage, AboutPage, HintsPage };

    // LogoWidget.cpp: building, pages, dragging.
    OptButton *addButton(const QIcon &indicator, bool checkable, bool exclusive, const QString &text,
                         const QString &toolTip, const QIcon &icon);
    void switchTo(int page);
    QBoxLayout *mainLayout() const;
    QBoxLayout *pageLayout(int page) const;

    // LogoWidgetTexts.cpp: the texts of the header and the pages, the footer, the links.
    static QString headerText(int page);
    static QString aboutText();
    static QString hintsText();
    void buildAboutPage();
    QWidget *buildHintsPage();
    void buildFooter();
    static QString licenceFile(const QString &target);

    Label *header = nullptr;
    CloseButton *closeButton = nullptr;
    MegaphoneButton *megaphone = nullptr;
    QLayout *groupLayout = nullptr;
    QList<QWidget *> pages; // Options, About, Hints; a page not shown has no parent
    QPoint dragPos = QPoint(-1, -1);
    bool headerLinkHovered = false;
    PushButton *doneButton = nullptr;
    QHBoxLayout *linksRow = nullptr;
    QWidget *currentPage = nullptr;
    Label *aboutLabel = nullptr;
    QVector<int> featureOrder; // made on the first megaphone click
};
