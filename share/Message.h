#pragma once
// The caption editor on the back of the share window's album card: plain text under a grey
// italic placeholder, with a "Done" button in its corner while the pointer is over it. Escape,
// Ctrl+Return, Ctrl+Enter and a click on Done end the writing. GUI thread only.
#include <QRect>
#include <QTextEdit>

class Message : public QTextEdit
{
    Q_OBJECT

public:
    explicit Message(QWidget *parent);

    // The caption; empty while the placeholder shows.
    QString text() const;
    // Empties the editor for typing when the placeholder shows.
    void removePlaceholder();

public slots:
    // Back to the placeholder, whatever was typed.
    void clear();

signals:
    void confirm();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    bool viewportEvent(QEvent *e) override;

private:
    void showPlaceholder();

    // The placeholder is real document text, so text() must answer empty while it shows.
    bool placeholderShown = true;
    bool doneHovered = false;
    bool donePressed = false; // the left button was down at the last press or release
    QRect doneRect;           // viewport coordinates; sized when the viewport is polished
};
