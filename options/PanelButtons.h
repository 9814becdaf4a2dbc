#pragma once
// The widgets the Options, About and Hints panel (LogoWidget) is made of: a rounded box of option
// rows, the option row with its state indicator, the Done, close and megaphone buttons and a
// label without context menu. They paint themselves in the panel's dark look. GUI thread only.
#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace PanelColors {
inline const QColor box = QColor(0x4d, 0x4d, 0x4d);
inline const QColor text = QColor(0xcc, 0xcc, 0xcc);
QColor hovered(); // box lighter by 120
QColor pressed(); // box darker by 120
} // namespace PanelColors

// A rounded box that stacks option rows under an optional bold title. Rows test their parent
// for this class to draw themselves flat.
class Group : public QWidget
{
    Q_OBJECT
public:
    explicit Group(const QString &title, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QFont boldFont() const;
    QRect titleBounds() const;

    QString title;
};

// One option row: text, an optional icon on the left, a state indicator (arrow, check box or
// radio) on the right. Flat inside a Group, a rounded box on its own.
class OptButton : public QAbstractButton
{
public:
    explicit OptButton(QWidget *parent = nullptr);

    // The indicator drawn at the right end, in the button's mode and state.
    void setIndicator(const QIcon &icon);
    // The row's own icon, drawn at its first available size; a null icon draws none.
    void setRowIcon(const QIcon &icon);

    QSize sizeHint() const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    QIcon::Mode mode() const;
    bool hasIcon() const;

    QIcon indicator;
    QSize indicatorSize = QSize(0, 0);
    bool inGroup = false;
};

// The panel's "Done" button; the panel sets doneStyleSheet() on it.
class PushButton : public QPushButton
{
public:
    PushButton(const QString &text, QWidget *parent = nullptr);

    static QString doneStyleSheet();
};

// The panel's icon-only close button: its icon centred, lit under the mouse.
class CloseButton : public QAbstractButton
{
public:
    explicit CloseButton(QWidget *parent = nullptr);

protected:
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
};

// The tell-friends button: a click emits clicked() but never checks it; only the panel does,
// once the user has posted. Its tooltip follows the checked state when it is asked for.
class MegaphoneButton : public QAbstractButton
{
public:
    explicit MegaphoneButton(QWidget *parent = nullptr);

protected:
    bool event(QEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void nextCheckState() override;
};

// A label whose right click opens nothing.
class Label : public QLabel
{
public:
    explicit Label(const QString &text, QWidget *parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent *e) override;
};
