#pragma once
// The selector dialog's header: its rich text beside the logo, which sits at the right edge,
// centred vertically, at opacity 0.75.
#include <QLabel>
#include <QPixmap>

class HeaderWidget : public QLabel
{
public:
    explicit HeaderWidget(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap logo;
};
